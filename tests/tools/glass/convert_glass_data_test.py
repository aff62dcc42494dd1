"""Tests of the glass data converter: each source formula maps onto the program's
formula term for term, and the shipped catalogs are what the converter makes."""

import filecmp
import math
import os
import tempfile
import unittest

import convert_glass_data as converter


def sellmeier_index(c, w):
    w2 = w * w
    return math.sqrt(1 + sum(c[i] * w2 / (w2 - c[i + 3]) for i in range(3)))


class FormulaMapping(unittest.TestCase):
    def test_squared_poles_and_a_constant_term(self):
        # n^2 - 1 = 3.75 + 3.07 l^2 / (l^2 - 0.498^2) + 0.953 l^2 / (l^2 - 40.76^2)
        kind, c = converter.dispersion_of(
            {"type": "formula 1", "coefficients": "3.75 3.07 0.498 0.953 40.76"})
        self.assertEqual(kind, 2)
        for w in (1.5, 4.0, 10.0):
            expected = math.sqrt(1 + 3.75 + 3.07 * w * w / (w * w - 0.498 ** 2)
                                 + 0.953 * w * w / (w * w - 40.76 ** 2))
            self.assertAlmostEqual(sellmeier_index(c, w), expected, places=13)

    def test_four_sellmeier_terms_have_no_kind(self):
        with self.assertRaises(converter.LeftOut):
            converter.dispersion_of({"type": "formula 2", "coefficients": "0 1 0.1 1 0.2 1 0.3 1 0.4"})

    def test_polynomials(self):
        cases = [
            ("2.7 0.005 2 0.03 -2 -0.002 -4 0.0003 -6 -1e-5 -8", 1, [2.7, 0.005, 0.03, -0.002, 0.0003, -1e-5]),
            ("2.7 0.005 2 1e-4 4 0.03 -2", 6, [2.7, 0.005, 1e-4, 0.03, 0, 0, 0, 0, 0]),
            ("2.7 0.005 2 0.03 -2 1e-7 -12", 6, [2.7, 0.005, 0, 0.03, 0, 0, 0, 0, 1e-7]),
        ]
        for coefficients, kind, expected in cases:
            self.assertEqual(converter.dispersion_of({"type": "formula 3", "coefficients": coefficients}),
                             (kind, expected))
        with self.assertRaises(converter.LeftOut):
            converter.dispersion_of({"type": "formula 3", "coefficients": "2.7 0.005 3"})


@unittest.skipUnless(os.path.isdir(os.environ.get("KERU_GLASS_DATA", "")), "manufacturers' data not present")
class ShippedCatalogs(unittest.TestCase):
    def test_catalogs_are_the_converters_output(self):
        with tempfile.TemporaryDirectory() as made:
            converter.convert_all(os.environ["KERU_GLASS_DATA"], made, report=lambda line: None)
            shipped = os.environ["KERU_GLC"]
            names = sorted(n for n in os.listdir(made))
            self.assertEqual(names, sorted(n for n in os.listdir(shipped) if n != "private.glc"))
            for name in names:
                self.assertTrue(filecmp.cmp(os.path.join(made, name), os.path.join(shipped, name), shallow=False),
                                name)


if __name__ == "__main__":
    unittest.main()
