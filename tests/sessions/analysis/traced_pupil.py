"""The Cooke triplet, the Tessar and the Petzval portrait lens of the sample lenses and a
singlet, traced apart from the program, and the pupil of an object point on its reference
sphere: what the diffraction checks work their figures out from.

- Rays are traced in three dimensions with Snell's law through the lens file's spheres, glass
  indices from the Sellmeier coefficients of the SCHOTT catalog. The object is at infinity:
  rays of the object point are parallel, at slope FBY tan(ANG), and cross the plane of the
  first vertex at EBR times the pupil point about the chief ray's crossing. The chief ray is
  the real ray through the centre of the stop (found by Newton's method). A ray passes when
  its pupil point lies in the unit disc and it passes every aperture the lens file checks
  (AP CHK).
- The image is the plane at the last thickness; the reference sphere is centred on the chief
  ray's image point, through the chief ray's crossing of the paraxial exit pupil's plane. The
  wavefront W is the optical path from the incoming plane wave to the sphere; the pupil
  coordinate q is the sphere point's x and y less the centre's, over the radius (the direction
  cosines of the pupil seen from the image point).
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    # The tests' own interpreter may lack numpy; the system's carries it. A check that imports
    # this module before numpy runs again there.
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

SINGLET_INDEX = 1.5168


def singlet_image_distance():
    """The paraxial focus of the singlet RD 100 / -100, TH 5, behind its second vertex."""
    y, nu = 1.0, 0.0
    nu -= y * (SINGLET_INDEX - 1) / 100
    y += 5 * nu / SINGLET_INDEX
    nu -= y * (1 - SINGLET_INDEX) / -100
    return -y / nu


# Surfaces after the object: radius, thickness after, glass after (None: air; a number: that
# index at every wavelength), checked aperture radius (None: not checked); then the stop
# surface, EBR and ANG.
LENSES = {
    "singlet": ([(100.0, 5.0, SINGLET_INDEX, None), (-100.0, singlet_image_distance(), None, None)], 1, 8.0, 0.0),
    "cooke_triplet": ([(21.48, 2.0, "N-SK16", 7.3), (-124.1, 5.26, None, 7.3), (-19.1, 1.25, "N-F2", None),
                       (22.0, 4.69, None, None), (328.9, 2.25, "N-SK16", None), (-16.7, 43.6, None, None)],
                      4, 5.6131, 20.0),
    "tessar": ([(32.28, 7.996, "N-LAK9", None), (81.55, 4.661, None, None), (-77.93, 2.383, "N-F2", None),
                (33.23, 4.387, None, None), (149.6, 1.175, "N-KF9", None), (37.62, 5.823, "N-LAK9", None),
                (-52.83, 86.492, None, None)], 4, 11.1111, 25.0),
    "petzval": ([(56.07, 9.746, "N-BK7", None), (-43.65, 5.0, "N-F2", None), (-208.35, 42.33, None, None),
                 (32.63, 6.0, "N-F2", None), (23.04, 10.0, None, None), (52.5, 12.0, "N-BK7", None),
                 (118.3, 26.932, None, None)], 1, 14.2857, 8.0),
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
    if isinstance(glass, float):
        return glass
    b1, b2, b3, c1, c2, c3 = catalog_coefficients(glass)
    w2 = wavelength ** 2
    return math.sqrt(1 + b1 * w2 / (w2 - c1) + b2 * w2 / (w2 - c2) + b3 * w2 / (w2 - c3))


class Lens:
    def __init__(self, name, wavelength, image_shift=0.0):
        """image_shift moves the image plane along the axis (lens units)."""
        self.surfaces, self.stop, self.ebr, self.angle = LENSES[name]
        r, t, g, a = self.surfaces[-1]
        self.surfaces = self.surfaces[:-1] + [(r, t + image_shift, g, a)]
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


class PupilFunction:
    """P on a square lattice of q (spacing delta) for the object point at field (a fraction of
    ANG) and one wavelength, about the chief ray's point on the image plane moved by dz."""

    def __init__(self, lens, wavelength, dz, delta, field=0.0):
        self.pupil = Pupil(Lens(lens, wavelength, dz), field, None)
        self.n = self.pupil.n_image
        self.wl = wavelength * 1e-3
        g = np.linspace(-1, 1, 61)
        gx, gy = np.meshgrid(g, g)
        with np.errstate(all="ignore"):
            q, _, ok = self.pupil.sphere(gx.ravel(), gy.ravel())

        # Nodes at whole multiples of delta over the beam (off the axis it lies beside q = 0).
        def axis(values):
            low, high = values.min() - 3 * delta, values.max() + 3 * delta
            return np.arange(math.floor(low / delta), math.ceil(high / delta) + 1) * delta
        self.axis_x, self.axis_y = axis(q[ok, 0]), axis(q[ok, 1])
        qx, qy = np.meshgrid(self.axis_x, self.axis_y)
        with np.errstate(all="ignore"):
            px, py, jac = self.pupil.invert(qx.ravel(), qy.ravel())
            _, w, inside = self.pupil.sphere(px, py)
        inside &= np.isfinite(w) & np.isfinite(jac)
        k = 2 * math.pi / self.wl
        w0 = w[inside].mean()
        p = np.zeros(w.shape, dtype=complex)
        p[inside] = np.exp(1j * k * (w[inside] - w0)) / np.sqrt(jac[inside])
        self.delta = delta
        self.grid = p.reshape(qx.shape)
        self.qx, self.qy = qx, qy

    def intensity(self, x, y):
        """At image points (arrays, lens units, from the chief ray's point), relative to the
        same pupil without aberration."""
        k = 2 * math.pi * self.n / self.wl
        ex = np.exp(1j * k * np.outer(x, self.axis_x))  # points x columns
        ey = np.exp(1j * k * np.outer(y, self.axis_y))  # points x rows
        field = np.einsum("pr,rc,pc->p", ey, self.grid, ex)
        return np.abs(field) ** 2 / np.abs(self.grid).sum() ** 2

    def mtf(self, frequency):
        shift = self.wl * frequency / self.n / self.delta
        s = int(round(shift))
        assert abs(shift - s) < 1e-6, shift
        a, b = self.grid[:, s:], self.grid[:, :-s]
        return abs(np.sum(a * np.conj(b))) / np.sum(np.abs(self.grid) ** 2)

    def encircled(self, radius):
        pad = 8 * self.grid.shape[0]
        field = np.fft.fftshift(np.fft.fft2(self.grid, s=(pad, pad)))
        i = np.abs(field) ** 2
        spacing = self.wl / self.n / (pad * self.delta)
        c = np.arange(pad) - pad // 2
        x, y = np.meshgrid(c * spacing, c * spacing)
        return i[x * x + y * y <= radius * radius].sum() / i.sum()

    def line_spread(self, y):
        k = 2 * math.pi * self.n / self.wl

        def at(v):
            return np.sum(np.abs(np.exp(1j * k * v * self.axis_y) @ self.grid) ** 2)
        return at(y) / at(0.0)


def patch_energy(pf, side, q, centre=(0.0, 0.0), search=False):
    """The diffraction encircled energy's own rule: the intensity at the cell centres of a
    q x q patch about centre (x, y), first moved to the patch's intensity centroid when search
    is set, summed in rings of radius j side / q, each fraction over the patch's sum. Returns
    the fractions and the centre."""
    m, s = q // 2, side / q
    c = -side / 2 + (np.arange(q) + 0.5) * s
    x, y = np.meshgrid(c, c)
    x, y = x.ravel(), y.ravel()
    cx, cy = centre
    if search:
        v = pf.intensity(cx + x, cy + y)
        cx, cy = np.sum(v * (cx + x)) / v.sum(), np.sum(v * (cy + y)) / v.sum()
    v = pf.intensity(cx + x, cy + y)
    r2 = x ** 2 + y ** 2
    return [v[r2 <= (j * s) ** 2].sum() / v.sum() if j else 0.0 for j in range(m + 1)], (cx, cy)
