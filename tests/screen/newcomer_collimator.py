#!/usr/bin/env python3
"""A newcomer's design job of a kind the other screen tests never do: a cemented doublet for
a laser collimator, done from the menus and the sheets over two starts in one settings
folder, the first on a 1024 x 768 screen and the second on a large one (1600 x 1200).

The first start:
- File > New lens (four surfaces and a title); in the lens sheet that opens, the beam
  radius, the field angle, the radii and thicknesses typed into their cells, clicked one by
  one;
- each glass chosen from the catalogue: the glass button of the row, Catalogs > Schott in
  its pop-up, then a click on the glass in the catalogue's sheet (N-BK7, then N-SF5);
- the SPECIAL button of surface 1 shows the special-data choices in the list window (its
  list is too long for a pop-up), and a click on a row there opens what it names (the
  surface note's input) instead of the list going as it opens;
- the help's recipe for a spot off the axis: its procedure saved in the private folder's
  ccl folder, its lines typed into the command line, then Analysis > Optimization sheets >
  Operands: R40 typed into the definition, a row added by a right click on N and Insert row
  after, EFL typed into it; the listing reads the operand as the function gives it;
- the last thickness made a variable, the compensator of Analysis > Tolerance analysis,
  whose listing shows what it compensated;
- Lens > Gaussian beam, whose waist behind the lens is the Gaussian beam's waist for the
  focal length a paraxial trace of the prescription gives here, Graphics > Element
  drawing... and the lens saved.
The second start, on the large screen: the lens opened again, Lens > Gaussian beam and
Graphics > Element drawing... once more, each window of the frame's client with its caption
on the screen.

Each result is read where the user sees it (the output log that echoes the text window, the
placement report of the windows), and each step is photographed into the folder given.

Usage: newcomer_collimator.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import html
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import design_job  # noqa: E402
import first_session as fs  # noqa: E402
import menu_walk  # noqa: E402
import xsession  # noqa: E402

SMALL, LARGE = (1024, 768), (1600, 1200)
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "public", "hlp", "topics",
                    "operands.htm")
LENS_FILE = "collimator.len"
# The doublet, cell by cell of the lens sheet: the row's label, the field counted from 0
# between the rules, what is typed.
SYSTEM_CELLS = [(r"^Entrance beam radius", 0, "5"), (r"^Entrance beam radius", 1, "1")]
SURFACE_CELLS = [("AST", 1, "61.5"), ("AST", 2, "5"), ("2", 1, "-45"), ("2", 2, "2"),
                 ("3", 1, "-130"), ("3", 2, "95")]
# The glass of each row, from the catalogue of its pop-up.
GLASSES = [("AST", "N-BK7"), ("2", "N-SF5")]
# The glass button's pop-up: Air, Mirror, Hatched mirror, Glass pickup, Catalogs, and in
# Catalogs Cdgm, Hikari, Hoya, Ohara, Schott: the keys that reach Schott.
SCHOTT_KEYS = ["Down"] * 5 + ["Right"] + ["Down"] * 4 + ["Return"]


class Job(design_job.Job):
    def click_column(self, row_pattern, column):
        """A click on a character of a sheet row that matches (column counted from 0)."""
        return self.click_row(row_pattern, lambda _: column)

    def row_text(self, row_pattern):
        return next((t for _, t in self.sheet_rows()[1] if re.search(row_pattern, t)), "")

    def button_column(self, row_pattern, rule):
        """The column of the button that stands just before the rule-th rule of the row."""
        text = self.row_text(row_pattern)
        rules = [m.start() for m in re.finditer(r"\|", text)]
        return rules[rule] - 2 if len(rules) > rule else None

    def caption(self):
        """The command window's caption: the open sheet levels, the current first."""
        report = self.keru.placement() or {"windows": []}
        return next((name.split('"')[1] for name, _ in report["windows"] if name.startswith("window 3 ")), "")


def new_lens(job):
    job.new_lens(("4", "laser collimator"))
    job.type_cells(SYSTEM_CELLS, SURFACE_CELLS)
    job.shot("typed")


def catalogue_glasses(job):
    for surface, glass in GLASSES:
        row = rf"^ *{surface} \|"
        column = job.button_column(row, 4)
        if column is None or not job.click_column(row, column):
            job.problems.append(f"surface {surface}: no glass button")
            continue
        job.keys(*SCHOTT_KEYS)
        if not job.until(lambda: "Catalog" in job.caption()):
            job.shot(f"no-catalogue-{surface}")
            job.problems.append(f"surface {surface}: Catalogs > Schott opened no catalogue sheet ({job.caption()!r})")
            continue
        job.shot(f"catalogue-{surface}")
        shown = next((t for _, t in job.sheet_rows()[1] if re.search(rf"(^| ){re.escape(glass)} ", t)), None)
        if shown is None:
            job.problems.append(f"the Schott catalogue sheet shows no {glass}")
            job.key("shift+Escape")
            continue
        column = re.search(rf"(^| ){re.escape(glass)} ", shown).start() + 1
        # A click makes the glass current (a click on the glass that is current already
        # takes it); the check mark takes it for the row.
        job.click_column(rf"(^| ){re.escape(glass)} ", column)
        if not job.until(lambda: "Catalog" not in job.caption(), seconds=2):
            job.key("ctrl+Return")
        if not job.until(lambda: "Catalog" not in job.caption()):
            job.shot(f"catalogue-stays-{surface}")
            job.problems.append(f"surface {surface}: the check mark left the catalogue sheet open")
        if not re.search(rf"\|{re.escape(glass)} ", job.row_text(row)):
            job.shot(f"glass-{surface}")
            job.problems.append(f"surface {surface}: the glass clicked in the catalogue is not the row's: "
                                f"{job.row_text(row).strip()!r}")


def special_button(job):
    """The SPECIAL button of surface 1: the list window with the choices stays, its first row
    (the surface note) offered, and Enter takes it."""
    job.log.new_text()
    row = r"^ *AST \|"
    text = job.row_text(row)
    rules = [m.start() for m in re.finditer(r"\|", text)]
    if len(rules) < 5:
        job.problems.append(f"surface 1's row has no SPECIAL button: {text!r}")
        return
    # The first click may only make the button the current cell; a click on it then presses it.
    said = ""
    for _ in range(2):
        job.click_column(row, rules[4] + 4)
        said += job.log.wait(r"special data menu", seconds=3)
        if "special data menu" in said:
            break
    # A list given up as it opens says so at once.
    said += job.log.wait(r"^>> ", seconds=3)
    job.shot("special-data-list")
    if "special data menu" not in said or re.search(r"^>> ", said, re.M):
        job.problems.append("the SPECIAL button's list of special data went as it opened:\n" + said)
        return
    job.key("Return")
    said += job.log.wait(r"^>> ", seconds=fs.PATIENCE)
    job.shot("special-data-chosen")
    if not re.search(r"^>> not$", said, re.M):
        job.problems.append("Enter on the special-data list did not choose the surface note it offers:\n" + said)
    # The note's sheet opened over the lens sheet is left without edits.
    if not job.until(lambda: job.caption().startswith("Surface Note")):
        job.problems.append(f"the surface note chosen opened no note sheet ({job.caption()!r})")
    job.key("shift+Escape")
    if not job.until(lambda: job.caption() == "Lens"):
        job.problems.append(f"Shift+Esc on the note's sheet did not go back to the lens sheet ({job.caption()!r})")


def off_axis_spot(job, root):
    """The operands page's recipe, as a newcomer follows it, and operands of its sheet."""
    with open(PAGE, encoding="utf-8") as f:
        page = f.read()
    recipe_file = html.unescape(re.search(r'<pre class="recipe-file">(.*?)</pre>', page, re.S)[1])
    folder = os.path.join(root, "private", "ccl")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "myops.ccl"), "w", encoding="utf-8") as f:
        f.write(recipe_file.strip() + "\n")
    for line in ("rebuild 1", 'OPOC "myops"'):
        job.typed(line)
    job.log.wait(r"OPOC")
    job.open_sheet("Analysis/Optimization sheets/Operands")
    job.typed("R40")
    if job.click_row(r"^ +1\|", lambda _: 3, button=3):
        # Cut, Copy, (Paste greyed), Insert row, Insert row after.
        job.keys("Down", "Down", "Down", "Down", "Return")
    if not job.until(lambda: any(re.match(r"^ +2\|", t) for _, t in job.sheet_rows()[1])):
        job.shot("no-row-added")
        job.problems.append("Insert row after, from a right click on N, added no row to the operands sheet")
    elif job.click_field(r"^ +2\|", 4):
        job.typed("EFL")
    job.close_sheet("operands")
    shown = job.listing("ope 3; field_spot_size(0.7, 0)", r"^(<< )?\d+\.\d+$")
    listed = re.search(r"^O 1 .*?(-?\d+\.\d+) +[\d.]+ +R40", shown, re.M)
    given = re.search(r"^(?:<< )?(\d+\.\d+)$", shown, re.M)
    if not listed or not given or abs(float(listed[1]) - float(given[1])) > 1e-6:
        job.problems.append("the operand R40 of the recipe does not read the spot of FBY 0.7:\n" + shown)
    if not re.search(r"^O 2 .* EFL", shown, re.M):
        job.problems.append("EFL typed into the added row is not operand 2:\n" + shown)


def compensated_tolerances(job):
    job.typed("VAR NEW; V 1 3 0 TH; END")
    job.choose("Analysis/Tolerance analysis")
    job.shot("tolerance-analysis")
    log = job.log.whole(r"COMPENSATOR STATISTICS")
    for heading in ("COMPENSATED", "COMPENSATOR STATISTICS"):
        if heading not in log:
            job.problems.append(f"Analysis/Tolerance analysis with a compensator shows no {heading}")


def beam_and_drawing(job, name):
    """Lens > Gaussian beam, photographed while its sheet shows, and Graphics > Element
    drawing... with its questions answered by Enter."""
    job.log.new_text()
    job.open_sheet("Lens/Gaussian beam")
    said = job.log.new_text()
    if "Gaussian beam" not in job.caption() and "Gaussian beam" not in said:
        job.problems.append(f"{name}: Lens > Gaussian beam shows no beam sheet ({job.caption()!r}):\n{said}")
    beam_waist(job, name)
    job.close_sheet(f"{name}-gaussian-beam")
    before = job.log.whole(r".")
    job.choose("Graphics/Element drawing...")
    said = job.log.whole(r".")[len(before):]
    job.shot(f"{name}-element-drawing")
    if "Element drawing done." not in said or menu_walk.FAULTS.search(said):
        job.problems.append(f"{name}: Graphics > Element drawing... drew no element:\n{said}")


def focal_length():
    """The doublet's focal length by a paraxial trace of its prescription, with the catalogue's
    d-line indices of N-BK7 and N-SF5."""
    radii, gaps, indices = (61.5, -45.0, -130.0), (5.0, 2.0), (1.0, 1.5168, 1.67271, 1.0)
    y, nu = 1.0, 0.0
    for k, radius in enumerate(radii):
        nu -= y * (indices[k + 1] - indices[k]) / radius
        if k < len(gaps):
            y += gaps[k] * nu / indices[k + 1]
    return -1.0 / nu


def beam_waist(job, name):
    """The beam sheet's waist behind the lens, for the waist it starts with at the lens: a
    Gaussian beam's waist w0 / sqrt(1 + (zR / f)^2), zR = pi w0^2 / wavelength."""
    rows = [t for _, t in job.sheet_rows()[1]]
    numbers = lambda text: [float(v) for v in re.findall(r"-?\d+\.\d+(?:e[-+]\d+)?", text)]
    waists = next((numbers(t) for t in rows if "Waist radius" in t), [])
    wavelength = next((numbers(t.split("Wavelength (um)", 1)[1]) for t in rows if "Wavelength (um)" in t), [])
    if len(waists) < 3 or not wavelength:
        job.problems.append(f"{name}: the beam sheet shows no waists or wavelength: " + " / ".join(rows))
        return
    w0, lam = waists[0], wavelength[0] * 1e-3
    rayleigh = math.pi * w0 * w0 / lam
    expected = w0 / math.sqrt(1 + (rayleigh / focal_length()) ** 2)
    if abs(waists[2] - expected) > 2e-4 * expected:
        job.problems.append(f"{name}: the beam sheet's waist behind the lens is {waists[2]}, not {expected:.6f}")
    else:
        print(f"{name}: the waist behind the lens {waists[2]}, as {expected:.6f} for f {focal_length():.4f}")


def captions_shown(job, name, size):
    """Every window of the frame's client shows its caption on the screen."""
    report = job.keru.placement() or {"windows": []}
    for title, (x, y, w, h) in report["windows"]:
        if y < 0 or x + w // 2 > size[0] or y + 20 > size[1]:
            job.problems.append(f"{name}: {title} at {x},{y} {w}x{h} shows no caption on a screen {size}")


def start(program, root, environment, shots, size, name, job_steps):
    with xsession.on_screen([program, "-S", "dde_server On"], root, environment, shots, name, size) as (display, keru):
        job = Job(keru, root, display, shots)
        keru.run("stp olog On")
        job.baseline = job.top_windows()
        job_steps(job)
        captions_shown(job, name, size)
        job.exit_by_menu(name)
    return job.problems


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.echoed_folder(program, shots, "newcomer") as (root, environment):

        def first(job):
            new_lens(job)
            catalogue_glasses(job)
            special_button(job)
            job.key("ctrl+Return")
            job.sheet_shown(False)
            off_axis_spot(job, root)
            compensated_tolerances(job)
            beam_and_drawing(job, "small")
            job.typed(f"file_save_under lens private . {LENS_FILE}")

        def second(job):
            job.send(f"open lens private . {LENS_FILE} yes")
            beam_and_drawing(job, "large")

        problems += start(program, root, environment, shots, SMALL, "small", first)
        problems += start(program, root, environment, shots, LARGE, "large", second)
    return fs.reported(problems, "the newcomer's collimator from the menus", shots)


if __name__ == "__main__":
    sys.exit(main())
