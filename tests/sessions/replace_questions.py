#!/usr/bin/env python3
"""A lens, the editor's text or a table that would take the place of a file of another name asks
before it does: Save lens as (the name chosen in its dialog, the one the save question's Yes
opens for a lens without a file), a template named after a file, the editor's Save as (and its
Save of an untitled text) and the table's Save as. The lens's, the text's and the table's own
file is saved over without a question by Save as; a template of that name would drop the file's
lens, so it asks too. Typed saves and exports under a name ask as well; their table is
typed_replace_questions.py.

Each row is one headless run on the sample triplet opened from its file, with a second lens,
window.len, beside it: the command, the box answers (Yes, No, or none: the safe No), then the
files of the run folder are compared with the fixtures. The row holds when the question was
asked exactly where a file other than the lens's own would go, took the answer given, and the
files written are those the answers let through.

Usage: replace_questions.py <kerugui>
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import exit_questions  # noqa: E402
import run_session  # noqa: E402

OPEN = ["open lens current . triplet.len yes"]
REPLACE = "exists. Replace it?"
FIXTURES = {"triplet.len": "lensentry", "window.len": "lensentry", "editor_text.txt": "shell",
            "sheet.cdb": "database"}
# The editor's text file opened (its dialog answered by its name) and emptied; a table opened
# and changed.
CHANGED_TEXT = ["editor_open_file 5", "editor_select_all", "editor_delete"]
TEXT_FILE = "{root}/editor_text.txt"
CHANGED_TABLE = ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"]

# (what, lines typed, box answers, dialog answers, the answers the replace question takes,
# the files written)
ROWS = []
for answer in ("yes", "no", None):
    taken = [(answer or "no").capitalize()]
    replaced = {"window.len"} if answer == "yes" else set()
    ROWS += [
        (f"save as another lens's file, {answer or 'none'}", OPEN + ["file_save_as"], answer,
         "{root}/window.len", taken, replaced),
        # Yes takes the name and the save writes the new lens there; No keeps the triplet, which
        # the save writes into its own file.
        (f"template named after another lens's file, {answer or 'none'}",
         OPEN + ['new_from_template "window.len" 2 2 100 0 0.1', "file_save"], answer, None, taken,
         replaced or {"triplet.len"}),
        (f"template named after the lens's own file, {answer or 'none'}",
         OPEN + ['new_from_template "triplet.len" 2 2 100 0 0.1', "file_save"], answer, None, taken,
         {"triplet.len"}),
        (f"editor save as another file, {answer or 'none'}", CHANGED_TEXT + ["editor_save_as 5"], answer,
         f"{TEXT_FILE};{{root}}/window.len", taken, replaced),
        # An untitled text's Save asks for a name: the file the editor held before is another's now.
        (f"editor save of an untitled text onto the file it held before, {answer or 'none'}",
         ["editor_open_file 5", "editor_new", "editor_save"], answer, f"{TEXT_FILE};{TEXT_FILE}", taken,
         {"editor_text.txt"} if answer == "yes" else set()),
        (f"table save as another file, {answer or 'none'}", CHANGED_TABLE + ["db_save_as"], answer,
         "{root}/window.len", taken, replaced),
    ]
ROWS += [
    ("save as a new name", OPEN + ["file_save_as"], None, "{root}/fresh.len", [], {"fresh.len"}),
    ("save as the lens's own file", OPEN + ["rd 1 60", "file_save_as"], None, "{root}/triplet.len", [],
     {"triplet.len"}),
    ("template of a new name", OPEN + ['new_from_template "fresh" 2 2 100 0 0.1', "file_save"], None, None, [],
     {"fresh.len"}),
    ("editor save as a new name", CHANGED_TEXT + ["editor_save_as 5"], None, f"{TEXT_FILE};{{root}}/fresh.txt", [],
     {"fresh.txt"}),
    ("editor save as its own file", CHANGED_TEXT + ["editor_save_as 5"], None, f"{TEXT_FILE};{TEXT_FILE}", [],
     {"editor_text.txt"}),
    ("table save as a new name", CHANGED_TABLE + ["db_save_as"], None, "{root}/fresh.cdb", [], {"fresh.cdb"}),
    ("table save as its own file", CHANGED_TABLE + ["db_save_as"], None, "{root}/sheet.cdb", [], {"sheet.cdb"}),
    # A lens without a file: the save question's Yes opens Save as; No to the replacing keeps
    # window.len and the program (the lens still unsaved), whose end of input then asks again.
    ("save question's yes on a lens without a file", ['LEN NEW "Doublet"', "NXT", "END", "quit"], "yes",
     "{root}/window.len", ["No"], set()),
]


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for what, typed, boxes, dialogs, questions, files in ROWS:
        output, written, _ = exit_questions.run(program, typed, [], boxes, dialogs, FIXTURES)
        asked = [line.rsplit("] -> ", 1)[1] for line in output.splitlines() if REPLACE in line and "] -> " in line]
        problems = []
        if asked != questions:
            problems.append(f"the replace question took {asked}, not {questions}")
        if written != files:
            problems.append(f"files written: {sorted(written)}, not {sorted(files)}")
        if problems:
            failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
