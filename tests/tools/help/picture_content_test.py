"""The help check's judge of pictures, on display lists as the program dumps them: what a
command drew is told from the list it drew onto, and a frame without content, a dot, a
colour map whose subject is a dot and an energy curve that bends back are told from a
picture; an example whose marks are missing fails rather than passes."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_help_pages  # noqa: E402
import picture_content  # noqa: E402

FRAME = ["fill_viewport 0", "polyline 2 -10239 -4864 10238 -4864", "polyline 5 -5000 4000 -5000 -4000 5000 -4000 5000 4000 -5000 4000",
         "text 5 6239 -5760 20053 21577 14931 19744 77", "text 4 -5500 4200 1 2 3 4"]
CURVE = ["polyline 5 -5000 4000 -3000 2000 -1000 0 1000 -2000 3000 -3900"]
# The spline of a cumulative curve through four points, running back near its start.
BENT = ["polyline 6 -5000 4000 -4800 3000 -4900 2000 -4950 1000 -3000 0 3000 -3900"]
# The axis title of an energy plot, "ENERGY FRACTION", two characters a word.
ENERGY_AXIS = ["rotated_text 8 -8000 0 -60 0 20037 21061 22855 17952 16722 21571 20297 78"]


def dump(window, items):
    return ["gfx %d:" % window] + items


def cells(n, spot):
    """A colour map of n by n cells 170 units wide, as the spread maps draw them: the
    background's pen 185, and about the centre a spot of the given radius in cells whose
    pens run towards 138 at its middle."""
    out = []
    for row in range(n):
        for column in range(n):
            r = ((row - n // 2) ** 2 + (column - n // 2) ** 2) ** 0.5
            colour = 185 - int(47 * max(0.0, 1 - r / spot)) if spot else 185
            x, y = -5000 + 170 * column, 5000 - 170 * row
            out += ["fill_colour %d" % colour,
                    "polyline 5 %d %d %d %d %d %d %d %d %d %d" % (x, y, x + 170, y, x + 170, y - 170, x, y - 170, x, y),
                    "fill_colour 0"]
    return out


def items(lines):
    return picture_content.dumped_lists(lines)[0][2]


class Verdict(unittest.TestCase):
    def test_pictures(self):
        cases = [
            ("nothing", [], "draws nothing"),
            ("a frame without content", FRAME, "draws an empty frame"),
            ("a frame with a curve", FRAME + CURVE, ""),
            ("a frame with letters inside its box", FRAME + ["rotated_text 1 297 2000 -20 -22 67",
                                                             "rotated_text 1 2297 -2000 -20 -22 65"], ""),
            ("markers at one place", ["markers 3 269 100 100 100 100 110 100"], "draws a dot"),
            ("one marker", ["markers 1 269 100 100"], ""),
            ("markers apart", ["markers 3 269 -2000 100 0 -900 2000 100"], ""),
            ("a text written into a picture", ["text 2 100 100 16706"], ""),
            ("a colour map showing a spread", FRAME + cells(63, 8), ""),
            ("a colour map showing a dot", FRAME + cells(63, 1.5), "shows its map's subject as a dot"),
            ("a filled shape", ["fill_colour 2", "polyline 4 0 0 3000 0 0 3000 0 0", "fill_colour 0"], ""),
            # The steps of a shape given in units of a plot's scale run off the window, which
            # keeps a line of it along its edge.
            ("a filled shape that is a line", ["fill_colour 2", "polyline 2 8622 -4073 10238 -4073", "fill_colour 0"],
             "fills no area: its shape is a line"),
            ("an energy curve", FRAME + ENERGY_AXIS + CURVE, ""),
            ("an energy curve that bends back", FRAME + ENERGY_AXIS + BENT, "draws an energy curve that bends back"),
            ("a curve of another kind that turns", FRAME + BENT, ""),
            ("a level profile beside an energy curve", FRAME + ENERGY_AXIS + CURVE +
             ["polyline 5 -5000 -4000 -4000 -4100 -3000 -3000 -2000 -4100 -1000 -4000"], ""),
        ]
        for name, lines, why in cases:
            with self.subTest(name):
                drawn = items(dump(1, lines)) if lines else []
                self.assertEqual(picture_content.verdict(drawn), why)

    def test_marks_on_the_picture_before(self):
        fan = items(dump(1, FRAME + CURVE + ["markers 2 269 3233 767 5928 1306"]))
        cases = [
            ("a marker on the fan's own marker", ["markers 1 778 3233 767"],
             "draws its marks where the picture has marks already, hidden under them"),
            ("a marker a little beside it", ["markers 1 778 3240 760"],
             "draws its marks where the picture has marks already, hidden under them"),
            ("a marker where the picture has none", ["markers 1 778 5000 -3000"], ""),
            ("one of two markers on the picture's", ["markers 2 778 3233 767 5000 -3000"], ""),
        ]
        for name, lines, why in cases:
            with self.subTest(name):
                self.assertEqual(picture_content.verdict(items(dump(1, lines)), fan), why)

    def test_what_a_command_added(self):
        before = items(dump(1, FRAME))
        self.assertEqual(picture_content.added_items(before, items(dump(1, FRAME + CURVE))), items(dump(1, CURVE)))
        # A window drawn afresh is all new.
        self.assertEqual(picture_content.added_items(before, items(dump(1, CURVE))), items(dump(1, CURVE)))


class Marks(unittest.TestCase):
    """The check of one example's transcript between its marks."""

    def output(self, *middle):
        return ([">  plr"] + dump(1, FRAME + CURVE) + ["@@ help begins 0", "> gfx_segments &vector_u, &vector_v, 3"] +
                list(middle) + ["@@ help shown 0"])

    def test_promises(self):
        moved = dump(1, FRAME + CURVE + ["dots 3 -2000 100 0 -900 2000 100"])
        same_place = dump(1, FRAME + CURVE + ["dots 3 100 100 100 100 100 100"])
        cases = [
            ("dots drawn apart", self.output(*moved), ""),
            ("the dots at one place", self.output(*same_place), "its page says it draws, and its example draws a dot"),
            ("nothing drawn", self.output(), "its page says it draws, and its example draws nothing"),
            ("the mark after the example missing", self.output(*moved)[:-1],
             "the marks around its example are missing, so what it showed cannot be told"),
            ("the mark before the example missing", [l for l in self.output(*moved) if "begins" not in l],
             "the marks around its example are missing, so what it showed cannot be told"),
        ]
        for name, output, why in cases:
            with self.subTest(name):
                pictures = check_help_pages.drawn_pictures(output).get(0)
                self.assertEqual(check_help_pages.promise_broken(output, 0, ["gfx_segments &vector_u, &vector_v, 3"],
                                                                 "draws", pictures), why)

    def test_the_command_apart_from_the_lines_before_it(self):
        cases = [
            (["plr; gfx_segments &u, &v, 3"], ["gfx_segments"], (["plr"], ["gfx_segments &u, &v, 3"])),
            (['a = "x; y"; plot_psf_display 0; printf("%g\\n", a)'], ["plot_psf_display"],
             (['a = "x; y"'], ['plot_psf_display 0; printf("%g\\n", a)'])),
            (["plr"], ["plot_ray_intercepts", "plr"], ([], ["plr"])),
            (["draw"], ["draw_into_lens"], ([], ["draw"])),
        ]
        for lines, names, expected in cases:
            with self.subTest(lines[0]):
                self.assertEqual(check_help_pages.command_apart(lines, names), expected)


if __name__ == "__main__":
    unittest.main()
