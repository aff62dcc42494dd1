#!/usr/bin/env python3
"""A typed line means what it means at the command line, whatever is open: a seeded random
walk opens a stack of one to three sheets and editors (every kind the program has, stacks
of two and three among them), puts the cursor of the top one on a cell, types a sequence of
lens-changing commands drawn from the command table (every scaling form, insertion and
deletion at valid and boundary surfaces, reversal, solves, pickups, glasses, wavelengths,
field and aperture, temperature with its question, another lens opened, a file that fails
half way, a revert, a stock lens inserted at a named surface, LEN NEW with and without its
save question), and compares the words, the questions, the lens saved while the stack is
open (byte for byte) and after it closed, and the listing with the same lines typed with
nothing open. The commands name their surfaces, so the rule that a line typed in the lens
sheet or an editor runs at its surface leaves them alone.

What a sheet may add of itself is left out of the comparison: that it closed (for a LEN line,
which closes every sheet first, or an editor whose surface was deleted or whose lens was
replaced), what a sheet closed by a LEN line does as it closes (the spot settings draw their
spot diagram), what an element drawing says after a change and the element diameter it
raises then.

A failing case is shrunk to the shortest stack and sequence that still fail, and printed
with the seed. The suite runs a fixed seed; KERU_LONG_WALKS (set by scripts/check) runs many
more cases with a fixed seed of its own, so that a check that fails is the code's and not the
draw's; other seeds are walked by giving them.

Usage: state_command_walk.py <kerugui> [seed] [cases]
"""
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402
import sheet_typed_commands as sheets  # noqa: E402

KEY = sheets.KEY
FIXTURES = sheets.FIXTURES + [os.path.join(HERE, "lensentry", name) for name in ("window.len", "half_read.len")]
RESET = sheets.RESET
LISTING = sheets.LISTING
PROBE = sheets.PROBE
SEED = 120
LONG_SEED = 1120
LONG_CASES = 60

# What a sheet says of itself: it closed for a LEN line, for its surface deleted or its lens
# replaced (the database table's close names its last action).
SHEET_CLOSED = re.compile(r"^(Lens spreadsheet closed\.|Table action \d+ at row \d+, column \d+|"
                          r"Surface \d+, which the sheet edits, was deleted: the sheet is closed\.|"
                          r"The lens of surface \d+, which the sheet edits, was replaced: the sheet is closed\.|"
                          r"The lens whose drawing defaults the sheet edits was replaced: the sheet is closed\.)$")

# The sheets of the walk: every one the program has but the command's dialog form, whose
# cells take every typed line as the command's arguments (sheet_typed_commands checks it).
KINDS = {key: sheet for key, sheet in sheets.SHEETS.items() if set(sheet.own) != set(sheets.POSITIONS)}
# One case for each sheet at the bottom of its stack.
CASES = len(KINDS)
LENS_SHEET = "lensentry/lens_sheet_events.cpp:lens_sheet_callback"
# The lens sheet's keys from its first cell to surface 2's radius, where a sheet of one
# surface opened over it opens on the surface its set-up prepared.
LENS_SHEET_TO_SURFACE_2 = (KEY + "Down",) * 3


def surface_of(sheet):
    """The surface a sheet of one surface opens on (its set-up's), or that its opener makes
    current (the stock-lens dialog's), None for another sheet."""
    for line in sheet.setup + sheet.opener:
        if line.startswith(("surface ", "stock_lens_at ")):
            return int(line.split()[1])
    return None


def can_stack(stack, key):
    """Whether the sheet can open over the stack: once in it, and over a sheet of the lens
    context (the lens sheet, a sheet of one surface) only on the surface that one stands
    on (surface 2, where the lens sheet's cursor goes)."""
    if key in stack:
        return False
    below = [surface_of(KINDS[k]) if k != LENS_SHEET else 2 for k in stack]
    own = surface_of(KINDS[key])
    return own is None or all(s in (None, own) for s in below)


def scaling_lines():
    return [line for _, lines in sheets.scaling_rows() for line in lines]


STOCK_AT_5 = ["stock_lens_at 5", KEY + "Down", KEY + "Ctrl+Enter"]
SAVED_FIRST = "file_save_under_quiet lens current . before.len"
LEN_NEW = ['LEN NEW "walk"', "RD 40", "TH 5", "GLA N-BK7", "NXT", "RD -40", "TH 45", "END"]
# Each item is one step of a sequence: its lines typed one after the other.
ITEMS = [[line] for line in scaling_lines()] + [[line] for line in [
    "ins 3", "ins 1", "ins 8", "ins 0", "del 5", "del 1", "del 7", "del 8", "rev 1 2", "rev 6 7", "flip 3 4",
    "py_x 6 0", "pu_x 5 -0.1", "pk 4 TH 2", "gla 3 N-BK7", "gla 3 NO-SUCH", "wv 0.5 0.6 0.7", "ww 1 2 1",
    "ang 5", "ebr 3", "fno 4", "tem 40 On", "revert", "stock_lens_at 99",
    "open lens current . window.len no", "open lens current . half_read.len no",
]] + [
    STOCK_AT_5,
    ["stock_lens_at 1", KEY + "Down", KEY + "Ctrl+Enter"],
    [SAVED_FIRST] + LEN_NEW,
    LEN_NEW,
]

# Faults another change mends, kept out until it is in: each a reason and whether a case
# shows it.
KNOWN = []

Case = collections.namedtuple("Case", "stack keys items")


def fixed_case(names, items):
    """A case of the sheets of the given names, typed the given items."""
    by_name = {sheet.name: key for key, sheet in KINDS.items()}
    return Case(tuple(by_name[n] for n in names), (), tuple(tuple(item) for item in items))


# Cases run whatever the seed: a LEN NEW block typed over each editor of one surface, the
# special apertures and the operands (its rows went to the editor's surface, unechoed, or
# were read outside lens entry), and a stock lens inserted at the surface named, not at the
# editor's.
FIXED = [fixed_case([name], [[SAVED_FIRST] + LEN_NEW])
         for name in ("surface note", "surface options", "coordinates", "drawing profile", "conic", "deformation",
                      "grating", "gradient", "special apertures", "operands")]
FIXED += [fixed_case([name], [STOCK_AT_5]) for name in ("conic", "gradient")]
FIXED += [fixed_case(["conic", "surface note"], [[SAVED_FIRST] + LEN_NEW, STOCK_AT_5])]
# An editor of one surface whose lens another took the place of: a value typed into its cell
# went to the new lens's surface of that number or past its last (brought in by insertions
# later), and a row typed to the editor's surface.
FIXED += [fixed_case(["conic"], [["open lens current . window.len no", KEY + "Down", "-1", "ins 1", "ins 1"]]),
          fixed_case(["gradient"], [["open lens current . triplet.len no", "GDT WOD", "DTH 0.1"]])]
# The element drawing defaults belong to their lens too: accepted over another lens, they
# became that lens's.
FIXED += [fixed_case(["element drawing defaults"], [["open lens current . window.len no"]])]
# A LEN line closes a choice list choosing nothing: the glass under the cursor stays where it
# is.
FIXED += [fixed_case(["operands", "catalog glasses"], [[SAVED_FIRST] + LEN_NEW])]
# The record an editor makes only to show its rows (a perfect lens of no power that flattens
# the surface, a deformation of zeros, an empty special aperture) stayed while another sheet
# stood over the editor: a save typed there wrote it, and the lens was traced with it.
FIXED += [fixed_case([name, "paraxial set-up"], [["ang 5"]])
          for name in ("deformation", "drawing profile", "special apertures")]
# The element an element drawing sheet edits moves with an insertion before it, and a
# deletion of its surface closes the sheet: its diameter is raised there, on no other surface
# and no more after the close.
FIXED += [fixed_case(["element drawing"], [["stock_lens_at 1", KEY + "Down", KEY + "Ctrl+Enter"], ["scl srf 5 5 1.1"]]),
          fixed_case(["element drawing surface"], [["del 1"], ["scale_lens_efl by 1.1"]])]
# A height solve of the image surface's thickness, which moves the image: the set-up a sheet
# runs again after the line undid the one the line ran (the ray came to the image the last
# set-up had moved), and one set-up alone left the image's aperture where the image had been.
FIXED += [fixed_case([name], [["del 1"], ["py_x 6 0"]]) for name in ("lens", "grating")]
FIXED += [fixed_case(["conic"], [["pyc_x 7 0"]])]
# A thickness picked up by the image surface: one set-up left the image's aperture where the
# image had been before the pickup moved it (found with seed 9).
FIXED += [fixed_case(["lens"], [["pk 7 TH 2"]])]
# The image height and an image-space aperture are met by rescaling the object and the beam:
# each set-up run again moved them by their last bits.
FIXED += [fixed_case(["table", "lens"], [STOCK_AT_5, ["fno 4"], ["scale_lens_full gih to 3"]])]


def draw_case(rng, first):
    """A case whose bottom sheet is first, with up to two more over it."""
    stack = [first]
    for _ in range(rng.choice((0, 1, 1, 2))):
        choices = [k for k in sorted(KINDS) if can_stack(stack, k)]
        if not choices:
            break
        stack.append(rng.choice(choices))
    top = KINDS[stack[-1]]
    keys = []
    if rng.random() < 0.5:
        keys = list(top.second)
    elif stack[-1] != LENS_SHEET:
        keys = [KEY + "Down"] * rng.randrange(3)
    items = [tuple(rng.choice(ITEMS)) for _ in range(rng.randint(1, 4))]
    return Case(tuple(stack), tuple(keys), tuple(items))


def commands(case):
    return [line for item in case.items for line in item]


def setup_lines(case):
    return [line for key in case.stack for line in KINDS[key].setup]


# An element drawing sheet raises its element's diameter to the surfaces' when the lens
# changes, as drawing the element does: the diameter is its own, and left out of the lenses
# compared. (A follow-up drawing the element in the references would draw the surface the
# sheet first stood on, not the one its element moved to, and go on after the sheet closed.)
ELEMENT_DIAMETER = re.compile(r"^(ELMMED +)\S+", re.M)
# The sum of the file's first line, which the diameter enters.
FILE_SUM = re.compile(r"^(// KERU \S+).*$", re.M)


def element_diameter_kept(case):
    return any(KINDS[key].follow for key in case.stack)


def case_lines(case, plain):
    lines = [RESET] + setup_lines(case)
    if not plain:
        for k, key in enumerate(case.stack):
            lines += list(KINDS[key].opener)
            if key == LENS_SHEET and k + 1 < len(case.stack):
                lines += list(LENS_SHEET_TO_SURFACE_2)
        lines += list(case.keys) + [sheets.WAIT]
    lines += [sheets.STATUS]
    for item in case.items:
        lines += list(item)
    lines += [sheets.STATUS, "file_save_under_quiet lens current . open.len"]
    if not plain:
        for key in reversed(case.stack):
            lines += list(KINDS[key].close)
    lines += ["file_save_under_quiet lens current . closed.len", 'printf "@@ listing\\n"'] + LISTING
    lines += ['printf "@@ probe\\n"'] + PROBE + ['printf "@@ end\\n"', "quit"]
    return lines


def run(program, case, plain):
    """(words, saved while open, saved after the close, listing and probe), or the reason the
    run failed."""
    with run_session.run_folder("keru-walk-") as root:
        config = run_session.first_start_folder(program, root)
        for fixture in FIXTURES:
            shutil.copy(fixture, root)
        result = subprocess.run([program], input="".join(line + "\n" for line in case_lines(case, plain)),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root,
                                env=run_session.headless_environment(root, config), text=True, errors="replace",
                                timeout=120)
        saved = []
        for name in ("open.len", "closed.len"):
            path = os.path.join(root, name)
            saved.append(open(path, encoding="utf-8").read() if os.path.exists(path) else None)
    output = result.stdout.replace(root, "{root}")
    if result.returncode != 0 or "runtime error:" in output or "AddressSanitizer" in output:
        return f"exit code {result.returncode}:\n{output[-2000:]}"
    parts = output.split("status:")
    if len(parts) < 3 or "@@ end" not in output:
        return f"the run did not get through:\n{output[-2000:]}"
    words = parts[1].split("\n", 1)[1] if "\n" in parts[1] else ""
    if element_diameter_kept(case):
        saved = [FILE_SUM.sub(r"\1", ELEMENT_DIAMETER.sub(r"\1(the sheet's)", text), 1) if text else text
                 for text in saved]
    if not plain:
        said = {line for key in case.stack for line in KINDS[key].says}
        words = "".join(line for line in words.splitlines(True)
                        if line.rstrip("\n") not in said and not SHEET_CLOSED.match(line.rstrip("\n")))
    rest = output.partition("@@ listing\n")[2].partition("@@ end")[0]
    return words, saved[0], saved[1], rest


def echoed_parts(words):
    """The words cut before each echoed line: (echo, what follows it)."""
    parts = re.split(r"^(> .*\n)", words, flags=re.M)
    return [("", parts[0])] + list(zip(parts[1::2], parts[2::2]))


def without_closing_words(words, reference):
    """The words with what the sheets said as a LEN line closed them (a closed sheet's own
    action, the spot settings' spot diagram) left out: the words the LEN line said itself
    are the reference's."""
    got, wanted = echoed_parts(words), echoed_parts(reference)
    if len(got) != len(wanted):
        return words
    kept = []
    for (echo, said), (_, reference_said) in zip(got, wanted):
        if echo.startswith("> LEN") and said.endswith(reference_said):
            said = reference_said
        kept.append(echo + said)
    return "".join(kept)


def faults(program, case):
    got, reference = run(program, case, False), run(program, case, True)
    if isinstance(reference, str):
        return [f"with nothing open: {reference}"]
    if isinstance(got, str):
        return [got]
    got = (without_closing_words(got[0], reference[0]),) + got[1:]
    found = []
    for what, a, b in zip(("the words", "the lens saved while open", "the lens saved after the close",
                           "the listing and probe"), got, reference):
        if a != b:
            found.append(f"{what} differ:\n{a}--- with nothing open:\n{b}")
    return found


def describe(case):
    names = " over ".join(KINDS[key].name for key in reversed(case.stack))
    return f"{names}; keys {[k.replace(KEY, '') for k in case.keys]}; typed {commands(case)}"


def shrink(program, case):
    """The shortest case that still fails: items dropped one at a time, then the stack's
    upper sheets, then the keys."""
    changed = True
    while changed:
        changed = False
        candidates = [case._replace(items=case.items[:k] + case.items[k + 1:]) for k in range(len(case.items))
                      if len(case.items) > 1]
        if len(case.stack) > 1:
            candidates.append(case._replace(stack=case.stack[:-1], keys=()))
        if case.keys:
            candidates.append(case._replace(keys=()))
        for smaller in candidates:
            if faults(program, smaller):
                case, changed = smaller, True
                break
    return case


def main():
    program = os.path.abspath(sys.argv[1])
    long_run = bool(os.environ.get("KERU_LONG_WALKS"))
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else LONG_SEED if long_run else SEED
    count = int(sys.argv[3]) if len(sys.argv) > 3 else LONG_CASES if long_run else CASES
    rng = random.Random(seed)
    if long_run:
        print(f"seed {seed}, {count} cases", file=sys.stderr)
    kinds = sorted(KINDS)
    cases = FIXED + [draw_case(rng, kinds[k] if k < len(kinds) else rng.choice(kinds)) for k in range(count)]
    drawn = {key for case in cases for key in case.stack}
    failures = [f"seed {seed}: no case opens {KINDS[key].name}" for key in sorted(set(KINDS) - drawn)
                if count >= CASES]
    if not any(len(case.stack) >= 2 for case in cases):
        failures.append(f"seed {seed}: no case stacks two sheets")
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        found = list(pool.map(lambda case: faults(program, case), cases))
    known = collections.Counter()
    for case, case_faults in zip(cases, found):
        if not case_faults:
            continue
        reasons = [reason for reason, shows in KNOWN if shows(case)]
        if reasons:
            known[reasons[0]] += 1
            continue
        smallest = shrink(program, case)
        shown = faults(program, smallest) or case_faults
        failures.append(f"seed {seed}: {describe(smallest)}\n" + "\n".join(shown))
    for reason, n in known.items():
        print(f"expected to fail, not counted: {n} case(s) of {reason}", file=sys.stderr)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
