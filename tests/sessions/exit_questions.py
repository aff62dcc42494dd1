#!/usr/bin/env python3
"""The questions at the program's exit: a changed table and the editor's unsaved text (the editor
shown or hidden) are each asked about as the changed lens is, on every way the program ends,
with every answer; and the editor's question before another text (editor_new,
editor_open_file) takes its place.

Each row is one run of the real program, headless: a change is made, then the program is told
to end, by a typed `quit` or by the end of its input, and the question gets Yes, No, Cancel or
no answer at all (the safe one: Cancel). After a typed `quit` a marker line is typed; it runs
only while the program goes on. The row holds when:

- the question was asked and took the answer given (no answer: Cancel);
- Yes wrote the change into its file and the program ended; No left the file as it was and
  the program ended;
- Cancel kept the program running after a typed `quit` (the marker runs), and the file as it
  was; at the end of the input nothing can answer any more: the program ends all the same and
  says that what the question kept is not saved;
- the table's file, the lens's file and every other file of the run folder hold what the
  answers wrote, byte for byte the fixtures otherwise;
- a setting changed in the run is in the settings file for the next start, however the
  program ended.

Usage: exit_questions.py <kerugui>
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

TABLE_QUESTION = "Save the changes to sheet.cdb?"
EDITOR_QUESTION = "The editor's text has changed. Save it?"
LENS_QUESTION = "The lens has changed. Save it?"
ENDS_UNSAVED = "The input has ended with no one left to answer"
RUNNING = "@@ running"
# A setting typed in the run (the largest surface count, taken at the next start), written at
# the end.
SETTING, SETTING_LINE = "stp pref9 120", "Max_surfaces=120"

CHANGED_TABLE = ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"]
# A file opened into the editor (its dialog answered by the file's name), then emptied.
CHANGED_TEXT = ["editor_open_file 5", "editor_select_all", "editor_delete"]
TEXT_FILE = "{root}/editor_text.txt"
CHANGED_LENS = ["open lens current . triplet.len yes", "rd 1 60"]
QUIT = ["quit", 'printf "%s\\n"' % RUNNING]

# (what, set-up lines, ending lines, box answers, dialog answers, the questions with the
# answers they take in order, whether the marker after quit runs, the files written)
ROWS = []
for ending, ending_lines in (("quit typed", QUIT), ("end of input", [])):
    typed_quit = bool(ending_lines)
    for answer in ("yes", "no", "cancel", None):
        # Cancel, given or taken, keeps the program running after a typed quit; the question
        # comes again at the end of the input, unanswered then: Cancel again.
        kept = answer in ("cancel", None)
        taken = ["Cancel"] * (1 + typed_quit) if kept else [answer.capitalize()]
        ROWS.append((f"table changed, {ending}, {answer or 'none'}", CHANGED_TABLE, ending_lines, answer, None,
                     [(TABLE_QUESTION, a) for a in taken], typed_quit and kept,
                     {"sheet.cdb"} if answer == "yes" else set()))
        # The editor hidden still holds its text: it asks as when shown.
        for shown, text_lines in (("", CHANGED_TEXT), (" hidden", CHANGED_TEXT + ["editor_hide"])):
            ROWS.append((f"editor text{shown}, {ending}, {answer or 'none'}", text_lines, ending_lines, answer,
                         TEXT_FILE, [(EDITOR_QUESTION, a) for a in taken], typed_quit and kept,
                         {"editor_text.txt"} if answer == "yes" else set()))
# Another text put in the editor's place asks the same question first: Yes saves the text, No
# drops it, Cancel (or no answer) keeps it, so that the end of the input asks again.
for command, dialogs in (("editor_new", TEXT_FILE), ("editor_open_file 5", TEXT_FILE + ";{root}/triplet.len")):
    for answer in ("yes", "no", "cancel", None):
        taken = ["Cancel"] * 2 if answer in ("cancel", None) else [answer.capitalize()]
        ROWS.append((f"editor text replaced by {command}, {answer or 'none'}", CHANGED_TEXT + [command], [], answer,
                     dialogs, [(EDITOR_QUESTION, a) for a in taken], False,
                     {"editor_text.txt"} if answer == "yes" else set()))
# A table that is open and not changed has nothing to save: it is never asked about, however
# it was opened (its sheet shown, its file's keep-changes option set by an earlier db_close 1
# and the table opened again) and however the program ends; its file stays byte for byte.
# Shown and then changed, it is asked about as before.
OPENED_TABLE = ['db_open "{root}/sheet.cdb"']
SHEET_SHOWN = OPENED_TABLE + ["db_open_sheet"]
KEPT_OPTION = OPENED_TABLE + ["db_set_int 99, 1, 4", "db_menu_action 58", "db_close 1"] + OPENED_TABLE
for ending, ending_lines in (("quit typed", QUIT), ("end of input", [])):
    for what, setup in (("opened", OPENED_TABLE), ("kept-changes option, opened again", KEPT_OPTION)):
        ROWS.append((f"table {what}, not changed, {ending}", setup, ending_lines, None, None, [], False,
                     {"sheet.cdb"} if setup is KEPT_OPTION else set()))
# With the sheet shown a typed line goes into the current cell, so its rows end at the end of
# the input only.
ROWS += [
    ("table sheet shown, not changed, end of input", SHEET_SHOWN, [], None, None, [], False, set()),
    ("table sheet shown, changed, end of input, yes", SHEET_SHOWN + ["db_set_int 99, 1, 4"], [], "yes", None,
     [(TABLE_QUESTION, "Yes")], False, {"sheet.cdb"}),
    ("table sheet shown, changed, end of input, no", SHEET_SHOWN + ["db_set_int 99, 1, 4"], [], "no", None,
     [(TABLE_QUESTION, "No")], False, set()),
]
# With the lens, the table and the text all changed each question comes in turn: the lens's
# No lets the next one ask, a Yes saves before the next asks, a Cancel stops the exit there.
ROWS += [
    ("lens no, table yes, text no", CHANGED_LENS + CHANGED_TABLE + CHANGED_TEXT, QUIT, "no;yes;no", TEXT_FILE,
     [(LENS_QUESTION, "No"), (TABLE_QUESTION, "Yes"), (EDITOR_QUESTION, "No")], False, {"sheet.cdb"}),
    ("lens yes, table cancel", CHANGED_LENS + CHANGED_TABLE, QUIT, "yes;cancel;no", None,
     [(LENS_QUESTION, "Yes"), (TABLE_QUESTION, "Cancel"), (TABLE_QUESTION, "No")], True, {"triplet.len"}),
]
# An exit refused inside lens entry (the lens's Cancel, or a later question's) leaves the
# entry going where it was: the rows typed after it build the lens, and its END ends it.
IN_ENTRY = ['LEN NEW "x"', "NXT", "RD 40"]
ENTRY_GOES_ON = ["TH 5", "NXT", "RD -40", "END", "list_surfaces_radius"]
ENTRY_BUILT = ["END            2", " AST    40.000000      5.000000", " IMS   -40.000000"]
ROWS += [
    ("inside LEN NEW, lens cancel", IN_ENTRY, QUIT + ENTRY_GOES_ON, "cancel;no", None,
     [(LENS_QUESTION, "Cancel"), (LENS_QUESTION, "No")], True, set()),
    ("inside LEN NEW, lens no, table cancel", CHANGED_TABLE + IN_ENTRY, QUIT + ENTRY_GOES_ON, "no;cancel;no;no", None,
     [(LENS_QUESTION, "No"), (TABLE_QUESTION, "Cancel"), (LENS_QUESTION, "No"), (TABLE_QUESTION, "No")], True,
     set()),
]
# Texts a row's output holds besides its questions.
EXPECTED_TEXTS = {"inside LEN NEW, lens cancel": ENTRY_BUILT, "inside LEN NEW, lens no, table cancel": ENTRY_BUILT}
FIXTURES = {"sheet.cdb": "database", "triplet.len": "lensentry", "editor_text.txt": "shell"}


def run(program, setup, ending, boxes, dialogs, fixtures=None):
    """One headless run on the lines typed, with the box and dialog answers given ({root} the
    run folder): the output ({root} for the folder), the fixture files written or made and the
    settings file's text."""
    with run_session.run_folder("keru-exit-") as root:
        config = run_session.first_start_folder(program, root)
        kept = {}
        for name, folder in (fixtures or FIXTURES).items():
            shutil.copy(os.path.join(HERE, folder, name), root)
            kept[name] = open(os.path.join(root, name), "rb").read()
        environment = run_session.headless_environment(root, config)
        if boxes:
            environment["KERU_BOX_ANSWERS"] = boxes.replace("{root}", root)
        if dialogs:
            environment["KERU_DIALOG_ANSWERS"] = dialogs.replace("{root}", root)
        os.chmod(root, 0o700)
        typed = [line.replace("{root}", root) for line in setup + ending]
        result = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=120)
        written = {name for name in os.listdir(root)
                   if name.endswith((".len", ".cdb", ".txt")) and (name not in kept or
                                                                  open(os.path.join(root, name), "rb").read() != kept[name])}
        with open(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), encoding="utf-8") as f:
            settings = f.read()
        return result.stdout.replace(root, "{root}"), written, settings


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for what, setup, ending, boxes, dialogs, questions, running, files in ROWS:
        output, written, settings = run(program, [SETTING] + setup, ending, boxes, dialogs)
        problems = []
        asked = [(q, line.rsplit("] -> ", 1)[1]) for line in output.replace("?\n", "? ").splitlines()
                 if "] -> " in line for q in (TABLE_QUESTION, EDITOR_QUESTION, LENS_QUESTION) if q in line]
        if asked != questions:
            problems.append(f"the questions took {asked}, not {questions}")
        if (("> " + QUIT[1]) in output) != running:
            problems.append("the program went on after quit" if not running else "the program ended at quit")
        if (ENDS_UNSAVED in output) != (bool(questions) and questions[-1][1] == "Cancel"):
            problems.append("the end of the input is said wrongly")
        if written != files:
            problems.append(f"files written: {sorted(written)}, not {sorted(files)}")
        lines = output.splitlines()
        missing = [t for t in EXPECTED_TEXTS.get(what, []) if not any(line.startswith(t) for line in lines)]
        if missing:
            problems.append(f"the output lacks {missing}")
        if SETTING_LINE not in settings.splitlines():
            problems.append("the setting typed is not in the settings file")
        if problems:
            failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
