"""Gaussian-beam numbers of the beam sessions, worked from the complex beam parameter.

q = (distance past the waist) + i zR with zR = pi w0^2 / lambda; a thin lens of focal
length f maps 1/q to 1/q - 1/f, a gap d maps q to q + d. The program's signs: the waist
distance is positive when the waist lies after the surface, the wavefront radius positive
when its centre lies after it (a converging beam). Run: python3 gaussian_reference.py
"""
import cmath
import math

LAMBDA = 0.58756e-3  # mm


def from_q(q, lam=LAMBDA):
    """Beam radius, waist radius, waist distance, wavefront radius of q at a plane."""
    zr = q.imag
    w0 = math.sqrt(zr * lam / math.pi)
    z = -q.real
    w = w0 * math.sqrt(1 + (q.real / zr) ** 2)
    R = 0.0 if abs(z) < 1e-40 else -(q.real + zr * zr / q.real)
    return w, w0, z, R


def q_of_waist(w0, z, lam=LAMBDA):
    return complex(-z, math.pi * w0 * w0 / lam)


def completion_cases():
    w0, w = 0.1, 0.2
    zr = math.pi * w0 * w0 / LAMBDA
    z = zr * math.sqrt((w / w0) ** 2 - 1)
    for sign in (1, -1):
        print("w0 0.1 w 0.2: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(q_of_waist(w0, sign * z)))
    # Waist and distance given: the beam radius and wavefront radius at the plane.
    print("w0 0.1 z 50: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(q_of_waist(0.1, 50)))
    # Beam radius and waist distance: w^2 = w0^2 (1 + (z/zR)^2) solved for w0 (two roots).
    w, z = 0.2, 50.0
    for w0 in roots_w0(w, z):
        print("w 0.2 z 50: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(q_of_waist(w0, z)))
    # Beam radius and wavefront radius: one beam.
    w, R = 0.2, 100.0
    inv_q = complex(-1 / R, -LAMBDA / (math.pi * w * w))  # program R > 0 converging
    print("w 0.2 R 100: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(1 / inv_q))
    # Distance and wavefront radius: zR^2 = z (R - z).
    z, R = 50.0, 100.0
    zr = math.sqrt(z * (R - z))
    print("z 50 R 100: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(complex(-z, zr)))
    # Waist and wavefront radius: z^2 - R z + zR^2 = 0, two distances.
    w0, R = 0.1, 1000.0
    zr = math.pi * w0 * w0 / LAMBDA
    disc = math.sqrt(R * R - 4 * zr * zr)
    for z in ((R + disc) / 2, (R - disc) / 2):
        print("w0 0.1 R 1000: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(complex(-z, zr)))
    # No solution: 4 lambda^2 z^2 / pi^2 > w^4.
    print("w 0.2 z 300 solvable:", 0.2 ** 4 - 4 * LAMBDA ** 2 * 300 ** 2 / math.pi ** 2 >= 0)


def roots_w0(w, z):
    # w0^4 - w^2 w0^2 + (lambda z / pi)^2 = 0
    a = (LAMBDA * z / math.pi) ** 2
    d = math.sqrt(w ** 4 - 4 * a)
    return [math.sqrt((w * w + d) / 2), math.sqrt((w * w - d) / 2)]


def ideal_lens():
    q = q_of_waist(0.1, 0)
    q = 1 / (1 / q - 1 / 100.0)
    print("ideal lens f 100, waist 0.1 at it: w, w0', z', R = %.6f %.7f %.5f %.5f" % from_q(q))
    # The same beam 10 further, and at the focus plane 100 after the lens.
    for d in (10.0, 100.0):
        print("  %g after the lens: w, w0, z, R = %.6f %.7f %.5f %.5f" % ((d,) + from_q(q + d)))


def singlet():
    """The beam sheet's singlet: R 50/-50, TH 5, n 1.5, lens 40 before the image plane...
    thick lens as two refractions and the gap, in reduced form (q / n)."""
    n = 1.5
    q = q_of_waist(1.0, 0)          # waist 1 at the object, object distance 100
    q = q + 100
    q = 1 / (1 / q - (n - 1) / 50.0)  # reduced q: power (n'-n) c
    q = q + 5 / n
    q = 1 / (1 / q - (1 - n) / -50.0)
    print("singlet, waist 1 at 100 before it, after surface 2: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(q))
    q = q + 40
    print("  at the image surface 40 on: w, w0, z, R = %.6f %.6f %.5f %.5f" % from_q(q))


def slider_two_solutions(x):
    """Beam radius 0.2 and waist 0.1 given at the ideal lens f 100: the waist 92.61 after
    it (first solution) or before it (second); the radii of both x after the lens."""
    w0, w = 0.1, 0.2
    zr = math.pi * w0 * w0 / LAMBDA
    z = zr * math.sqrt((w / w0) ** 2 - 1)
    radii = []
    for sign in (1, -1):
        q = 1 / (1 / q_of_waist(w0, sign * z) - 1 / 100.0)
        radii.append(from_q(q + x)[0])
    print("two solutions through f 100, %g after the lens: r1 %.4f r2 %.4f" % (x, radii[0], radii[1]))


if __name__ == "__main__":
    completion_cases()
    ideal_lens()
    singlet()
    for x in (0.0, 6.0):
        slider_two_solutions(x)
