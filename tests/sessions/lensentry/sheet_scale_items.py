#!/usr/bin/env python3
"""The lens sheet's scaling items scale the lens: Scale lens focal length (by a factor or to
a target, as the user answers), Scale focal length to, Scale focal length by, and the typed
sheet_scale_lens (its factor on the rows of the cell), chosen from the sheet's pop-up menu on
a value cell and on a row number. Each question names the value it wants: the factor by
"factor:", the target by "target focal length:". The full form, scale_lens_full, typed in
the sheet and with no sheet open, takes the focal length's way and value after the quantity
("EFL TO 80"): the first and last surface belong to the surface range alone; left out, the
value and then the quantity and the way are asked.

The focal length is worked out here, not read from the program: a paraxial trace (y, n u)
through the radii, thicknesses and indices at the first wavelength that the program lists
after the scaling. Scaling by k must multiply it by k, scaling to F must make it F.

Usage: sheet_scale_items.py <kerugui>
"""
import os
import re
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

KEY = "\x1bkey "
TRIPLET = os.path.join(HERE, "triplet.len")
# Where the pop-up is asked for: the first surface's radius (a value cell), and the first
# surface's row number; the sheet's rows start below its four heading lines.
CELLS = {"a value cell": "2 12", "a row number": "2 3"}
# (item, its questions each with the line that answers it, how the focal length follows:
# ("by", k) or ("to", F))
ITEMS = [
    ("Scale lens focal length", [("by or to (required):", "BY"), ("factor:", "1.5")], ("by", 1.5)),
    ("Scale lens focal length", [("by or to (required):", "TO"), ("target focal length:", "80")], ("to", 80.0)),
    ("Scale focal length to", [("target focal length:", "45")], ("to", 45.0)),
    ("Scale focal length by", [("factor:", "0.8")], ("by", 0.8)),
]
# Typed, the row command scales the rows of the cell by the factor asked: on the object's
# row number that is the whole lens (surface 0 to the image).
TYPED = ("sheet_scale_lens", [("real scale factor:", "2")], ("by", 2.0))
# The full form typed: the line, its questions each with its answer, how the focal length
# follows.
FULL = [
    ("scale_lens_full EFL TO 80", [], ("to", 80.0)),
    ("scale_lens_full efl by 1.5", [], ("by", 1.5)),
    ("scale_lens_full EFL TO", [("value:", "65")], ("to", 65.0)),
    ("scale_lens_full", [("quantity (required):", "EFL"), ("by or to (required):", "BY"), ("value:", "0.8")],
     ("by", 0.8)),
]
LISTING = ["list_surfaces_radius", "list_indices 1"]


def lens_rows(output, tag):
    """Radii, thicknesses and the indices behind each surface at the first wavelength, as
    listed after the mark tag. The surface rows come in order from the object (OBJ) to the
    image (IMS), the stop's row named AST."""
    text = output.split(f"@@ {tag}\n", 1)[1].split("@@ end", 1)[0]
    rows = re.findall(r"^\s*(?:OBJ|AST|IMS|\d+)\s+(--|-?[\d.]+(?:e[-+]?\d+)?)\s+(--|-?[\d.]+)", text, re.M)
    radii = [None if r == "--" else float(r) for r, _ in rows]
    thicknesses = [None if t == "--" else float(t) for _, t in rows]
    indices = {int(s): float(n) for s, n in re.findall(r"^\s*(\d+)\s+([\d.]+)\s+[\d.]+\s+[\d.]+", text, re.M)}
    return radii, thicknesses, indices


def focal_length(radii, thicknesses, indices):
    """The effective focal length of surfaces 1 to the last before the image, from a ray
    parallel to the axis: y and n u through each refraction and transfer."""
    last = max(indices)
    y, nu = 1.0, 0.0
    for s in range(1, last + 1):
        c = 0.0 if radii[s] is None else 1.0 / radii[s]
        nu -= y * (indices[s] - indices[s - 1]) * c
        if s < last:
            y += nu / indices[s] * thicknesses[s]
    return -1.0 / (nu / indices[last])


def run(program, cell, item, answers, typed=False):
    """The item chosen from the pop-up menu at the cell of the lens sheet, or typed there
    (with no cell, typed with no sheet open), and its questions answered."""
    lines = [b"open lens current . triplet.len no", b'printf "@@ before\\n"']
    lines += [line.encode() for line in LISTING] + [b'printf "@@ end\\n"']
    if cell:
        lines += [b'new_lens 0, 1, 0, ""', b"\x1bclick cell " + cell.encode()]
    if typed:
        lines += [item.encode()]
    else:
        lines += [b"\x1bclick right cell " + cell.encode()]
    lines += [answer.encode() for _, answer in answers]
    if cell:
        lines += [KEY.encode() + b"Ctrl+Enter"]
    lines += [b'printf "@@ after\\n"'] + [line.encode() for line in LISTING]
    lines += [b'printf "@@ end\\n"', b"quit"]
    with run_session.run_folder("keru-scale-items-") as root:
        config = run_session.first_start_folder(program, root)
        with open(TRIPLET, "rb") as source, open(os.path.join(root, "triplet.len"), "wb") as target:
            target.write(source.read())
        code, output = run_session.run_prepared(program, root, config, lines, box_answers="no",
                                                dialog_answers=() if typed else (item,))
    return code, output.decode("utf-8", "replace")


def questions(output):
    """The questions asked between the listings before and after the scaling, each with the
    answer typed to it: a question is the line before a typed answer."""
    text = output.split("@@ end\n", 1)[1].split("Lens spreadsheet closed.", 1)[0].split('> printf "@@ after', 1)[0]
    lines = text.splitlines()
    return [(lines[i - 1].split("[")[0].strip(), line[2:]) for i, line in enumerate(lines)
            if i > 0 and line.startswith("> ") and not lines[i - 1].startswith(("> ", "Pop-up menu:"))]


def check(program, cell_name, cell, item, answers, follows, typed=False):
    code, output = run(program, cell, item, answers, typed)
    label = f"{item} on {cell_name} answered {[answer for _, answer in answers]}"
    if code != 0 or "@@ after" not in output:
        return [f"{label}: the run failed (exit code {code}):\n{output}"]
    if questions(output) != answers:
        return [f"{label}: asked {questions(output)}, not {answers}:\n{output}"]
    before = focal_length(*lens_rows(output, "before"))
    after = focal_length(*lens_rows(output, "after"))
    way, value = follows
    expected = before * value if way == "by" else value
    if not np.isclose(after, expected, rtol=1e-5):
        return [f"{label}: focal length {before:.6f} became {after:.6f}, not {expected:.6f}:\n{output}"]
    return []


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for cell_name, cell in CELLS.items():
        for item, answers, follows in ITEMS:
            failures += check(program, cell_name, cell, item, answers, follows)
    item, answers, follows = TYPED
    failures += check(program, "the object's row number", "1 3", item, answers, follows, typed=True)
    for line, answers, follows in FULL:
        for cell_name, cell in (("a value cell", CELLS["a value cell"]), ("no sheet", None)):
            failures += check(program, cell_name, cell, line, answers, follows, typed=True)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
