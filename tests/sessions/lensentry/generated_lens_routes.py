#!/usr/bin/env python3
"""Generated lenses by every route: a seeded generator draws lenses from the families of rows
of the command table (pickups of every kind from relative and absolute sources, solves, skips
forwards and backwards, perfect lenses, diffractive, hologram and gradient surfaces, special
apertures and their pickups, a mirror, aspheres, the temperature), in random legal orders, and
takes each lens through every route that must give it back: saved and opened (and saved again,
byte for byte), its surfaces copied and pasted back into the same lens and into another,
inserted as a file into a lens of its system data alone, scaled by k and by 1/k, reversed
twice, flipped twice, a surface inserted and deleted, surfaces deleted and put back from the
lens sheet's undo, the temperature changed and changed back (after the change that freezes
the solves, as its question says), another lens opened and this one reopened. Each route's
listings, an axial fan and two real rays off the axis must be the lens's own, and its save the
lens's own file, but where the route's rule makes them differ (lens_routes.py says how; REMOVED_SOLVE here
for a solve the set-up removes while a surface is inserted).

A failing lens is shrunk: surfaces, then rows, are dropped while the route still fails the
same way, and the smallest lens that fails is printed with its seed and its rows. FOUND keeps
the lenses found so, each run by every route in the suite.

KNOWN_FAULTS names combinations whose fault was found and is not mended yet: a lens that meets
one is not taken by the routes it names (the entry goes with the fault).

Usage: generated_lens_routes.py <kerugui> [--seed N] [--lenses N]
  The suite runs a fixed seed and 8 lenses; scripts/check runs more under the sanitizers
  (KERU_GENERATED_LENSES).
"""
import argparse
import concurrent.futures
import difflib
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import run_session  # noqa: E402
import lens_routes  # noqa: E402

SEED = 121
# The suite's count; scripts/check asks for more through KERU_GENERATED_LENSES.
LENSES = int(os.environ.get("KERU_GENERATED_LENSES", "8"))
CTRL_ENTER = lens_routes.CTRL_ENTER
# Real rays off the axis before the listings: the chief ray at the full field and a ray through
# the pupil's rim at 0.7 of it. A ray sets the field the fan after it is traced at, so each
# block traces them first, whatever ran before it.
REAL_RAYS = ["ref_ray_trace 1 0 0 0 0", "ray 1 0 0.7 0 0 1"]
LISTINGS = REAL_RAYS + lens_routes.LISTINGS
GLASSES = ["N-BK7", "N-SF5", "N-F2", "N-SK16", "F2"]

# Combinations whose fault is found and not mended; each names the fault and tells whether a
# lens (its surfaces' rows) and a route meet it. An entry goes once its fault is mended.
KNOWN_FAULTS = [
]

ROUTES = ("saved", "pasted", "pasted into another", "file inserted", "scaled", "reversed", "flipped",
          "inserted and deleted", "deleted and undone", "temperature", "another opened")
# The routes whose lens, saved again, must be the lens's own file byte for byte.
SAVED_ROUTES = ("saved", "scaled", "inserted and deleted", "deleted and undone", "temperature", "another opened")


def has(lens, prefix):
    return any(row.startswith(prefix) for s in lens["surfaces"] for row in s)


# Surface families: each draws the rows of one surface, given the random source, the surface's
# number, the number of surfaces and the rows of the surfaces before it. The rows' order within a family is the one that family
# needs; families are shuffled together where the order is free.
def plain(rnd, s, count, earlier):
    rows = [f"RD {rnd.choice([-1, 1]) * rnd.uniform(25, 120):.4g}", f"TH {rnd.uniform(1, 8):.3g}"]
    if rnd.random() < 0.5:
        rows.append(f"GLA {rnd.choice(GLASSES)}")
    return rows


def asphere(rnd, s, count, earlier):
    return [f"CC {rnd.uniform(-1.5, 0.5):.3g}", f"AD {rnd.uniform(-2e-6, 2e-6):.3g}"]


def pickup(rnd, s, count, earlier):
    """A pickup from an earlier surface, named relatively (negative) or absolutely."""
    source = rnd.randint(1, s - 1)
    name = str(source) if rnd.random() < 0.5 else str(source - s)
    kind = rnd.choice(["CV", "CVM", "TH", "THM", "GLA", "AP", "LN", "SAP"])
    shaped = [n for n, rows in enumerate(earlier, 1) if "APN 1" in rows]
    if kind == "SAP" and shaped:
        # A special aperture picked up: the entry of the source, named back from this surface.
        source = rnd.choice(shaped)
        return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 6):.3g}", "APN 1", f"APK 0 {source - s} 0"]
    if kind in ("CV", "CVM"):
        return [f"TH {rnd.uniform(1, 6):.3g}", f"PK {kind} {name}" + (" 0.001 -1.2" if kind == "CV" and
                                                                           rnd.random() < 0.5 else "")]
    if kind in ("TH", "THM"):
        return [f"RD {rnd.uniform(30, 90):.4g}", f"PK {kind} {name} 1 {rnd.uniform(0.5, 2):.3g}"]
    if kind == "LN" and s >= 3:
        other = rnd.randint(1, s - 1)
        return [f"RD {rnd.uniform(30, 90):.4g}", f"PK LN {name} {other - s} 0.5 1"]
    if kind == "AP":
        return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 6):.3g}", f"PK AP {name}"]
    return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 6):.3g}", f"PK GLA {name}"]


def solve(rnd, s, count, earlier):
    # A height solve of 0 focuses the axial ray: on the last surface, at the image.
    kind = rnd.choice(["PU", "PY", "ET"] if s == count - 1 else ["PU", "ET"])
    if kind == "PU":
        return [f"TH {rnd.uniform(1, 6):.3g}", f"PU {rnd.uniform(-0.1, 0.1):.3g}"]
    if kind == "PY":
        return [f"RD {rnd.uniform(30, 90):.4g}", "PY 0"]
    return [f"RD {rnd.uniform(30, 90):.4g}", "GLA N-BK7", "ET 1 0"]


def skip(rnd, s, count, earlier):
    """A skip forwards over the next surface, or backwards to an earlier one (the trace then
    goes on from there: a double pass)."""
    if s + 2 < count and rnd.random() < 0.6:
        return [f"TH {rnd.uniform(1, 6):.3g}", f"SKP {s + 2}"]
    if s > 1:
        return [f"TH {rnd.uniform(1, 6):.3g}", f"SKP {rnd.randint(1, s - 1)}"]
    return [f"TH {rnd.uniform(1, 6):.3g}"]


def perfect(rnd, s, count, earlier):
    return [f"TH {rnd.uniform(5, 20):.3g}", f"PFL {rnd.uniform(30, 90):.4g}"] + (
        ["PFM 2"] if rnd.random() < 0.3 else [])


def diffractive(rnd, s, count, earlier):
    if rnd.random() < 0.5:
        return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 5):.3g}", "DOE DFR 4", "DOR 1", "DWV 0.55",
                f"DF0 {rnd.uniform(-2e-3, -5e-4):.3g}", "DF2 2e-7"]
    return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 5):.3g}", "ZOE ZRR 2", "ZRT On", "DOR 1",
            "DWV 0.55", "ZR0 0.00125", "ZR1 0.0025"]


def diffractive_pickup(rnd, s, count, earlier):
    """A diffractive pickup from an earlier diffractive surface, when there is one."""
    sources = [n for n, rows in enumerate(earlier, 1) if any(r.startswith(("DOE ", "ZOE ")) for r in rows)]
    if not sources:
        return []
    source = rnd.choice(sources)
    return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 5):.3g}",
            f"PK DFC {source if rnd.random() < 0.5 else source - s}"]


def hologram(rnd, s, count, earlier):
    return [f"TH {rnd.uniform(2, 6):.3g}", "HOR 1", "HWV 0.6328", "HZ1 -100", "HZ2 100", "HV2 1"]


def gradient(rnd, s, count, earlier):
    return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(2, 6):.3g}", "GLA N-BK7", "GDT SEL",
            "NR1 WV1 -0.001", "NR1 WV2 -0.001", "NR1 WV3 -0.001"]


def special_aperture(rnd, s, count, earlier):
    return [f"RD {rnd.uniform(30, 90):.4g}", f"TH {rnd.uniform(1, 6):.3g}", "APN 1", "AY1 0 -4", "AY2 0 4",
            "AX1 0 -3", "AX2 0 3", f"ATP 0 {rnd.choice([1, 2])}", f"AAC 0 {rnd.choice([1, 2])}"]


def mirror(rnd, s, count, earlier):
    """A concave mirror; the last surface, so that the light it sends back meets the image."""
    if s != count - 1:
        return []
    return [f"RD {-rnd.uniform(200, 400):.4g}", f"TH {-rnd.uniform(20, 60):.3g}", "RFH"]


FAMILIES = [plain, plain, asphere, pickup, pickup, solve, skip, perfect, diffractive, diffractive_pickup, hologram,
            gradient, special_aperture, mirror]


def draw_lens(seed):
    """A lens: system rows and its surfaces' rows (surface 1 up to the one before the image)."""
    rnd = random.Random(seed)
    count = rnd.randint(3, 8)
    surfaces = []
    for s in range(1, count):
        # Surface 1 has no earlier surface to pick up from.
        drawn_from = FAMILIES[1:] if s > 1 else [f for f in FAMILIES[1:] if f not in (pickup, diffractive_pickup)]
        families = [plain] + rnd.sample(drawn_from, rnd.randint(1, 2))
        rows = []
        for family in families:
            rows += family(rnd, s, count, surfaces)
        # A row names its keyword once: the last of two for one value is the one that holds.
        kept = {}
        for row in rows:
            kept[row.split()[0]] = row
        rows = list(kept.values())
        if rnd.random() < 0.5:
            rows = rows[1:] + rows[:1]
        surfaces.append(rows)
    stop = rnd.randint(1, count - 1)
    surfaces[stop - 1].append("AST")
    system = [f"EBR {rnd.uniform(2, 6):.3g}", f"ANG {rnd.uniform(1, 8):.3g}"]
    if rnd.random() < 0.4:
        system.append(f"TEM {rnd.choice([10, 25, 30])}")
    return {"seed": seed, "system": system, "surfaces": surfaces}


def lens_text(lens):
    lines = [f"EBR/ANG/TEM: {' | '.join(lens['system'])}"]
    lines += [f"  surface {n}: {' | '.join(rows)}" for n, rows in enumerate(lens["surfaces"], 1)]
    return "\n".join(lines)


def making_lines(lens, name="v.len"):
    lines = ['LEN NEW "generated"'] + lens["system"]
    for rows in lens["surfaces"]:
        lines += ["NXT"] + rows
    # The last NXT makes the image a surface of its own, as a lens file's last NXT does.
    return lines + ["NXT", "END", f"file_save_under_quiet lens current . {name}"]


def system_lines(lens):
    """A lens of the system data and a surface, saved as s.len: with that surface deleted, the
    lens another lens's surfaces are brought into."""
    return ['LEN NEW "generated"'] + lens["system"] + ["END", "file_save_under_quiet lens current . s.len"]


def copy_lines(shown):
    """Surfaces 1 to the one before the image copied on the lens sheet."""
    return (["new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space"] + ["\x1bkey Shift+Down"] * (shown - 1)
            + ["\x1bkey Ctrl+Insert", CTRL_ENTER])


def route_lines(route, lens, image, shown, rnd):
    last = image - 1
    if route in ("saved", "pasted", "reversed", "flipped"):
        return lens_routes.route_lines(route, image, shown)
    if route == "pasted into another":
        return copy_lines(shown) + ["open lens current . s.len no", "DEL 1 1", "new_lens 0", "\x1bclick cell 2 3",
                                    "\x1bkey Shift+Insert", CTRL_ENTER]
    if route == "file inserted":
        # A file brings its surfaces, not its stop (the user's lens keeps its own): the stop is
        # put back where the lens had it.
        stop = next((n for n, rows in enumerate(lens["surfaces"], 1) if "AST" in rows), 1)
        return ["open lens current . s.len no", "DEL 1 1", "file_insert lens current . v.len 1", "LEN",
                f"surface {stop}", "AST", "END"]
    if route == "scaled":
        k = rnd.choice([2, 4, 0.5, 8])
        return [f"scale_lens BY {k}", f"scale_lens BY {1 / k}"]
    if route == "inserted and deleted":
        at = rnd.randint(1, image)
        return [f"INS {at}", f"DEL {at}"]
    if route == "deleted and undone":
        first = rnd.randint(1, last)
        return ["new_lens 0", f"DEL {first} {rnd.randint(first, last)}", "\x1bkey Shift+Escape"]
    if route == "temperature":
        # The first change freezes the solves and solved apertures at the values they give (as
        # the question says): the lens the route must give back is the one frozen at its own
        # temperature, listed and saved first.
        own = next((row.split()[1] for row in lens["system"] if row.startswith("TEM ")), "20")
        return (["LEN", f"TEM {own}", "END", lens_routes.marked("temperature_frozen")] + LISTINGS
                + ["file_save_under_quiet lens current . temperature_frozen.len", "LEN", "TEM 60", "END", "LEN",
                   f"TEM {own}", "END"])
    return ["open lens public len singlet.len no", "open lens current . v.len no"]


# The message boxes a route answers, in order (the others take their default).
BOX_ANSWERS = {"deleted and undone": "yes", "temperature": "ok"}


def routed_runs(program, lens, routes, image, shown):
    """The runs of the program for the routes: those that answer no question in one run, each
    of the others in one of its own. Each run makes and saves the lens, then takes it by each
    of its routes from its file, lists it and saves it. The blocks of every route (its lines
    and its listings) and the text of each file saved."""
    blocks, files = {}, {}
    groups = [[r for r in routes if r not in BOX_ANSWERS]] + [[r] for r in routes if r in BOX_ANSWERS]
    for group in [g for g in groups if g]:
        lines = making_lines(lens) + system_lines(lens)
        for route in group:
            rnd = random.Random(lens["seed"] * 7919 + ROUTES.index(route))
            lines += ["open lens current . v.len no", lens_routes.marked(f"{slug(route)}_going")]
            lines += route_lines(route, lens, image, shown, rnd)
            lines += [lens_routes.marked(slug(route))] + LISTINGS
            lines.append(f"file_save_under_quiet lens current . {slug(route)}.len")
        names = ("v.len", "temperature_frozen.len") + tuple(f"{slug(r)}.len" for r in group)
        output, saved = run_session.run_typed(program, lines, [], BOX_ANSWERS.get(group[0]), names)
        blocks.update(lens_routes.blocks(output))
        files.update(saved)
        for route in group:
            blocks.setdefault(f"{slug(route)}_output", output)
    return blocks, files


def run_lens(program, lens, routes=ROUTES):
    """What is wrong with the lens by each route: {route: [problems]}; an empty dict when
    nothing is."""
    lines = making_lines(lens) + [lens_routes.marked("original")] + LISTINGS
    lines += ["open lens current . v.len no", "file_save_under_quiet lens current . again.len", "list_surfaces_radius",
              "list_apertures"]
    output, saved = run_session.run_typed(program, lines, [], None, ("v.len", "again.len"))
    image, shown = lens_routes.shape_of(output.rsplit("> file_save_under_quiet lens current . again.len", 1)[-1])
    found = lens_routes.blocks(output)
    if image is None or "original" not in found:
        # A lens the program refuses to make is no lens of the generator: its rows are wrong.
        return {"made": [f"not made:\n{output[-3000:]}"]}
    original = listing_parts(found["original"])
    problems = {}
    if saved["again.len"] != saved["v.len"] and not any(meets(lens, "saved") for _, meets in KNOWN_FAULTS):
        problems["saved"] = ["the lens opened and saved again differs from its file:\n"
                             + diff(saved["v.len"], saved["again.len"])]
    routes = [r for r in routes if not any(meets(lens, r) for _, meets in KNOWN_FAULTS)]
    blocks, files = routed_runs(program, lens, routes, image, shown)
    for route in routes:
        key = slug(route)
        if key not in blocks:
            problems.setdefault(route, []).append(f"the run stopped before the listings:\n"
                                                  f"{blocks[key + '_output'][-3000:]}")
            continue
        routed = listing_parts(blocks[key])
        routed["lines"] = blocks[f"{key}_going"]
        found_problems = []
        own, own_file = original, files["v.len"]
        if route == "temperature":
            own, own_file = listing_parts(blocks.get("temperature_frozen", "")), files["temperature_frozen.len"]
        removed = removed_solves(routed["lines"]) if route == "inserted and deleted" else set()
        if removed:
            compare_solves_given_way(own, routed, removed, found_problems)
            own_file = file_solves_given_way(own_file, removed)
        else:
            lens_routes.compare("", route, own, routed, image, found_problems)
        if route in SAVED_ROUTES and without_header(files[f"{key}.len"]) != without_header(own_file):
            found_problems.append("the file saved after the route differs from the lens's own save:\n"
                                  + diff(own_file, files[f"{key}.len"]))
        for word in ("damaged", "did not converge"):
            if word in blocks[key] and word not in found["original"]:
                found_problems.append(f"the route says {word!r}:\n{blocks[key][-2000:]}")
        if found_problems:
            problems.setdefault(route, []).extend(found_problems)
    return problems


# A blank air surface inserted in front of a curvature solve can leave the solve between two
# equal media, where it cannot be met: the set-up removes it, says so once and keeps the
# curvature it gave, as it does for every solve that cannot be met (a solve kept would fail
# at every set-up). Deleting the surface again brings the media back, not the solve: the
# route's lens is the lens's own with those solves given way to the curvatures they gave.
REMOVED_SOLVE = re.compile(r"Surface (\d+): curvature solve with zero denominator; solve removed\.")
INSERTED = re.compile(r"^> INS (\d+)$", re.M)
CURVATURE_SOLVES = ("PU", "PUC", "PI", "PIC", "AL", "ALC")


def removed_solves(going):
    """The surfaces whose curvature solve the set-up removed while the surface was in, as they
    are numbered once it is deleted again."""
    inserted = INSERTED.search(going)
    if not inserted:
        return set()
    at = int(inserted.group(1))
    return {n - 1 if n > at else n for n in map(int, REMOVED_SOLVE.findall(going))}


def compare_solves_given_way(own, routed, removed, problems):
    for title in sorted((set(own) | set(routed)) - {"lines", "SURFACE DATA (RADII)", "SOLVES"}):
        if routed.get(title) != own.get(title):
            problems.append(f"the listing {title!r} differs:\n{routed.get(title)}\nagainst\n{own.get(title)}")
    surfaces = "SURFACE DATA (RADII)"
    if lens_routes.surface_values(routed[surfaces]) != lens_routes.surface_values(own[surfaces]):
        problems.append(f"the surfaces differ beyond the removed solves {sorted(removed)}:\n{routed[surfaces]}\n"
                        f"against\n{own[surfaces]}")
    solves = [e for e in lens_routes.entries(own["SOLVES"], lens_routes.SOLVES)
              if not (e[0] in removed and e[1] in CURVATURE_SOLVES)]
    if lens_routes.entries(routed["SOLVES"], lens_routes.SOLVES) != solves:
        problems.append(f"solves {lens_routes.entries(routed['SOLVES'], lens_routes.SOLVES)}, with the removed "
                        f"ones given way {solves}")


def file_solves_given_way(text, removed):
    """The lens file without the rows of the removed curvature solves (the radius row before
    a solve's row holds the curvature it gave)."""
    kept, surface = [], 0
    for line in (text or "").splitlines(keepends=True):
        mark = re.search(r"// SRF (\d+)", line)
        if mark:
            surface = int(mark.group(1))
        if surface in removed and line.split()[:1] and line.split()[0] in CURVATURE_SOLVES:
            continue
        kept.append(line)
    return "".join(kept)


def without_header(text):
    """A lens file but its first line, whose number follows the file's bytes."""
    return (text or "").partition("\n")[2]


def listing_parts(text):
    """The listings of lens_routes and the real rays before them."""
    rays, mark, listings = text.partition("> " + lens_routes.LISTINGS[0])
    parts = lens_routes.listing_parts(mark + listings)
    parts["real rays"] = rays
    return parts


def slug(route):
    return route.replace(" ", "_")


def diff(a, b):
    return "\n".join(difflib.unified_diff((a or "").splitlines(), (b or "").splitlines(), lineterm="", n=0))


# Runs of the program a shrink may take: a failing lens is shown small, not at any cost.
SHRINK_RUNS = 40


def signature(problems):
    """What a failure is, for the shrink to keep: the first line of its first problem, numbers
    and listings aside."""
    return problems[0].split("\n", 1)[0].split(" differs")[0] if problems else None


def shrink(program, lens, route, problems):
    """The smallest lens, dropping surfaces and then rows, that still fails by the route in
    the same way."""
    wanted = signature(problems)
    runs = [0]

    def fails(candidate):
        if runs[0] >= SHRINK_RUNS or not candidate["surfaces"]:
            return False
        runs[0] += 1
        return signature(run_lens(program, candidate, (route,)).get(route, [])) == wanted

    changed = True
    while changed:
        changed = False
        candidates = [dict(lens, surfaces=lens["surfaces"][:n] + lens["surfaces"][n + 1:])
                      for n in range(len(lens["surfaces"]))]
        candidates += [dict(lens, surfaces=[rows[:r] + rows[r + 1:] if m == n else rows
                                            for m, rows in enumerate(lens["surfaces"])])
                       for n, rows in enumerate(lens["surfaces"]) for r in range(len(rows))]
        for candidate in candidates:
            if fails(candidate):
                lens, changed = candidate, True
                break
    return lens


# Lenses the generator found failing, shrunk, kept as they were found: each runs by every route
# in the suite.
FOUND = [
    # Curvature and thickness pickups on surfaces a skip jumps over were never applied: the
    # lens in memory kept the typed thickness, its file the pickup alone (no thickness).
    {"seed": 1031, "system": ["EBR 5", "ANG 1.5"],
     "surfaces": [[], ["RD 59.98", "TH 3.38", "GLA N-SF5", "SKP 5"],
                  ["TH 7.69", "GLA N-F2", "PK TH 2 1 1.55", "RD 42.66", "PK CV -1"], ["RD 27.83", "TH 2.42"]]},
    # A phase of Zernike terms over an aperture picked up from a surface before the stop was
    # laid out over the source's aperture before the chief ray was final: flipped twice, the
    # aperture fixed at its final value gave another third-order listing.
    {"seed": 132, "system": ["EBR 3.6", "ANG 5.56", "TEM 10"],
     "surfaces": [["TH 2.1", "HWV 0.6328", "HZ2 100"],
                  ["RD 66.25", "TH 4.21", "GLA N-SK16", "PK AP 1", "ZOE ZRR 2", "ZRT On", "DOR 1", "DWV 0.55",
                   "ZR0 0.00125", "ZR1 0.0025", "AST"]]},
    # The same phase over an aperture picked up from a surface before the stop: the stop's
    # aperture, solved in the first pass through the phase laid out over the source's aperture
    # before it was final, differed reversed twice (the picked-up aperture fixed).
    {"seed": 3040, "system": ["EBR 4.2", "ANG 6.44"],
     "surfaces": [["NR1 WV3 -0.001"], ["RD -54.04", "CC -0.855", "AD -1.41e-06"],
                  ["RD 70.15", "TH 4.87", "GLA N-BK7", "PK AP 2", "ZOE ZRR 2", "ZRT On", "DOR 1", "DWV 0.55",
                   "ZR0 0.00125", "ZR1 0.0025"],
                  ["RD 79.98", "TH 1.2", "GLA N-BK7", "ZOE ZRR 2", "ZRT On", "DOR 1", "DWV 0.55", "ZR0 0.00125",
                   "ZR1 0.0025", "AST"]]},
    # An air surface inserted in front of a curvature solve behind a glass leaves the solve
    # between two equal media: the set-up removes it, and deleting the surface again leaves the
    # curvature it gave (the route's rule, REMOVED_SOLVE).
    {"seed": 2004, "system": ["EBR 4.41", "ANG 3.87", "TEM 25"],
     "surfaces": [["GLA F2"], ["RD 79.52", "TH 5.36", "PU -0.0578"]]},
    # A mirror takes the medium of the surface before it: with that surface inserted and deleted
    # again, its indices were never worked out anew and it kept the deleted surface's air.
    {"seed": 530, "system": ["EBR 2.13", "ANG 5.79"],
     "surfaces": [["RD -26.64", "TH 2.96", "GLA N-BK7"], ["RD -384.4", "TH -44.1", "GLA F2", "RFH"]]},
]


def check_seed(program, seed):
    lens = FOUND[-1 - seed] if seed < 0 else draw_lens(seed)
    problems = run_lens(program, lens)
    if not problems:
        return None
    route, texts = next(iter(problems.items()))
    name = f"seed {seed}" if seed >= 0 else f"the lens found with seed {lens['seed']}"
    report = [f"{name}, route {route!r}: " + "\n".join(texts)]
    if route in ROUTES:
        small = shrink(program, lens, route, texts)
        smallest = run_lens(program, small, (route,)).get(route, [])
        report.append(f"the smallest lens that still fails by {route!r}:\n{lens_text(small)}\n" + "\n".join(smallest))
    else:
        report.append(f"the lens:\n{lens_text(lens)}")
    return "\n".join(report)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--lenses", type=int, default=LENSES)
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)
    seeds = list(range(-len(FOUND), 0)) + list(range(arguments.seed, arguments.seed + arguments.lenses))
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        failures = [f for f in pool.map(lambda seed: check_seed(program, seed), seeds) if f]
    print(f"{len(FOUND)} lenses found before and {arguments.lenses} from seed {arguments.seed}, {len(ROUTES)} routes each")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
