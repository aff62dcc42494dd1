#!/usr/bin/env python3
"""The diffraction MTF a session printed, off the axis and at every wavelength, started from
several lattices, against field_mtf_reference.txt (worked out apart from the program by
field_mtf_reference.py; the method and its convergence are written there).

Usage: field_mtf_check.py log   (in the run folder; log is the session's output log)

The log holds, after a line "mtf <lens> <FBY> <wavelength 1-3 or all> <direction> [<grid>]"
(the grid divisions the spot diagram was made with, 17.03 when left out), the program's
transfer-function table; after a line "focus <lens> <FBY> <wavelength> <direction> <grid>
<frequency>" a through-focus table at that frequency, whose row at focus 0 is the MTF there.
Every MTF must lie within 0.01 of the reference unless the note after its table says the
lattice it was worked out on under-samples the wavefront, and each wavelength's cutoff
within 0.5 % of the passing beam's 2 NA / wavelength.
"""
import os
import re
import sys

MTF_TOLERANCE = 0.01
CUTOFF_TOLERANCE = 0.005
DEFAULT_GRID = 17.03
UNDER_SAMPLED = "Lattice too coarse"
REFINED = "Pupil lattice refined"
ROW_START = re.compile(r"^ {0,2}\d{1,3} ")
ROW = re.compile(r"^\s*(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$")


def number(text):
    return 0.0 if text == "--" else float(text)


def reference_table():
    here = os.path.dirname(os.path.abspath(__file__))
    table = {}
    with open(os.path.join(here, "field_mtf_reference.txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            words = line.split()
            key = (words[0], float(words[1]), words[2], int(words[3]))
            cutoff = None if words[4] == "-" else float(words[4])
            table[key] = (cutoff, [float(w) for w in words[5:]])
    return table


def printed_tables(log):
    tables, key = {}, None
    with open(log, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) in (5, 6) and words[0] == "mtf":
                grid = float(words[5]) if len(words) == 6 else DEFAULT_GRID
                key = (words[1], float(words[2]), words[3], int(words[4]), grid)
                tables[key] = {"rows": {}, "cutoff": None, "noted": False}
                continue
            if key is None:
                continue
            if line.startswith("Cutoff frequency"):
                tables[key]["cutoff"] = float(line.split()[-1])
            elif tables[key]["cutoff"] is not None:
                # The table's notes follow its cutoff; what comes next is another command's.
                if line.startswith(UNDER_SAMPLED):
                    tables[key]["noted"] = True
                elif not line.startswith(REFINED):
                    key = None
            else:
                m = ROW.match(line)
                if m:
                    tables[key]["rows"][round(number(m.group(2)), 6)] = number(m.group(3))
    return tables


def focus_tables(log):
    """(lens, FBY, wavelength, direction, grid, frequency): [the modulus at focus 0, noted]."""
    tables, key = {}, None
    with open(log, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) == 7 and words[0] == "focus":
                key = (words[1], float(words[2]), words[3], int(words[4]), float(words[5]), float(words[6]))
                tables[key] = [None, False]
            elif key is not None and len(words) == 4 and words[0].isdigit() and words[1] == "--":
                tables[key][0] = number(words[2])
            elif key is not None and line.startswith(UNDER_SAMPLED):
                tables[key][1] = True
            elif key is not None and tables[key][0] is not None and not ROW_START.match(line) and \
                    not line.startswith(REFINED):
                key = None
    return tables


def check_focus(reference, tables):
    frequencies = [20.0 * i for i in range(1, 11)]
    for lens in sorted({k[0] for k in tables}):
        keys = sorted(k for k in tables if k[0] == lens)
        worst, noted = 0.0, 0
        for key in keys:
            value, under = tables[key]
            if under:
                noted += 1
                continue
            _, values = reference[key[:4]]
            d = abs((value if value is not None else float("nan")) - values[frequencies.index(key[5])])
            worst = d if not d <= worst else worst
        grids = " ".join(f"{g:g}" for g in sorted({k[4] for k in keys}))
        print(f"{lens} through focus from grids {grids}: {len(keys)} tables, {noted} noted as under-sampled")
        print(f"  every MTF at focus 0 not so noted within {MTF_TOLERANCE}: {worst <= MTF_TOLERANCE}")


def main():
    reference = reference_table()
    printed = printed_tables(sys.argv[1])
    frequencies = [20.0 * i for i in range(1, 11)]
    for lens in ("cooke_triplet", "tessar"):
        grids = sorted({k[4] for k in printed if k[0] == lens})
        for grid in grids:
            keys = [k for k in reference if k[0] == lens]
            fields = sorted({k[1] for k in printed if k[0] == lens and k[4] == grid})
            keys = [k for k in keys if k[1] in fields]
            found = [k for k in keys if k + (grid,) in printed]
            worst, where, cut_worst, noted = 0.0, None, 0.0, 0
            for key in found:
                cutoff, values = reference[key]
                table = printed[key + (grid,)]
                rows = table["rows"]
                if table["noted"]:
                    noted += 1
                else:
                    for f, v in zip(frequencies, values):
                        d = abs(rows.get(f, float("nan")) - v)
                        if not d <= worst:
                            worst, where = d, (key, f, rows.get(f), v)
                if cutoff is not None:
                    c = table["cutoff"]
                    cut_worst = max(cut_worst, abs(c - cutoff) / cutoff if c is not None else 1.0)
            places = " ".join(f"{f:g}" for f in fields)
            print(f"{lens} at {grid:g} grid divisions: FBY {places}, x and y, wavelengths 1-3 and all, "
                  f"{len(found)} of {len(keys)} tables, {noted} noted as under-sampled")
            print(f"  every MTF not so noted within {MTF_TOLERANCE}: {worst <= MTF_TOLERANCE}")
            print(f"  every cutoff within {CUTOFF_TOLERANCE:.1%} of 2 NA / wavelength: {cut_worst <= CUTOFF_TOLERANCE}")
            if worst > MTF_TOLERANCE or cut_worst > CUTOFF_TOLERANCE:
                print(f"  largest MTF difference {worst:.4f} at {where}; largest cutoff difference {cut_worst:.2%}")
    check_focus(reference, focus_tables(sys.argv[1]))


if __name__ == "__main__":
    main()
