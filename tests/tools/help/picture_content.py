"""What an example drew into a graphics window, read from the display lists the program dumps
(KERU_GFX_DUMP): the help check judges a picture by the curves, marks, filled areas and texts
the example's own command put there, not by the frame around them.

A dump is "gfx n:" and then one line per item of window n's list: its name, its value and its
words, points in device units (x to the right, y down, the window about 20480 units wide).
"""

import re

ITEMS = {"colour", "viewport", "text_settings", "text", "markers", "dots", "equal_scale", "fill_viewport",
         "polyline", "plot_text", "rotated_text", "line_style", "fill_colour", "gl_list", "damaged"}
# A picture smaller than this each way is a dot: some 8 pixels of a window 400 wide.
DOT = 410
# A colour map whose cells that stand out from its background span less than this part of the
# map each way shows its subject as a dot.
MAP_DOT = 0.1
# A mark within this of another (device units each way; a marker is some 270 wide) lies
# under it.
MARK = 64
# A curve that runs back by more than this (device units) bends back.
BEND = 4
# An energy curve rises across a good part of its frame, by more than this (device units); the
# pieces of a perspective's profiles between hidden stretches rise by a few units.
RISE = 1024


def dumped_lists(lines):
    """(line index, window, items) for each dump among the lines, items as (name, value, words)."""
    found = []
    k = 0
    while k < len(lines):
        head = lines[k].split(" ")
        if len(head) == 2 and head[0] == "gfx" and head[1].endswith(":") and head[1][:-1].isdigit():
            items = []
            k += 1
            while k < len(lines) and lines[k].split(" ", 1)[0] in ITEMS:
                words = lines[k].split(" ")
                items.append((words[0], int(words[1]), [int(w) for w in words[2:]]))
                k += 1
            found.append((k - 1, int(head[1][:-1]), items))
            continue
        k += 1
    return found


def added_items(before, after):
    """What a command added to a window's list: the items after those it held before, or the
    whole list when the command drew the window afresh."""
    return after[len(before):] if after[:len(before)] == before else after


class Shapes:
    """The drawn things of a run of items: rules (lines along x or y: frames, boxes, ticks and
    bands), curves, marks (markers and dots), texts, filled areas by colour and solids."""

    def __init__(self, items):
        self.rules, self.curves, self.marks, self.texts, self.fills, self.words = [], [], [], [], [], []
        self.solids = 0
        fill = 0
        for name, value, words in items:
            if name == "fill_colour":
                fill = value
            elif name == "polyline":
                points = list(zip(words[0::2], words[1::2]))
                if fill:
                    self.fills.append((fill, points))
                elif all(a[0] == b[0] or a[1] == b[1] for a, b in zip(points, points[1:])):
                    self.rules.append(points)
                else:
                    self.curves.append(points)
            elif name in ("markers", "dots"):
                pairs = words[1:] if name == "markers" else words
                self.marks += list(zip(pairs[0::2], pairs[1::2]))
            elif name in ("text", "rotated_text"):
                self.texts.append((words[0], words[1]))
                # Two characters a word, the first in the low byte.
                codes = words[2:] if name == "text" else words[4:]
                self.words.append("".join(chr(w & 255) + chr(w >> 8 & 255) for w in codes).rstrip("\0"))
            elif name == "gl_list":
                self.solids += 1

    def content(self):
        """The points of what the picture shows, the frame apart: curves, marks and areas (of a
        colour map the cells that stand out), and the texts inside a box the picture drew (a
        map of numbers or letters) or written where no frame was drawn (a command's text in a
        picture); the titles, legends and axis numbers round a frame are no content."""
        points = [p for curve in self.curves for p in curve] + self.marks
        points += [p for _, area in self.subject_fills() for p in area]
        boxes = [span_box(rule) for rule in self.rules if len(rule) == 5 and rule[0] == rule[-1]]
        points += [t for t in self.texts if not self.rules or any(inside(t, box) for box in boxes)]
        return points

    def subject_fills(self):
        """The filled areas that show something: all of them when they are of one colour (a
        filled shape), else the cells of a colour map that stand out from its background (its
        most common colour) by a quarter of the farthest cell's bands or more. The maps' colours
        run through consecutive pens, a band a pen."""
        colours = [colour for colour, _ in self.fills]
        if len(set(colours)) < 2:
            return self.fills
        background = max(set(colours), key=colours.count)
        farthest = max(abs(c - background) for c in colours)
        return [(c, area) for c, area in self.fills if 4 * abs(c - background) >= farthest]


def span_box(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def inside(point, box):
    return box[0] < point[0] < box[2] and box[1] < point[1] < box[3]


def span(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return max(xs) - min(xs), max(ys) - min(ys)


def runs_back(values):
    """Whether a sequence that mostly runs one way turns back by more than BEND."""
    rising = values[-1] >= values[0]
    extreme = values[0]
    for v in values:
        if (v < extreme - BEND) if rising else (v > extreme + BEND):
            return True
        extreme = max(extreme, v) if rising else min(extreme, v)
    return False


def cumulative_curves(shapes):
    """The curves of an energy plot (its texts name the energy) that rise from bottom to top
    as the energy within a growing circle or square does; the profiles of a spread function
    drawn beside it run level."""
    if not any(re.search(r"\benergy\b", w, re.I) for w in shapes.words):
        return []
    # Device y runs down: a rising curve ends above where it starts.
    return [c for c in shapes.curves if len(c) > 2 and c[0][1] - c[-1][1] > max(span(c)[1] / 2, RISE)]


def polygon_area(points):
    """The area a filled polyline encloses (device units squared), by the shoelace formula."""
    twice = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))
    return abs(twice) / 2


def verdict(items, before=()):
    """Why the items a command drew are no picture of what it shows, or "" when they are:
    nothing drawn, an empty frame, a dot, a filled shape that encloses no area (a line along
    the window's edge), marks drawn only where the picture before the command (the window's
    items before) had marks already, hidden under them, or an energy curve (whose value only
    grows along its axis) that bends back."""
    if not items:
        return "draws nothing"
    shapes = Shapes(items)
    if shapes.fills and all(polygon_area(area) < DOT for _, area in shapes.fills):
        return "fills no area: its shape is a line"
    shown = Shapes(before).marks
    if shapes.marks and not shapes.curves and not shapes.fills and all(
            any(max(abs(m[0] - o[0]), abs(m[1] - o[1])) < MARK for o in shown) for m in shapes.marks):
        return "draws its marks where the picture has marks already, hidden under them"
    points = shapes.content()
    if not points and not shapes.solids:
        return "draws an empty frame" if shapes.rules or shapes.texts else "draws nothing"
    cells = shapes.subject_fills()
    if len(cells) < len(shapes.fills):
        whole = span([p for _, area in shapes.fills for p in area])
        shown = span([p for _, area in cells for p in area])
        if shown[0] < MAP_DOT * whole[0] and shown[1] < MAP_DOT * whole[1]:
            return "shows its map's subject as a dot"
    single = len(points) == 1 and not shapes.curves
    if points and not shapes.solids and not single and max(span(points)) < DOT:
        return "draws a dot"
    for curve in cumulative_curves(shapes):
        if runs_back([p[0] for p in curve]) or runs_back([p[1] for p in curve]):
            return "draws an energy curve that bends back"
    return ""
