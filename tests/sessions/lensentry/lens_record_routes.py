#!/usr/bin/env python3
"""One lens, whatever the order its rows were typed in and whatever way it goes: a table of
lenses and routes, each run headless once, each checked against the lens as typed, with the
focal length and the Petzval radius worked out here (a paraxial trace with the catalogs'
Sellmeier indices).

- A perfect lens typed before its radius (PFL then RD) keeps the radius through a save and a
  reopen, and a second save writes the same file; typed the other way round (RD then PFL) it
  is flat, in memory as in the file.
- Deleting the surface whose phase data a later surface picks up (PK DFC), or whose
  coordinates it returns to (RCO), frees what named it: the file holds no such row and the
  reopened lens traces.
- A skip of surfaces brought in that lands past them (the lens sheet's paste, file_insert)
  refuses them, the user's lens left as it was; opened alone, the same file says it drops
  the skip.
- A save inside lens entry writes the lens as typed so far: its LEN NEW row has the focal
  length of the changed thickness, the reopen finds nothing damaged, and a listing inside
  the entry shows the apertures END gives.
- A skip typed ahead of the surfaces still to come outlives a listing and a save inside the
  entry: END gives the lens as typed.
- Reversing a range with a skip twice gives the apertures back, a surface passed over
  without one.
- A pasted surface whose pickup names a surface outside the copy is refused for that reason.

Usage: lens_record_routes.py <kerugui>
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
sys.path.insert(0, os.path.join(ROOT, "tests", "public"))
import sample_lenses_check  # noqa: E402  (the catalogs' Sellmeier indices)

WAVELENGTH = 0.58756
CTRL_ENTER = "\x1bkey Ctrl+Enter"
DAMAGED = "a row may be damaged or lost"


def index(glass):
    return 1.0 if glass == "AIR" else sample_lenses_check.glass_index(glass, WAVELENGTH)


def paraxial(surfaces):
    """Focal length and Petzval radius of surfaces (radius or 0 for flat, thickness, glass
    after), object at infinity."""
    y, u, n = 1.0, 0.0, 1.0
    petzval = 0.0
    for radius, thickness, glass in surfaces:
        c = 0.0 if radius == 0 else 1.0 / radius
        n_after = index(glass)
        petzval += (n - n_after) * c / (n * n_after)
        u = (n * u - y * c * (n_after - n)) / n_after
        y += thickness * u
        n = n_after
    return -1.0 / u, 1.0 / (n * petzval)


TRIPLET = [(22.0, 3.3, "N-SK16"), (-430.0, 5.0, "AIR"), (-19.0, 1.0, "N-F2"), (21.0, 4.0, "AIR"),
           (120.0, 3.0, "N-SK16"), (-18.0, 41.0, "AIR")]


def lens_file(title, surfaces, extra=None):
    """A lens file of the surfaces, extra rows after a surface's by its number."""
    extra = extra or {}
    rows = ["// KERU 22.2.0.1 0 0 0", f'LEN NEW "{title}" 0 {len(surfaces) + 1}', "EBR 5", "ANG 2"]
    for k, (radius, thickness, glass) in enumerate(surfaces, 1):
        rows += ["NXT", f"RD {radius}", f"TH {thickness}"] + ([f"GLA {glass}"] if glass != "AIR" else [])
        rows += extra.get(k, [])
    return "\n".join(rows + ["NXT", f"END {len(surfaces) + 1}", ""])


TRIPLET_TEXT = lens_file("Triplet", TRIPLET)


def focal_length_row(text):
    found = re.search(r'^LEN NEW ".*" (\S+) \d+$', text or "", re.M)
    return float(found.group(1)) if found else None


def constants(output):
    """Each paraxial constants listing's focal length and Petzval radius, in order."""
    return [(float(f), float(p)) for f, p in
            re.findall(r"Effective focal length\s+(\S+).*?Petzval radius\s+(\S+)", output, re.S)]


def near(a, b, relative):
    return a is not None and abs(a - b) <= relative * abs(b)


def after_header(text):
    return (text or "").split("\n", 1)[-1]


# The perfect lens on surface 1 (focal length 50), N-BK7 behind it, typed in either order. The
# paraxial model bends the ray at a perfect lens by its power alone, but its surface's
# curvature counts in the Petzval sum.
def pfl_case(order):
    rows = {"PFL first": ["PFL 50", "RD 60"], "RD first": ["RD 60", "PFL 50"]}[order]
    typed = (['LEN NEW "pfl" 0 3', "EBR 5", "ANG 2", "NXT", "GLA N-BK7"] + rows +
             ["TH 5", "NXT", "RD -80", "TH 40", "NXT", "END", "paraxial_constants",
              "file_save_under_quiet lens current . a.len", "open lens current . a.len no", "paraxial_constants",
              "file_save_under_quiet lens current . b.len"])
    # Typed last, the perfect lens makes its surface flat.
    flat = order == "RD first"
    _, petzval = paraxial([(0.0 if flat else 60.0, 5.0, "N-BK7"), (-80.0, 40.0, "AIR")])
    focal = 50.0

    def check(output, files):
        failures = []
        found = constants(output)
        if len(found) != 2 or not all(near(f, focal, 1e-6) and near(p, petzval, 1e-6) for f, p in found):
            failures.append(f"focal length and Petzval radius typed, then reopened: {found}, "
                            f"expected ({focal:.6f}, {petzval:.6f}) both times")
        if after_header(files["a.len"]) != after_header(files["b.len"]):
            failures.append(f"the second save differs from the first:\n{files['a.len']}\n---\n{files['b.len']}")
        if flat == bool(re.search(r"^RD\s+60", files["a.len"] or "", re.M)):
            failures.append(f"the file {'holds' if flat else 'lacks'} the radius 60:\n{files['a.len']}")
        return failures
    return typed, {}, ("a.len", "b.len"), check


# A later surface names surface 1, which is deleted: it picks up its phase data (PK DFC), or
# returns to its coordinates (RCO). What named it goes; the rest of the lens stays.
SOURCE_LENSES = {
    "PK DFC": (["NXT", "GLA N-BK7", "RD 40", "TH 4", "DOE DFR 4", "DOR 1", "DWV 0.55", "DF0 -1.25e-3", "DF2 2e-7",
                "NXT", "RD -60", "TH 2", "NXT", "GLA N-BK7", "RD 30", "TH 4", "PK DFC -2", "DOR 1", "NXT", "RD -30",
                "TH 30", "NXT"], r"^PK\s+DFC"),
    "RCO": (["NXT", "GLA N-BK7", "RD 40", "TH 4", "NXT", "RD -60", "TH 2", "NXT", "GLA N-BK7", "RD 30", "TH 4",
             "RCO -2", "NXT", "RD -30", "TH 30", "NXT"], r"^RCO"),
}


def deleted_source_case(kind):
    rows, named = SOURCE_LENSES[kind]
    typed = ([f'LEN NEW "{kind}" 0 5', "EBR 5", "ANG 2"] + rows +
             ["END", "delete_surfaces 1", "file_save_under_quiet lens current . a.len", "open lens current . a.len no",
              "fan 0 2 5"])
    focal, _ = paraxial([(-60.0, 2.0, "AIR"), (30.0, 4.0, "N-BK7"), (-30.0, 30.0, "AIR")])

    def check(output, files):
        failures = []
        text = files["a.len"] or ""
        if re.search(named, text, re.M):
            failures.append(f"what named the deleted surface is saved, bound to another:\n{text}")
        if "did not converge" in output or DAMAGED in output:
            failures.append(f"the reopened lens does not trace as the lens did:\n{output[-1500:]}")
        if not near(focal_length_row(text), focal, 1e-4):
            failures.append(f"LEN NEW focal length {focal_length_row(text)}, expected {focal:.5g}")
        return failures
    return typed, {}, ("a.len",), check


# A lens of five surfaces whose surface 2 skips to surface 4.
SKIPPING = lens_file("skip", [(40.0, 4.0, "N-BK7"), (-60.0, 2.0, "AIR"), (30.0, 4.0, "N-BK7"), (-30.0, 2.0, "AIR"),
                              (100.0, 30.0, "AIR")], {2: ["SKP 4"]})
# Three surfaces, the first skipping to a sixth the file does not hold.
SKIP_PAST = lens_file("past", [(50.0, 4.0, "N-BK7"), (-50.0, 10.0, "AIR")], {1: ["SKP 6"]})
NAMED_PAST = "past the {} they hold and their image: it would land on the lens's own surfaces"
SAVE_TRIPLET = ["file_save_under_quiet lens current . a.len"]


def kept_triplet(said):
    """The check of a route refused: it says so, and the triplet stays as it was."""
    focal, _ = paraxial(TRIPLET)

    def check(output, files):
        failures = []
        if said not in output:
            failures.append(f"not refused with {said!r}:\n{output[-1500:]}")
        if not near(focal_length_row(files["a.len"]), focal, 1e-4):
            failures.append(f"the triplet's focal length is {focal_length_row(files['a.len'])}, "
                            f"expected {focal:.5g}:\n{files['a.len']}")
        return failures
    return check


def pasted(first, count, before):
    """Surfaces first..first+count-1 of skip.len copied on the lens sheet, pasted into the
    triplet before its surface before."""
    return (["open lens current . skip.len no", "new_lens 0", f"\x1bclick cell {first + 1} 3", "\x1bkey Space"] +
            ["\x1bkey Shift+Down"] * (count - 1) + ["\x1bkey Ctrl+Insert", CTRL_ENTER,
                                                    "open lens current . triplet.len no", "new_lens 0",
                                                    f"\x1bclick cell {before + 1} 3", "\x1bkey Shift+Insert",
                                                    CTRL_ENTER])


def skip_case(route):
    if route == "pasted":
        return (pasted(1, 2, 2) + SAVE_TRIPLET, {"skip.len": SKIPPING}, ("a.len",),
                kept_triplet(NAMED_PAST.format(2)))
    if route == "file_insert":
        return (["open lens current . triplet.len no", "file_insert lens current . past.len 2"] + SAVE_TRIPLET,
                {"past.len": SKIP_PAST}, ("a.len",), kept_triplet(NAMED_PAST.format(2)))

    def check(output, files):
        said = "SKP 6 of surface 1 is dropped"
        return [] if said in output else [f"opened alone, the skip is dropped without {said!r}:\n{output[-1500:]}"]
    return ["open lens current . past.len no"], {"past.len": SKIP_PAST}, (), check


def entry_save_case(_):
    typed = ["open lens current . triplet.len no", "LEN", "surface 2", "TH 7", "list_apertures",
             "file_save_under_quiet lens current . a.len", "END", "list_apertures", "open lens current . a.len no"]
    changed = list(TRIPLET)
    changed[1] = (-430.0, 7.0, "AIR")
    focal, _ = paraxial(changed)

    def check(output, files):
        failures = []
        if not near(focal_length_row(files["a.len"]), focal, 1e-4):
            failures.append(f"saved inside the entry, LEN NEW says {focal_length_row(files['a.len'])}, "
                            f"expected {focal:.5g}")
        if DAMAGED in output:
            failures.append(f"the reopen says the file is damaged:\n{output[-1000:]}")
        listings = re.findall(r"> list_apertures\n(.*?)\n> ", output, re.S)
        if len(listings) != 2 or listings[0] != listings[1]:
            failures.append("the apertures listed inside the entry are not those END gives:\n" +
                            "\n---\n".join(listings))
        return failures
    return typed, {}, ("a.len",), check


def entry_skip_case(_):
    """skip.len typed row by row, a listing and a save run while its surface 2 skips to the
    surface 4 still to come: the lens END gives is the file's."""
    rows = [row for row in SKIPPING.splitlines()[1:] if not row.startswith("END")]
    at = rows.index("SKP 4") + 1
    typed = (rows[:at] + ["list_apertures", "file_save_under_quiet lens current . inside.len"] + rows[at:]
             + ["END", "file_save_under_quiet lens current . a.len", "open lens current . skip.len no",
                "file_save_under_quiet lens current . b.len"])

    def check(output, files):
        if files["a.len"] and files["a.len"] == files["b.len"]:
            return []
        return ["with a listing and a save inside the entry, the lens is not the file's:\n"
                + "\n".join(difflib.unified_diff((files["b.len"] or "").splitlines(), (files["a.len"] or "").splitlines(),
                                                 lineterm="", n=0))]
    return typed, {"skip.len": SKIPPING}, ("a.len", "b.len"), check


def reversed_skip_case(_):
    # Reversed once, the surfaces passed over stand where the rays meet them.
    typed = ["open lens current . skip.len no", "list_apertures", "rev 1 5", "rev 1 5", "list_apertures",
             'printf "@@\\n"']

    def check(output, files):
        listings = re.findall(r"> list_apertures\n(.*?)\n> ", output, re.S)
        if len(listings) == 2 and listings[0] == listings[1]:
            return []
        return ["reversed twice, the apertures are not the lens's own:\n" + "\n---\n".join(listings)]
    return typed, {"skip.len": SKIPPING}, (), check


# Surface 2 takes its thickness from surface 1: copied alone, its pickup names a surface
# outside the copy.
PICKING = lens_file("pick", [(40.0, 4.0, "N-BK7"), (-60.0, 0.0, "AIR"), (50.0, 30.0, "AIR")], {2: ["PK TH -1"]})


def paste_reason_case(_):
    typed = pasted(2, 1, 3) + SAVE_TRIPLET
    reason = "names a surface outside the surfaces copied; nothing is pasted"
    kept = kept_triplet(reason)

    def check(output, files):
        failures = kept(output, files)
        if "which is no lens row that runs" in output:
            failures.append(f"the paste gives a reason that is not it:\n{output[-1500:]}")
        return failures
    return typed, {"skip.len": PICKING}, ("a.len",), check


CASES = [
    ("a perfect lens typed before its radius", pfl_case, "PFL first"),
    ("a perfect lens typed after its radius", pfl_case, "RD first"),
    ("the source of a phase pickup deleted", deleted_source_case, "PK DFC"),
    ("the surface a return of coordinates names deleted", deleted_source_case, "RCO"),
    ("a skip past the surfaces pasted", skip_case, "pasted"),
    ("a skip past the surfaces of an inserted file", skip_case, "file_insert"),
    ("a skip past the image of a file opened alone", skip_case, "opened"),
    ("a save inside lens entry", entry_save_case, None),
    ("a skip ahead of the surfaces to come, a listing and a save inside lens entry", entry_skip_case, None),
    ("a range with a skip reversed twice", reversed_skip_case, None),
    ("a pasted pickup naming a surface outside the copy", paste_reason_case, None),
]


def run_case(program, case):
    name, make, argument = case
    typed, files, read_back, check = make(argument)
    with run_session.run_folder("keru-record-") as folder:
        fixtures = []
        for file_name, text in dict(files, **{"triplet.len": TRIPLET_TEXT}).items():
            path = os.path.join(folder, file_name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            fixtures.append(path)
        output, texts = run_session.run_typed(program, typed, fixtures, box_answers="no", read_back=read_back)
    return [f"{name}: {failure}" for failure in check(output, texts)]


def main():
    program = os.path.abspath(sys.argv[1])
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        failures = [f for found in pool.map(lambda case: run_case(program, case), CASES) for f in found]
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
