#!/usr/bin/env python3
"""Surfaces brought in from another lens keep the user's stop and reference surface: every
sample lens, with its reference surface moved off its stop and saved, is inserted as a lens
file (file_insert) and pasted from the lens sheet's clipboard into every sample lens, behind
its first surface, outside lens entry and inside LEN ... END. The other lens's AST and RFS
rows are its own: the user's stop and reference surface stay on the surfaces they were on,
moved on by the surfaces put before them.

The paths that bring surfaces in, each of which asks brought_row_kind (kerugui/lensentry/
row_check.cpp) what becomes of a row: filter_inserted_call (kerugui/lensfiles/
lens_insertion.cpp), run_pasted_rows (kerugui/lensentry/surface_clipboard.cpp) and
outside_stock_lens (kerugui/lensfiles/catalog_insertion.cpp, whose records the stock-lens
sessions cover).

One headless run of the real program for each way in and entry state, all pairs in it.

Usage: brought_surfaces.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.dirname(HERE)
SAMPLES = os.path.join(os.path.dirname(os.path.dirname(SESSIONS)), "public", "len")
sys.path.insert(0, SESSIONS)
import run_session  # noqa: E402

CALLERS = {"filter_inserted_call": "kerugui/lensfiles/lens_insertion.cpp",
           "run_pasted_rows": "kerugui/lensentry/surface_clipboard.cpp",
           "outside_stock_lens": "kerugui/lensfiles/catalog_insertion.cpp"}
CTRL_ENTER = "\x1bkey Ctrl+Enter"
MARK = "@@ {} into {}"


def image_surface(path):
    with open(path, encoding="utf-8") as f:
        return sum(1 for line in f if line.split()[:1] == ["NXT"])


def stop_surface(path):
    """The sample's own stop: the surface whose block holds a bare AST row, else 1."""
    surface = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:1] == ["NXT"]:
                surface += 1
            elif words == ["AST"]:
                return surface
    return 1


NAMES = sorted(n[:-4] for n in os.listdir(SAMPLES) if n.endswith(".len"))
IMAGE = {n: image_surface(os.path.join(SAMPLES, n + ".len")) for n in NAMES}
STOP = {n: stop_surface(os.path.join(SAMPLES, n + ".len")) for n in NAMES}


def reference_of(name):
    """A reference surface off the stop: the last surface before the image, or the first."""
    last = IMAGE[name] - 1
    return last if last != STOP[name] else 1


def own_files():
    """Each sample saved with its reference surface off its stop, so that its file and its
    copied surfaces hold an RFS row as well as the AST row of a stop past surface 1."""
    lines = []
    for name in NAMES:
        lines += [f"open lens public len {name}.len no", f"RFS {reference_of(name)}",
                  f"file_save_under_quiet lens current . own_{name}.len"]
    return lines


def copy_lines(name):
    """The sample's surfaces 1 to the last before the image copied on the lens sheet."""
    return ([f"open lens current . own_{name}.len no", "new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space"] +
            ["\x1bkey Shift+Down"] * (IMAGE[name] - 2) + ["\x1bkey Ctrl+Insert", CTRL_ENTER])


def bring(route, source):
    if route == "inserted":
        return [f"file_insert lens current . own_{source}.len 2"]
    return ["new_lens 0", "\x1bclick cell 3 3", "\x1bkey Shift+Insert", CTRL_ENTER]


def lines_of(route, state):
    lines = own_files()
    for source in NAMES:
        if route == "pasted":
            lines += copy_lines(source)
        for target in NAMES:
            lines += [f"open lens current . own_{target}.len no"]
            brought = bring(route, source)
            lines += ["LEN"] + brought + ["END"] if state == "inside LEN" else brought
            lines += [f'printf "{MARK.format(source, target)}\\n"', "list_condition_group 6"]
    return lines


def expected(source, target):
    """The user's stop and reference, moved on by the source's surfaces put before surface 2."""
    moved = IMAGE[source] - 1
    return tuple(n + moved if n >= 2 else n for n in (STOP[target], reference_of(target)))


def listed(output):
    found = {}
    for block in output.split("@@ ")[1:]:
        head, _, rest = block.partition("\n")
        source, _, target = head.partition(" into ")
        stop = re.search(r"Stop surface\s+(\d+)", rest)
        ref = re.search(r"Reference surface\s+(\d+)", rest)
        found[(source, target)] = (int(stop.group(1)) if stop else None, int(ref.group(1)) if ref else None)
    return found


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    root = os.path.dirname(os.path.dirname(SESSIONS))
    for caller, path in CALLERS.items():
        with open(os.path.join(root, path), encoding="utf-8") as f:
            if "brought_row_kind" not in f.read():
                failures.append(f"{caller} in {path} does not ask brought_row_kind")
    count = 0
    for route in ("inserted", "pasted"):
        for state in ("outside lens entry", "inside LEN"):
            output, _ = run_session.run_typed(program, lines_of(route, state), [])
            found = listed(output)
            wrong = []
            for source in NAMES:
                for target in NAMES:
                    count += 1
                    got = found.get((source, target))
                    want = expected(source, target)
                    if got != want:
                        wrong.append(f"{source} {route} into {target}, {state}: stop and reference {got}, "
                                     f"expected {want}")
            if wrong:
                failures += wrong + [output[-3000:]]
    # A row that reaches the user's surfaces by their numbers refuses the file it stands in,
    # which inserts nothing.
    with run_session.run_folder("keru-reach-") as folder:
        reach = os.path.join(folder, "reach.len")
        with open(reach, "w", encoding="utf-8") as f:
            f.write('// KERU 22.2.0.1 0 0 0\nLEN NEW "x" 0 2\nNXT\nRD 20\nTH 2\nDEL 1\nNXT\nEND 2\n')
        output, _ = run_session.run_typed(program, ["open lens public len singlet.len no",
                                                    "file_insert lens current . reach.len 2",
                                                    "list_condition_group 6"], [reach])
    count += 1
    if ("reach.len, line 6: the row reaches surfaces of the lens by their numbers, outside the surfaces inserted; "
            "the file is not read." not in output or not re.search(r"Image surface\s+3\b", output)):
        failures.append("a file with a DEL row inserted:\n" + output)
    print(f"{count} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
