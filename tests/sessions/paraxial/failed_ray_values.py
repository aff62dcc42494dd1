#!/usr/bin/env python3
"""A failed ray is never printed as a number: every listing of traced rays, with rays that
fail and with a chief ray that cannot be aimed.

Usage: failed_ray_values.py <kerugui>

- A lens whose rays at height above 1 (pupil above 0.5, EBR 2) meet its back surface (index
  1.5 inside, RD -1.5) beyond the critical angle: sin i = h / 1.5 there and n sin i = h, so
  they fail and the nearer ones pass. Fans in y and x with intercepts, path differences and
  both: every ray beyond 0.5 says "failed" in every column after its pupil coordinate, every
  one within it prints numbers.
- The hybrid achromat with TIR on its first surface: the chief ray cannot be aimed. A fan
  says why, and says it again when typed again (the failed chief ray is no reference for the
  next one); the reference ray lists "failed" for every number it would give.
- A plate whose back (RD -1) a 60-degree field misses: the reference ray with and without
  its differential terms lists "failed" for every number, after the reason.

No line of any of them holds a number of 1e19 or more. And the listings of traced rays, found
in the sources (files that print listing numbers and trace rays), each print a failed ray's
values through print_failed_ray_field(s), or end at the failure with its reason, or print no
values of a ray.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import run_session  # noqa: E402
from printed_output import blocks  # noqa: E402

# How each listing of traced rays treats a ray that failed.
FAILED_FIELDS = "prints its values as failed fields"
ENDS = "ends at the failure with its reason"
NO_VALUES = "prints no values of a ray"
LISTINGS = {
    "kerugui/raytrace/ray_fan_listing.cpp": FAILED_FIELDS,
    "kerugui/raytrace/reference_ray_listing.cpp": FAILED_FIELDS,
    "kerugui/raytrace/single_ray_listing.cpp": ENDS,
    "kerugui/paraxial/astigmatic_beam_command.cpp": ENDS,
    "kerugui/drawing/ray_drawing.cpp": NO_VALUES,
}
PRINTS = re.compile(r"\bprint_(real_field|real_line|number)\s*\(")
TRACES = re.compile(r"\b(trace_ray|start_ray|step_ray_surface|trace_aimed_ray|trace_chief_ray_at)\s*\(")
RULE = re.compile(r"\bprint_failed_ray_fields?\s*\(")
STAND_IN = re.compile(r"\b1e\+?20\b|failed_ray_value")
HUGE = re.compile(r"(?<![\w.])[-+]?\d+(\.\d+)?[eE]\+(19|[2-9]\d|\d{3})\b")
AIM_FAILED = "Ray aiming at the reference surface did not converge."

RIM = ['LEN NEW "rim"', "WV 0.58756", "EBR 2", "NXT", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -1.5", "TH 10",
       "END 3"]
TIR = ["open lens public len hybrid_achromat.len yes", "surface 1", "TIR 1", "YES"]
PLATE = ['LEN NEW "plate"', "ANG 60", "NXT", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -1", "TH 10", "END 3"]

# (lens, command, what it must show): "rows" a fan whose rays beyond 0.5 fail; "aim" the
# aiming failure and no table; "listing" a reference-ray listing of failed fields.
ROWS = [
    (RIM, "fan 0 0 11", "rows"),
    (RIM, "fan 0 1 11", "rows"),
    (RIM, "fan 0 2 11", "rows"),
    (RIM, "fan 1 2 6", "rows"),
    (TIR, "fan 0 0 11", "aim"),
    (TIR, "fan 0 2 11", "aim"),
    (TIR, "trr 0", "listing"),
    (PLATE, "trr 1", "listing"),
    (PLATE, "ref_ray_trace_image 1", "listing"),
]


def source_problems():
    problems = []
    for path, text in run_session.source_files(["kerugui"]):
        if not (PRINTS.search(text) and TRACES.search(text)):
            continue
        kind = LISTINGS.get(path)
        if kind is None:
            problems.append(f"{path} lists traced rays but is not in the table: say how it prints a failed ray")
        elif kind == FAILED_FIELDS and not RULE.search(text):
            problems.append(f"{path} should print a failed ray's values through print_failed_ray_fields")
        if kind != FAILED_FIELDS and STAND_IN.search(text):
            problems.append(f"{path} holds the failed ray's stand-in number outside the rule")
    for path in LISTINGS:
        if not os.path.exists(os.path.join(run_session.SOURCE_ROOT, path)):
            problems.append(f"{path} is listed but gone: update the table")
    return problems


def fan_rows(text):
    return [line.split() for line in text if re.match(r" {0,2}\d{1,3} ", line)]


# The lines of a reference-ray listing that give the traced ray's numbers: the label, how many
# fields the line holds and how many of them come first from the request (the pupil point
# asked for), which are no traced value.
TRACED_LINES = [("Pupil FYRF, FXRF, chief ray y, x:", 4, 2), ("Image y, x; focus y, x; path; radius:", 6, 0),
                ("Differential terms (y):", 4, 0), ("Differential terms (x):", 4, 0)]


def listing_problems(text, command):
    """A failed reference ray's listing: every field of every traced line says "failed"."""
    problems = []
    found = set()
    for line in text:
        for label, count, asked in TRACED_LINES:
            if not line.startswith(label):
                continue
            found.add(label)
            fields = line[len(label):].split()
            if len(fields) != count or any(word != "failed" for word in fields[asked:]):
                problems.append(f"the failed ray prints {line!r}, where every traced field must say failed")
    wanted = {"Pupil FYRF, FXRF, chief ray y, x:", "Image y, x; focus y, x; path; radius:"}
    if command.startswith("ref_ray_trace_image"):
        wanted |= {"Differential terms (y):", "Differential terms (x):"}
    if wanted - found:
        problems.append(f"no lines {sorted(wanted - found)}")
    return problems


def check(program, row):
    lens, command, shows = row
    # Twice: the second time finds what the first left.
    output, _ = run_session.run_typed(program, lens + [command, command, "quit"], [], box_answers="no")
    runs = [text for typed, text in blocks(output) if typed == command]
    failures = []
    for n, text in enumerate(runs, 1):
        what = f"{lens[0]} {command} (typed {n})"
        failures += [f"{what}: a number for a failed ray: {line}" for line in text if HUGE.search(line)]
        if shows == "aim":
            if AIM_FAILED not in text or fan_rows(text):
                failures.append(f"{what}: not the aiming failure alone: {text}")
        elif shows == "listing":
            failures += [f"{what}: {problem}: {text}" for problem in listing_problems(text, command)]
        else:
            rows = fan_rows(text)
            if len(rows) not in (6, 11):
                failures.append(f"{what}: {len(rows)} rows: {text}")
            for words in rows:
                pupil = 0.0 if words[1] == "--" else float(words[1])
                failed = [w == "failed" for w in words[2:]]
                if abs(pupil) > 0.5 + 1e-9 and not all(failed):
                    failures.append(f"{what}: the ray at {pupil} fails but prints {words}")
                if abs(pupil) < 0.5 - 1e-9 and any(failed):
                    failures.append(f"{what}: the ray at {pupil} passes but prints {words}")
    if len(runs) != 2:
        failures.append(f"{lens[0]} {command}: ran {len(runs)} times")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(source_problems() + [f for row in ROWS for f in check(program, row)])


if __name__ == "__main__":
    sys.exit(main())
