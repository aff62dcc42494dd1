#!/usr/bin/env python3
"""Every dialog, message box and common dialog window has an owner it stays above: the window
it names, else the window that asks (platform::asking_window: the one the user is working in,
the editor or a dialog as well as the frame), as detail::dialog_owner in Shared/Platform
decides. This lists each source file of the layer that makes such a window and checks that
every window it makes takes its owner from dialog_owner (or owner_widget, which asks it), so
that a dialog made another way shows up here.

Then it lists every place of the program that makes a box or a dialog through the layer, with
the window that owns it, and checks each against PLACES: a box names no owner (the window that
asked has it) or names the window whose question it is; the frame owns only the windows that
belong to it whatever window is in front (its run-time dialogs, its tip, the download dialog
kept to the program's end, the first start's questions before any other window). The places
include the message handler every message of the error reporter and the update service goes
through. A place not in PLACES, or whose owner differs, shows up here.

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


# The layer's makers of boxes and dialogs as the program calls them; the owner is the first
# argument, or, for a common file dialog, the request's owner field.
PLACE = re.compile(r"\bplatform::(message_box|suppressible_dialog|run_dialog|create_dialog|file_dialog|print_dialog|"
                   r"page_setup_dialog)\(|"
                   r"\bplatform::(create_window)\(\{[^;]*style_dialog|\b(print_cancel_dialog)> \w+\(")
ASKER = "the window that asked (asking_window)"
# (file, owner as written): the window that owns what the place makes, and why it is that one.
PLACES = {
    ("kerugui/lensfiles/editor_files.cpp", "question_owner()"): "the editor, whose text the question keeps",
    ("kerugui/lensfiles/save_question.cpp", "platform::no_window"): ASKER,
    ("kerugui/lensfiles/file_listings.cpp", "platform::no_window"): ASKER,
    ("kerugui/textout/database/cdb_state.cpp", "platform::no_window"): ASKER,
    ("kerugui/textout/textout_services.cpp", "platform::no_window"): ASKER,
    ("kerugui/textout/printer_dialogs.cpp", "platform::no_window"): ASKER,
    ("kerugui/textout/file_dialog.cpp", "request"): "the editor for its own file dialogs, else " + ASKER,
    ("kerugui/textout/file_dialog.cpp", "platform::no_window"): ASKER,
    ("kerugui/textout/print_cancel_dialog.cpp", "owner_"): "the owner its caller hands it",
    ("kerugui/textout/text_window_print.cpp", "request"): ASKER,
    ("kerugui/textout/text_window_print.cpp", "platform::asking_window()"): ASKER + ", named: the print disables it",
    ("kerugui/shell/command_dialog.cpp", "{window_class"): "the frame: the command-argument dialog is the frame's",
    ("kerugui/shell/input_line_dialog.cpp", "point.owner"): "the window whose menu or cell asks, else the frame",
    ("kerugui/shell/shell_services.cpp", "platform::no_window"): ASKER,
    ("kerugui/shell/dialog_box.cpp", '{"VovOvo_dbox"'): "the frame: the run-time dialog is the frame's",
    ("kerugui/shell/editor_commands.cpp", "platform::no_window"): ASKER + ": the editor, whose text they search",
    ("kerugui/shell/current_folders.cpp", "platform::no_window"): ASKER,
    ("kerugui/shell/message_line.cpp", "platform::no_window"): ASKER,
    ("kerugui/shell/program_folders.cpp", "platform::no_window"): "none: the first start asks before any window",
    ("kerugui/shell/tip_window.cpp", "main_window"): "the frame: the tip of the day is the frame's",
    ("kerugui/drawing/export_commands.cpp", "request"): ASKER,
    ("kerugui/graphics/picture_export.cpp", "request"): ASKER,
    ("kerugui/graphics/picture_export.cpp", "platform::no_window"): ASKER,
    ("kerusvc/UpdateCheck.cpp", "platform::no_window"): ASKER + ": the check's wait and its offer",
    ("kerusvc/DialogAppMessages.cpp", "platform::no_window"): ASKER,
    ("kerusvc/DownloadUpdate.cpp", "GetMainWindow()"):
        "the frame: the one download dialog is kept to the program's end, past the window that asked",
    ("Shared/Platform/dialog_messages.cpp", "platform::no_window"): ASKER + ": the message handler's boxes",
    ("Shared/Platform/dialog_messages.cpp", "asker"): ASKER + ", named for the centre",
}
# Where a call's first argument is a template (or std::in_place), the owner follows it.
TEMPLATE_FIRST = {"run_dialog", "create_dialog"}


def arguments(text, start):
    """The arguments of the call whose "(" is at start, as written, split at top-level commas."""
    depth, current, found = 0, "", []
    for c in text[start + 1:]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                found.append(current.strip())
                return found
            depth -= 1
        if c == "," and depth == 0:
            found.append(current.strip())
            current = ""
            continue
        current += c
    return found


def owner_of(maker, args):
    if maker == "file_dialog":
        return "request"
    if maker in TEMPLATE_FIRST or maker == "print_cancel_dialog":
        return args[1] if len(args) > 1 else args[0]
    return args[0] if args else ""


def places():
    """(file, line number, maker, owner as written) of every box or dialog the program makes."""
    for path, text in run_session.source_files(("kerugui", "kerusvc", "Shared", "kerucc", "tools")):
        for match in PLACE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            if text[text.rfind("\n", 0, match.start()) + 1:match.start()].lstrip().startswith("//"):
                continue
            maker = next(g for g in match.groups() if g)
            call = text.index("(", match.start())
            args = arguments(text, call)
            owner = owner_of(maker, args)
            # The first argument of a made window's record, the window's class.
            if maker == "create_window":
                owner = args[0].split(",")[0]
            yield path, line, maker, owner


def check_places():
    problems, listing = [], []
    found = set()
    for path, line, maker, owner in places():
        key = (path, owner)
        found.add(key)
        why = PLACES.get(key)
        listing.append(f"{path}:{line}: {maker} owned by {owner}: {why or '?'}")
        if why is None:
            problems.append(f"{path}:{line}: {maker} with the owner {owner}: not in PLACES; a box the frame owns "
                            "whatever window asked falls behind the window that asked")
    for key in sorted(set(PLACES) - found):
        problems.append(f"{key[0]} makes no box owned by {key[1]}: take it out of PLACES")
    return problems, listing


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
    place_problems, listing = check_places()
    print("\n".join(listing))
    print()
    return run_session.table_verdict(problems + place_problems)


if __name__ == "__main__":
    sys.exit(main())
