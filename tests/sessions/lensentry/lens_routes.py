#!/usr/bin/env python3
"""Routes that must give the lens back: every sample lens of the public folder and a lens for
each family of rows (pickups and solves, shapes, coordinates, special apertures, phase
surfaces and a gradient, groups and flags, tolerances, a return of coordinates, a picked-up
glass) goes each of these ways and is listed again: saved and opened; its surfaces copied on
the lens sheet, deleted and pasted back; changed and reverted to its file; scaled by 2 and by
0.5; reversed twice; its signs flipped twice. The listings (surfaces, pickups, solves,
apertures, tolerances, third-order sums, an axial ray fan) must be the lens's own, and where a
route saves what it gives back, the file the lens's own save wrote, byte for byte.

Where a route differs on purpose, the rule is named in DIFFERENCES and the comparison takes it
into account, nothing more: a reversed or flipped surface's pickups and solves give way to the
values they gave (a picked-up aperture becomes the fixed value it copied; a special aperture
copied from a surface of the range keeps the shape as its own); a flip keeps a picked-up
glass, since changing signs never changes a medium; a reversal refused (a mirror, a
decentred surface, a hologram in the range) leaves the lens as it was.

One headless run of the real program a lens to learn its rows, one for its routes, several
lenses at once.

Usage: lens_routes.py <kerugui>
"""
import concurrent.futures
import difflib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SAMPLES = sorted(n for n in os.listdir(os.path.join(ROOT, "public", "len")) if n.endswith(".len"))
MARK = "@@ {}"
LISTINGS = ["list_surfaces_radius", "list_pickups", "list_solves", "list_apertures", "tolerance_listing 1 0 0",
            "third_order 1", "fan 0 2 5"]
ROUTES = ("saved", "pasted", "reverted", "scaled", "reversed", "flipped")
SAVED_ROUTES = ("saved", "pasted", "reverted", "scaled")
DIFFERENCES = {
    "reversed": "a reversed surface's pickups and solves give way to the values they gave",
    "flipped": "a flipped surface's pickups and solves give way to the values they gave, but for a picked-up "
               "glass and picked-up diffractive data: changing signs changes neither a medium nor a phase",
}
CTRL_ENTER = "\x1bkey Ctrl+Enter"

# Lenses typed row by row, each bringing one family of rows (typed rows are the file's rows).
VARIANTS = {
    "pickups and solves": """EBR 8|ANG 5|NXT|GLA N-BK7|RD 50|TH 5|NXT|PK CVM -1|TH 2|PK AP -1|NXT|PK GLA -2|RD 40
        |PK TH -2 1 1.5|AST|NXT|PU -0.05|PK LN -3 -1 0.5 1|NXT|GLA N-SF5|RD 80|ET 1 0|NXT|PK CV -5 0.001 -1.2
        |PY 0|NXT""",
    "shapes": """EBR 6|ANG 3|NXT|GLA N-BK7|RD 40|TH 5|CC -0.8|AD 1e-6|AE -2e-9|TN5 0.98 0.97 0.99|NXT|RD -60|TH 3
        |CVX -0.01|NXT|GLA N-SF5|RD 50|TH 3|ASP ISR 6|NXT|RD 30|TH 3|SPL 2|SH1 2|SS1 0.01|SH2 4|SS2 0.05|NXT
        |TH 40|NOT "a note; with a semicolon"|NXT""",
    "coordinates": """EBR 5|ANG 2|NXT|GLA N-BK7|RD 50|TH 5|NXT|RD -50|TH 20|NXT|TH 5|DT 1|TLA 2|TLB -1|DCX 0.1
        |DCY -0.2|NXT|TH 5|RCO -1|NXT|GLA N-SF5|RD 60|TH 3|TOX 0.05|TLC 5|NXT|TH 30|NXT""",
    "special apertures": """EBR 5|ANG 2|NXT|GLA N-BK7|RD 50|TH 5|APN 2|AY1 0 -4|AY2 0 4|AX1 0 -3|AX2 0 3|ATP 0 1
        |AAC 0 1|AY1 1 -1|AY2 1 1|AX1 1 -1|AX2 1 1|ATP 1 1|AAC 1 2|AGN 1 1|NXT|RD -50|TH 5|AP CHK 5.5|NXT
        |GLA N-SF5|RD -40|TH 3|NXT|RD -100|TH 40|APN 1|APK 0 -3 0|NXT""",
    "phase surfaces and a gradient": """EBR 5|ANG 2|NXT|GLA N-BK7|RD 40|TH 4|DOE DFR 4|DOR 1|DWV 0.55
        |DF0 -1.25e-3|DF2 2e-7|NXT|RD -60|TH 2|ZOE ZRR 2|ZRT On|DOR 1|DWV 0.55|ZR0 0.00125|ZR1 0.0025|NXT|TH 5
        |HOR 1|HWV 0.6328|HZ1 -100|HZ2 100|HV2 1|NXT|GLA N-BK7|RD 30|TH 6|GDT SEL|NR1 WV1 -0.001
        |NR1 WV2 -0.001|NR1 WV3 -0.001|NXT|RD -30|TH 40|NXT""",
    "groups and flags": """EBR 5|ANG 2|NXT|LMO ELE|RD 61.07|TH 6|GLA N-BK7|NXT|RD -44.17|TH 2.5|GLA N-F2|NXT
        |RD -128.9|TH 5|LME|NXT|TH 2|GSP 0.002|GOR 1|DRW ON|LDP 7|NXT|PFL 50|PFM 2|TH 10|NXT|GLA N-BK7|RD 30
        |TH 3|TIR 1|ROD 1|ASI 1|BDI 4 3|VX 1 1 -3 0 0|VX 2 2 3 0.5 2|VX 3 -1 4 -0.5 2|VX 4 0 0 0 4
        |PF 1 1 2 3 0|PF 2 1 3 4 0|PF 3 2 -3 1 2|NXT|RD -30|TH 20|FRN 1|FCV 0.01|FCC -0.5|NXT""",
    "tolerances": """EBR 10|ANG 2|NXT|GLA N-BK7|RD 60|TH 6|RDT 0.05|SPT 2|IRT 0.5|THT 0.02|DZT 0.05|RNT 0.001
        |VNT 0.8|TLT 0.2|TBT 0.3|DCT 0.02|DXT 0.03|TCT 0.4|CDY 0.01|CDX 0.03|CAA 1|CAB 1.5|CCA 2|CCB 3|NXT
        |GLA N-F2|RD -40|TH 2.5|TXYC Off|TLT 0.4|CAA 2|THT HLD 0.1|NXT|RD -150|TH 95|DCT 0.05|TXYC On|NXT""",
    "return of coordinates": """EBR 5|ANG 2|NXT|GLA N-BK7|RD 50|TH 5|NXT|RD -50|TH 45|NXT|TH 5|RCO -1|NXT""",
    "picked-up glass": """EBR 5|ANG 2|NXT|GLA N-BK7|RD 30|TH 4|NXT|RD -30|TH 2|NXT|PK GLA 1|RD 30|TH 4|NXT|RD -30
        |TH 20|NXT""",
}


def marked(name):
    return f'printf "{MARK.format(name)}\\n"'


def blocks(output):
    parts = re.split(r"^" + re.escape(MARK.format("")) + r"(\w+)\n", output, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def making_lines(name):
    """The lines that put the lens in v.len, saved by the program."""
    if name in VARIANTS:
        rows = [r.strip() for r in VARIANTS[name].split("|")]
        return [f'LEN NEW "{name}"'] + rows + ["END", "file_save_under_quiet lens current . v.len"]
    return [f"open lens public len {name} no", "file_save_under_quiet lens current . v.len"]


def shape_of(output):
    """The image surface (the last surface of the aperture listing) and the number of rows the
    lens sheet shows for surfaces 1 to the one before the image (a group's inner members fold
    into its first row, in the sheet as in the surface listing; a surface labelled for what it
    is, the reference surface or one the rays skip, is a row of its own)."""
    surfaces = output.split("> list_surfaces_radius", 1)[-1].split("> list_apertures", 1)
    if len(surfaces) != 2:
        return None, None
    numbers = [int(line.split()[0]) for line in surfaces[1].splitlines() if re.match(r"^ +\d+ +[A-Z]{3} ", line)]
    rows = [line for line in surfaces[0].splitlines() if re.match(r"^ (AST|RFS|SKP| *\d+) ", line)]
    return (max(numbers), len(rows)) if numbers else (None, None)


def route_lines(route, image, shown):
    last = image - 1
    if route == "saved":
        return ["file_save_under_quiet lens current . w.len", "open lens current . w.len no"]
    if route == "pasted":
        # The pick runs from surface 1's row to the last row before the image's. Over a folded
        # group the keys step through the group's own surfaces, a click on the row does not.
        folded = shown < last
        pick = [f"\x1bclick Shift cell {shown + 1} 3"] if folded else ["\x1bkey Shift+Down"] * (shown - 1)
        return (["new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space"] + pick + ["\x1bkey Ctrl+Insert", CTRL_ENTER,
                f"DEL 1 {last}", "new_lens 0", "\x1bclick cell 2 3", "\x1bkey Shift+Insert", CTRL_ENTER])
    if route == "reverted":
        return ["scale_lens BY 3", "revert"]
    if route == "scaled":
        return ["scale_lens BY 2", "scale_lens BY 0.5"]
    if route == "reversed":
        return [f"rev 1 {last}", f"rev 1 {last}"]
    return [f"flip 1 {last}", f"flip 1 {last}"]


def surface_values(listing):
    """Each row of the surface listing without its markers: what a surface holds, whatever
    holds it (a value, a pickup, a solve)."""
    rows = {}
    for line in listing.splitlines():
        words = line.split()
        if words and re.fullmatch(r"AST|IMS|OBJ|\d+", words[0]):
            values = [w for w in words[1:] if re.fullmatch(r"--|-?[\d.]+(e[-+]\d+)?|nan|Element", w)]
            # The markers of the value before them (solved, picked up, checked, a special aperture
            # and the like) are letters alone; every glass name holds a digit or is AIR.
            glass = [w for w in words[1:] if re.fullmatch(r"[A-Z][A-Z0-9-]*", w)
                     and not re.fullmatch(r"[ASPCFVKXR]{1,4}", w)]
            rows[words[0]] = (values, glass[:1])
    return rows


def entries(listing, keywords):
    """The pickup or solve listing as (surface, keyword, the rest of its entry)."""
    found = []
    surface = None
    for line in listing.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0].isdigit():
            surface = int(words[0])
            words = words[1:]
        k = 0
        while k < len(words):
            if words[k] in keywords:
                j = k + 1
                while j < len(words) and words[j] not in keywords:
                    j += 1
                found.append((surface, words[k], tuple(words[k + 1:j])))
                k = j
            else:
                k += 1
    return sorted(found)


PICKUPS = ("GLA", "CV", "CVM", "TH", "THM", "LN", "LNM", "AP", "TD", "TDM", "DFC", "SAP")
SOLVES = ("PU", "PUC", "PI", "PIC", "AL", "ALC", "PY", "PYC", "ET")


# The title each of LISTINGS begins with, in their order.
TITLES = ["SURFACE DATA (RADII)", "PICKUPS", "SOLVES", "APERTURES", "SURFACE TOLERANCES", "THIRD-ORDER", "Ray fan"]


def listing_parts(text):
    """The route's output split at each listing, by its title: what each of LISTINGS printed
    (its title and rows, or why it was refused), and a listing typed otherwise from its title."""
    parts, current = {}, None
    for line in text.splitlines():
        if line.startswith("> "):
            current = TITLES[LISTINGS.index(line[2:])] if line[2:] in LISTINGS else None
            if current:
                parts[current] = []
            continue
        title = next((t for t in TITLES if line.startswith(t)), None)
        if title and title != current:
            current = title
            parts[current] = []
        if current:
            parts[current].append(line)
    return {k: "\n".join(v) for k, v in parts.items()}


def after_rule(route, original, image):
    """What the rule of a reversal or flip makes of the original listings over surfaces 1 to
    image - 1: pickups and solves there give way to their values."""
    inside = range(1, image)
    pickups = []
    for s, k, rest in entries(original["PICKUPS"], PICKUPS):
        if s not in inside:
            pickups.append((s, k, rest))
        elif route == "flipped" and k in ("GLA", "SAP", "DFC"):
            pickups.append((s, k, rest))
        elif route == "reversed" and k == "SAP" and int(rest[1]) not in inside:
            pickups.append((s, k, rest))
    solves = [e for e in entries(original["SOLVES"], SOLVES) if e[0] not in inside]
    apertures = []
    for line in original["APERTURES"].splitlines():
        words = line.split()
        if len(words) >= 3 and words[0].isdigit() and words[1] == "PKP" and int(words[0]) in inside:
            line = line.replace("PKP", "SPC")
        apertures.append(line)
    return pickups, solves, "\n".join(apertures)


def refused(text):
    return "reversed." not in text and "changed." not in text


def compare(lens, route, original, routed, image, problems):
    # A listing that is missing (not run, or printing nothing) compares with nothing: missing from both the original
    # and the route it would compare equal.
    missing = [(side, title) for side, parts in (("the original", original), (route, routed)) for title in TITLES
               if not parts.get(title, "").strip()]
    if missing:
        problems.append(f"{lens}: {route}: listings missing: " + ", ".join(f"{t!r} of {side}" for side, t in missing))
        return
    if route not in DIFFERENCES or refused(routed["lines"]):
        for title in sorted(set(original) | set(routed) - {"lines"}):
            text = original.get(title)
            if routed.get(title) != text:
                problems.append(f"{lens}: {route}: the listing {title!r} differs:\n{routed.get(title)}\nagainst\n{text}")
        return
    rule = DIFFERENCES[route]
    for title in ("SURFACE TOLERANCES", "THIRD-ORDER", "Ray fan"):
        if routed.get(title) != original.get(title):
            problems.append(f"{lens}: {route}: {title!r} differs:\n{routed.get(title)}\nagainst\n{original.get(title)}")
    if surface_values(routed["SURFACE DATA (RADII)"]) != surface_values(original["SURFACE DATA (RADII)"]):
        problems.append(f"{lens}: {route}: the surfaces differ beyond the rule ({rule}):\n"
                        f"{routed['SURFACE DATA (RADII)']}\nagainst\n{original['SURFACE DATA (RADII)']}")
    pickups, solves, apertures = after_rule(route, original, image)
    if entries(routed["PICKUPS"], PICKUPS) != pickups:
        problems.append(f"{lens}: {route}: pickups {entries(routed['PICKUPS'], PICKUPS)}, by the rule ({rule}) {pickups}")
    if entries(routed["SOLVES"], SOLVES) != solves:
        problems.append(f"{lens}: {route}: solves {entries(routed['SOLVES'], SOLVES)}, by the rule ({rule}) {solves}")
    if routed["APERTURES"] != apertures:
        problems.append(f"{lens}: {route}: apertures differ beyond the rule ({rule}):\n{routed['APERTURES']}\n"
                        f"against\n{apertures}")


def run_lens(program, lens):
    output, _ = run_session.run_typed(program, making_lines(lens) + ["list_surfaces_radius", "list_apertures"], [],
                                      "no")
    image, shown = shape_of(output)
    if image is None:
        return [f"{lens}: not made:\n{output}"]
    lines = making_lines(lens)
    for route in ROUTES:
        lines += ["open lens current . v.len no", marked(f"{route}_going")] + route_lines(route, image, shown)
        lines += [marked(route)] + LISTINGS
        if route in SAVED_ROUTES:
            lines.append(f"file_save_under_quiet lens current . {route}.len")
    lines += ["open lens current . v.len no", marked("original")] + LISTINGS
    files = ("v.len",) + tuple(f"{r}.len" for r in SAVED_ROUTES)
    output, saved = run_session.run_typed(program, lines, [], "yes;no", files)
    found = blocks(output)
    if set(found) != set(ROUTES) | {f"{r}_going" for r in ROUTES} | {"original"}:
        return [f"{lens}: the routes stopped after {sorted(found)}:\n{output}"]
    problems = []
    original = listing_parts(found["original"])
    for route in ROUTES:
        routed = listing_parts(found[route])
        routed["lines"] = found[f"{route}_going"]
        compare(lens, route, original, routed, image, problems)
        if route not in SAVED_ROUTES:
            continue
        unsaved = [name for name in ("v.len", f"{route}.len") if saved[name] is None]
        if unsaved:
            problems.append(f"{lens}: {route}: {' and '.join(unsaved)} not saved: a missing save compares with nothing")
        elif saved[f"{route}.len"] != saved["v.len"]:
            rows = difflib.unified_diff(saved["v.len"].splitlines(), saved[f"{route}.len"].splitlines(),
                                        lineterm="", n=0)
            problems.append(f"{lens}: {route}: the file saved after the route differs from the lens's own save:\n"
                            + "\n".join(rows))
    for word in ("damaged", "Error while compiling"):
        if word in output:
            problems.append(f"{lens}: the run says {word!r}:\n{output}")
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    lenses = SAMPLES + list(VARIANTS)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failures = [p for problems in pool.map(lambda lens: run_lens(program, lens), lenses) for p in problems]
    print(f"{len(lenses)} lenses, {len(ROUTES)} routes each")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
