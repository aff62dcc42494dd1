#!/usr/bin/env python3
"""A lens is brought up to date before it is written, copied or listed. A pickup or solve typed
outside lens entry leaves the set-up to a later command; the first command after it that
writes or copies the lens (a save, a sheet's undo copy, the surface clipboard, a DXF export)
or lists what the set-up derives (the surface listing, the paraxial constants) must show the
solved values, and a file written so reads back with no word of damage. A file written (a
save, the drawing conditions sheet's undo copy) is read as written, before anything reads it
back and sets the lens up: its LEN NEW row and its thickness. The surface clipboard is only
ever written by the lens sheet, which sets the lens up as it opens and after each line typed
at it, so its row shows the round trip alone.

The single owner is bring_lens_up_to_date (kerugui/raytrace/lens_setup.h); CALLERS lists its
callers, each with the way the lens leaves through it, and a search of the code finds every
caller of the writers below it (WRITERS), which must be one of them or say why it waits
(KEPT). The commands that leave the set-up to a later command say so through setup_or_wait
alone: no other source skips the set-up on its own.

The singlet of the public folder, with each solve typed on it: the thickness it gives and the
focal length that follows are computed here (the sags of the two spheres, a paraxial trace
with the catalog's Sellmeier index of N-BK7).

Usage: up_to_date_writers.py <kerugui>
"""
import os
import re
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "public"))
import sample_lenses_check  # noqa: E402  (the catalogs' Sellmeier indices)

CALLERS = {
    "kerugui/lensfiles/lens_writer.cpp": "a save, and the sheets' undo copies (write_lens_to_path)",
    "kerugui/lensfiles/editor_files.cpp": "the lens file's text handed to an editor",
    "kerugui/lensfiles/surface_rows.cpp": "the surface clipboard",
    "kerugui/lensentry/listing_dispatch.cpp": "every lens data listing",
    "kerugui/paraxial/paraxial_listings.cpp": "the paraxial listings and constants",
    "kerugui/drawing/export_commands.cpp": "the DXF, IGES and STEP exports",
}
# The writers below the owner, which take the lens as it stands, and who may call them.
WRITERS = ("save_lens_copy(", "write_lens_file(", "lens_file_text(", "write_surface_rows(", "lens_checksum_pass(")
KEPT = {
    "kerugui/lensfiles/lens_writer.cpp": "defines them; the beam footprints' lens identity, read inside a drawing, "
                                         "must not set the lens up under it",
    "kerugui/lensfiles/lens_writer.h": "declares them",
    "kerugui/lensfiles/lens_rows.h": "declares them",
    "kerugui/lensfiles/lens_views.cpp": "the sums before and after a command: a set-up there would run before "
                                        "every command",
    "kerugui/lensfiles/lens_state.cpp": "the sums of the lens as saved and as new, compared, not written",
    "kerugui/lensfiles/save_question.cpp": "the sums that tell whether the lens differs from its undo copy",
}
WAITING = "setup_or_wait"
# A set-up run or skipped by whether the command was typed (the lens sheet's flag, lens entry).
TYPED = re.compile(r"flag_lens_echo_off|flag_lens_entry_open|typed_entry_open")

N_BK7 = sample_lenses_check.glass_index("N-BK7", 0.58756)
R1, R2, TH2, EBR = 59.66, -377.36, 97.322, 5.0
MARK = "@@ {}"


def sag(radius, h):
    c = 1.0 / radius
    return c * h * h / (1.0 + numpy.sqrt(1.0 - c * c * h * h))


def paraxial(th1):
    """Effective focal length and back focal distance of the singlet with centre thickness th1."""
    y, nu = EBR, 0.0
    nu -= y * (N_BK7 - 1.0) / R1
    y += th1 * nu / N_BK7
    nu -= y * (1.0 - N_BK7) / R2
    return -EBR / nu, -y / nu


def edge_solve(height):
    return 1.0 + sag(R1, height) - sag(R2, height)


# (the solve typed, the surface whose thickness it sets, that thickness, the focal length): an
# ET solve at a height, and at height 0, which takes surface 1's aperture, the beam radius.
SOLVES = [(["surface 1", f"ET 1 {h}"], 1, edge_solve(h or EBR), paraxial(edge_solve(h or EBR))[0]) for h in (4.5, 0)]
# A client run where it stands among the lines: it copies the drawing conditions sheet's undo
# copy, written as the sheet opens, to undo.len, before anything sets the lens up again. (The
# lens sheet sets the lens up as it opens, before its own undo copy.)
UNDO_COPY = ("undo_copy_client.py", "undo_drawing_conditions", "undo.len")
# The files a way writes, read as written: the lens file's name for each way.
WRITTEN = {"a save": "a.len", "a sheet's undo copy put back": "undo.len"}
# (the way the lens leaves, its lines, what shows the values: the listing to read after it)
WAYS = [
    ("a save", ["file_save_under_quiet lens current . a.len", "open lens current . a.len no"]),
    ("a sheet's undo copy put back", ["condition_sheet 0", UNDO_COPY, "\x1bkey Shift+Esc"]),
    ("the surface clipboard", ["new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space", "\x1bkey Shift+Down",
                               "\x1bkey Ctrl+Insert", "\x1bkey Ctrl+Enter", "DEL 1 2", "new_lens 0",
                               "\x1bclick cell 2 3", "\x1bkey Shift+Insert", "\x1bkey Ctrl+Enter"]),
    ("the surface listing", []),
    ("the paraxial constants", ["paraxial_constants"]),
    ("a DXF export", ['export_dxf 1, 0, 0, 0, 0, 0, "a.dxf"']),
]


def caller_problems():
    problems = []
    sources = dict(run_session.source_files(["kerugui"], (".cpp", ".h")))
    calling = {path for path, text in sources.items()
               if "bring_lens_up_to_date();" in text and not path.startswith("kerugui/raytrace/lens_setup.")}
    for path in sorted(calling - set(CALLERS)):
        problems.append(f"{path} brings the lens up to date but is not in the callers' list")
    for path in sorted(set(CALLERS) - calling):
        problems.append(f"{path} ({CALLERS[path]}) no longer brings the lens up to date")
    for path, text in sorted(sources.items()):
        if path in CALLERS or path in KEPT or path.startswith("kerugui/raytrace/"):
            continue
        for writer in WRITERS:
            if writer in text:
                problems.append(f"{path} calls {writer[:-1]} without bringing the lens up to date first")
        lines = text.splitlines()
        for k, line in enumerate(lines):
            if "run_setup()" in line and path != "kerugui/lensentry/entry_support.cpp" and \
                    TYPED.search("\n".join(lines[max(0, k - 3):k + 1])):
                problems.append(f"{path}:{k + 1} runs or skips the set-up by how the command came without {WAITING}")
    return problems


def thickness_listed(listing, surface):
    for line in listing.splitlines():
        words = line.split()
        if words and (words[0] == str(surface) or (surface == 1 and words[0] == "AST")):
            return float(words[2])
    return None


def dxf_vertex_z(text, surface):
    """The axial place of the surface's vertex in the elevation section: the first point of its
    first profile line, on the axis."""
    lines = text.split("\n")
    current, entity = None, None
    for code, value in zip(lines[0::2], lines[1::2]):
        code = code.strip()
        if code == "999":
            m = re.match(r"Surface: (\d+)", value)
            current = int(m.group(1)) if m else None
        elif code == "0":
            entity = value
        elif code == "30" and current == surface and entity == "VERTEX":
            return float(value)
    return None


def run_lines(lines, read_back):
    """The program on the lines (a tuple among them is a client run there, with its
    arguments); its output, the clients' after it, and the text of each file of the run folder
    named in read_back (None for one that is missing)."""
    with run_session.run_folder("keru-typed-") as root:
        config = run_session.first_start_folder(program, root)
        environment = run_session.headless_environment(root, config)
        environment["KERU_BOX_ANSWERS"] = "no"
        session, typed = run_session.Session(), []
        for line in lines:
            if isinstance(line, tuple):
                session.clients.append((len(typed), list(line)))
            else:
                typed.append(line + "\n")
        run, said = run_session.run_with_clients(session, [program], typed, root, environment, HERE)
        files = {}
        for name in read_back:
            path = os.path.join(root, name)
            files[name] = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    return run.stdout + said, files


def file_thickness(text, surface):
    """The thickness a lens file's rows give the surface (its block after its NXT row)."""
    block = re.search(rf"^NXT +// SRF {surface}\n(.*?)(?=^NXT|^END)", text, re.M | re.S)
    value = re.search(r"^TH +(\S+)", block.group(1), re.M) if block else None
    return float(value.group(1)) if value else None


def check(solve, surface, thickness, efl, way, lines):
    marks = [f'printf "{MARK.format("after")}\\n"']
    typed = ["open lens public len singlet.len no"] + solve + lines + marks + ["list_surfaces_radius"]
    output, files = run_lines(typed, ("a.len", "a.dxf", "undo.len"))
    problems = []
    after = output.split(MARK.format("after"), 1)[-1]
    listed = thickness_listed(after, surface)
    if listed is None or abs(listed - thickness) > 2e-6:
        problems.append(f"surface {surface} lists thickness {listed}, the solve gives {thickness:.6f}")
    if "damaged" in output:
        problems.append("a file written says it is damaged when read back")
    if way in WRITTEN:
        # The file as written, before anything read it back and set the lens up.
        text = files[WRITTEN[way]] or ""
        header = [r for r in text.splitlines() if r.startswith("LEN NEW")]
        written = float(header[0].split()[-2]) if header else None
        if written is None or abs(written - efl) > 1e-3 * abs(efl):
            problems.append(f"LEN NEW holds the focal length {written}, the solved lens's is {efl:.4f}")
        held = file_thickness(text, surface)
        if held is None or abs(held - thickness) > 2e-6:
            problems.append(f"{WRITTEN[way]} gives surface {surface} the thickness {held}, the solve {thickness:.6f}")
    if way == "the paraxial constants":
        m = re.search(r"Effective focal length\s+(-?[\d.]+)", output)
        if not m or abs(float(m.group(1)) - efl) > 2e-6 * abs(efl):
            problems.append(f"the paraxial constants give {m and m.group(1)}, the solved lens {efl:.6f}")
    if way == "a DXF export":
        z = dxf_vertex_z(files["a.dxf"] or "", 2)
        if z is None or abs(z - thickness) > 1e-9:
            problems.append(f"the DXF places surface 2 at {z}, the solve {thickness:.9f} behind surface 1")
    return [f"{' '.join(solve[1:])}, then {way}: " + "; ".join(problems) + "\n" + output] if problems else []


def main():
    global program
    program = os.path.abspath(sys.argv[1])
    failures = caller_problems()
    for solve, surface, thickness, efl in SOLVES:
        for way, lines in WAYS:
            failures += check(solve, surface, thickness, efl, way, lines)
    print(f"{len(SOLVES) * len(WAYS)} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
