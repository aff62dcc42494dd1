#!/usr/bin/env python3
"""The on-axis point-spread figures of the Cooke triplet of the anagraphics sessions, traced
here from Snell's law alone at 0.5876 um (indices 1.6204 and 1.6200).

The image lies at the paraxial focus of the first wavelength, 0.4861 um (indices 1.627602
and 1.631923), where the PY 0 solve puts it: 0.0126 before the focus at 0.5876 um, a little
defocus that offsets part of the spherical aberration. The exit pupil is the stop (front of
the flint) seen through the surfaces behind it; the reference sphere is centred on the
image point with its radius R the distance from the paraxial exit pupil to the image. The
FFT grid's sample spacing is lambda m R / (n D) for m pupil samples in a grid of n, D the
full width of the real rim rays' crossing of the reference sphere.

The Strehl ratio is |mean exp(2 pi i W)|^2 over m x m pupil samples at the centres of the
cells of the entrance pupil square (those inside the circle), W the optical path
difference to the chief ray on the reference sphere: the value at the centre of the FFT
grid, and on the axis its peak.

Arguments: m n, then the profile counts K whose patch widths (K - 1) x spacing to print.
"""
import math
import sys

WL = 0.5876
EBR = 5.0
# (radius, thickness after, index after)
def triplet(crown, flint):
    return [(21.48, 2.0, crown), (-124.1, 5.26, 1.0), (-19.1, 1.25, flint), (22.0, 4.69, 1.0),
            (328.9, 2.25, crown), (-16.7, None, 1.0)]


SURFACES = triplet(1.6204, 1.62)
FIRST_WAVELENGTH = triplet(1.627602, 1.631923)
STOP = 2  # the flint's front surface


def vertices():
    z, out = 0.0, []
    for r, t, _ in SURFACES:
        out.append(z)
        if t is not None:
            z += t
    return out


def paraxial(y, nu, first, n_before, surfaces=None):
    # y-nu trace from surface `first` on; returns the height and angle after the last.
    surfaces = surfaces or SURFACES
    zs = vertices()
    n = n_before
    for i in range(first, len(surfaces)):
        r, _, n2 = surfaces[i]
        if i > first:
            y = y + (zs[i] - zs[i - 1]) * nu / n
        nu = nu - y * (n2 - n) / r
        n = n2
    return y, nu


def back_focus(surfaces=None):
    y, nu = paraxial(1.0, 0.0, 0, 1.0, surfaces)
    return -y / nu


def exit_pupil_distance():
    # A ray from the stop's centre: where its image-space line crosses the axis, from the
    # last vertex.
    y, nu = paraxial(0.0, 1.0, STOP, SURFACES[STOP - 1][2])
    return -y / nu


def refract(d, nrm, mu):
    c = -sum(d[i] * nrm[i] for i in range(3))
    k = 1.0 - mu * mu * (1.0 - c * c)
    f = mu * c - math.sqrt(k)
    return [mu * d[i] + f * nrm[i] for i in range(3)]


def sphere_hit(p, d, zv, r):
    c = [0.0, 0.0, zv + r]
    q = [p[i] - c[i] for i in range(3)]
    b = sum(q[i] * d[i] for i in range(3))
    cc = sum(v * v for v in q) - r * r
    t = -b - math.sqrt(b * b - cc) if r > 0 else -b + math.sqrt(b * b - cc)
    hit = [p[i] + t * d[i] for i in range(3)]
    nrm = [(hit[i] - c[i]) / r for i in range(3)]
    if nrm[2] > 0:
        nrm = [-v for v in nrm]
    return hit, nrm, t


def trace(x, y):
    # From the plane z = -1 to after the last surface: point, direction, optical path.
    p, d, n, path = [x, y, -1.0], [0.0, 0.0, 1.0], 1.0, 0.0
    for zv, (r, _, n2) in zip(vertices(), SURFACES):
        p, nrm, t = sphere_hit(p, d, zv, r)
        path += n * t
        d = refract(d, nrm, n / n2)
        n = n2
    return p, d, path


def on_sphere(p, d, centre, radius):
    # Back along the ray to the reference sphere about the image point (the pupil side).
    q = [centre[i] - p[i] for i in range(3)]
    b = sum(q[i] * d[i] for i in range(3))
    s = sum(v * v for v in q) - radius * radius
    t = b - math.sqrt(b * b - s)
    return [p[i] + t * d[i] for i in range(3)], t


def main():
    m, n = int(sys.argv[1]), int(sys.argv[2])
    counts = [int(a) for a in sys.argv[3:]]
    image_distance = back_focus(FIRST_WAVELENGTH)
    image_z = vertices()[-1] + image_distance
    radius = image_distance - exit_pupil_distance()
    centre = [0.0, 0.0, image_z]

    def path_to_sphere(x, y):
        p, d, path = trace(x, y)
        point, t = on_sphere(p, d, centre, radius)
        return point, path + t

    rim, _ = path_to_sphere(0.0, EBR)
    width = 2 * abs(rim[1])
    spacing = WL * 0.001 * m * radius / (n * width)
    print(f"exit pupil radius of curvature {radius:.5f} pupil width {width:.5f} spacing {spacing:.6g}")
    # Airy radius 0.61 lambda / NA, NA the sine of the rim ray's angle to the image point.
    print(f"ten Airy radii {10 * 0.61 * WL * 0.001 * radius / (width / 2):.4g}")
    for k in counts:
        print(f"patch of {k} profiles {(k - 1) * spacing:.5g}")

    chief = path_to_sphere(0.0, 0.0)[1]
    re = im = 0.0
    count = 0
    for i in range(m):
        for j in range(m):
            fx, fy = (2 * j + 1) / m - 1, (2 * i + 1) / m - 1
            if fx * fx + fy * fy > 1.0:
                continue
            w = (chief - path_to_sphere(fx * EBR, fy * EBR)[1]) * 1000.0 / WL
            re += math.cos(2 * math.pi * w)
            im += math.sin(2 * math.pi * w)
            count += 1
    print(f"Strehl ratio {(re * re + im * im) / count ** 2:.4f}")


if __name__ == "__main__":
    main()
