#!/usr/bin/env python3
"""input() after each kind of command that leaves a choice list current (a listing that reads
a list, an argument typed as a word of a list, the special-data menu's help question): the
prompt offers no answer of its own, so none taken from the earlier command's list, and what
is typed is what the variable holds, for each kind of variable.

Each row is one headless run: the earlier command, then input() and the variable shown.

Usage: input_offers.py <kerugui>
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

BEFORE = {
    "nothing": [],
    "a listing that reads a list": ["list_condition_group 1"],
    "an argument typed as a list's word": ["open lens current . triplet.len yes"],
    "the special-data help question": ["special_data_sheet 25"],
    "a graphics window chosen": ["select_graphics_window 5 0 0 0 0"],
    "inside lens entry": ['LEN NEW "input"', "list_condition_group 6"],
}
# (variable, typed answer, the arguments that show it, what it shows)
KINDS = [
    ("result_int", "7", '"%d", result_int', "7"),
    ("result_double", "2.5", '"%g", result_double', "2.5"),
    ("work_text", "Tessar; f/2.8 // wide", '"%s", &work_text', "Tessar; f/2.8 // wide"),
]


def main():
    program = sys.argv[1]
    failures = []
    for label, lines in BEFORE.items():
        for variable, answer, arguments, shown in KINDS:
            typed = lines + ['input(&%s, "Value? ")' % variable, answer,
                             "message_line " + arguments, "quit"]
            output, _ = run_session.run_typed(program, typed, [], box_answers="cancel;no")
            prompts = [l for l in output.splitlines() if l.startswith("Value?")]
            after = output.split('> message_line', 1)[-1].splitlines()
            row = "%s, %s" % (label, variable)
            if prompts != ["Value? "]:
                failures.append("%s: the prompt was %r" % (row, prompts))
            if len(after) < 2 or after[1] != shown:
                failures.append("%s: the variable shows %r, not %r" % (row, after[1:2], shown))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
