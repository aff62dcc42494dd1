#!/usr/bin/env python3
"""Checks the help pages: every command and procedure that is not hidden has a page whose
sections are all filled (what it does; each argument's meaning and unit; what you see; an
example; related commands) and which shows no internal number, and every example line of
every page runs without an error on the sample lens (or, where the page says the command
answers with a message, gives that message) and draws into a graphics window or prints
lines where its page says the command shows a picture or text: each command page's example
and each command line the contents page and the spreadsheet and dialog pages show in their
text. The examples run as at a user's first start (the folders the program chooses itself),
in a few headless runs of the program side by side, each example followed by a marker line
and the sample lens opened afresh as the contents page says. A picture is judged by what the
page's own command drew into it (picture_content): an example whose command draws nothing,
an empty frame or a dot, or an energy curve that bends back, fails.

Usage: check_help_pages.py --program kerugui --sources public/ccl --pages hlp
       --messages public/msg/rt [--runs N] [--verbose]
With KERU_HELP_TRANSCRIPT=prefix set, each run's transcript is written to a file of that
prefix, to see what an example printed.
"""
import argparse
import concurrent.futures
import html
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tools", "help"))
sys.path.insert(0, os.path.join(ROOT, "tests", "sessions"))
import command_sources  # noqa: E402
import picture_content  # noqa: E402
import run_session  # noqa: E402

SECTIONS = ("does", "arguments", "shows", "example", "related")
# Internal numbers: a slot, message, list, descriptor or other record named with its
# number, a negative message number, or the command's own number.
INTERNAL = re.compile(r"\b(slot|message|list|descriptor|listing[ _]kind|kind|item|field|flag|appvar|pvar|"
                      r"row|event|constant|command number|procedure row)s?\s+-?\d+|(?<![\w.])-\d{3,}\b", re.I)
MARK = "@@ help example %d"
# Printed before and after the lines of an example whose page says it draws or lists
# something: what lies between is what it showed.
BEGIN = "@@ help begins %d"
SHOWN = "@@ help shown %d"
# What a page says its command shows: a picture in a graphics window (or drawn into one),
# or lines of text.
DRAWS = re.compile(r"graphics window|a picture|the drawing|\bplot\b|a map\b|in the (lens drawing's )?window\b(?!')"
                   r"|frames? in the window", re.I)
PRINTS = re.compile(r"text window|\btable\b|listing|\blists\b|printed|prints\b", re.I)
# The kind of picture or text each example's page promises, by the example's name: "draws"
# or "prints".
promised = {}
# Every name of the command of each page, by the page's name.
names_of = {}
# The pages' examples are typed with the sample open as the contents page opens it: the
# contents page shows the form that asks before a changed lens is dropped, the run between
# examples drops the example's changes without asking.
SHOWN_OPEN = "open lens public len cooke_triplet.len yes"
OPEN_SAMPLE = "open lens public len cooke_triplet.len no"
# A command line shown in a page's text: a command's name, then what is typed after it.
SHOWN_LINE = re.compile(r"<code>([A-Za-z_]\w*(?:[ (].*?)?)</code>", re.S)
# After each example: a spreadsheet it opened is left without its edits, as Shift+Esc does,
# so that the lines after it are commands again, and a database table it opened is closed,
# so that the next example starts without one.
CLEAN_UP = ["\x1bkey Shift+Esc", "db_close 1"]
# A sheet the clean-up could not close (its lens changed, Shift+Esc's question is cancelled)
# goes when the sample is opened again, saying so at the next line: the clean-up's words, not
# the next example's.
CLOSED_BY_CLEAN_UP = re.compile(r"The lens (of surface \d+|whose drawing defaults the sheet edits), "
                                r"(which the sheet edits, )?was replaced: the sheet is closed\.")
# The warnings of the message sources (level w), as patterns of the lines they print: an
# example that warns of its own result shows what its page should not offer.
warnings = []
# The expectation of an example after which the program ends: it runs alone and the
# program must end as its main loop does (exit code 1), without an error.
ENDS = "(the program ends)"
# The expectation of an example whose dialog takes the answer after it; it runs alone, with
# that answer.
DIALOG = "(dialog) "


def section_texts(page):
    """The text of each section of a page, by its id; the example's typed lines apart."""
    sections = {}
    parts = re.split(r"<h2 id=\"(\w+)\">[^<]*</h2>", page)
    for key, body in zip(parts[1::2], parts[2::2]):
        sections[key] = body
    example = re.search(r"<pre class=\"example\">(.*?)</pre>", page, re.S)
    lines = html.unescape(example.group(1)).split("\n") if example else []
    expect = re.search(r"<span class=\"expect\">(.*?)</span>", page, re.S)
    expect = html.unescape(expect.group(1)) if expect else ENDS if "<p class=\"ends\">" in page else ""
    dialog = re.search(r"<span class=\"dialog\">(.*?)</span>", page, re.S)
    if dialog:
        expect = DIALOG + html.unescape(dialog.group(1))
    return sections, [l for l in lines if l.strip()], expect


def plain(text):
    return html.unescape(re.sub(r"<[^>]*>", " ", text))


def page_problems(page):
    """What is missing from a page or should not be on it."""
    sections, example, expect = section_texts(page)
    problems = []
    for key in SECTIONS:
        if key not in sections or not plain(sections[key]).strip():
            problems.append("no " + key)
    if example == [] and "example" in sections:
        problems.append("an empty example")
    if "arguments" in sections:
        for row in re.findall(r"<tr>(.*?)</tr>", sections["arguments"], re.S):
            cells = dict(re.findall(r"<td class=\"(\w+)\">(.*?)</td>", row, re.S))
            for cell in ("meaning", "unit"):
                if cells and not plain(cells.get(cell, "")).strip():
                    problems.append("an argument without its %s (%s)" % (cell, plain(cells.get("name", ""))))
    shown = re.sub(r"<pre class=\"example\">.*?</pre>", "", page, flags=re.S)
    for piece in re.split(r"<[^>]*>", shown):
        for match in INTERNAL.finditer(html.unescape(piece)):
            problems.append("an internal number: " + match.group(0))
    return problems, (example, expect)


def run_program(program, typed, dialog=""):
    """The program's transcript and exit code for the typed lines, run headless in a fresh
    folder as at a first start: no current folder stored, so the program takes its own."""
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    session = run_session.Session()
    session.ini_entries = [("Program", "Current_directory", ""), ("Program", "Current_text_directory", ""),
                           ("Program", "No_error_boxes", "Off")]
    with run_session.run_folder("keru-help-") as root:
        config = os.path.join(root, "config")
        os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
        run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME),
                              os.path.join(master, run_session.INI_NAME), session, root)
        shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
        environment = dict(os.environ)
        environment.update({"XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": root, "TMPDIR": root,
                            "HOME": root, "KERU_HEADLESS": "1", "KERU_FAKE_CLOCK": "1", "KERU_GFX_DUMP": "1",
                            "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8", "KERU_BOX_ANSWERS": ""})
        environment.pop("KERU_DIALOG_ANSWERS", None)
        if dialog:
            environment["KERU_DIALOG_ANSWERS"] = dialog
        os.chmod(root, 0o700)
        try:
            run = subprocess.run([program], input="\n".join(typed) + "\n", stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, cwd=root, env=environment, text=True,
                                 errors="replace", timeout=120)
        except subprocess.TimeoutExpired as expired:
            return (expired.stdout or b"").decode("utf-8", "replace") if isinstance(expired.stdout, bytes) \
                else (expired.stdout or ""), None
    if os.environ.get("KERU_HELP_TRANSCRIPT"):
        with open(os.environ["KERU_HELP_TRANSCRIPT"] + str(id(typed)), "w", encoding="utf-8") as out:
            out.write(run.stdout)
    return run.stdout, run.returncode


def run_examples(program, examples):
    """Runs (name, lines, expected message) examples in one program run; returns the names
    that failed with why. An example after which the rest did not run (it asked for more, or
    ended the program) fails, and the rest run again in a new run."""
    if examples and examples[0][2] == ENDS:
        # A line after the example shows whether the example ended the run or input did.
        output, code = run_program(program, [OPEN_SAMPLE] + examples[0][1] + ['printf("%s\\n")' % (MARK % 0)])
        errors = [l for l in output.splitlines() if l.startswith("Warning: ") or l.endswith(MARK % 0)]
        if code != 0 or errors:
            return [(examples[0][0], "expected the program to end, got exit code %s %s" % (code, " ".join(errors)))]
        return []
    if examples and examples[0][2].startswith(DIALOG):
        answer = examples[0][2][len(DIALOG):]
        output, _ = run_program(program, [OPEN_SAMPLE] + examples[0][1] + ['printf("%s\\n")' % (MARK % 0)], answer)
        output = output.splitlines()
        errors = [l for l in output if l.startswith("Warning: ")]
        if errors or not any(l.endswith(MARK % 0) for l in output):
            return [(examples[0][0], "its example with the dialog answer %r failed: %s" % (answer, " ".join(errors)))]
        return []
    typed = [OPEN_SAMPLE]
    subjects = {}
    for index, (name, lines, _) in enumerate(examples):
        if promised.get(name):
            # With its command apart first, to see what that drew or printed, then typed again
            # as the page shows it: both must run without an error.
            before, subjects[index] = command_apart(lines, names_of.get(name, [name]))
            lines = (before + ['printf("%s\\n")' % (BEGIN % index)] + subjects[index] +
                     ['printf("%s\\n")' % (SHOWN % index)] + CLEAN_UP + [OPEN_SAMPLE] + lines)
        typed += lines + CLEAN_UP + ['printf("%s\\n")' % (MARK % index), OPEN_SAMPLE]
    output = run_program(program, typed)[0].splitlines()
    pictures = drawn_pictures(output)
    failed = []
    start = 0
    for index, (name, lines, expect) in enumerate(examples):
        # A line that printed no line end ends in the marker.
        end = next((i for i in range(start, len(output)) if output[i].endswith(MARK % index)), None)
        if end is None:
            failed.append((name, "its example did not finish (it asked for more, or the program ended)"))
            return failed + run_examples(program, examples[index + 1:]) if index + 1 < len(examples) else failed
        segment = [l for l in output[start:end] if not CLOSED_BY_CLEAN_UP.fullmatch(l)]
        errors = [i for i, l in enumerate(segment) if l.startswith("Warning: ")]
        warned = [l for l in segment if any(w.fullmatch(l) for w in warnings)]
        said = " ".join(segment[errors[0]:errors[0] + 2]) if errors else warned[0] if warned else ""
        if expect and expect not in said:
            failed.append((name, "expected the message %r, got %r" % (expect, said)))
        elif (errors or warned) and not expect:
            failed.append((name, said if errors else "its example warns: " + said))
        elif not expect and promised.get(name):
            why = promise_broken(segment, index, subjects[index], promised[name], pictures.get(index))
            if why:
                failed.append((name, why))
        start = end + 1
    return failed


def warning_patterns(folder):
    """The lines the warnings of the message sources in folder print, as patterns: each
    conversion of a text stands for what it prints."""
    patterns = []
    for file in sorted(os.listdir(folder)):
        with open(os.path.join(folder, file), encoding="utf-8") as source:
            for line in source:
                message = re.match(r'\s*-?\d+\s*,\s*w\s*,\s*"(.*)";', line)
                if not message:
                    continue
                pieces = re.split(r"(%%|%[-+ #0]*\d*(?:\.\d+)?l?[dsgfexc])", message.group(1))
                pattern = "".join("%" if p == "%%" else ".*" if p.startswith("%") else re.escape(p) for p in pieces)
                patterns.append(re.compile(pattern))
    return patterns


def statements(line):
    """The statements of a typed line, apart at the semicolons outside quotes and brackets."""
    parts, depth, quoted = [""], 0, False
    for c in line:
        if c == '"':
            quoted = not quoted
        elif not quoted and c in "([{":
            depth += 1
        elif not quoted and c in ")]}":
            depth -= 1
        if c == ";" and not quoted and depth == 0:
            parts.append("")
        else:
            parts[-1] += c
    return [p.strip() for p in parts if p.strip()]


def command_apart(lines, names):
    """The example's lines as (before, subject): the statements before the last one that runs
    the page's command (by any of its names) typed as lines of their own, that statement and
    what follows it after them, so that what the command itself drew is told apart from the
    picture the lines before it drew. Without such a statement everything is the subject."""
    wanted = {n.lower() for n in names}
    for k in range(len(lines) - 1, -1, -1):
        parts = statements(lines[k])
        uses = [j for j, p in enumerate(parts) if re.match(r"[A-Za-z_]\w*", p)
                and re.match(r"[A-Za-z_]\w*", p).group(0).lower() in wanted]
        if uses:
            j = uses[-1]
            before = lines[:k] + (["; ".join(parts[:j])] if j else [])
            return before, ["; ".join(parts[j:])] + lines[k + 1:]
    return [], list(lines)


def drawn_pictures(output):
    """By example index, what its command added to each graphics window it changed between
    its two marks (a list of (the window's items before, the items added) pairs), against the
    window's list before the first mark; an example whose marks are not both there has no
    entry."""
    dumps = {end: (window, items) for end, window, items in picture_content.dumped_lists(output)}
    lists, pictures = {}, {}
    open_index, before, changed = None, {}, set()
    for k, line in enumerate(output):
        mark = re.search(r"@@ help (begins|shown) (\d+)$", line)
        if mark and mark.group(1) == "begins":
            open_index, before, changed = int(mark.group(2)), dict(lists), set()
        elif mark and open_index == int(mark.group(2)):
            pictures[open_index] = [(before.get(w, []), picture_content.added_items(before.get(w, []), lists[w]))
                                    for w in sorted(changed)]
            open_index = None
        if k in dumps:
            window, items = dumps[k]
            lists[window] = items
            changed.add(window)
    return pictures


def promise_broken(segment, index, subject, promise, pictures):
    """Why the example does not show what its page says, or "": the lines of its command
    (subject) print no line of their own ("prints"), or what its command drew is no picture
    ("draws"). Without both marks nothing can be told, and that fails too."""
    kind = promise
    begin = next((k for k, l in enumerate(segment) if l.endswith(BEGIN % index)), None)
    shown = next((k for k, l in enumerate(segment) if l.endswith(SHOWN % index)), None)
    if begin is None or shown is None or shown < begin:
        return "the marks around its example are missing, so what it showed cannot be told"
    if kind == "draws":
        if not pictures:
            return "its page says it draws, and its example draws nothing"
        why = [picture_content.verdict(items, shown) for shown, items in pictures]
        return "" if "" in why else "its page says it draws, and its example " + why[0]
    echoes = {"> " + line for line in subject}
    for line in segment[begin + 1:shown]:
        if line in echoes or not line.strip() or line.startswith("gfx ") or line.split(" ", 1)[0] in picture_content.ITEMS:
            continue
        return ""
    return "its page says it prints, and its example prints nothing"


def shown_lines(pages, known):
    """(page, [line], no message) for each command line that the contents page and the
    spreadsheet and dialog pages show in their text."""
    found = []
    for folder in ("", "topics", "dialogs"):
        for file in sorted(os.listdir(os.path.join(pages, folder))):
            if not file.endswith((".htm", ".html")) or (not folder and file != "index.html"):
                continue
            with open(os.path.join(pages, folder, file), encoding="utf-8") as page:
                for match in SHOWN_LINE.finditer(page.read()):
                    line = html.unescape(match.group(1))
                    if re.match(r"\w+", line).group(0).lower() in known:
                        found.append((os.path.join(folder, file), [line], ""))
    if not any(lines == [SHOWN_OPEN] for _, lines, _ in found):
        raise SystemExit("the contents page does not show how to open the sample lens: " + SHOWN_OPEN)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--pages", required=True)
    parser.add_argument("--messages", required=True, help="the folder of the program's message sources")
    parser.add_argument("--runs", type=int, default=4)
    parser.add_argument("--verbose", action="store_true", help="name each missing part")
    options = parser.parse_args()
    sources = command_sources.read_sources(options.sources)
    warnings.extend(warning_patterns(options.messages))
    missing = {}
    wrong = []
    examples = []
    for command in sources.commands:
        for name in [command.name] + command.aliases:
            path = os.path.join(options.pages, "cmd%s" % name[0].lower(), name.lower() + ".htm")
            if not os.path.exists(path):
                wrong.append("%s: no page" % name)
                continue
            with open(path, encoding="utf-8") as page:
                text = page.read()
            problems, example = page_problems(text)
            shows = plain(section_texts(text)[0].get("shows", ""))
            kind = "draws" if DRAWS.search(shows) else "prints" if PRINTS.search(shows) else ""
            promised[name] = kind
            names_of[name] = [command.name] + command.aliases
            for problem in problems:
                if problem.startswith("an internal number"):
                    wrong.append("%s: %s" % (name, problem))
                else:
                    missing.setdefault(command.area, set()).add(name)
                    if options.verbose:
                        print("%s: %s" % (name, problem))
            # A command's other names show its page's example again: it runs once.
            if example[0] and example not in [e[1:] for e in examples]:
                examples.append((name,) + example)
    known = {n.lower() for c in sources.commands for n in [c.name] + c.aliases}
    examples += shown_lines(options.pages, known)
    alone = [e for e in examples if e[2] == ENDS or e[2].startswith(DIALOG)]
    examples = [e for e in examples if e not in alone]
    runs = max(1, min(options.runs, len(examples)))
    batches = [examples[i::runs] for i in range(runs)] + [[e] for e in alone]
    with concurrent.futures.ThreadPoolExecutor(max_workers=runs) as pool:
        results = pool.map(lambda batch: run_examples(options.program, batch), batches)
        for failed in results:
            wrong += ["%s: example fails: %s" % f for f in failed]
    count = sum(len(names) for names in missing.values())
    for area in sorted(missing):
        print("%s: %d pages with a section missing: %s" % (area, len(missing[area]), " ".join(sorted(missing[area]))))
    for problem in wrong:
        print(problem)
    examples += alone
    print("%d examples run, %d pages with a section missing, %d problems" % (len(examples), count, len(wrong)))
    return 1 if wrong or count else 0


if __name__ == "__main__":
    sys.exit(main())
