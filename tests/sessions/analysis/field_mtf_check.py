#!/usr/bin/env python3
"""The diffraction MTF a session printed at the default grid, off the axis and at every
wavelength, against field_mtf_reference.txt (worked out apart from the program by
field_mtf_reference.py; the method and its convergence are written there).

Usage: field_mtf_check.py log   (in the run folder; log is the session's output log)

The log holds, after a line "mtf <lens> <FBY> <wavelength 1-3 or all> <direction>", the
program's transfer-function table. Every MTF must lie within 0.01 of the reference, and each
wavelength's cutoff within 0.5 % of the passing beam's 2 NA / wavelength.
"""
import os
import re
import sys

MTF_TOLERANCE = 0.01
CUTOFF_TOLERANCE = 0.005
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
            if len(words) == 5 and words[0] == "mtf":
                key = (words[1], float(words[2]), words[3], int(words[4]))
                tables[key] = {"rows": {}, "cutoff": None}
                continue
            if key is None:
                continue
            if line.startswith("Cutoff frequency"):
                tables[key]["cutoff"] = float(line.split()[-1])
                key = None
                continue
            m = ROW.match(line)
            if m:
                tables[key]["rows"][round(number(m.group(2)), 6)] = number(m.group(3))
    return tables


def main():
    reference = reference_table()
    printed = printed_tables(sys.argv[1])
    frequencies = [20.0 * i for i in range(1, 11)]
    for lens in ("cooke_triplet", "tessar"):
        keys = [k for k in reference if k[0] == lens]
        missing = [k for k in keys if k not in printed]
        worst, where, cut_worst = 0.0, None, 0.0
        for key in keys:
            if key in missing:
                continue
            cutoff, values = reference[key]
            rows = printed[key]["rows"]
            for f, v in zip(frequencies, values):
                d = abs(rows.get(f, float("nan")) - v)
                if not d <= worst:
                    worst, where = d, (key, f, rows.get(f), v)
            if cutoff is not None:
                c = printed[key]["cutoff"]
                cut_worst = max(cut_worst, abs(c - cutoff) / cutoff if c is not None else 1.0)
        print(f"{lens}: FBY 0 0.7 1, x and y, wavelengths 1-3 and all, {len(keys) - len(missing)} of {len(keys)} tables")
        print(f"  every MTF within {MTF_TOLERANCE}: {worst <= MTF_TOLERANCE}")
        print(f"  every cutoff within {CUTOFF_TOLERANCE:.1%} of 2 NA / wavelength: {cut_worst <= CUTOFF_TOLERANCE}")
        if worst > MTF_TOLERANCE or cut_worst > CUTOFF_TOLERANCE:
            print(f"  largest MTF difference {worst:.4f} at {where}; largest cutoff difference {cut_worst:.2%}")


if __name__ == "__main__":
    main()
