#!/usr/bin/env python3
"""The getting-started guide's design job on a desktop (Xvfb with openbox), done with the
menus and the sheets instead of typed commands: the guide's doublet is typed, then

- Analysis/Optimization sheets/Variables: the Curvatures button makes the curvatures vary;
- Analysis/Optimization sheets/Operands: EFL typed into the definition cell, made a
  constraint with Space on its kind, its target 100 typed into its WT/TARGET cell, and SPOT
  typed on the row's number, which adds it as the next operand;
- Analysis/Optimize, answered with Enter: the spot's RMS radius falls and the focal length
  ends at 100;
- Analysis/Optimization sheets/Surface tolerances, closed with the check mark;
- Analysis/Tolerance analysis: the listing with its totals and compensator statistics;
- Graphics/Export STEP..., its file dialog answered with Enter: the file is on disk.

Each result is read where the user sees it: the output log that echoes the text window
(`stp olog On`), or the folder. Screenshots of each step stay in the folder given.

Usage: design_job.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import menu_walk  # noqa: E402
import xsession  # noqa: E402

# The guide's doublet, as its section 2 types it.
LENS = ['LEN NEW "My achromat"', "EBR 10", "ANG 2", "NXT", "GLA N-BK7", "RD 60", "TH 6", "NXT", "GLA N-F2",
        "RD -40", "TH 2.5", "NXT", "RD -150", "TH 95", "PY 0", "NXT", "END"]
NUMBER = r"(-?\d+\.\d+(?:e[-+]\d+)?|--)"


def value(text):
    return 0.0 if text == "--" else float(text)


class Job(menu_walk.Walk):
    def shot(self, name):
        fs.screenshot(self.display, os.path.join(self.shots, name + ".png"))

    def typed(self, text):
        """A line typed into the command line for the current cell, and Enter."""
        subprocess.run(["xdotool", "type", "--delay", "40", text], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=30)
        self.key("Return")
        time.sleep(0.6)

    def keys(self, *names):
        for name in names:
            self.key(name)
            time.sleep(0.3)

    def open_sheet(self, path):
        self.log.new_text()
        answer = self.send("\x1bmenu " + path)
        if not answer.startswith("OK"):
            self.problems.append(f"{path}: the menu item could not be chosen ({answer})")
        time.sleep(1.5)

    def close_sheet(self, name):
        self.shot(name)
        self.key("ctrl+Return")
        time.sleep(1.0)

    def listing(self, line, pattern, seconds=20):
        """What the text window shows after a line run for the check alone."""
        self.log.new_text()
        self.send(line)
        return self.log.wait(pattern, seconds)


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.desktop(program, shots, "design_job") as (display, root, keru):
        job = Job(keru, root, display, shots)
        keru.run("stp olog On")
        for line in LENS:
            keru.run(line)
        job.baseline = job.top_windows()

        job.open_sheet("Analysis/Optimization sheets/Variables")
        job.send("\x1bclick heading 3 3")
        job.send("\x1bclick heading 3 3")
        time.sleep(1.0)
        job.close_sheet("variables")
        shown = job.listing("var -1", r"^V 3 ")
        if not all(re.search(rf"^V {k} +{k} .* CV ", shown, re.M) for k in (1, 2, 3)):
            problems.append("the Curvatures button of the variables sheet did not make CV 1 to 3 vary:\n" + shown)

        job.open_sheet("Analysis/Optimization sheets/Operands")
        job.typed("EFL")
        job.keys("Left", "Left", "Left", "space", "Right")
        job.typed("100")
        job.keys("Left", "Left")
        job.typed("SPOT")
        job.close_sheet("operands")
        shown = job.listing("ope 3", r"^Error function")
        if not re.search(r"^O 1 +C +100\.000000 .* EFL", shown, re.M):
            problems.append("the operands sheet did not keep the constraint EFL with its target 100:\n" + shown)
        if not re.search(r"^O 2 +M +1\.000000 .* SPOT", shown, re.M):
            problems.append("SPOT typed on the row's number did not become operand 2:\n" + shown)

        job.log.new_text()
        job.send("\x1bmenu Analysis/Optimize")
        result = job.settle("Analysis/Optimize")
        text = job.log.new_text()
        if result != "done" or menu_walk.FAULTS.search(text):
            problems.append(f"Analysis/Optimize with its offered answers: {result}\n" + text)
        rows = re.findall(rf"^ *(\d+) +{NUMBER} +{NUMBER} +{NUMBER}", text, re.M)
        if len(rows) < 2 or value(rows[-1][2]) >= value(rows[0][2]):
            problems.append("Optimize from the menu did not lower the spot's RMS radius:\n" + text)
        job.shot("optimized")
        shown = job.listing("paraxial_constants", r"Optical invariant")
        if not re.search(r"Effective focal length +100\.0000", shown):
            problems.append("after Optimize the focal length is not held at 100:\n" + shown)

        job.open_sheet("Analysis/Optimization sheets/Surface tolerances")
        job.close_sheet("tolerances")
        job.choose("Analysis/Tolerance analysis")
        job.shot("tolerance_analysis")
        job.log.wait(r"COMPENSATOR STATISTICS", 5)
        with open(job.log.path, encoding="utf-8", errors="replace") as f:
            log = f.read()
        for heading in ("SENSITIVITY ANALYSIS", "TOTALS WITH COMPENSATION", "ESTIMATE", "Worst case",
                        "COMPENSATOR STATISTICS"):
            if heading not in log:
                problems.append(f"Analysis/Tolerance analysis: the text window shows no {heading}")

        job.choose("Graphics/Export STEP...")
        with open(job.log.path, encoding="utf-8", errors="replace") as f:
            log = f.read()
        written = glob.glob(os.path.join(root, "**", "*.stp"), recursive=True)
        if "STEP file saved as" not in log or not written:
            problems.append(f"Graphics/Export STEP... wrote no STEP file (files: {written})")
        elif not open(written[0], encoding="latin-1").read().startswith("ISO-10303-21;"):
            problems.append(f"{written[0]} is no STEP file")
        job.shot("exported")
        problems += job.problems
    return fs.reported(problems, "the guide's design job from the menus and sheets", shots)


if __name__ == "__main__":
    sys.exit(main())
