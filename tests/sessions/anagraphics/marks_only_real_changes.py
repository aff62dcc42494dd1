#!/usr/bin/env python3
"""A window says it was drawn for an earlier lens exactly when what it drew would change:
commands that leave every value of the lens as it was mark nothing (the lens sheet opened and
cancelled, lens entry opened and closed, a value typed again as it stands, an empty variable
set, a scale of 1, a setting typed at its own value), and a setting stored with the lens marks
the windows drawn from it and only those (the spot diagram's grid and its colours mark a spot
diagram but neither a ray fan nor a lens drawing; the lens drawing's rays mark the lens drawing
alone).

Each row is a window kind, the lines that change (or keep) the lens, and whether the window
must be marked; the rows run side by side, one headless run each, in the way of the window
kinds' own test.

Usage: marks_only_real_changes.py <kerugui>
"""
import concurrent.futures
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import run_session  # noqa: E402
from windows_follow_lens import check  # noqa: E402

SPOTS, FANS, DRAWING = "pls", "plr", "draw"
# The sample's first surface is 2.0 thick; its spot grid is 17.03 divisions.
CASES = [
    # (window, the lines, marked)
    (SPOTS, ["new_lens 0", "\x1bkey Escape"], False),
    (SPOTS, ["LEN", "END"], False),
    (SPOTS, ["LEN", "surface 1", "TH 2.0", "END"], False),
    (DRAWING, ["LEN", "surface 1", "TH 2.0", "END"], False),
    (SPOTS, ["VAR NEW", "END"], False),
    (SPOTS, ["scale_lens BY 1"], False),
    (SPOTS, ["sdad 17.03"], False),
    (SPOTS, ["LEN", "surface 1", "TH 2.5", "END"], True),
    (DRAWING, ["LEN", "surface 1", "TH 2.5", "END"], True),
    (FANS, ["scale_lens BY 2"], True),
    (SPOTS, ["sdad 60"], True),
    (FANS, ["sdad 60"], False),
    (DRAWING, ["sdad 60"], False),
    (SPOTS, ["sdpc Off"], True),
    (DRAWING, ["dlnr 1 7"], True),
    (SPOTS, ["dlnr 1 7"], False),
    (SPOTS, ["LEN", "surface 1", "TH 2.5", "END", "LEN", "surface 1", "TH 2.0", "END"], False),
]


def main():
    program = os.path.abspath(sys.argv[1])
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = pool.map(lambda case: check(program, f"{case[0]} after {case[1]}", case[0], case[1], [], case[2]),
                           CASES)
        failures = [r for r in results if r]
    print(f"{len(CASES)} cases")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
