#!/usr/bin/env python3
"""Transfer-function cutoffs of the dispersive singlet of dispersive_singlet_cutoff.session,
traced here from Snell's law alone.

Biconvex R +50 / -50, centre thickness 5, index 1.5 at 0.58756 um and 1.7 at 0.48613 um,
entrance beam radius 5 with the stop on the first surface, object on the axis at infinity,
image at the paraxial focus of the first wavelength. The reference sphere is centred on the
image point and passes through the exit pupil (the stop seen through the second surface at
the first wavelength). Each wavelength's cutoff is 2 n' rho / (R lambda), rho the height at
which that wavelength's own rim ray (pupil fraction 1) crosses the sphere: 2 NA / lambda of
the beam itself, whatever the grid count.

Prints for each wavelength the cutoff, then for comparison what the second wavelength would
get from the first wavelength's rays (its own focus does not move the sphere) and from its
own paraxial cone to its own, nearer focus.
"""
import math

R1, R2, T, EBR = 50.0, -50.0, 5.0, 5.0
WL = (0.58756, 0.48613)
N = (1.5, 1.7)


def paraxial(n):
    """Back focal distance and focal length by a y-nu trace."""
    y, nu = 1.0, 0.0
    nu -= y * (n - 1.0) / R1
    y += T * nu / n
    nu -= y * (1.0 - n) / R2
    return -y / nu, -1.0 / nu


def refract(d, normal, n1, n2):
    length = math.sqrt(sum(c * c for c in normal))
    m = [c / length for c in normal]
    if sum(a * b for a, b in zip(d, m)) > 0:
        m = [-c for c in m]
    mu = n1 / n2
    ci = -sum(a * b for a, b in zip(d, m))
    ct = math.sqrt(1.0 - mu * mu * (1.0 - ci * ci))
    return [mu * a + (mu * ci - ct) * b for a, b in zip(d, m)]


def sphere(p, d, centre, radius, far):
    oc = [a - b for a, b in zip(p, centre)]
    b = sum(a * c for a, c in zip(oc, d))
    c = sum(a * a for a in oc) - radius * radius
    t = -b + (1 if far else -1) * math.sqrt(b * b - c)
    return [a + t * e for a, e in zip(p, d)]


def rim_height(n, z_image, radius):
    p, d = [EBR, 0.0, -10.0], [0.0, 0.0, 1.0]
    q = sphere(p, d, [0.0, 0.0, R1], R1, False)
    d = refract(d, [a - b for a, b in zip(q, [0.0, 0.0, R1])], 1.0, n)
    q = sphere(q, d, [0.0, 0.0, T + R2], -R2, True)
    d = refract(d, [a - b for a, b in zip(q, [0.0, 0.0, T + R2])], n, 1.0)
    return sphere(q, d, [0.0, 0.0, z_image], radius, False)[0]


z_image = T + paraxial(N[0])[0]
z_pupil = T + 1.0 / (N[0] / -T + (1.0 - N[0]) / R2)
R = z_image - z_pupil
cutoffs = [2000 * rim_height(n, z_image, R) / (wl * R) for n, wl in zip(N, WL)]
for k, c in enumerate(cutoffs):
    print(f"wavelength {k + 1}: cutoff {c:.3f} cycles/mm")
print(f"wavelength 2 with wavelength 1's rays: {cutoffs[0] * WL[0] / WL[1]:.3f}")
print(f"wavelength 2 to its own focus: {2000 * EBR / paraxial(N[1])[1] / WL[1]:.3f}")
