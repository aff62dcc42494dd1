#!/usr/bin/env python3
"""Message boxes, headless: the answers scripted for them and the one question each asks.

Scripted answers: each row is one headless run on the sample triplet opened from its file and
changed, with one word in the boxes' own answers (KERU_BOX_ANSWERS), or in the dialogs' answers
(KERU_DIALOG_ANSWERS), which boxes take from by the same rule while they have none of their own. A box of one button set is
shown, then `quit` asks whether to save the changed lens. The row holds when the box took the
word where it names one of its buttons, and its own default otherwise (OK for a plain notice or
question, the safe answer for one whose OK or Yes loses something), and when a word it did not
take was left for the save question at the end, which takes it if it names one of its buttons;
the files written are those the answers let through.

One question: every question the program asks before it deletes, replaces or removes something
(the rows of unanswered_questions.py) is asked once: a message that asks already gets no
"Continue?" after it, one that only tells gets it, and a name that holds a "?" changes neither.

Usage: box_questions.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import exit_questions  # noqa: E402
import run_session  # noqa: E402
import unanswered_questions  # noqa: E402

WORDS = ("ok", "cancel", "yes", "no", "retry", "abort", "ignore")
CHANGED = ["open lens current . triplet.len yes", "rd 1 60"]
SAVE_QUESTION = "The lens has changed. Save it?"
# (button set, the lines that show the box, dialog answers, the box's text, its buttons, its
# answer when it takes no word, the file a Yes or OK of it writes)
BOXES = [
    ("ok", ['cd 0, ""'], None, "Current text directory is", ["OK"], "OK", None),
    ("ok/cancel, a plain question", ["confirm"], None, "The command waits here. Continue?", ["OK", "Cancel"], "OK",
     None),
    ("ok/cancel, a question whose OK removes solves", ["TEM 35"], None, "Change the temperature?",
     ["OK", "Cancel"], "Cancel", None),
    ("yes/no, a file replaced", ["file_save_as"], "{root}/window.len", "exists. Replace it?", ["Yes", "No"], "No",
     "window.len"),
    ("yes/no/cancel, the changed lens at the end", [], None, SAVE_QUESTION, ["Yes", "No", "Cancel"], "No",
     "triplet.len"),
]


def box_answer(output, text):
    """The answer of the first box whose line holds text, and the output after it."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if text in line:
            for k in range(i, len(lines)):
                if "] -> " in lines[k]:
                    return lines[k].rsplit("] -> ", 1)[1], "\n".join(lines[k + 1:])
    return None, ""


def scripted_answer_rows(program):
    failures = []
    rows = [(box, word, "boxes") for box in BOXES for word in WORDS]
    # Without answers of their own the boxes take theirs from the dialogs' list, by the same
    # rule (the file dialog of Save as would take a word left over as a name: not here).
    rows += [(box, word, "dialogs") for box in BOXES if box[2] is None for word in WORDS]
    for (what, shows, dialogs, text, buttons, default, writes), word, via in rows:
        named = word.capitalize() if word != "ok" else "OK"
        taken = named if named in buttons else default
        left = None if named in buttons else named
        boxes, dialog_answers = (word, dialogs) if via == "boxes" else (None, word)
        output, written, _ = exit_questions.run(program, CHANGED + shows, ["quit"], boxes, dialog_answers,
                                                {"triplet.len": "lensentry", "window.len": "lensentry"})
        problems = []
        answer, rest = box_answer(output, text)
        if answer != taken:
            problems.append(f"the box took {answer!r}, not {taken!r}")
        expected_files = {writes} if writes and taken in ("Yes", "OK") else set()
        if text != SAVE_QUESTION and not expected_files:
            # The lens is still changed: the save question at the end takes the word left,
            # when it names one of its buttons, else No.
            final = left if left in ("Yes", "No", "Cancel") else "No"
            end_answer, _ = box_answer(rest, SAVE_QUESTION)
            if end_answer != final:
                problems.append(f"the save question at the end took {end_answer!r}, not {final!r}")
            if final == "Yes":
                expected_files = {"triplet.len"}
        if written != expected_files:
            problems.append(f"files written {sorted(written)}, not {sorted(expected_files)}")
        if problems:
            failures.append(f"{what}, {via}' answer {word}: " + "; ".join(problems) + "\n" + output)
    return failures


# A file whose name holds a "?": the message that only tells ("... will be deleted.") still
# gets its question.
QUESTION_MARK_NAME = ("file deletion, a name with a question mark", "what?.len will be deleted. Continue?", "Cancel",
                      unanswered_questions.CHANGED_TRIPLET + ['file_save_copy "what?.len"'],
                      ['file_delete lens current . "what?.len"'], [], "")


BOX = re.compile(r"KERU: ((?:(?!KERU: ).)*?) \[[A-Za-z/]+\] -> \w+", re.S)


def asked_once_rows(program):
    failures = []
    for row in unanswered_questions.ROWS + [QUESTION_MARK_NAME]:
        what, question = row[0], row[1]
        output, _, _ = unanswered_questions.run(program, row)
        asked = output.split("@@ ask\n", 1)[-1].split("@@ after\n", 1)[0]
        box = next((b for b in BOX.findall(asked) if question in b), None)
        if box is None:
            failures.append(f"{what}: the question {question!r} was not asked\n{output}")
        # One question mark: the message's own, or the "Continue?" after a message that only
        # tells. The name put into the message is left out.
        elif box.replace("what?.len", "what.len").count("?") != 1:
            failures.append(f"{what}: asked {box!r}, not one question")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(scripted_answer_rows(program) + asked_once_rows(program))


if __name__ == "__main__":
    sys.exit(main())
