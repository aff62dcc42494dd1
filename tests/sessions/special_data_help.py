#!/usr/bin/env python3
"""Every position of the special-data menu that has no editor of its own, chosen headless and
answered OK: a kind some command enters asks "Open the help topic for <row>?" under the name
its menu row shows (read here from the menu's list in the definitions' sources) and opens a
page the help folder holds, the page of a command that names the row's keyword; a kind no
command enters says so and asks nothing; the sub-menu heads, the positions that stand for no
kind and those beyond the menu do nothing.

Usage: special_data_help.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

MENU_SOURCE = os.path.join(HERE, "..", "..", "public", "ccl", "a_list_lens_options.ccl")
# The positions whose choice opens an editor of the program's own; they ask nothing.
EDITORS = {0, 2, 5, 6, 7, 9, 10, 28, 40}
# The kinds entered by no command: lens arrays, the second profile-table kind, the
# diffractive polynomial, coatings, polarization, eikonal and user surfaces, the
# interferometric deformation.
WITHOUT_COMMAND = {3, 4, 26, 36, 52, 53, 54, 57, 58, 59}

# The same choice on the paths beside: each answer to the question (none headless takes OK,
# which loses nothing), inside lens entry, and two choices on one line.
# (path, lines typed before, box answers, the choosing line, the lines it prints)
PATHS = [
    ("OK", [], "ok", "special_data_sheet 25",
     ["KERU: Open the help topic for Spline profile? [OK/Cancel] -> OK", "Help: cmds/spl.htm"]),
    ("Cancel", [], "cancel", "special_data_sheet 25",
     ["KERU: Open the help topic for Spline profile? [OK/Cancel] -> Cancel"]),
    ("no answer", [], None, "special_data_sheet 25",
     ["KERU: Open the help topic for Spline profile? [OK/Cancel] -> OK", "Help: cmds/spl.htm"]),
    ("inside lens entry", ['LEN NEW "x"'], "ok", "special_data_sheet 44",
     ["KERU: Open the help topic for Gradient AEG? [OK/Cancel] -> OK", "Help: cmdg/gdt.htm"]),
    ("inside lens entry, no command", ['LEN NEW "x"'], "ok", "special_data_sheet 53",
     ["The help has no page for Polarization element: no command enters it."]),
    ("one line, two choices", [], "cancel", "special_data_sheet 52; special_data_sheet 29",
     ["The help has no page for Multilayer coating: no command enters it.",
      "KERU: Open the help topic for Hologram? [OK/Cancel] -> Cancel"]),
]


def paths_beside(program):
    failures = []
    for label, before, answers, line, expected in PATHS:
        output, _ = run_session.run_typed(program, before + [line, "quit"], [], box_answers=answers)
        got = output.split("> " + line + "\n", 1)[-1].split("> quit", 1)[0].splitlines()
        if got != expected:
            failures.append("%s: expected %r, got %r" % (label, expected, got))
    return failures


def menu_rows():
    """Position -> (shown name, value) of the menu's list, as its source writes it."""
    text = open(MENU_SOURCE, encoding="utf-8").read()
    body = text.split("list 1277 special_data_menu", 1)[1].split("\nend", 1)[0]
    rows = re.findall(r'^item "\{[^}]*\} ([^"]*)" "([^"]*)"', body, re.M)
    return {position: row for position, row in enumerate(rows)}


def keyword(name):
    """The keyword a row shows in capitals, "(ASR)" or "Gradient ARG"; None without one."""
    match = re.search(r"\(([A-Z]{3})\)$", name) or re.match(r"Gradient ([A-Z]{3})$", name)
    return match.group(1) if match else None


def main():
    program = sys.argv[1]
    help_folder = os.path.join(os.path.dirname(program), "public", "hlp")
    rows = menu_rows()
    asked = [p for p in range(-1, 62) if p not in EDITORS]
    typed = ["special_data_sheet %d" % p for p in asked] + ["quit"]
    output, _ = run_session.run_typed(program, typed, [], box_answers=";".join(["ok"] * len(asked)))
    answers = {}
    for block in output.split("> special_data_sheet ")[1:]:
        number, _, rest = block.partition("\n")
        answers[int(number)] = [l for l in rest.splitlines() if l and not l.startswith("> ")]
    failures = paths_beside(program)
    for p in asked:
        got = answers.get(p)
        name, value = rows.get(p, (None, None))
        if name is None or name == "(none)" or value.startswith("$"):
            expected = []
        elif p in WITHOUT_COMMAND:
            expected = ["The help has no page for %s: no command enters it." % name]
        else:
            expected = ["KERU: Open the help topic for %s? [OK/Cancel] -> OK" % name]
            if got and len(got) == 2 and got[1].startswith("Help: "):
                page = got[1][len("Help: "):]
                expected.append(got[1])
                path = os.path.join(help_folder, page)
                if not os.path.isfile(path):
                    failures.append("position %d: the page %s is not in the help folder" % (p, page))
                elif keyword(name) and not re.search(r"\b%s\b" % keyword(name), open(path, encoding="utf-8").read()):
                    failures.append("position %d: the page %s does not name %s" % (p, page, keyword(name)))
            else:
                expected.append("Help: <a command's page>")
        if got != expected:
            failures.append("position %d (%s): expected %r, got %r" % (p, name, expected, got))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
