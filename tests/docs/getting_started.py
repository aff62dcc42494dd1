#!/usr/bin/env python3
"""Runs every typed line of docs/getting-started.md as a session of the real program.

The guide's ```kerugui blocks are a session: "> " lines are typed, the other lines are what
the program shows. Two conventions keep the guide readable: "…" stands for any text (run
folders, paths), and "[graphics window N: Title]" stands for the window the line opens
(a headless run notes it on standard error). Any difference between the guide and the
program fails the test, so the guide cannot go stale.

The pictures the guide saves are compared with the guide's own pictures pixel by pixel.

The focal length, F-number, image height and focus distance the guide shows for the lens it
types are first checked against a paraxial trace of its own (glass indices from the public
catalogs, as the sample-lens check computes them), so the numbers a newcomer reads are right.

Usage: getting_started.py [--pictures FOLDER] <kerugui> <guide>
With --pictures the pictures the guide saves are copied into FOLDER (how the guide's
pictures under docs/ are made).
"""
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public"))
from sample_lenses_check import glass_index  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "sessions", "run_session.py")
PNG_READER = os.path.normpath(os.path.join(HERE, "..", "sessions", "graphics"))
WINDOW = re.compile(r"^\[graphics window (\d+): (.*)\]$")

# The run's own set-up: message boxes say no. The folders are a new user's (no current lens
# folder stored, so the program's default): lens files and exports go to the private
# folder's len, pictures to its ccl (the run folder's private).
HEADER = ["# box no", "# ini Program Current_directory="]

COPY_PICTURES = """import glob, os, shutil, sys
for path in sorted(glob.glob("**/*.png", recursive=True)):
    shutil.copy(path, os.path.join(sys.argv[1], os.path.basename(path)))
    print("picture", os.path.basename(path))
"""
# Each picture the guide saves against the guide's own, pixel by pixel (decoded apart from
# the program), so that the guide never shows what the program no longer draws.
COMPARE_PICTURES = """import glob, os, sys
sys.path.insert(0, sys.argv[2])
from check_png_colours import pixels, size
for path in sorted(glob.glob("**/*.png", recursive=True)):
    name = os.path.basename(path)
    with open(path, "rb") as drawn, open(os.path.join(sys.argv[1], name), "rb") as shown:
        drawn, shown = drawn.read(), shown.read()
    if size(drawn) != size(shown):
        print("picture", name, "is %dx%d, the guide's %dx%d" % (size(drawn) + size(shown)))
        continue
    differ = sum(a != b for a, b in zip(pixels(drawn), pixels(shown)))
    print("picture " + name + (" differs from the guide's in %d pixels" % differ if differ else ""))
"""


def session_lines(guide):
    lines, inside = [], False
    with open(guide, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not inside:
                inside = line.strip() == "```kerugui"
                continue
            if line.strip() == "```":
                inside = False
                continue
            if line.startswith("#"):
                raise SystemExit(f"{guide}: a guide line may not begin with '#': {line}")
            window = WINDOW.match(line)
            if window:
                line = f'gfx {window.group(1)} "{window.group(2)}" {{*}}'
            lines.append(line.replace("…", "{*}"))
    if not any(line.startswith("> ") for line in lines):
        raise SystemExit(f"{guide}: no typed lines")
    return lines


def shown_number(lines, label):
    for line in lines:
        found = re.search(re.escape(label) + r"\s+(\S+)", line)
        if found:
            return float(found.group(1))
    raise SystemExit(f"the guide shows no {label}")


def check_typed_lens(lines):
    """The first lens the guide types, traced paraxially at the d line, against what it shows."""
    ebr = angle = None
    surfaces = []
    for line in lines:
        words = line[2:].split() if line.startswith("> ") else []
        if not words:
            continue
        if words[0] == "END":
            break
        if words[0] == "EBR":
            ebr = float(words[1])
        elif words[0] == "ANG":
            angle = float(words[1])
        elif words[0] == "NXT":
            surfaces.append({"glass": None, "radius": 0.0, "thickness": 0.0, "solve": False})
        elif surfaces and words[0] in ("GLA", "RD", "TH", "PY"):
            key = {"GLA": "glass", "RD": "radius", "TH": "thickness", "PY": "solve"}[words[0]]
            surfaces[-1][key] = words[1] if key == "glass" else (True if key == "solve" else float(words[1]))
    y, nu, n = ebr, 0.0, 1.0
    focus = None
    for s in surfaces:
        n_after = glass_index(s["glass"], 0.58756) if s["glass"] else 1.0
        if s["radius"]:
            nu -= y * (n_after - n) / s["radius"]
        n = n_after
        if s["solve"]:
            focus = -y * n / nu
            s["thickness"] = focus
        y += s["thickness"] * nu / n
    efl = -ebr / nu
    expected = {"Effective focal length": efl, "Working F-number": efl / (2 * ebr),
                "Gaussian image height": efl * math.tan(math.radians(angle))}
    for label, value in expected.items():
        shown = shown_number(lines, label)
        if abs(shown - value) > 1e-6 * abs(value) + 1e-6:
            raise SystemExit(f"the guide shows {label} {shown}; a paraxial trace gives {value:.6f}")
    listed = [line for line in lines if line.startswith("  3 ") and " S " in line]
    if not listed or abs(float(listed[0].split()[2]) - focus) > 1e-6 * focus:
        raise SystemExit(f"the guide's listing does not show the focus distance {focus:.6f}")


def main(argv):
    pictures = None
    if argv[:1] == ["--pictures"]:
        pictures, argv = os.path.abspath(argv[1]), argv[2:]
    program, guide = argv
    body = session_lines(guide)
    check_typed_lens(body)
    with tempfile.TemporaryDirectory() as folder:
        header = list(HEADER)
        with open(os.path.join(folder, "pictures.py"), "w", encoding="utf-8") as f:
            f.write(COPY_PICTURES if pictures else COMPARE_PICTURES)
        shown = os.path.join(os.path.dirname(os.path.abspath(guide)), "getting-started")
        header.append(f"# after-script pictures.py {pictures}" if pictures else
                      f"# after-script pictures.py {shown} {PNG_READER}")
        body = body + [f"picture {name}" for name in expected_pictures(body)]
        session = os.path.join(folder, "getting_started.session")
        with open(session, "w", encoding="utf-8") as f:
            f.write("\n".join(header + body) + "\n")
        return subprocess.run([sys.executable, RUNNER, program, session]).returncode


def expected_pictures(body):
    names = [re.search(r'"([^"/]+\.png)"', line) for line in body if line.startswith("> print_graphics_window")]
    return sorted(m.group(1) for m in names if m)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
