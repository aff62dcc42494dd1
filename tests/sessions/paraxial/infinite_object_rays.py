"""Rays of infinite_object_rays.session traced with numpy, independently of the program: the
four spheres of the lens (RD 40 / -30 / -25 / -80, TH 6 / 2 / 3, indices 1.6, 1, 1.7, 1), the
image plane at the paraxial focus (a paraxial y-nu trace of the same spheres), each ray
starting at its point (x, y, z) measured from the plane of surface 1's vertex, along its
direction cosines (K, L, M), normalised. Snell's law in vector form at each sphere.
Prints the back focal distance, then per ray y, x, z and L, K, M at each surface (in the
surface's own frame) and at the image plane. Run: python3 infinite_object_rays.py
"""
import numpy as np

# curvature, thickness after, index after
SURFACES = [(1 / 40, 6.0, 1.6), (-1 / 30, 2.0, 1.0), (-1 / 25, 3.0, 1.7), (-1 / 80, None, 1.0)]


def back_focus():
    """The paraxial marginal ray from infinity, y-nu form: where it meets the axis."""
    y, nu, n1 = 1.0, 0.0, 1.0
    for c, gap, n2 in SURFACES:
        nu -= y * c * (n2 - n1)
        if gap is not None:
            y += gap * nu / n2
        n1 = n2
    return -y / (nu / n1)


BFL = back_focus()
SURFACES[-1] = SURFACES[-1][0], BFL, 1.0
RAYS = [
    (0.0, 1.0, 0.0, 0.0, 0.0, 1.0),
    (1.0, 3.0, 0.0, 0.02, 0.05, 1.0),
    (-2.0, -4.0, 0.0, -0.03, 0.1, 1.0),
    (0.5, 2.0, -5.0, 0.0, -0.04, 1.0),
]


def meet_sphere(p, d, c):
    """The point of p + s d on the sphere of curvature c through the origin, near the vertex,
    and the unit normal there pointing along +z."""
    a = c * d.dot(d)
    h = c * p.dot(d) - d[2]
    k = c * p.dot(p) - 2 * p[2]
    s = -k / (h + np.copysign(np.sqrt(h * h - a * k), h))
    q = p + s * d
    n = np.array([-c * q[0], -c * q[1], 1 - c * q[2]])
    return q, n / np.linalg.norm(n)


def refract(d, n, n1, n2):
    mu = n1 / n2
    cos_i = d.dot(n)
    cos_t = np.sqrt(1 - mu * mu * (1 - cos_i * cos_i))
    return mu * d + (cos_t - mu * cos_i) * n


def trace(x, y, z, k, l, m):
    p = np.array([x, y, z], dtype=float)
    d = np.array([k, l, m], dtype=float)
    d /= np.linalg.norm(d)
    n1 = 1.0
    rows = []
    for c, gap, n2 in SURFACES:
        q, nrm = meet_sphere(p, d, c)
        d = refract(d, nrm, n1, n2)
        rows.append((q, d.copy()))
        p = q - np.array([0.0, 0.0, gap])
        n1 = n2
    s = -p[2] / d[2]
    rows.append((p + s * d, d.copy()))
    return rows


if __name__ == "__main__":
    print("back focal distance %.10f" % BFL)
    for i, ray in enumerate(RAYS):
        for j, (q, d) in enumerate(trace(*ray)):
            print("ray %d srf %d: y %.10f x %.10f z %.10f  L %.10f K %.10f M %.10f" % (i, j + 1, q[1], q[0], q[2], d[1], d[0], d[2]))
