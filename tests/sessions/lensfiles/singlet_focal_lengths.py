"""The focal lengths of the session's N-BK7 singlet (radii 51.68 and -51.68 mm), worked
apart from the program: with its 5 mm thickness and with none, the thickness row lost."""
n = 1.5168  # N-BK7 at the d line
c1, c2 = 1 / 51.68, -1 / 51.68
for name, t in (("whole", 5.0), ("thickness lost", 0.0)):
    power = (n - 1) * (c1 - c2) + (n - 1) ** 2 * t * c1 * c2 / n
    print(f"{name}: EFL {1 / power:.5g}")
