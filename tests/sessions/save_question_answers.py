#!/usr/bin/env python3
"""Every command that puts another lens in the place of a changed one, with every answer.

The real program runs headless, once per command and answer, on the sample triplet opened
from a file of the run and changed (surface 1's radius 22 made 60). Each command then asks
whether to save the changed lens (revert asks whether to discard the changes) and gets Yes,
No, Cancel or no answer at all. Afterwards the lens in memory is listed and the triplet's
file read back:

- Yes saves the changed triplet into its file (revert never saves: Yes discards), No drops
  it; both then make the lens the command's own arguments describe: its title, its surface
  count and, for the perfect-lens template, the focal length, magnification and image-space
  NA asked for (the paraxial values a thin perfect lens of f 50 at m -2 has: object at
  f (1 - 1/m) = 75, image at f (1 - m) = 150, NA as given).
- Cancel, and no answer (the safe one), keep the changed triplet and its file as they were.

Usage: save_question_answers.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

CTRL_ENTER = "\x1bkey Ctrl+Enter"
MENU_NEW = "\x1bmenu File/New lens"

# The lens the commands find: the triplet as its file holds it, then changed.
OLD = {"title": "Triplet", "image": 7, "rd1": 60.0}
SAVED_RD1, FILE_RD1 = "RD   60.0", "RD   22.0"


def lens(title, image, rd1=None, **paraxial):
    return dict(title=title, image=image, rd1=rd1, **paraxial)


# name: (lines typed, lines typed once the question let the old lens go, the lens made,
# whether Yes saves the old lens first)
COMMANDS = {
    "LEN NEW": (['LEN NEW "Doublet"', "NXT", "RD 40", "NXT", "NXT", "END"], [],
                lens("Doublet", 3, 40.0), True),
    "new_lens": (['new_lens new, 1, 3, "Test"'], [CTRL_ENTER], lens("Test", 4), True),
    "File > New lens": ([MENU_NEW], ["4", "Menu lens", CTRL_ENTER], lens("Menu lens", 5), True),
    "template": (['new_from_template "t6" 2 0 50 -2 0.1'], [],
                 lens("New lens", 3, efl=50.0, magnification=-2.0, na=0.1), True),
    "open": (["open lens current . window.len yes"], [], lens("Window", 3), True),
    # Revert asks whether to discard the changes: Yes goes back to the file, unsaved.
    "revert": (["revert"], [], lens("Triplet", 7, 22.0), False),
}
ANSWERS = ("yes", "no", "cancel", None)


def run(program, typed, answer):
    fixtures = [os.path.join(HERE, "lensentry", name) for name in ("triplet.len", "window.len")]
    # A word for the save question, then No for the question at the end of input.
    output, files = run_session.run_typed(program, typed, fixtures, box_answers=answer and answer + ";no",
                                          read_back=["triplet.len"])
    return output, files["triplet.len"]


def listed(output):
    """The lens as the listing and the paraxial constants after the command show it."""
    listing = output.split("> list_surfaces_radius\n", 1)[1]
    rows = listing.splitlines()
    found = {"title": rows[1].strip()}
    surfaces = [r for r in rows[3:] if re.match(r"^ (OBJ|AST|IMS|RFS| *\d+) ", r)]
    found["image"] = len(surfaces) - 1 if surfaces and surfaces[-1].startswith(" IMS") else None
    first = surfaces[1].split() if len(surfaces) > 1 else []
    found["rd1"] = float(first[1]) if len(first) > 1 and re.match(r"^-?\d", first[1]) else None
    paraxial = listing.split("PARAXIAL CONSTANTS", 1)[-1]
    for key, label in (("efl", "Effective focal length"), ("magnification", "Paraxial magnification"),
                       ("na", "Image-space NA")):
        match = re.search(re.escape(label) + r"\s+(-?[\d.]+(?:e[-+]?\d+)?)", paraxial)
        found[key] = float(match.group(1)) if match else None
    return found


def differences(found, wanted):
    problems = []
    for key, value in wanted.items():
        if value is None:
            continue
        got = found.get(key)
        close = isinstance(value, float) and got is not None and abs(got - value) <= 1e-6 * max(1, abs(value))
        if got != value and not close:
            problems.append(f"{key} {got!r}, expected {value!r}")
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for name, (typed, after, made, yes_saves) in COMMANDS.items():
        for answer in ANSWERS:
            replaced = answer in ("yes", "no") if yes_saves else answer == "yes"
            lines = ["open lens current . triplet.len yes", "rd 1 60"] + typed + (after if replaced else [])
            output, on_disk = run(program, lines + ["list_surfaces_radius", "paraxial_constants"], answer)
            case = f"{name}, answer {answer or 'none'}"
            if "list_surfaces_radius\n" not in output:
                failures.append(f"{case}: no listing\n{output}")
                continue
            wanted = made if replaced else OLD
            problems = differences(listed(output), wanted)
            saved = SAVED_RD1 in on_disk
            if saved != (answer == "yes" and yes_saves) or (not saved and FILE_RD1 not in on_disk):
                problems.append("the triplet's file " + ("holds the changes" if saved else "is not as it was"))
            if problems:
                failures.append(f"{case}: " + "; ".join(problems) + "\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
