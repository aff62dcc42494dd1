#!/usr/bin/env python3
"""Independent check of the sample lenses of the public folder.

Each lens file is read here, without the program: its surfaces, glasses (refractive indices
from the Sellmeier coefficients of the public glass catalogs), mirrors and diffractive
surfaces are traced paraxially at the primary wavelength. The focal length and F-number
must agree with the design values the lens's notes name, and with the numbers the program
printed for the same file in the sample-lens session, so the session's transcript is
checked against this trace rather than against the program itself.

Usage: sample_lenses_check.py
"""
import math
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LENS_FOLDER = os.path.join(ROOT, "public", "len")
CATALOG_FOLDER = os.path.join(ROOT, "public", "bin", "glc")
SESSION = os.path.join(ROOT, "tests", "sessions", "lensfiles", "sample_lenses.session")

# Design focal length and F-number of every sample, as its notes give them.
DESIGN = {
    "singlet.len": (100.0, 10.0),
    "achromat.len": (100.0, 5.0),
    "cooke_triplet.len": (100.0, 4.5),
    "tessar.len": (100.0, 4.5),
    "double_gauss.len": (100.0, 2.8),
    "petzval.len": (100.0, 3.5),
    "telephoto.len": (200.0, 5.6),
    "retrofocus.len": (35.0, 4.0),
    "newtonian.len": (1000.0, 8.0),
    "ritchey_chretien.len": (2000.0, 8.0),
    "aspheric_singlet.len": (50.0, 2.0),
    "hybrid_achromat.len": (100.0, 5.0),
}

# Rows that would change the paraxial trace but that this check does not model: a sample
# that uses one needs the check extended first.
UNMODELLED = {"PK", "PU", "PUC", "PI", "PIC", "AL", "ALC", "PY", "PYC", "ET", "GDT", "ASP", "TLB",
              "TLC", "DCX", "DCY", "DCZ", "TOX", "TOY", "TOZ", "GC", "CVX", "GLF", "RDF", "THF", "RTF",
              "SPL", "HV1", "ZOE", "SKP", "FNO", "NAO", "NAP", "PUK", "OBH", "GIH"}


def sellmeier_catalogs():
    glasses = {}
    for name in sorted(os.listdir(CATALOG_FOLDER)):
        if not name.endswith(".glc"):
            continue
        with open(os.path.join(CATALOG_FOLDER, name), encoding="latin-1") as f:
            next(f)
            for line in f:
                fields = line.split()
                if len(fields) > 19:
                    glasses.setdefault(fields[0], []).append((name, fields))
    return glasses


GLASSES = sellmeier_catalogs()


def glass_index(name, wavelength):
    entries = GLASSES.get(name, [])
    if len(entries) != 1:
        raise AssertionError(f"glass {name} is in {len(entries)} catalogs; samples use names found once")
    fields = entries[0][1]
    formula, count = int(fields[12]), int(fields[13])
    if formula != 2 or count != 6:
        raise AssertionError(f"glass {name}: dispersion formula {formula} is not the Sellmeier form")
    b1, b2, b3, c1, c2, c3 = (float(v) for v in fields[14:20])
    l2 = wavelength * wavelength
    n = math.sqrt(1 + b1 * l2 / (l2 - c1) + b2 * l2 / (l2 - c2) + b3 * l2 / (l2 - c3))
    nd = float(fields[1])
    if abs(wavelength - 0.58756) < 1e-6 and abs(n - nd) > 2e-5:
        raise AssertionError(f"glass {name}: Sellmeier index {n} is not the catalog's nd {nd}")
    return n


def read_lens(path):
    """The surfaces of a lens file as dictionaries, with the lens-wide values."""
    lens = {"surfaces": [], "wavelengths": [], "ebr": None, "title": None, "count": None}
    surface = None
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("// KERU "):
        raise AssertionError(f"{path}: no lens-file header")
    for line in lines[1:]:
        row = line.split("//")[0].strip() if not line.startswith(("SNO", "LEN", "DES")) else line.strip()
        if line.startswith("// SRF 0") or line.startswith("NXT"):
            surface = {"medium": "AIR", "curvature": 0.0, "thickness": 0.0, "df1": 0.0, "order": 0, "dwv": 0.0}
            lens["surfaces"].append(surface)
            continue
        if not row:
            continue
        word, _, rest = row.partition(" ")
        values = rest.split()
        if word in UNMODELLED:
            raise AssertionError(f"{path}: row {row!r} is beyond this check")
        if word == "LEN":
            match = re.match(r'LEN NEW "(.*)" (\S+) (\d+)$', row)
            lens["title"], lens["count"] = match.group(1), int(match.group(3))
        elif word == "EBR":
            lens["ebr"] = float(values[0])
        elif word == "WV":
            lens["wavelengths"] = [float(v) for v in values]
        elif word == "GLA":
            surface["medium"] = values[0]
        elif word == "AIR":
            surface["medium"] = "AIR"
        elif word == "RFL":
            surface["medium"] = "MIRROR"
        elif word == "TLA":
            # A tilted flat mirror folds the axis (the row BEN bends it along) and has no power.
            surface["tilt"] = float(values[0])
        elif word == "RD":
            surface["curvature"] = 1.0 / float(values[0])
        elif word == "TH":
            surface["thickness"] = float(values[0])
        elif word == "DOE":
            if values[0] != "DFR":
                raise AssertionError(f"{path}: diffractive kind {values[0]} is beyond this check")
        elif word == "DOR":
            surface["order"] = int(values[0])
        elif word == "DWV":
            surface["dwv"] = float(values[0])
        elif word == "DF1":
            surface["df1"] = float(values[0])
        elif word == "END":
            if int(values[0]) != len(lens["surfaces"]) - 1:
                raise AssertionError(f"{path}: END {values[0]} after {len(lens['surfaces']) - 1} surfaces")
            lens["ended"] = True
    return lens


def paraxial(lens):
    """Focal length and F-number of a lens whose object is at infinity."""
    wavelength = lens["wavelengths"][0]
    surfaces = lens["surfaces"]
    if surfaces[0]["thickness"] < 1e10:
        raise AssertionError("the samples image a distant object")
    n, sign = 1.0, 1.0
    y, nu = lens["ebr"], 0.0
    for s in surfaces[1:]:
        medium = s["medium"]
        if s.get("tilt") and (medium != "MIRROR" or s["curvature"] != 0.0):
            raise AssertionError("only flat mirrors may be tilted in a sample")
        if medium == "MIRROR":
            sign = -sign
            n_after = -n
        else:
            n_after = sign * (1.0 if medium == "AIR" else glass_index(medium, wavelength))
        power = s["curvature"] * (n_after - n)
        if s["df1"]:
            power += -2.0 * s["order"] * wavelength * s["df1"] / s["dwv"]
        nu -= y * power
        n = n_after
        y += s["thickness"] * nu / n
    efl = -lens["ebr"] / nu
    return efl, abs(efl) / (2.0 * lens["ebr"])


def session_values():
    """The program's focal length and F-number of each lens the sample-lens session opens."""
    values, current = {}, None
    # Each number with the half unit of its last printed digit: the program prints six
    # decimals, or five significant digits in exponent form for large values.
    def reading(text):
        mantissa = text.lower().split("e")[0]
        decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
        exponent = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
        return float(text), 0.5 * 10.0 ** (exponent - decimals)
    with open(SESSION, encoding="utf-8") as f:
        for line in f:
            opened = re.match(r"> open lens public len (\S+)", line)
            if opened:
                current = opened.group(1)
                continue
            efl = re.search(r"Effective focal length\s+(\S+)", line)
            fno = re.search(r"Working F-number\s+(\S+)", line)
            if efl:
                values.setdefault(current, {})["efl"] = reading(efl.group(1))
            if fno:
                values.setdefault(current, {})["fno"] = reading(fno.group(1))
    return values


class SampleLenses(unittest.TestCase):
    def test_every_sample_is_designed_and_opened(self):
        files = sorted(n for n in os.listdir(LENS_FOLDER) if n.endswith(".len"))
        self.assertEqual(files, sorted(DESIGN))
        self.assertEqual(sorted(session_values()), sorted(DESIGN))

    def test_focal_length_and_f_number(self):
        printed = session_values()
        for name, (design_efl, design_fno) in sorted(DESIGN.items()):
            with self.subTest(lens=name):
                lens = read_lens(os.path.join(LENS_FOLDER, name))
                self.assertTrue(lens.get("ended"))
                self.assertLessEqual(len(lens["title"]), 32)
                efl, fno = paraxial(lens)
                # Radii and thicknesses are rounded to 0.01 in the files.
                self.assertAlmostEqual(efl / design_efl, 1.0, delta=0.003)
                self.assertAlmostEqual(fno / design_fno, 1.0, delta=0.003)
                for key, value in (("efl", efl), ("fno", fno)):
                    shown, half_unit = printed[name][key]
                    self.assertAlmostEqual(shown, value, delta=1.01 * half_unit)

    def test_notes_name_the_source(self):
        for name in sorted(DESIGN):
            with self.subTest(lens=name):
                with open(os.path.join(LENS_FOLDER, name), encoding="latin-1") as f:
                    notes = [line for line in f if line.startswith("SNO")]
                self.assertGreaterEqual(len(notes), 3)
                text = " ".join(notes)
                self.assertRegex(text, r"[Dd]esigned here|first principles|patent|textbook")


if __name__ == "__main__":
    unittest.main(verbosity=2)
