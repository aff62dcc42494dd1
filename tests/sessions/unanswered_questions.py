#!/usr/bin/env python3
"""Every question box whose yes (or OK, or No) loses something, asked headless with no one to
answer it, takes the answer that changes nothing.

Each row is one run of the real program, headless, with no box answers: a state is set up,
shown, the command that asks is typed, and the state is shown again. The row holds when the
question was asked and took its safe answer, what the state shows is the same before and
after value for value (the lens listed and saved to a copy, a table's row), and every file
the run started with (the public folder's sample lenses among them) is on disk byte for
byte as it was put there.

Usage: unanswered_questions.py <kerugui>
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

# The lens that asks about its solves: a singlet with solved apertures.
SOLVED_SINGLET = ['LEN NEW "warm"', "NXT", "RD 50", "TH 5", "GLA N-BK7", "NXT", "RD -50", "TH 40", "NXT", "END"]
# A table glass, which GLA FIX offers to replace; it is a row of lens entry, so the lens
# stays open while it is asked.
TABLE_GLASS = ['LEN NEW "Fix"', "NXT", "TH 4", "GLA MYGLASS 1.516800 1.522376 1.514322"]
# A singlet with element-drawing records.
DRAWN_SINGLET = ['LEN NEW "singlet"', "EBR 12.5", 'ELMDF3 "MgF2 550 nm" ""', "NXT", "RD 50", "TH 5",
                 "GLA N15 1.5168 1.5168 1.5168", "AP 12.5", 'ELMTTL "Biconvex lens" "L-100" "13 Dec 2026" 1',
                 "NXT", "RD -50", "TH 48", "AP 12.5", "END 3"]
# A singlet whose first surface holds a profile table, which deformation coefficients would
# replace.
TABLED_SINGLET = ['LEN NEW "tabled"', "EBR 5", "NXT", "RD 50", "TH 5", "GLA N-BK7", "SPL 2", "NXT", "RD -50",
                  "TH 45", "END"]
# A cemented doublet made an element, shown collapsed in the lens sheet: its row's button
# (right of the element's name, clicked once) offers to dissolve it; the sheet closed after.
GROUPED_DOUBLET = ['LEN NEW "grouped"', "NXT", "RD 60", "TH 6", "GLA N15 1.5 1.5 1.5", "NXT", "RD -40", "TH 2",
                   "GLA N17 1.7 1.7 1.7", "NXT", "RD -150", "TH 90", "END 4", "make_element 1 3"]
GROUP_BUTTON = ['new_lens 0, 1, 0, ""', "\x1bclick cell 2 20", "\x1bkey Ctrl+Enter"]
CHANGED_TRIPLET = ["open lens current . triplet.len yes", "rd 1 60"]
# The element sheet of surface 1, opened once before (it raises the element's diameter to
# the surfaces'), then again: Down to below the right surface's button, Left twice to the
# delete button, Space on it; the sheet closed afterwards.
ELEMENT_SHEET = ["element_edit 1", "\x1bkey Ctrl+Enter"]
ELEMENT_DELETE = (["element_edit 1"] + ["\x1bkey Down"] * 6 + ["\x1bkey Left"] * 2 +
                  ["\x1bkey Space", "\x1bkey Ctrl+Enter"])

# A copy saved leaves the lens's own file name and its changed mark as they were.
LENS_STATE = ["list_surfaces_radius", "list_condition_group 6", "file_save_copy {when}"]
ROW_STATE = ['db_row_line &work_text, 1; message_line "%s", &work_text',
             'db_get_int &result_int, 1, 4; message_line "%d", result_int']
# The sheet takes typed lines as cell input: the column's pop-up menu is asked with the sheet
# open, and the sheet closed (keeping its edits) before the state is shown again.
SHEET_ASKS = ["db_open_sheet", "\x1bclick heading 2 34", "\x1bkey Ctrl+Enter"]

# (question, the text it shows, its safe answer, set-up lines, the lines that ask, the lines
# that show the state, pop-up answers)
ROWS = [
    ("temperature with solves", "Change the temperature?", "Cancel", SOLVED_SINGLET, ["TEM 35"], LENS_STATE,
     ""),
    ("nearest catalog glass", "Replace by the nearest catalog glass", "Cancel", TABLE_GLASS,
     ["GLA FIX", "SCHOTT"], LENS_STATE, ""),
    ("element drawings of all surfaces", "Delete the element drawings of all surfaces?", "Cancel", DRAWN_SINGLET,
     ["element_delete_all"], LENS_STATE, ""),
    ("element drawing of surfaces", "Delete the element drawing of surfaces 1 - 2?", "Cancel",
     DRAWN_SINGLET + ELEMENT_SHEET, ELEMENT_DELETE, LENS_STATE, ""),
    ("profile table replaced", "Surface 1 has table data. Remove it?", "Cancel", TABLED_SINGLET,
     ["surface 1", "special_data_sheet 10"], LENS_STATE, ""),
    ("group dissolved from the lens sheet", "Dissolve the group at surface 1?", "Cancel", GROUPED_DOUBLET,
     GROUP_BUTTON, LENS_STATE, ""),
    ("file deletion", "keep.len will be deleted.", "Cancel", CHANGED_TRIPLET,
     ["file_delete lens current . keep.len"], LENS_STATE, ""),
    ("lens changed, LEN NEW", "The lens has changed. Save it?", "Cancel", CHANGED_TRIPLET,
     ['LEN NEW "Doublet"', "NXT", "RD 40", "NXT", "END"], LENS_STATE, ""),
    ("lens changed, open", "The lens has changed. Save it?", "Cancel", CHANGED_TRIPLET,
     ["open lens current . keep.len yes"], LENS_STATE, ""),
    ("lens changed, revert", "Discard the changes?", "Cancel", CHANGED_TRIPLET, ["revert"], LENS_STATE, ""),
    ("table changed, closed", "Save the changes to sheet.cdb?", "Cancel",
     ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"], ["db_close 0"], ROW_STATE, ""),
    ("table changed, another opened", "Save the changes to sheet.cdb?", "Cancel",
     ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"], ['db_open "{root}/parts.cdb"'], ROW_STATE, ""),
    ("table column deleted", "Delete this column?", "Cancel", ['db_open "{root}/sheet.cdb"'], SHEET_ASKS,
     ROW_STATE, "Delete"),
    ("table column's choices removed", "Remove the choice list?", "Cancel",
     ['db_open "{root}/sheet.cdb"'], SHEET_ASKS, ROW_STATE, "Remove choices"),
    ("table column's type changed", "Change the column type?", "Cancel",
     ['db_open "{root}/sheet.cdb"'], SHEET_ASKS, ROW_STATE, "Type;4"),
    ("lens changed, sample saved over", "is shipped with the program. Replace it?", "No",
     ["open lens public len cooke_triplet.len yes", "rd 1 60"], ["file_save"], LENS_STATE, ""),
    # At the end the program must end: No, which writes nothing (the changes go with the run).
    ("lens changed, program ends", "The lens has changed. Save it?", "No", CHANGED_TRIPLET, ["quit"], [], ""),
    # A changed table is kept nowhere else: Cancel, and the program goes on with it.
    ("table changed, program ends", "Save the changes to sheet.cdb?", "Cancel",
     ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"], ["quit"], ROW_STATE, ""),
    ("template named after a file", "keep.len exists. Replace it?", "No", CHANGED_TRIPLET,
     ['new_from_template "keep.len" 2 2 100 0 0.1'], LENS_STATE, ""),
]
MARK = 'printf "@@ %s\\n"'
FIXTURES = {"triplet.len": "lensentry", "window.len": "lensentry", "sheet.cdb": "database",
            "parts.cdb": "database"}


def run(program, row):
    _, _, _, setup, asking, state, popups = row
    with tempfile.TemporaryDirectory(prefix="keru-unanswered-") as root:
        config = os.path.join(root, "config")
        os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
        # A public folder of the run, its lenses copies: a save over a sample writes nothing
        # of the build's own.
        session = run_session.Session()
        session.ini_entries.append(("Program", "Public_directory", "{root}/public"))
        run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME),
                              os.path.join(master, run_session.INI_NAME), session, root)
        shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
        run_session.public_folder(program, root)
        samples = os.path.join(root, "public", "len")
        os.unlink(samples)
        shutil.copytree(os.path.join(os.path.dirname(program), "public", "len"), samples)
        for name, folder in FIXTURES.items():
            shutil.copy(os.path.join(HERE, folder, name), root)
        shutil.copy(os.path.join(HERE, "lensentry", "window.len"), os.path.join(root, "keep.len"))
        kept = {}
        for name in os.listdir(root) + [os.path.join("public", "len", n) for n in os.listdir(samples)]:
            if os.path.isfile(os.path.join(root, name)):
                with open(os.path.join(root, name), "rb") as f:
                    kept[name] = f.read()

        def lines(block, when):
            return [line.replace("{root}", root).replace("{when}", when) for line in block]

        typed = lines(setup, "") + [MARK % "before"] + lines(state, "before") + [MARK % "ask"] + lines(asking, "")
        typed += [MARK % "after"] + lines(state, "after")
        environment = run_session.headless_environment(root, config)
        if popups:
            environment["KERU_DIALOG_ANSWERS"] = popups
        os.chmod(root, 0o700)
        result = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=120)
        saved = {}
        for when in ("before", "after"):
            path = os.path.join(root, when + ".len")
            saved[when] = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        changed = []
        for name, content in kept.items():
            path = os.path.join(root, name)
            if not os.path.exists(path) or open(path, "rb").read() != content:
                changed.append(name)
        return result.stdout.replace(root, "{root}"), saved, changed


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for row in ROWS:
        what, question, safe, _, _, state, _ = row
        output, saved, changed = run(program, row)
        before = output.split("@@ before\n", 1)[-1].split("@@ ask\n", 1)[0]
        asked = output.split("@@ ask\n", 1)[-1].split("@@ after\n", 1)[0]
        after = output.split("@@ after\n", 1)[-1]
        problems = []
        answered = [l for l in asked.splitlines() if "] -> " in l]
        if not any(question in l or question in asked for l in answered):
            problems.append(f"the question {question!r} was not asked")
        elif not any(l.endswith("] -> " + safe) for l in answered):
            problems.append(f"the question took {answered!r}, not {safe}")
        if state:
            strip = lambda text: [l for l in text.replace("after.len", "before.len").splitlines()
                                  if not l.startswith("> ")]
            if strip(before) != strip(after)[:len(strip(before))] or not strip(before):
                problems.append("what the state shows differs")
            if "{when}" in " ".join(state) and (saved["before"] is None or saved["before"] != saved["after"]):
                problems.append("the lens saved after differs from the one saved before")
        if changed:
            problems.append("files changed: " + ", ".join(changed))
        if problems:
            failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
