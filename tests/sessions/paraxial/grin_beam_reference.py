"""Numbers of the gradient-rod beam session, worked from the complex beam parameter.

The rod has n^2 = n0^2 (1 - g^2 r^2) with n0 1.6 and g 0.25: near its axis a ray runs as
r'' = -g^2 r, so a length z of rod is the matrix [[cos gz, sin gz / (g n0)],
[-g n0 sin gz, cos gz]] on (height, index x slope). The reduced parameter q / n is carried
as in astigmatic_reference.py (gap d in index n -> d / n). The rows are those of the
listing: surface 1 (inside the rod at its entry face), the full steps of the trace inside
the rod (every 0.4: the step 0.25 of the medium times its index), surface 2 (in air after the
rod) and the image plane 10 behind it.
Run: python3 grin_beam_reference.py
"""
import math

LAMBDA = 0.58756e-3  # mm
N0, G = 1.6, 0.25


def row(q, n, lam=LAMBDA):
    """Beam radius, wavefront radius, waist radius, waist distance of a reduced q in a
    medium of index n (true lengths)."""
    p = 1 / q
    w = math.sqrt(-lam / (math.pi * p.imag))
    R = 0.0 if abs(p.real) < 1e-40 else -1 / p.real
    w0 = math.sqrt(q.imag * lam / math.pi)
    return w, R * n, w0, -q.real * n


def rod(q, z):
    a, b = math.cos(G * z), math.sin(G * z) / (G * N0)
    c, d = -G * N0 * math.sin(G * z), math.cos(G * z)
    return (a * q + b) / (c * q + d)


def rows(w0, object_distance, length, steps):
    q = complex(object_distance, math.pi * w0 * w0 / LAMBDA)
    out = [("1", q, N0)]
    for k in range(1, steps + 1):
        out.append(("1+%d" % k, rod(q, 0.4 * k), N0))
    q = rod(q, length)
    out.append(("2", q, 1.0))
    out.append(("3", q + 10, 1.0))
    for label, qk, n in out:
        w, R, w0k, z = row(qk, n)
        print("  %-4s w %.6f  R %.6f  waist %.6f  dist %.6f" % (label, w, R, w0k, z))


if __name__ == "__main__":
    print("waist 0.05 at the object, 20 before a rod of length 2")
    rows(0.05, 20.0, 2.0, 4)
