#!/usr/bin/env python3
"""Every heading row the sessions show stands over columns of its own.

Usage: check_headings.py <kerugui> <sessions folder>

The program tells its column layouts itself (a session's "# layouts" line): for each
listing and sheet that prints a heading row, the row as the message file now makes it,
a pattern of the rows under it, and its columns, each with the characters its cells take
and the words of its heading. Every expected transcript of the sessions is then read:
wherever a layout's heading row stands (in a text window or among a sheet's rows of a
"# placement areas" report), the heading must show each column's words inside that
column, and every row under it must keep each of its cells inside one column. So a heading
that names the wrong column fails here even when a session recorded it as it was printed.
Every layout must be shown by some session (a layout of one column per wavelength, say, in
one of its widths).

Lines where a label runs into its number ("Third moment y, x-3.4e-22", "(real)-5.9e-18")
or a name into the word after it ("D-FK61A-25Sellmeier") fail too, wherever they stand, and
so do a sheet's rows where a label runs into the text after it ("DecenterOrder").
"""
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_session  # noqa: E402

SHEET_ROW = re.compile(r"^  -?\d+: (.*)$")
# A letter or closing bracket followed at once by a signed or decimal number, or a digit
# followed at once by a word: a label or a name with nothing between it and what follows.
RUN_INTO = [re.compile(r"[A-Za-z)\]](?<![0-9.][eE])[-+]\d+\.\d"), re.compile(r"[A-Za-z)\]]\d+\.\d"),
            re.compile(r"\d[A-Z][a-z]{3,}")]
# In a sheet's rows, where labels and the texts of items stand side by side: a word that runs
# into a capitalised one ("DecenterOrder") or into a number ("surface1").
SHEET_RUN_INTO = [re.compile(r"[a-z][A-Z][a-z]{2,}"), re.compile(r"\b[A-Za-z][a-z]{3,}\d")]


def read_layouts(program):
    with run_session.run_folder("keru-headings-") as root:
        config = run_session.first_start_folder(program, root)
        environment = dict(os.environ)
        environment.update({"XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": root, "TMPDIR": root, "HOME": root,
                            "KERU_HEADLESS": "1", "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8",
                            "KERU_BOX_ANSWERS": ""})
        environment.pop("KERU_DIALOG_ANSWERS", None)
        os.chmod(root, 0o700)
        run = subprocess.run([program], input="\x1blayouts\n", stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             cwd=root, env=environment, text=True, timeout=120)
    layouts = []
    for line in run.stdout.splitlines():
        word, _, rest = line.partition(" ")
        if word == "layout":
            layouts.append({"name": rest, "heading": [], "lines": [], "seen": 0})
        elif word == "heading" and layouts:
            layouts[-1]["heading"].append(rest.rstrip())
        elif word == "rows" and layouts:
            layouts[-1]["rows"] = re.compile(rest)
        elif word == "line" and layouts:
            layouts[-1]["lines"].append([])
        elif word == "column" and layouts and layouts[-1]["lines"]:
            first, width, heading = rest.split(" ", 2)
            layouts[-1]["lines"][-1].append((int(first), int(width), heading))
    if not layouts:
        sys.exit("the program tells no column layouts:\n" + run.stdout)
    return layouts


def tokens(text):
    """The runs of characters between blanks (a sheet's rules, row marks and frame marks
    count as blanks), with the column each starts at and the column after it."""
    plain = text.replace("|", " ").replace("@", " ").replace("`", " ")
    return [(m.start(), m.end(), m.group()) for m in re.finditer(r"\S+", plain)]


def column_of(columns, start, end):
    for first, width, heading in columns:
        if first <= start and end <= first + width:
            return heading
    return None


def check_heading(columns, texts):
    """The heading lines over one line of columns: every word inside one column, and the
    words of each column, line by line, its heading."""
    words = [[] for _ in columns]
    problems = []
    for text in texts:
        for start, end, token in tokens(text):
            k = next((k for k, (f, w, _) in enumerate(columns) if f <= start and end <= f + w), None)
            if k is None:
                problems.append(f"heading word {token!r} at {start}-{end} stands over no single column")
            else:
                words[k].append(token)
    for (first, width, heading), shown in zip(columns, words):
        if " ".join(shown) != heading:
            problems.append(f"the column at {first}-{first + width} holds {heading or 'no cell'}, "
                            f"but its heading reads {' '.join(shown)!r}")
    return problems


def check_row(columns, text):
    problems = []
    for start, end, token in tokens(text):
        if not column_of(columns, start, end):
            over = [h or "a gap" for f, w, h in columns if f < end and start < f + w]
            where = " and ".join(over) if over else "no column"
            problems.append(f"{token!r} at {start}-{end} stands under {where}: {text.rstrip()!r}")
    return problems


def shown_lines(path):
    """The expected output lines of a session, a sheet's rows as the sheet shows them."""
    lines = []
    for text, _ in run_session.parse(path).expected:
        m = SHEET_ROW.match(text)
        lines.append(m.group(1).rstrip("@` ") if m else text)
    return lines


def check_rows(layout, lines, start, name, problems):
    """The rows under a heading: every line of each, up to the first line that is no row's
    first line (blank lines and rules of dashes between rows are passed over, an echoed
    line ends the rows)."""
    n = len(layout["lines"])
    k = start
    while k < len(lines):
        row = lines[k]
        if not row.strip() or set(row.strip()) == {"-"} or "{*}" in row:
            k += 1
            continue
        if row.startswith(">") or not layout["rows"].match(row):
            return
        for j in range(n):
            if k + j < len(lines) and "{*}" not in lines[k + j]:
                problems.extend(f"{name}: {layout['name']}: {p}" for p in check_row(layout["lines"][j], lines[k + j]))
        k += n


def check_session(path, layouts, problems):
    lines = shown_lines(path)
    name = os.path.relpath(path)
    for text, _ in run_session.parse(path).expected:
        row = SHEET_ROW.match(text)
        for pattern in SHEET_RUN_INTO if row else []:
            m = pattern.search(row.group(1))
            if m:
                problems.append(f"{name}: {text.strip()!r}: a label runs into what follows it at {m.group()!r}")
                break
    for number, text in enumerate(lines):
        if not text.startswith("> ") and " " in text.strip() and "{*}" not in text:
            for pattern in RUN_INTO:
                m = pattern.search(text)
                if m:
                    problems.append(f"{name}: {text.strip()!r}: a label runs into what follows it at {m.group()!r}")
                    break
        for layout in layouts:
            heading = layout["heading"]
            n = len(heading)
            if [l.rstrip() for l in lines[number:number + n]] != heading or not heading[0].strip():
                continue
            layout["seen"] += 1
            # A heading of as many lines as the rows names each line's columns; the lines of
            # a heading over one-line rows name the same columns together.
            shown = lines[number:number + n]
            groups = [[t] for t in shown] if len(layout["lines"]) == n else [shown]
            for columns, texts in zip(layout["lines"], groups):
                problems.extend(f"{name}: {layout['name']}: {p}" for p in check_heading(columns, texts))
            check_rows(layout, lines, number + n, name, problems)


def main():
    program, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    layouts = read_layouts(program)
    problems = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.session"), recursive=True)):
        check_session(path, layouts, problems)
    # A layout of repeated columns comes as one block per number of columns ("name #3"): some
    # session shows one of them.
    families = {}
    for layout in layouts:
        families.setdefault(re.sub(r" #\d+$", "", layout["name"]), []).append(layout)
    for family, members in families.items():
        if not any(layout["seen"] for layout in members):
            problems.append(f"no session shows the heading of the {family}: {members[0]['heading']!r}")
    if problems:
        print(f"{len(problems)} problems with heading rows and their columns:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    print(f"{len(layouts)} layouts, {sum(l['seen'] for l in layouts)} heading rows checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
