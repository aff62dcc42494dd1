#!/usr/bin/env python3
"""A command typed while a spreadsheet is open runs as it runs at the command line: every
sheet the program has, with the cursor on the cell the sheet starts on and on another (a
surface's value where the sheet has surfaces), takes each row of lens-changing commands
(every scaling form, insert and delete, reverse and flip, solves, pickups, glasses,
wavelengths, field and aperture, temperature, revert) and must leave what the same lines
leave typed with no sheet open: the same words and questions, the same lens saved while the
sheet is open and after it closed, and the same listing. After each row the sheet is closed
and a probe (tem with its question, pk) must read as with no sheet: a sheet that leaves its
quiet flag or its context behind fails there.

The sheets are every level the program pushes: SHEETS names each by the callback that
push_sheet_level, open_special_editor or preview_window_begin is given in the sources, and
the test fails when the sources hold a sheet the table has no row for (or the table one they
no longer hold). The scaling rows are made from the command table's own lists: the short
form for each of its by/to choices, the full form for each quantity with each.

A text cell (an operand's definition, a table's text, a stock lens's part number) takes a
typed line as its text unless, where lines come without keys, the line is a command line of
its own (ccl_line_ends_question): the commands here run there as anywhere. The cells of a
command's dialog form take what is typed as the command's arguments: there the lens must stay
as it was and each line must be answered, not dropped.

The program runs headless, one run for the references of each set-up and one for each
sheet, several at a time.

Usage: sheet_typed_commands.py <kerugui>
"""
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

KEY = "\x1bkey "
STATUS = "\x1bstatus"
CELL = "\x1bcell"
WAIT = "\x1bwait 250"
RESET = "open lens current . triplet.len no"
FIXTURES = [os.path.join(HERE, "lensentry", "triplet.len"), os.path.join(HERE, "database", "sheet.cdb")]
LISTING = ["list_surfaces_radius", "paraxial_constants"]
# The titles the listing prints, one for each of LISTING.
LISTING_TITLES = ["SURFACE DATA (RADII)", "PARAXIAL CONSTANTS"]
# Read after the sheet closed: a sheet that left its quiet flag set (no echo, no question) or
# its context on the stack (pk read as lens entry's) changes what these say.
PROBE = ["tem 40 On", "pk 4 TH 2"]

Sheet = collections.namedtuple("Sheet", "name opener second setup close own says follow",
                               defaults=((), (KEY + "Ctrl+Enter",), (), (), ()))
# name; the lines or keys that open it; the keys from its first cell to the second; lines
# typed first in every case, the references' too (what opening the sheet makes of the lens,
# made beforehand); the keys that close it keeping its edits; the positions ("first",
# "second") whose cell takes a typed line as its own text; lines the sheet itself may add
# after a command; lines the references type after each command that do to the lens what
# the sheet does of itself after it.
SURFACE_2 = ("surface 2",)
CLOSE = KEY + "Ctrl+Enter"
ELEMENT_MADE = ("element_edit 1", CLOSE)
SHEETS = {
    "lensentry/lens_sheet_events.cpp:lens_sheet_callback":
        Sheet("lens", ("new_lens 0",), (KEY + "Down",) * 5 + (KEY + "Right",) * 2),
    "lensentry/wavelength_sheet.cpp:wavelength_sheet_callback":
        Sheet("wavelengths", ("wavelengths_sheet",), (KEY + "Down", KEY + "Right")),
    "optimize/variables_sheet.cpp:variables_sheet_callback":
        Sheet("variables", ("variables_sheet",), (KEY + "Right",) * 4, ("VAR NEW", "V 1 2 0 CV", "END")),
    # Its first cell is an operand's definition: a line typed there that is no command line is one.
    "optimize/operands_sheet.cpp:operands_sheet_callback":
        Sheet("operands", ("operands_sheet",), (KEY + "Left",) * 2, ("OPE NEW", 'O 1 "EFL" 1 "focal"', "END")),
    "optimize/tolerance_sheets.cpp:surface_sheet_callback":
        Sheet("surface tolerances", ("tolerance_sheet",), (KEY + "Down",) * 2),
    "optimize/tolerance_sheets.cpp:element_sheet_callback":
        Sheet("element tolerances", ("element_tolerance_sheet",), (KEY + "Down",)),
    "drawing/conditions_sheet.cpp:drawing_conditions_callback":
        Sheet("drawing conditions", ("condition_sheet 0",), (KEY + "Down",)),
    "optimize/opt_conditions_sheet.cpp:opt_conditions_sheet_callback":
        Sheet("optimization conditions", ("condition_sheet 3",), (KEY + "Down",)),
    "analysis/spot_settings_sheet.cpp:spot_settings_sheet_callback":
        Sheet("spot settings", ("condition_sheet 4",), (KEY + "Down",)),
    "lensentry/system_data_sheet.cpp:system_data_sheet_callback":
        Sheet("system data", ("condition_sheet 6",), (KEY + "Down",) * 5),
    "lensentry/system_notes_sheet.cpp:system_notes_sheet_callback":
        Sheet("system notes", ("condition_sheet 7",), (KEY + "Down",)),
    "analysis/object_point_sheet.cpp:object_point_sheet_callback":
        Sheet("object point", ("object_point_sheet",), (KEY + "Down",)),
    # The element drawing follows the lens: after a change that leaves its surfaces wider
    # than the element it raises the element's diameter and says so, as drawing it does.
    "drawing/element_sheet_events.cpp:element_sheet_callback":
        Sheet("element drawing", ("element_edit 1",), (KEY + "Down",) * 2, ELEMENT_MADE,
              says=("The element diameter was raised to the larger surface diameter.",),
              follow=("element_drawing_draw 1",)),
    "drawing/element_sheet_events.cpp:surface_sheet_callback":
        Sheet("element drawing surface", ("element_edit 1",) + (KEY + "Down",) * 5 + (KEY + "Space",),
              (KEY + "Down",), ELEMENT_MADE, (CLOSE, CLOSE),
              says=("The element diameter was raised to the larger surface diameter.",),
              follow=("element_drawing_draw 1",)),
    "drawing/element_sheet_events.cpp:defaults_sheet_callback":
        Sheet("element drawing defaults", ("element_sheet",), (KEY + "Down",) * 2, ("element_sheet", CLOSE)),
    "lensentry/setup_sheet.cpp:setup_sheet_callback": Sheet("paraxial set-up", ("setup_sheet",), (KEY + "Down",)),
    "anagraphics/beam_sheet.cpp:beam_sheet_callback": Sheet("Gaussian beam", ("beam_sheet",), (KEY + "Down",)),
    "optimize/slider_set_sheet.cpp:slider_set_sheet_callback":
        Sheet("slider set", ("slider_sheet",), (KEY + "Down",) * 2),
    "lensentry/note_editor.cpp:note_callback":
        Sheet("surface note", ("special_data_sheet 0",), (KEY + "Down",), SURFACE_2),
    "lensentry/option_editors.cpp:options_callback":
        Sheet("surface options", ("special_data_sheet 2",), (KEY + "Down",), SURFACE_2),
    "lensentry/coordinate_editor.cpp:coordinate_callback":
        Sheet("coordinates", ("special_data_sheet 6",), (KEY + "Down",), SURFACE_2),
    "lensentry/option_editors.cpp:pfl_callback":
        Sheet("drawing profile", ("special_data_sheet 7",), (KEY + "Down",), SURFACE_2),
    "lensentry/shape_editors.cpp:conic_callback":
        Sheet("conic", ("special_data_sheet 9",), (KEY + "Down",), SURFACE_2),
    "lensentry/shape_editors.cpp:deformation_callback":
        Sheet("deformation", ("special_data_sheet 10",), (KEY + "Down",), SURFACE_2),
    "lensentry/option_editors.cpp:grating_callback":
        Sheet("grating", ("special_data_sheet 28",), (KEY + "Down",), SURFACE_2),
    # The editor gives an air surface its gradient medium: the references have it too.
    "lensentry/gradient_editor.cpp:gradient_callback":
        Sheet("gradient", ("special_data_sheet 40",), (KEY + "Down",), SURFACE_2 + ("special_data_sheet 40", CLOSE)),
    "lensentry/special_aperture_sheet.cpp:special_aperture_sheet_callback":
        Sheet("special apertures", ("apply_aperture_choice 6",), (KEY + "Down",),
              SURFACE_2 + ("apply_aperture_choice 6", CLOSE)),
    # Accepting the catalog takes the glass under its cursor: it is left instead.
    "lensentry/glass_sheets.cpp:catalog_glass_sheet_callback":
        Sheet("catalog glasses", ("apply_glass_choice 100",), (KEY + "Down",), ("surface 1",), (KEY + "Shift+Esc",)),
    "lensentry/glass_sheets.cpp:table_glass_sheet_callback":
        Sheet("table glass", ("apply_glass_choice 0",), (KEY + "Down",), ("surface 1", "apply_glass_choice 0", CLOSE)),
    # Its text cells take what is typed as their text, unless it is a command line.
    "textout/database/cdb_sheet_events.cpp:cdb_sheet_callback":
        Sheet("table", ("db_open_sheet",), (KEY + "Right", KEY + "Down"), ('db_open "../../sheet.cdb"',)),
    # A command's dialog form, left without running its command: its number cells take the
    # command's arguments, and a line that is none is refused in the command's words.
    "shell/ray_command_dialog.cpp:ray_cmd_dialog_callback":
        Sheet("argument sheet", ("dialog_once = 1", "draw"), (KEY + "Down",), close=(KEY + "Shift+Esc",),
              own=("first", "second")),
    # The stock-lens dialog's level: what is typed on its first cell is the part number looked
    # for, unless it is a command line.
    "lensfiles/catalog_dialog.cpp:catalog_dialog_callback":
        Sheet("stock lenses", ("stock_lens_at 1",), (KEY + "Left",), close=(KEY + "Shift+Esc",)),
}
POSITIONS = ("first", "second")
# A sheet of one surface closes, saying so, when another lens takes the place of its lens (a
# revert): the rest is as with no sheet.
LENS_REPLACED = re.compile(r"The lens of surface \d+, which the sheet edits, was replaced: the sheet is closed\.$")

# The calls that open a level, and the names under which the openers of other files' sheets
# pass theirs on (with the callbacks' type, which their declarations name).
OPENING = re.compile(r"\b(?:push_sheet_level|open_special_editor|preview_window_begin)\(([^;{]*)")
CALLBACK = re.compile(r"\b(\w+_callback)\b")
PASSED_ON = {"level_callback", "click_callback", "cell_callback"}


def sheets_in_sources():
    found = set()
    for path, text in run_session.source_files(["kerugui"]):
        for match in OPENING.finditer(text):
            for name in CALLBACK.findall(match.group(1)):
                if name not in PASSED_ON:
                    found.add(os.path.relpath(path, "kerugui") + ":" + name)
    return found


# Each scaling quantity with its factor and its target (a surface range takes a factor only).
SCALE_VALUES = {"EFL": ("1.1", "50"), "GIH": ("2", "3"), "FNB": ("1.5", "6"), "SRF": ("1.1", "1.1")}


def command_list(number):
    """The items of a list of the command-language sources: (shown name, value)."""
    for _, text in run_session.source_files(["public/ccl"], (".ccl",)):
        body = re.search(rf"^list {number} \w+\n(.*?)^end$", text, re.M | re.S)
        if body:
            return re.findall(r'^item "([^"]*)" "([^"]*)"$', body.group(1), re.M)
    raise SystemExit(f"list {number} is in no source")


def scaling_rows():
    by_to = [name for name, _ in command_list(1690)]
    short_by_to = [name for name, _ in command_list(1692)]
    quantities = [name for name, _ in command_list(1691)]
    missing = [q for q in quantities if q not in SCALE_VALUES]
    if missing:
        raise SystemExit(f"no factor and target for the scaling quantities {missing}")

    def value(q, way):
        return SCALE_VALUES[q][0 if way == "BY" else 1]

    first, last = ("2", "4")
    short = [f"scale_lens_efl {way.lower()} {value('EFL', way)}" for way in short_by_to]
    # The surface range alone takes a first and last surface.
    full = [f"scale_lens_full {q.lower()} {way.lower()} {f'{first} {last} ' if q == 'SRF' else ''}{value(q, way)}"
            for q in quantities for way in by_to]
    return [("scaling by the scl procedure", ["scl srf 5 5 1.1"]), ("scaling, short form", short),
            ("scaling, full form", full)]


COMMANDS = scaling_rows() + [
    ("insert and delete", ["ins 3", "del 5"]),
    ("reverse and flip", ["rev 1 2", "flip 3 4"]),
    ("solves", ["py_x 6 0", "pu_x 5 -0.1"]),
    ("pickups", ["pk 4 TH 2"]),
    ("glasses", ["gla 3 N-BK7"]),
    ("wavelengths", ["wv 0.5 0.6 0.7", "ww 1 2 1"]),
    ("field and aperture", ["ang 5", "ebr 3", "fno 4"]),
    ("temperature", ["tem 40 On"]),
    ("revert", ["revert"]),
]
# What the lens is without any command, for the cells that take a line as their own.
NOTHING = ("nothing typed", [])


# A row typed in a sheet at a position, or with no sheet (a reference: its set-up and
# follow-up given).
Case = collections.namedtuple("Case", "tag sheet position commands setup follow", defaults=((), ()))


def case_lines(case):
    sheet = case.sheet
    own = sheet is not None and case.position in sheet.own
    lines = [RESET] + list(sheet.setup if sheet else case.setup)
    if sheet:
        lines += list(sheet.opener) + (list(sheet.second) if case.position == "second" else [])
        lines += [WAIT, CELL]
    lines += [STATUS] + [line for command in case.commands for line in [command] + list(case.follow)] + [STATUS]
    if not own:
        lines += [f"file_save_under_quiet lens current . open_{case.tag}.len"]
    if sheet:
        lines += list(sheet.close)
    lines += [f"file_save_under_quiet lens current . closed_{case.tag}.len", f'printf "@@ listing {case.tag}\\n"']
    lines += LISTING + [f'printf "@@ probe {case.tag}\\n"'] + PROBE + [f'printf "@@ end {case.tag}\\n"']
    return lines


def without_follow_up(words, follow):
    """A reference's words without its follow-up, which stands for what the sheet does of
    itself: neither its echo nor what it says are compared."""
    kept, inside = [], False
    for line in words.splitlines(True):
        if line.startswith("> "):
            inside = line[2:].rstrip("\n") in follow
        if not inside:
            kept.append(line)
    return "".join(kept)


def run(program, cases):
    """Runs the cases in one program; returns, by tag, (cell, words, listing, probe, saved
    while open, saved after the close), and what ended the run when it ended early."""
    typed = [line for case in cases for line in case_lines(case)] + ["quit"]
    names = [f"{when}_{case.tag}.len" for case in cases for when in ("open", "closed")]
    with run_session.run_folder("keru-sheet-typed-") as root:
        config = run_session.first_start_folder(program, root)
        for fixture in FIXTURES:
            shutil.copy(fixture, root)
        run = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, cwd=root, env=run_session.headless_environment(root, config),
                             text=True, errors="replace", timeout=280)
        saved = {}
        for name in names:
            path = os.path.join(root, name)
            saved[name] = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    output = run.stdout.replace(root, "{root}")
    results, rest = {}, output
    for case in cases:
        chunk, end, rest = rest.partition(f"@@ end {case.tag}\n")
        if not end:
            break
        parts = chunk.split("status:")
        words = parts[1].split("\n", 1)[1] if len(parts) >= 3 else None
        if words is not None and case.follow:
            words = without_follow_up(words, case.follow)
        cell = re.search(r"^cell: .*$", chunk, re.M)
        listing = chunk.partition(f"@@ listing {case.tag}\n")[2].partition('> printf "@@ probe')[0]
        probe = chunk.partition(f"@@ probe {case.tag}\n")[2].partition('> printf "@@ end')[0]
        results[case.tag] = (cell.group(0) if cell else None, words, listing, probe,
                             saved[f"open_{case.tag}.len"], saved[f"closed_{case.tag}.len"])
    faulty = run.returncode != 0 or "runtime error:" in output or "AddressSanitizer" in output
    return results, (f"exit code {run.returncode}\n" + output[-3000:]) if faulty else None


def answered(words, commands):
    """Whether each typed line got words of its own after its echo."""
    said = re.split(r"^> .*$", words, flags=re.M)[1:] if words is not None else []
    return len(said) == len(commands) and all(part.strip() for part in said)


def missing_results(side, results, saved_open):
    """What a run left out of what it must give (a listing, a save): missing on both sides it
    would compare equal."""
    _, _, listing, probe, opened, closed = results
    missing = [f"the listing {title!r}" for title in LISTING_TITLES if title not in listing]
    if not probe.strip():
        missing.append("the probe")
    if closed is None:
        missing.append("the save after the close")
    if saved_open and opened is None:
        missing.append("the save while the sheet is open")
    return [f"{side}: {what}" for what in missing]


def compare(case, got, reference, empty):
    cell, words, listing, probe, opened, closed = got
    label = f"{case.sheet.name}, cursor on its {case.position} cell ({cell}), {case.commands}"
    own = case.position in case.sheet.own
    missing = missing_results("the sheet's run", got, not own)
    missing += missing_results("with no sheet", empty if own else reference, not own)
    if missing:
        return label, [f"missing: {'; '.join(missing)}"]
    faults = []
    if probe != reference[3]:
        faults.append(f"after the close the probe reads otherwise:\n{probe}--- with no sheet:\n{reference[3]}")
    if case.position in case.sheet.own:
        if not answered(words, case.commands):
            faults.append(f"a line the cell took as its own was not answered:\n{words}")
        if (listing, closed) != (empty[2], empty[5]):
            faults.append(f"the lens changed:\n{listing}--- before:\n{empty[2]}")
        return label, faults
    kept = "".join(line for line in (words or "").splitlines(True)
                   if line.rstrip("\n") not in case.sheet.says and not LENS_REPLACED.match(line))
    if kept != reference[1]:
        faults.append(f"the words differ:\n{words}--- with no sheet:\n{reference[1]}")
    if opened != reference[4]:
        faults.append("the lens saved while the sheet is open differs from the one saved with no sheet")
    if closed != reference[5]:
        faults.append("the lens saved after the sheet closed differs from the one saved with no sheet")
    if listing != reference[2]:
        faults.append(f"the listing differs:\n{listing}--- with no sheet:\n{reference[2]}")
    return label, faults


def main():
    program = os.path.abspath(sys.argv[1])
    found = sheets_in_sources()
    failures = [f"a sheet of the sources has no row: {key}" for key in sorted(found - SHEETS.keys())]
    failures += [f"a row names a sheet the sources do not open: {key}" for key in sorted(SHEETS.keys() - found)]
    rows = COMMANDS + [NOTHING]
    # The references: the rows typed with no sheet, once for each set-up and reference follow-up.
    groups = sorted({(sheet.setup, sheet.follow) for sheet in SHEETS.values()})
    runs = []
    for g, (setup, follow) in enumerate(groups):
        runs.append([Case(f"r{g}n{j}", None, None, commands, setup, follow) for j, (_, commands) in enumerate(rows)])
    keys = sorted(SHEETS)
    for s, key in enumerate(keys):
        runs.append([Case(f"s{s}{p[0]}n{j}", SHEETS[key], p, commands) for p in POSITIONS
                     for j, (_, commands) in enumerate(COMMANDS)])
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        outcomes = list(pool.map(lambda cases: run(program, cases), runs))
    references = {}
    for g, (setup, follow) in enumerate(groups):
        results, ended = outcomes[g]
        if ended or len(results) != len(rows):
            failures.append(f"the references of the set-up {list(setup)} did not run through: {ended}")
        references[(setup, follow)] = [results.get(f"r{g}n{j}") for j in range(len(rows))]
    for s, key in enumerate(keys):
        sheet = SHEETS[key]
        results, ended = outcomes[len(groups) + s]
        reference = references[(sheet.setup, sheet.follow)]
        cells = {}
        for p in POSITIONS:
            for j, (name, commands) in enumerate(COMMANDS):
                case = Case(f"s{s}{p[0]}n{j}", sheet, p, commands)
                got = results.get(case.tag)
                if got is None:
                    failures.append(f"{sheet.name}, cursor on its {p} cell: the run ended before {name}: {ended}")
                    break
                if reference[j] is None:
                    continue
                cells.setdefault(p, got[0])
                label, faults = compare(case, got, reference[j], reference[-1])
                failures += [f"{label}: {fault}" for fault in faults]
        if len(cells) == 2 and cells["first"] == cells["second"]:
            failures.append(f"{sheet.name}: the keys left the cursor on its first cell ({cells['first']})")
        if ended and len(results) == len(POSITIONS) * len(COMMANDS):
            failures.append(f"{sheet.name}: the run failed after its rows: {ended}")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
