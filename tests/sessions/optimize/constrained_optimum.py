"""The optimum of constrained_optimum.session found by scipy, independently of the program:
the singlet of index 1.5, thickness 5, entrance beam radius 5, object at infinity, its two
curvatures free, its effective focal length held at 80, its third-order spherical aberration
(the Seidel sum S_I / (2 n' u') of a paraxial y-u trace, in the program's sign) as small as it
can be. SLSQP with the focal length as an equality constraint; a bounded scalar search along
the curve of focal length 80 gives the same point. Run: python3 constrained_optimum.py
"""
from scipy.optimize import minimize, minimize_scalar

N, T, EBR, F = 1.5, 5.0, 5.0, 80.0


def sa3(c1, c2):
    y, u, s = EBR, 0.0, 0.0
    for c, n1, n2, gap in ((c1, 1.0, N, T), (c2, N, 1.0, 0.0)):
        a = n1 * (u + y * c)
        u2 = (n1 * u - y * c * (n2 - n1)) / n2
        s -= a * a * y * (u2 / n2 - u / n1)
        u = u2
        y += gap * u
    return s / (2 * u)


def efl(c1, c2):
    return 1 / ((N - 1) * (c1 - c2) + (N - 1) ** 2 * T * c1 * c2 / N)


def c2_on_curve(c1):
    return (1 / F - (N - 1) * c1) / ((N - 1) ** 2 * T * c1 / N - (N - 1))


if __name__ == "__main__":
    start = (1 / 50, -1 / 60)
    print("start: SA3 %.6f EFL %.6f" % (sa3(*start), efl(*start)))
    r = minimize(lambda x: sa3(*x) ** 2, start, method="SLSQP",
                 constraints=[{"type": "eq", "fun": lambda x: efl(*x) - F}], options={"ftol": 1e-16, "maxiter": 500})
    print("SLSQP: CV1 %.7f CV2 %.7f SA3 %.6f EFL %.6f" % (r.x[0], r.x[1], sa3(*r.x), efl(*r.x)))
    s = minimize_scalar(lambda c1: sa3(c1, c2_on_curve(c1)) ** 2, bounds=(0.0, 0.04), method="bounded",
                        options={"xatol": 1e-12})
    c1 = s.x
    print("on the curve: CV1 %.7f CV2 %.7f SA3 %.6f" % (c1, c2_on_curve(c1), sa3(c1, c2_on_curve(c1))))
