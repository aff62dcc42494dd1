"""Reads the rows of the saved file apart from the program: whether its RD row gives the
curvature of the radius typed, 1 / 23.713123456789012, its AD row the coefficient typed,
1.234567890123456e-6, and its OPDF row the damping typed into the sheet, 0.0021234567890123456,
as doubles bit for bit; and whether the file saved again after
opening it is the same byte for byte."""
import sys

with open(sys.argv[1]) as f:
    rows = f.read().split("\n")
with open(sys.argv[2]) as f:
    again = f.read().split("\n")
rd = next(float(r.split()[1]) for r in rows if r.startswith("RD ") and r.split()[1] != "40.0")
ad = next(float(r.split()[1]) for r in rows if r.startswith("AD "))
print("RD gives the curvature typed:", 1 / rd == 1 / 23.713123456789012)
print("AD is the coefficient typed:", ad == 1.234567890123456e-6)
opdf = next(float(r.split()[1]) for r in rows if r.startswith("OPDF "))
print("OPDF is the damping typed:", opdf == 0.0021234567890123456)
print("saved again, the same bytes:", rows == again)
