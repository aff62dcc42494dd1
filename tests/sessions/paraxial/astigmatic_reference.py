"""Numbers of the astigmatic beam session, worked from the complex beam parameter of each
principal section through the paraxial matrices of the singlet (R +50/-50, TH 5, n 1.5,
image plane 40 behind it), as gaussian_reference.py does for the beam sheet.

Near the axis the lens acts on both sections alike, so a beam of principal radii wy, wx
at any orientation keeps its orientation, and each section follows its own q. In glass the
reduced parameter q / n is carried (gap d -> d / n, surface power (n' - n) c).
Run: python3 astigmatic_reference.py
"""
import math

LAMBDA = 0.58756e-3  # mm


def row(q, lam=LAMBDA):
    """Beam radius, wavefront radius (positive converging), waist radius and distance
    (positive when the waist lies after the plane) of a reduced q in vacuum wavelengths."""
    p = 1 / q
    w = math.sqrt(-lam / (math.pi * p.imag))
    R = 0.0 if abs(p.real) < 1e-40 else -1 / p.real
    zr = q.imag
    w0 = math.sqrt(zr * lam / math.pi)
    return w, R, w0, -q.real


def singlet_rows(q, n_at, lam=LAMBDA):
    """q at the first surface (reduced); rows at surfaces 1, 2, 3 with the true distances
    and radii in the medium after each surface."""
    n = 1.5
    out = []
    q = 1 / (1 / q - (n - 1) / 50.0)
    out.append(q)
    q = q + 5 / n
    q = 1 / (1 / q - (1 - n) / -50.0)
    out.append(q)
    out.append(q + 40)
    rows = []
    for k, qk in enumerate(out):
        w, R, w0, z = row(qk, lam)
        m = n_at[k]
        rows.append((k + 1, w, R * m, w0, z * m))
    return rows


def show(title, wy, wx, object_distance, m_squared=1.0):
    print(title)
    q0 = {}
    for name, w in (("y", wy), ("x", wx)):
        # waist at the object (or at surface 1); M-squared scales the wavelength
        lam = LAMBDA * m_squared
        q = complex(0, math.pi * w * w / lam)
        q0[name] = singlet_rows(q + object_distance, (1.5, 1.0, 1.0), lam)
    for ry, rx in zip(q0["y"], q0["x"]):
        print("  %d  w %.6f %.6f  R %.6f %.6f  waist %.6f %.6f  dist %.6f %.6f"
              % (ry[0], ry[1], rx[1], ry[2], rx[2], ry[3], rx[3], ry[4], rx[4]))


if __name__ == "__main__":
    show("waists 0.1 (y) and 0.05 (x) at the object, 100 before the lens", 0.1, 0.05, 100.0)
    show("waist 0.1 at the object, M-squared 2", 0.1, 0.1, 100.0, 2.0)
    show("object at infinity: waist 1 at the first surface", 1.0, 1.0, 0.0)
