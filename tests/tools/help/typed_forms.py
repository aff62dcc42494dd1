#!/usr/bin/env python3
"""Every command page shows its command typed in a form that compiles: a command with a value
(field_spot_size) in parentheses after its name, as the compiler wants it even where the call
stands alone. Each such form is typed with 0 for every argument, in one headless run on the
sample lens; none may be refused for its shape, a missing "(" or ")" (what 0s give, and an
argument that must name a variable or a choice, is the example's affair, not the form's).

Usage: typed_forms.py <kerugui> <built hlp folder>
"""
import html
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "sessions"))
import run_session  # noqa: E402

FORM = re.compile(r"in parentheses after the name, apart by commas: <code>(.*?)</code>")


def forms(pages):
    found = []
    for folder in sorted(os.listdir(pages)):
        if not folder.startswith("cmd"):
            continue
        for file in sorted(os.listdir(os.path.join(pages, folder))):
            with open(os.path.join(pages, folder, file), encoding="utf-8") as page:
                shown = FORM.search(page.read())
            if shown:
                found.append(html.unescape(shown.group(1)))
    return found


def main():
    program, pages = os.path.abspath(sys.argv[1]), sys.argv[2]
    shown = forms(pages)
    if not shown:
        return run_session.table_verdict(["no page shows a command with a value in parentheses"])
    typed = [re.sub(r"\((.*)\)", lambda m: "(%s)" % ", ".join("0" for _ in m.group(1).split(",")), f)
             for f in shown]
    output, _ = run_session.run_typed(program, ["open lens public len cooke_triplet.len no"] + typed, [],
                                      box_answers="no")
    lines = output.splitlines()
    failures = []
    for k, line in enumerate(lines):
        said = lines[k + 1] if k + 1 < len(lines) else ""
        if line == "Error while compiling" and re.match(r"[()] expected", said):
            echo = next((l for l in reversed(lines[:k]) if l.startswith("> ")), "?")
            failures.append("%s: %s" % (echo[2:], said))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
