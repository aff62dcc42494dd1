#!/usr/bin/env python3
"""Turn the manufacturers' glass data (one YAML file per glass) into the
program's own catalog files, one ".glc" file per manufacturer.

Usage: convert_glass_data.py SOURCE_FOLDER OUTPUT_FOLDER

Only glasses whose dispersion formula equals one of the program's formula kinds
term for term are written; every glass left out is counted, with its reason, in
the report printed at the end.
"""

import math
import os
import sys

import yaml

D_LINE, F_LINE, C_LINE = 0.58756, 0.48613, 0.65627
MAX_GLASSES = 700
MAX_TRANSMISSION_PAIRS = 100
# Internal transmittance is tabulated for the usual data-sheet sample thickness.
SAMPLE_THICKNESS_UM = 10000.0
# Knoop hardness is quoted in kgf/mm^2; the data give it in pascal.
PASCAL_PER_KGF_MM2 = 9.80665e6

# Agreement between the data's figures and its formula below which the figures stand.
ND_AGREEMENT = 5e-6
VD_AGREEMENT = 0.005

LAURENT_POWERS = (2, -2, -4, -6, -8)
HIKARI_POWERS = (2, 4, -2, -4, -6, -8, -10, -12)


class LeftOut(Exception):
    """A glass that cannot be written exactly; the message is the report's reason."""


def numbers(text):
    return [float(x) for x in str(text).split()]


def sellmeier_terms(formula, coefficients):
    """Sellmeier terms (B, C) with n^2 - 1 = sum B l^2 / (l^2 - C).

    A constant K in n^2 - 1 is the term K l^2 / (l^2 - 0), which equals K for any
    wavelength, so it takes one of the three terms of the program's form.
    """
    constant, rest = coefficients[0], coefficients[1:]
    if len(rest) % 2:
        raise LeftOut("malformed Sellmeier coefficients")
    terms = []
    for b, c in zip(rest[0::2], rest[1::2]):
        if b == 0.0:
            continue
        terms.append((b, c * c if formula == 1 else c))
    if constant != 0.0:
        terms.append((constant, 0.0))
    if len(terms) > 3:
        raise LeftOut("Sellmeier with more than three terms")
    while len(terms) < 3:
        terms.append((0.0, 0.0))
    return [t[0] for t in terms] + [t[1] for t in terms]


def polynomial_powers(coefficients):
    """Map power -> coefficient of n^2 = C1 + C2 l^C3 + C4 l^C5 + ..."""
    powers = {0: coefficients[0]}
    rest = coefficients[1:]
    if len(rest) % 2:
        raise LeftOut("malformed polynomial coefficients")
    for c, p in zip(rest[0::2], rest[1::2]):
        if c == 0.0:
            continue
        if p != int(p) or int(p) in powers:
            raise LeftOut("polynomial power %g has no formula kind" % p)
        powers[int(p)] = c
    return powers


def dispersion_of(entry):
    """(kind, coefficients) of the program's formula that equals the source formula."""
    formula = int(entry["type"].split()[1])
    coefficients = numbers(entry["coefficients"])
    if formula in (1, 2):
        return 2, sellmeier_terms(formula, coefficients)
    if formula == 3:
        powers = polynomial_powers(coefficients)
        used = set(powers) - {0}
        if used <= set(LAURENT_POWERS):
            return 1, [powers[0]] + [powers.get(p, 0.0) for p in LAURENT_POWERS]
        if used <= set(HIKARI_POWERS):
            return 6, [powers[0]] + [powers.get(p, 0.0) for p in HIKARI_POWERS]
        raise LeftOut("polynomial powers %s have no formula kind" % sorted(used))
    raise LeftOut("formula %d has no formula kind" % formula)


def index_of(kind, c, wavelength):
    """The program's own formula, for the d-line index of glasses that lack nd."""
    w2 = wavelength * wavelength
    if kind == 1:
        n2 = c[0] + c[1] * w2 + c[2] / w2 + c[3] / w2 ** 2 + c[4] / w2 ** 3 + c[5] / w2 ** 4
    elif kind == 2:
        n2 = 1 + sum(c[i] * w2 / (w2 - c[i + 3]) for i in range(3))
    else:
        n2 = (c[0] + c[1] * w2 + c[2] * w2 ** 2 + c[3] / w2 + c[4] / w2 ** 2
              + c[5] / w2 ** 3 + c[6] / w2 ** 4 + c[7] / w2 ** 5 + c[8] / w2 ** 6)
    return math.sqrt(n2)


def choose_formula(data):
    """The first formula with a kind whose range holds the d line, else the first with a kind."""
    candidates = []
    reasons = []
    for entry in data:
        if not entry["type"].startswith("formula"):
            continue
        try:
            kind, coefficients = dispersion_of(entry)
        except LeftOut as why:
            reasons.append(str(why))
            continue
        low, high = numbers(entry.get("wavelength_range", "0 0"))
        candidates.append((not (low <= D_LINE <= high), kind, coefficients, low, high))
    if not candidates:
        raise LeftOut(reasons[0] if reasons else "tabulated indices only, no formula")
    candidates.sort(key=lambda c: c[0])
    return candidates[0][1:]


def dndt_of(properties, kind, coefficients):
    """dn/dT group (kind, coefficients) and the dn/dT figure in 1e-6/K at the d line."""
    entries = properties.get("thermal_dispersion") or []
    formula_a = [e for e in entries if e["type"] == "formula A"]
    constant = [e for e in entries if e["type"] == "constant"]
    if formula_a:
        d = numbers(formula_a[0]["coefficients"])
        if len(d) != 6:
            return 0, [], 0.0
        n = index_of(kind, coefficients, D_LINE)
        # Absolute dn/dT at 20 degrees from the standard formula (dT = 0).
        figure = (n * n - 1) / (2 * n) * (d[0] + d[3] / (D_LINE ** 2 - d[5] ** 2))
        return 1, d, figure * 1e6
    if len(constant) == 1:
        value = float(constant[0]["value"]) * 1e6
        return 2, [value], value
    return 0, [], 0.0


def expansion_of(properties):
    """TCE in 1e-7/K: the -30..+70 C figure when given, else the first one."""
    entries = properties.get("thermal_expansion") or []
    for e in entries:
        if numbers(e.get("temperature_range", "0 0")) == [243.0, 343.0]:
            return float(e["value"]) * 1e7
    return float(entries[0]["value"]) * 1e7 if entries else 0.0


def transmission_of(data):
    """Internal transmittance of the sample thickness, from the extinction coefficient k."""
    for entry in data:
        if entry["type"] == "tabulated k":
            rows = [numbers(line) for line in entry["data"].strip().splitlines()]
            pairs = []
            for w, k in rows[:MAX_TRANSMISSION_PAIRS]:
                pairs.append((w, math.exp(-4 * math.pi * k * SAMPLE_THICKNESS_UM / w)))
            return pairs
    return []


def first_value(properties, key):
    entries = properties.get(key) or []
    return float(entries[0]["value"]) if entries and "value" in entries[0] else 0.0


def nd_vd_of(properties, kind, coefficients):
    """The data's nd and Vd, unless the glass's own formula contradicts them.

    Some makers round Vd to one decimal or quote nd of another melt than the
    formula's; a catalog line must agree with the formula it carries, so then the
    figures are computed from the formula (and the glass is named in the report).
    """
    if "nd" not in properties:
        return 0.0, 0.0, None
    nd = float(properties["nd"])
    vd = float(properties.get("Vd", 0.0))
    n = index_of(kind, coefficients, D_LINE)
    v = (n - 1) / (index_of(kind, coefficients, F_LINE) - index_of(kind, coefficients, C_LINE))
    if abs(n - nd) <= ND_AGREEMENT and abs(v - vd) <= VD_AGREEMENT:
        return nd, vd, None
    return n, v, "nd, Vd from the formula"


def glass_line(name, glass):
    data = glass["DATA"]
    properties = glass.get("PROPERTIES") or {}
    kind, coefficients, low, high = choose_formula(data)
    nd, vd, note = nd_vd_of(properties, kind, coefficients)
    dndt_kind, dndt, dndt_figure = dndt_of(properties, kind, coefficients)
    density = first_value(properties, "density") / 1000.0
    hardness = first_value(properties, "hardness") / PASCAL_PER_KGF_MM2
    status = str(properties.get("glass_status", ""))
    avail = status[:1].upper() if status else "?"
    line = "%-10s %.6f %.2f %.2f %.1f %.1f %.3f %.2f %.0f %5d %s %c" % (
        name, nd, vd, density, dndt_figure, expansion_of(properties), 0.0, 0.0,
        hardness, 0, "?", avail)
    if kind == 2:
        line += " %d %d" % (kind, 6) + "".join(" %.16e" % c for c in coefficients)
    else:
        line += " %d %d" % (kind, len(coefficients)) + "".join(" %.8e" % c for c in coefficients)
    if dndt_kind == 1:
        line += " 1 6" + "".join(" %.2e" % d for d in dndt)
    elif dndt_kind == 2:
        line += " 2 1 %.2e" % dndt[0]
    else:
        line += " 0 0"
    pairs = transmission_of(data)
    if pairs:
        line += " 1 %d" % len(pairs) + "".join(" %f %f" % p for p in pairs)
    else:
        line += " 0 0"
    if low > 0 and high > 0:
        line += " 1 2 %g %g" % (low, high)
    else:
        line += " 0 0"
    return line, note


def glass_files(folder):
    """The glass files of one manufacturer, main optical folder first."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(".yml") and f != "about.yml":
                found.append(os.path.join(root, f))
    found.sort(key=lambda p: (os.path.basename(os.path.dirname(p)) != "optical", p))
    return found


def convert_maker(folder):
    lines = {}
    left_out = {}
    notes = {}
    for path in glass_files(folder):
        name = os.path.splitext(os.path.basename(path))[0].upper()
        try:
            if len(name) > 10 or " " in name:
                raise LeftOut("name longer than 10 characters")
            if name in lines:
                raise LeftOut("name already taken in this catalog")
            with open(path, encoding="utf-8") as f:
                glass = yaml.safe_load(f)
            lines[name], note = glass_line(name, glass)
            if note:
                notes.setdefault(note, []).append(name)
        except LeftOut as why:
            left_out.setdefault(str(why), []).append(name)
    if len(lines) > MAX_GLASSES:
        raise SystemExit("%s: more than %d glasses" % (folder, MAX_GLASSES))
    ordered = [lines[k] for k in sorted(lines, key=lambda n: n.ljust(10).encode())]
    return ordered, left_out, notes


def write_catalog(path, title, lines):
    """A maker none of whose glasses has a formula gets no catalog at all."""
    if not lines:
        if os.path.exists(path):
            os.remove(path)
        return
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("1.0 %d %s\n" % (len(lines), title))
        for line in lines:
            f.write(line + "\n")


def convert_all(source, output, report=print):
    """Writes one catalog per maker folder of source into output; reports each maker."""
    os.makedirs(output, exist_ok=True)
    total_written = total_left = 0
    for maker in sorted(os.listdir(source)):
        folder = os.path.join(source, maker)
        if not os.path.isdir(folder):
            continue
        lines, left_out, notes = convert_maker(folder)
        write_catalog(os.path.join(output, maker + ".glc"), maker.upper(), lines)
        count_left = sum(len(v) for v in left_out.values())
        total_written += len(lines)
        total_left += count_left
        report("%-10s %4d converted, %3d left out" % (maker, len(lines), count_left))
        for reason, names in sorted(left_out.items()):
            report("    left out, %-35s %3d: %s" % (reason, len(names), " ".join(names)))
        for note, names in sorted(notes.items()):
            report("    written, %-36s %3d: %s" % (note, len(names), " ".join(names)))
    report("total      %4d converted, %3d left out" % (total_written, total_left))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    convert_all(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
