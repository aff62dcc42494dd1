"""The ray of ray_from_start_point.session traced by hand with Snell's law in vector form:
from the object point (y 2, on the axis plane x 0) 100 before the biconvex lens (CV +0.01 and
-0.01, TH 5, n 1.5, image plane 40 behind it), along L 0.05 (M from the unit length).
Prints y, z and the direction cosines L, M after each surface. Run: python3 exact_ray_reference.py
"""
import math


def meet_sphere(p, d, c):
    """Point of the ray p + s d on the sphere of curvature c through the origin (vertex),
    and its unit normal pointing along +z."""
    # c (x^2 + y^2 + z^2) - 2 z = 0; the root near the vertex, without cancellation
    a = c * (d[0] ** 2 + d[1] ** 2 + d[2] ** 2)
    h = c * (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) - d[2]
    k = c * (p[0] ** 2 + p[1] ** 2 + p[2] ** 2) - 2 * p[2]
    s = -k / (h + math.copysign(math.sqrt(h * h - a * k), h))
    q = [p[i] + s * d[i] for i in range(3)]
    n = [-c * q[0], -c * q[1], 1 - c * q[2]]
    ln = math.sqrt(sum(v * v for v in n))
    return q, [v / ln for v in n]


def refract(d, n, n1, n2):
    mu = n1 / n2
    cos_i = sum(d[i] * n[i] for i in range(3))
    cos_t = math.sqrt(1 - mu * mu * (1 - cos_i * cos_i))
    return [mu * d[i] + (cos_t - mu * cos_i) * n[i] for i in range(3)]


L = 0.05
d = [0.0, L, math.sqrt(1 - L * L)]
p = [0.0, 2.0, -100.0]  # in the frame of surface 1
for c, n1, n2, gap in ((0.01, 1.0, 1.5, 5.0), (-0.01, 1.5, 1.0, 40.0)):
    q, nrm = meet_sphere(p, d, c)
    d = refract(d, nrm, n1, n2)
    print("y %.6f z %.6f L %.6f M %.6f" % (q[1], q[2], d[1], d[2]))
    p = [q[0], q[1], q[2] - gap]
s = -p[2] / d[2]
print("image: y %.6f" % (p[1] + s * d[1]))
