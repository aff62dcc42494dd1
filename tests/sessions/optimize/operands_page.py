#!/usr/bin/env python3
"""The help's operands page (public/hlp/topics/operands.htm) holds as a user reads it.

Its recipe runs as typed, as does the recipe of every other help page that shows one: the
procedure of a page's file block goes into the private folder's ccl folder under the name
the page gives it (myops.ccl), and the lines of its recipe blocks are typed one by one. None
of them asks for more or warns, and the operands a recipe defines read what the functions of
its procedure give, typed in the same run.

Its units hold: the page says in which unit OPDA and real_ray_value's item 5 (an optical
path difference) come; on a concave paraboloid (R -200, conic -1, EBR 5, wavelength
0.58756 um) with the image surface 1 mm beyond its focus, the marginal ray's path
difference is worked out here apart from the program. The paraboloid sends the reflected
wave to the focus F as a sphere of radius f = 100 through the vertex; the reference sphere
is centred on the image point F', 101 from the vertex, and passes through the vertex (the
stop and exit pupil). The ray from the wave's point P towards F meets that sphere after a
path t, the path difference, 0.0012368585 lens units (2.1050760 waves). The program's
value, in the unit the page names, must agree.

Usage: operands_page.py <kerugui>
"""
import html
import os
import re
import shutil
import subprocess
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
PAGE = os.path.join(ROOT, "public", "hlp", "topics", "operands.htm")
WAVELENGTH_MM = 0.58756e-3
# What a line may not say: a question left open, a warning, an error.
TROUBLE = re.compile(r"^Warning:|^Error (in|while)|: $|not read|options:")


def page_text():
    with open(PAGE, encoding="utf-8") as page:
        return page.read()


def run(program, typed, private_files=()):
    """The transcript of the typed lines, run headless at a first start."""
    with run_session.run_folder("keru-operands-") as root:
        config = run_session.first_start_folder(program, root)
        for name, text in private_files:
            folder = os.path.join(root, "private", "ccl")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                out.write(text)
        environment = run_session.headless_environment(root, config)
        os.chmod(root, 0o700)
        result = subprocess.run([program], input="".join(l + "\n" for l in typed), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=240)
    return result.stdout.splitlines()


def values_after(lines, echo):
    """The numbers of the line after the echo of a typed line; none when it printed none."""
    k = lines.index("> " + echo) if "> " + echo in lines else len(lines)
    following = lines[k + 1] if k + 1 < len(lines) else ""
    return [float(x) for x in re.findall(r"^-?\d+\.\d+(?:e[-+]\d+)?$", following.strip())] or [None]


HELP = os.path.join(ROOT, "public", "hlp")
# A procedure a page asks to be saved, under the name it gives just before the block.
RECIPE_FILE = re.compile(r'\((\w+\.ccl)\):</p>\s*<pre class="recipe-file">(.*?)</pre>', re.S)


def recipe_pages():
    """(path in the help, text) of every page that shows a recipe."""
    found = []
    for folder, _, files in os.walk(HELP):
        for name in files:
            if name.endswith((".htm", ".html")):
                with open(os.path.join(folder, name), encoding="utf-8") as page:
                    text = page.read()
                if '<pre class="recipe">' in text:
                    found.append((os.path.relpath(os.path.join(folder, name), HELP), text))
    if not any(path.endswith("operands.htm") for path, _ in found):
        raise SystemExit("the operands page shows no recipe")
    return sorted(found)


def recipe_failures(program):
    return [f"{path}: {f}" for path, text in recipe_pages() for f in page_recipe_failures(program, text)]


def page_recipe_failures(program, text):
    files = [(name, html.unescape(body).strip() + "\n") for name, body in RECIPE_FILE.findall(text)]
    typed = [l for body in re.findall(r'<pre class="recipe">(.*?)</pre>', text, re.S)
             for l in html.unescape(body).splitlines() if l.strip()]
    # The functions a procedure writes into the operands' elements, typed as they stand.
    calls = [c for _, body in files for c in re.findall(r"operand_results\[(\d+)\] = (\w+)\((.*?)\)", body)]
    direct = ["%s(%s)" % (name, args) for _, name, args in calls]
    lines = run(program, ["open lens public len cooke_triplet.len no"] + typed + direct, files)
    failures = ["the recipe says: %s" % l for l in lines if TROUBLE.search(l)]
    for line in typed:
        if "> " + line not in lines:
            failures.append("the recipe's line %r did not run as typed" % line)
    if failures:
        return failures + ["---"] + lines
    listing = {}
    for line in lines:
        row = re.match(r"O (\d+)\s+M\s+\S+\s+.*?\s(-?\d+\.\d+)\s+[\d.]+ (R\d+)", line)
        if row:
            listing[row.group(3)] = float(row.group(2))
    for (element, _, _), line in zip(calls, direct):
        value = values_after(lines, line)[0]
        shown = listing.get("R" + element)
        if shown is None or value is None or abs(shown - value) > 1e-6 * max(1.0, abs(value)):
            failures.append("R%s reads %s, where %s gives %.9g" % (element, shown, line, value))
    return failures


def unit_of(sentence):
    return "waves" if re.search(r"\bin waves\b", sentence) else "lens units"


def path_difference_mm():
    f, dz, y = 100.0, 1.0, 5.0
    m = numpy.array([y, -y * y / (4 * f)])
    focus, image = numpy.array([0.0, -f]), numpy.array([0.0, -f - dz])
    d = (focus - m) / numpy.linalg.norm(focus - m)
    p = m + (-m[1]) * d
    b = 2 * numpy.dot(d, p - image)
    c = numpy.dot(p - image, p - image) - (f + dz) ** 2
    return abs((-b - numpy.sqrt(b * b - 4 * c)) / 2)


def unit_failures(program):
    text = re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]*>", "", page_text())))
    opda = re.search(r"OPDA(.*?)\(element 31\)", text).group(1)
    item5 = re.search(r"5 its optical path difference([^.]*)", text).group(1)
    lines = run(program, ['LEN NEW "paraboloid"', "EBR 5", "WV 0.58756", "NXT", "RD -200", "CC -1", "RFL",
                          "TH -101", "END 2", "OPE NEW", 'O 1 "OPDA" 1 "opd"', "END", "OPE 2",
                          "real_ray_value(5, 0, 0, 1, 0, 1)"])
    mm = path_difference_mm()
    expected = {"waves": mm / WAVELENGTH_MM, "lens units": mm}
    listed = [float(x) for x in re.findall(r"opd\s+(-?\d+\.\d+)", "\n".join(lines))]
    given = values_after(lines, "real_ray_value(5, 0, 0, 1, 0, 1)")[0]
    given = abs(given) if given is not None else None
    failures = []
    for what, sentence, value, digits in (("OPDA", opda, abs(listed[0]) if listed else None, 1e-6),
                                          ("real_ray_value item 5", item5, given, 1e-9)):
        unit = unit_of(sentence)
        if value is None or abs(value - expected[unit]) > digits * max(1.0, expected[unit]) + 1e-6:
            failures.append("%s: the page says %s, so %.9g; the program gives %s" % (what, unit, expected[unit], value))
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(recipe_failures(program) + unit_failures(program))


if __name__ == "__main__":
    sys.exit(main())
