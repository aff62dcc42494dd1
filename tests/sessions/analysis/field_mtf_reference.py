#!/usr/bin/env python3
"""The diffraction MTF of two sample lenses off the axis and at every wavelength, worked out
apart from the program; writes field_mtf_reference.txt, which field_mtf_check.py holds the
session field_mtf against.

Usage: field_mtf_reference.py [out]   (a few minutes; run again only when a lens changes)

Method, for each lens, object point (FBY 0, 0.7, 1), wavelength and direction:

- Rays are traced here in three dimensions with Snell's law through the lens file's spheres,
  glass indices from the Sellmeier coefficients of the SCHOTT catalog. The object is at
  infinity: rays of the object point are parallel, at slope FBY tan(ANG), and cross the plane
  of the first vertex at EBR times the pupil point about the chief ray's crossing. The chief
  ray is the real ray through the centre of the stop (found by Newton's method). A ray counts
  when its pupil point lies in the unit disc and it passes every aperture the lens file
  checks (AP CHK): the vignetted beam.
- The image is the plane at the last thickness; the reference sphere is centred on the chief
  ray's image point of the first wavelength, through the chief ray's crossing of the paraxial
  exit pupil's plane. The wavefront W is the optical path from the incoming plane wave to the
  sphere; the pupil coordinate q is the sphere point's x and y less the centre's, over the
  radius (the direction cosines of the pupil seen from the image point).
- The pupil function is tabulated on a square lattice in q: each node's pupil point is found
  by Newton's method on the trace itself, and its amplitude carries the entrance pupil's even
  light across (the square root of the inverse Jacobian of q against the pupil point).
- The OTF at frequency f is the sum over the lattice of P(q) P*(q - s) over the sum of |P|^2,
  with the shear s = wavelength f / n' along x or y; the lattice's spacing divides the shear of
  the frequency step, so every shear is a whole number of nodes. The polychromatic OTF is the
  weighted mean of the wavelengths' complex OTFs about the one centre.
- The cutoff is n' times the width of the passing beam in q along the direction, over the
  wavelength: 2 NA / wavelength of the pupil that passes (its edges found by bisection).

Convergence: the whole table is worked out at two lattice spacings, 16 and 32 nodes to the
shear of the frequency step (the pupil about 300 and 600 nodes across); the file gives the
finer figure and, per lens, the largest difference between the two.
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

WAVELENGTHS = (0.58756, 0.48613, 0.65627)  # micrometres, weights 1 1 1
FIELDS = (0.0, 0.7, 1.0)
FREQUENCY_STEP = 20.0
FREQUENCIES = [FREQUENCY_STEP * i for i in range(1, 11)]  # cycles per mm
# Surfaces after the object: radius, thickness after, glass after (None: air), checked
# aperture radius (None: not checked); then the stop surface, EBR and ANG.
LENSES = {
    "cooke_triplet": ([(21.48, 2.0, "N-SK16", 7.3), (-124.1, 5.26, None, 7.3), (-19.1, 1.25, "N-F2", None),
                       (22.0, 4.69, None, None), (328.9, 2.25, "N-SK16", None), (-16.7, 43.6, None, None)],
                      4, 5.6131, 20.0),
    "tessar": ([(32.28, 7.996, "N-LAK9", None), (81.55, 4.661, None, None), (-77.93, 2.383, "N-F2", None),
                (33.23, 4.387, None, None), (149.6, 1.175, "N-KF9", None), (37.62, 5.823, "N-LAK9", None),
                (-52.83, 86.492, None, None)], 4, 11.1111, 25.0),
}


def catalog_coefficients(name):
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "..", "public", "bin", "glc", "schott.glc")
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == name:
                return tuple(float(w) for w in words[14:20])
    raise KeyError(name)


def index(glass, wavelength):
    if glass is None:
        return 1.0
    b1, b2, b3, c1, c2, c3 = catalog_coefficients(glass)
    w2 = wavelength ** 2
    return math.sqrt(1 + b1 * w2 / (w2 - c1) + b2 * w2 / (w2 - c2) + b3 * w2 / (w2 - c3))


class Lens:
    def __init__(self, name, wavelength):
        self.surfaces, self.stop, self.ebr, self.angle = LENSES[name]
        self.indices = [index(g, wavelength) for _, _, g, _ in self.surfaces]
        self.vertices = np.concatenate([[0.0], np.cumsum([t for _, t, _, _ in self.surfaces])])
        self.z_image = self.vertices[-1]

    def trace(self, x, y, slope, upto=None):
        """Rays parallel at slope in y crossing the first vertex plane at (x, y): their points
        and directions after the last surface (or on surface upto), optical paths from the
        plane wave through the origin, and whether they pass."""
        n_rays = x.size
        p = np.stack([x, y, np.zeros(n_rays)], axis=1)
        d = np.zeros((n_rays, 3))
        d[:, 1] = slope / math.sqrt(1 + slope * slope)
        d[:, 2] = 1 / math.sqrt(1 + slope * slope)
        path = p[:, 1] * d[:, 1]
        ok = np.ones(n_rays, dtype=bool)
        n = 1.0
        count = len(self.surfaces) if upto is None else upto
        for i in range(count):
            r, _, _, aperture = self.surfaces[i]
            c = np.array([0.0, 0.0, self.vertices[i] + r])
            oc = p - c
            b = np.einsum("ij,ij->i", d, oc)
            disc = b * b - (np.einsum("ij,ij->i", oc, oc) - r * r)
            ok &= disc >= 0
            root = np.sqrt(np.maximum(disc, 0))
            s = -b - root if r > 0 else -b + root
            p = p + s[:, None] * d
            path = path + n * s
            if aperture is not None:
                ok &= p[:, 0] ** 2 + p[:, 1] ** 2 <= aperture * aperture
            if upto is not None and i == count - 1:
                break
            normal = (p - c) / abs(r)
            n2 = self.indices[i]
            mu = n / n2
            cos_i = -np.einsum("ij,ij->i", normal, d)
            normal = np.where(cos_i[:, None] < 0, -normal, normal)
            cos_i = np.abs(cos_i)
            k = 1 - mu * mu * (1 - cos_i * cos_i)
            ok &= k >= 0
            d = mu * d + (mu * cos_i - np.sqrt(np.maximum(k, 0)))[:, None] * normal
            n = n2
        return p, d, path, ok

    def paraxial(self, y, u, start):
        n = self.indices[start - 1] if start > 0 else 1.0
        for i in range(start, len(self.surfaces)):
            r, t, _, _ = self.surfaces[i]
            n2 = self.indices[i]
            u = (n * u - y * (n2 - n) / r) / n2
            n = n2
            y = y + t * u
        return y, u


def chief_entry(lens, slope):
    """The height at the first vertex plane of the real ray through the stop's centre."""
    h = 0.0
    for _ in range(30):
        def at_stop(v):
            p, _, _, _ = lens.trace(np.array([0.0]), np.array([v]), slope, upto=lens.stop)
            return p[0, 1]
        e = 1e-6
        f0 = at_stop(h)
        h -= f0 / ((at_stop(h + e) - at_stop(h - e)) / (2 * e))
        if abs(f0) < 1e-13:
            break
    return h


class Pupil:
    """One object point and wavelength: the map from pupil points to the sphere."""

    def __init__(self, lens, field, reference):
        self.lens = lens
        self.slope = field * math.tan(math.radians(lens.angle))
        self.entry = chief_entry(lens, self.slope) if reference is None else reference["entry"]
        if reference is None:
            p, d, _, _ = lens.trace(np.array([0.0]), np.array([self.entry]), self.slope)
            t = (lens.z_image - p[0, 2]) / d[0, 2]
            centre = p[0] + t * d[0]
            y, u = lens.paraxial(0.0, 1e-6, lens.stop - 1)
            z_pupil = lens.z_image - y / u
            t_pupil = (z_pupil - p[0, 2]) / d[0, 2]
            radius = np.linalg.norm(centre - (p[0] + t_pupil * d[0]))
            reference = {"entry": self.entry, "centre": centre, "radius": radius}
        self.reference = reference
        self.n_image = lens.indices[-1]

    def sphere(self, px, py):
        """Sphere coordinates q, wavefront W and passing of pupil points."""
        lens, ref = self.lens, self.reference
        p, d, path, ok = lens.trace(lens.ebr * px, lens.ebr * py + self.entry, self.slope)
        t = (lens.z_image - p[:, 2]) / d[:, 2]
        image = p + t[:, None] * d
        path = path + self.n_image * t
        oc = image - ref["centre"]
        b = np.einsum("ij,ij->i", d, oc)
        disc = b * b - (np.einsum("ij,ij->i", oc, oc) - ref["radius"] ** 2)
        back = b + np.sqrt(np.maximum(disc, 0))  # the root towards the lens
        point = image - back[:, None] * d
        w = path - self.n_image * back
        q = (point[:, :2] - ref["centre"][:2]) / ref["radius"]
        return q, w, ok & (px * px + py * py <= 1)

    def invert(self, qx, qy):
        """Pupil points whose sphere points are (qx, qy), with the Jacobian there."""
        g = np.linspace(-1, 1, 41)
        gx, gy = np.meshgrid(g, g)
        gx, gy = gx.ravel(), gy.ravel()
        q, _, _ = self.sphere(gx, gy)
        design = np.stack([np.ones_like(gx), q[:, 0], q[:, 1]], axis=1)
        cx = np.linalg.lstsq(design, gx, rcond=None)[0]
        cy = np.linalg.lstsq(design, gy, rcond=None)[0]
        px = cx[0] + cx[1] * qx + cx[2] * qy
        py = cy[0] + cy[1] * qx + cy[2] * qy
        e = 1e-6
        for _ in range(6):
            q0, _, _ = self.sphere(px, py)
            q1, _, _ = self.sphere(px + e, py)
            q2, _, _ = self.sphere(px, py + e)
            a, b = (q1[:, 0] - q0[:, 0]) / e, (q2[:, 0] - q0[:, 0]) / e
            c, dd = (q1[:, 1] - q0[:, 1]) / e, (q2[:, 1] - q0[:, 1]) / e
            det = a * dd - b * c
            rx, ry = qx - q0[:, 0], qy - q0[:, 1]
            px = px + (dd * rx - b * ry) / det
            py = py + (-c * rx + a * ry) / det
        return px, py, np.abs(det)


def beam_width(pupil, inside, ax, ay, direction):
    """The width of the passing beam in q along x (direction 0) or y: each lattice line's
    first and last passing node, its edges found by bisection between them and their outer
    neighbours, the widest spread of the edges over the lines."""
    grid = inside if direction == 0 else inside.T
    along, across = (ax, ay) if direction == 0 else (ay, ax)
    lines = [i for i in range(grid.shape[0]) if grid[i].any()]
    lows, highs = [], []
    for sign, out in ((-1, lows), (1, highs)):
        inner, outer, at = [], [], []
        for i in lines:
            places = np.nonzero(grid[i])[0]
            j = places[0] if sign < 0 else places[-1]
            inner.append(along[j])
            outer.append(along[j] + sign * (along[1] - along[0]))
            at.append(across[i])
        inner, outer, at = np.array(inner), np.array(outer), np.array(at)
        for _ in range(30):
            middle = 0.5 * (inner + outer)
            qx, qy = (middle, at) if direction == 0 else (at, middle)
            px, py, _ = pupil.invert(qx, qy)
            _, _, ok = pupil.sphere(px, py)
            inner = np.where(ok, middle, inner)
            outer = np.where(ok, outer, middle)
        out.extend(0.5 * (inner + outer))
    return max(highs) - min(lows)


def otf(lens_name, field, wavelength_index, reference, spacing_per_step):
    """The complex OTF along x and y at FREQUENCIES, and the cutoffs along x and y."""
    wavelength = WAVELENGTHS[wavelength_index]
    lens = Lens(lens_name, wavelength)
    pupil = Pupil(lens, field, reference)
    wl_mm = wavelength * 1e-3
    delta = wl_mm * FREQUENCY_STEP / pupil.n_image / spacing_per_step
    g = np.linspace(-1, 1, 81)
    gx, gy = np.meshgrid(g, g)
    q, _, ok = pupil.sphere(gx.ravel(), gy.ravel())
    lo, hi = q[ok].min(axis=0) - 4 * delta, q[ok].max(axis=0) + 4 * delta
    ax = np.arange(math.floor(lo[0] / delta), math.ceil(hi[0] / delta) + 1) * delta
    ay = np.arange(math.floor(lo[1] / delta), math.ceil(hi[1] / delta) + 1) * delta
    qx, qy = np.meshgrid(ax, ay)
    px, py, jac = pupil.invert(qx.ravel(), qy.ravel())
    _, w, inside = pupil.sphere(px, py)
    k = 2 * math.pi / wl_mm
    field_p = np.where(inside, np.exp(1j * k * (w - np.where(inside, w, 0).max())) / np.sqrt(jac), 0)
    field_p = field_p.reshape(qx.shape)
    norm = np.sum(np.abs(field_p) ** 2)
    out = {}
    for direction in (0, 1):
        values = []
        for i in range(1, len(FREQUENCIES) + 1):
            shift = i * spacing_per_step
            if direction == 0:
                a, b = field_p[:, shift:], field_p[:, :-shift]
            else:
                a, b = field_p[shift:, :], field_p[:-shift, :]
            values.append(np.sum(a * np.conj(b)) / norm if shift < field_p.shape[1 - direction] else 0j)
        out[direction] = values
    inside = inside.reshape(qx.shape)
    cutoffs = [pupil.n_image * beam_width(pupil, inside, ax, ay, direction) / wl_mm for direction in (0, 1)]
    return out, cutoffs, pupil.reference


def table(lens_name, spacing_per_step):
    rows = []
    for field in FIELDS:
        reference = None
        per = []
        for wi in range(len(WAVELENGTHS)):
            values, cutoffs, reference = otf(lens_name, field, wi, reference, spacing_per_step)
            per.append(values)
            for direction in (0, 1):
                rows.append((field, str(wi + 1), direction, [abs(v) for v in values[direction]], cutoffs[direction]))
        for direction in (0, 1):
            mix = [abs(sum(p[direction][i] for p in per)) / len(per) for i in range(len(FREQUENCIES))]
            rows.append((field, "all", direction, mix, None))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "field_mtf_reference.txt")
    lines = ["# The diffraction MTF of the Cooke triplet and the Tessar, worked out by",
             "# field_mtf_reference.py (its docstring gives the method): lens, FBY, wavelength",
             "# (1-3 or all), direction (0 x, 1 y), cutoff (cycles/mm, - for the mix), then the MTF",
             "# at " + " ".join(f"{f:g}" for f in FREQUENCIES) + " cycles/mm."]
    body = []
    for lens_name in LENSES:
        steps = 16
        coarse = table(lens_name, steps)
        fine = table(lens_name, 2 * steps)
        change = max(max(abs(a - b) for a, b in zip(c[3], f[3])) for c, f in zip(coarse, fine))
        cut = max(abs(c[4] - f[4]) / f[4] for c, f in zip(coarse, fine) if f[4] is not None)
        lines.append(f"# {lens_name}: from {steps} to {2 * steps} nodes per shear of {FREQUENCY_STEP:g} cycles/mm the MTF "
                     f"moves at most {change:.5f}, the cutoff {100 * cut:.3f} %")
        for field, wl, direction, values, cutoff in fine:
            c = "-" if cutoff is None else f"{cutoff:.3f}"
            body.append(f"{lens_name} {field:g} {wl} {direction} {c} " + " ".join(f"{v:.5f}" for v in values))
    with open(out, "w") as f:
        f.write("\n".join(lines + body) + "\n")


if __name__ == "__main__":
    main()
