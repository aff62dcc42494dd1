#!/usr/bin/env python3
"""Every dialog, message box and common dialog window has an owner it stays above: the window
it names, else the frame, as detail::dialog_owner in Shared/Platform decides. This lists each
source file that makes such a window and checks that every window it makes takes its owner
from dialog_owner (or owner_widget, which asks it), so that a dialog made another way shows up
here.

Usage: dialog_owners.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

DIALOG = r"(?:Q\w*Dialog|QMessageBox|QErrorMessage|QWizard)"
# A dialog window made: a dialog object, one made with new, one of Qt's ready-made dialogs
# and boxes, a window of the layer (a dialog where it has style_dialog), a print dialog of
# the print library.
MAKES = re.compile(rf"\b{DIALOG}\s+\w+\s*[({{;]|\bnew\s+{DIALOG}\b|"
                   rf"\b{DIALOG}::(?:get\w+|information|warning|critical|question|about\w*)\(|"
                   r"\bnew\s+WindowWidget\(|->(?:print_dialog|page_setup_dialog)\(")
LAYER_WINDOW = re.compile(r"\bnew\s+WindowWidget\(")
# A window made a dialog by its flags: the file that does it is a maker.
DIALOG_FLAG = re.compile(r"\bQt::(?:Dialog|Sheet)\b")
OWNED = re.compile(r"\b(?:dialog_owner|owner_widget)\(")
# The print library cannot call into the layer: its dialogs take the owner handed to them,
# which the layer's calls above take from owner_widget.
HANDED = {"Shared/Platform/print_support.cpp"}
HANDED_OWNER = re.compile(r"\bowner\)")

MAKERS = {
    "Shared/Platform/windows.cpp": "the layer's windows, its dialogs (style_dialog) over dialog_owner",
    "Shared/Platform/common_dialogs.cpp": "the file, colour, font and print dialogs",
    "Shared/Platform/message_box.cpp": "the message boxes and the do-not-show-again dialog",
    "Shared/Platform/print_support.cpp": "the print and page set-up dialogs, over the owner handed to them",
}


def made_windows():
    """(file, line number, statement) of every dialog window the sources make; the statement
    None where a window is made a dialog by its flags."""
    for path, text in run_session.source_files(("kerugui", "Shared", "kerusvc", "kerucc", "tools"), (".cpp", ".h")):
        lines = text.splitlines()
        for number, line in enumerate(lines):
            if line.lstrip().startswith("//"):
                continue
            if DIALOG_FLAG.search(line):
                yield path, number + 1, None
            if not MAKES.search(line):
                continue
            # The statement, which may go on over the next lines.
            statement = line
            for more in lines[number + 1:number + 4]:
                if ";" in statement:
                    break
                statement += " " + more.strip()
            statement = statement.split(";")[0]
            if not LAYER_WINDOW.search(statement) or "style_dialog" in statement:
                yield path, number + 1, statement


def main():
    problems = []
    found = set()
    for path, number, statement in made_windows():
        found.add(path)
        if statement is None:
            continue
        owned = HANDED_OWNER.search(statement) if path in HANDED else OWNED.search(statement)
        if not owned:
            problems.append(f"{path}:{number}: a dialog window that does not take its owner from dialog_owner: "
                            f"{statement.strip()}")
    for path in sorted(found - set(MAKERS)):
        problems.append(f"{path} makes dialog windows and is not in MAKERS")
    for path in sorted(set(MAKERS) - found):
        problems.append(f"{path} is in MAKERS but makes no dialog window")
    return run_session.table_verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
