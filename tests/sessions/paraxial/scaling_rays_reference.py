"""Real rays of scaling_signs.session traced by hand with numpy: Snell's law in vector form
through the diverging singlet R -50 / +50, thickness 2, index 1.5, image plane 20 behind it,
entrance beam radius 5 and field angle 5 degrees (the stop on surface 1, so a ray of pupil
coordinate p crosses the plane of surface 1's vertex at p times the beam radius), and through
the same lens with every length times 100 / 49.668874 (the focal length -100).
Prints for each ray the height, the angle with the axis in degrees and the last segment's
length at the image plane. Run: python3 scaling_rays_reference.py
"""
import numpy as np


def focal_length(r1, r2, t, n):
    power = (n - 1) * (1 / r1 - 1 / r2 + (n - 1) * t / (n * r1 * r2))
    return 1 / power


def meet_sphere(p, d, c):
    """Point of p + s d on the sphere of curvature c through the origin, the unit normal."""
    a = c * d.dot(d)
    h = c * p.dot(d) - d[2]
    k = c * p.dot(p) - 2 * p[2]
    s = -k / (h + np.copysign(np.sqrt(h * h - a * k), h)) if a != 0 or h != 0 else 0.0
    q = p + s * d
    n = np.array([-c * q[0], -c * q[1], 1 - c * q[2]])
    return q, n / np.linalg.norm(n), s


def refract(d, n, mu):
    cos_i = d.dot(n)
    cos_t = np.sqrt(1 - mu * mu * (1 - cos_i * cos_i))
    return mu * d + (cos_t - mu * cos_i) * n


def trace(scale, field, pupil):
    ebr = 5 * scale
    angle = np.radians(5 * field)
    d = np.array([0.0, np.sin(angle), np.cos(angle)])
    p = np.array([0.0, pupil * ebr, 0.0])  # on the plane of surface 1's vertex
    surfaces = ((-1 / (50 * scale), 1.0, 1.5, 2 * scale), (1 / (50 * scale), 1.5, 1.0, 20 * scale))
    for c, n1, n2, gap in surfaces:
        q, normal, _ = meet_sphere(p, d, c)
        d = refract(d, normal, n1 / n2)
        p = q - np.array([0.0, 0.0, gap])
    s = -p[2] / d[2]
    y = p[1] + s * d[1]
    return y, np.degrees(np.arctan2(d[1], d[2])), s


f = focal_length(-50, 50, 2, 1.5)
print("focal length %.6f" % f)
for scale in (1.0, 100 / -f):
    print("lens times %.6f" % scale)
    for field, pupil in ((0, 1), (1, 0), (1, 1)):
        y, a, s = trace(scale, field, pupil)
        print("  field %g pupil %g: y %.6f angle %.6f segment %.6f" % (field, pupil, y, a, s))
