#!/usr/bin/env python3
"""A chief ray that cannot be aimed names the surface where it was reflected or missed, as a
trace apart from the program finds it; a chief ray that can be aimed is.

Usage: unaimed_chief_rays.py <kerugui>

Six sample lenses with spherical surfaces (the Cooke triplet, the Tessar, the double Gauss and
the retrofocus lens with their stop inside, the Petzval lens and the telephoto lens with it on
surface 1), each at field angles from 30 to 89 degrees: `ANG a` and `trr 1`, and what the
program says, against the trace below.

The trace (numpy, Snell's law in vector form, indices from the SCHOTT catalog's Sellmeier
coefficients at the lens's first wavelength): rays of the object at infinity cross the first
vertex plane at height y0 with slope tan(a). Surfaces are met in their order, behind the ray
too, at the point where the ray crosses the sphere along its vertex's normal (the sequential
rule of a lens's surfaces); a ray that meets no such point misses the surface, one whose
refraction has no real angle is totally reflected there.
- The chief ray is aimed at the stop's centre by Newton's method from the paraxial chief ray
  (through the paraxial entrance pupil's centre), each step a real trace to the stop surface.
- When Newton's steps find it, the chief ray is traced on to the image: it passes (trr lists
  it), or the surface after the stop where it fails is named.
- When a step fails, the program names the surface of the first step that failed and the kind
  of its failure (never the object, surface 0, where a ray from infinity cannot fail), unless
  its second, wide-angle aim finds a real chief ray: one must exist then (a scan of y0 over
  +-3000 finds it), and it is traced on to the image as above. Where no real ray of the field
  reaches the stop's centre, the first step's failure is the only answer. (The retrofocus lens
  at 89 degrees has such a ray, at y0 -1082, which the second aim does not find: the first
  step's failure, total reflection at surface 4, is what it says.)
A case whose failing step lies within 1e-6 of a ray that fails otherwise is left out as too
close to call (none is, at these angles).
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "analysis"))
import run_session  # noqa: E402
from traced_pupil import index  # noqa: E402
import numpy as np  # noqa: E402  (importable once traced_pupil is)

LENSES = ("cooke_triplet.len", "tessar.len", "double_gauss.len", "retrofocus.len", "petzval.len", "telephoto.len")
ANGLES = (30, 40, 50, 60, 70, 80, 89)
PASSES, MISSES, REFLECTS = 0, 1, 2
SAID = {MISSES: "Ray misses surface %d.", REFLECTS: "Total internal reflection at surface %d."}
FAILURE = re.compile(r"^(Ray misses surface \d+\.|Total internal reflection at surface \d+\.)$", re.M)


def lens_file(name):
    return os.path.join(HERE, "..", "..", "..", "public", "len", name)


class Lens:
    """A lens file's surfaces after the object (curvature, thickness, glass behind), its
    stop, the image surface last."""

    def __init__(self, name):
        self.curvatures, thicknesses, glasses, self.stop, wavelength = [], [], [], 1, 0.58756
        for raw in open(lens_file(name), encoding="utf-8"):
            words = raw.split("//")[0].split()
            if raw.startswith("NXT"):
                self.curvatures.append(0.0)
                thicknesses.append(0.0)
                glasses.append(None)
            elif words and words[0] == "WV":
                wavelength = float(words[1])
            elif words and self.curvatures:
                if words[0] == "RD":
                    self.curvatures[-1] = 1 / float(words[1])
                elif words[0] == "TH":
                    thicknesses[-1] = float(words[1])
                elif words[0] == "GLA":
                    glasses[-1] = words[1].strip('"')
                elif words[0] == "AST":
                    self.stop = len(self.curvatures)
        self.vertices = np.concatenate([[0.0], np.cumsum(thicknesses)])
        self.indices = [1.0] + [index(g, wavelength) for g in glasses]
        self.thicknesses = thicknesses

    def trace(self, y0, slope, upto):
        """Rays at heights y0 (an array) to surface upto: their heights there, and for each its
        failure (PASSES, MISSES, REFLECTS) and the surface of it. A ray goes on in numbers
        that mean nothing once it has failed."""
        with np.errstate(all="ignore"):
            return self.trace_rays(y0, slope, upto)

    def trace_rays(self, y0, slope, upto):
        count = y0.size
        p = np.stack([np.zeros(count), y0, np.zeros(count)], axis=1)
        d = np.tile([0.0, slope, 1.0] / np.hypot(1.0, slope), (count, 1))
        failure = np.full(count, PASSES)
        where = np.zeros(count, dtype=int)
        for s in range(1, upto + 1):
            c = self.curvatures[s - 1]
            q = p - [0.0, 0.0, self.vertices[s - 1]]
            # c |q + t d|^2 - 2 (q + t d)_z = 0
            a = c * np.einsum("ij,ij->i", d, d)
            h = c * np.einsum("ij,ij->i", q, d) - d[:, 2]
            k = c * np.einsum("ij,ij->i", q, q) - 2 * q[:, 2]
            disc = h * h - a * k
            root = np.sqrt(np.maximum(disc, 0.0))
            flat = -k / (2 * h)
            t = np.where(abs(a) < 1e-300, flat, (-h + root) / np.where(a == 0, 1, a))
            other = np.where(abs(a) < 1e-300, flat, (-h - root) / np.where(a == 0, 1, a))

            def along(t):
                x = q + t[:, None] * d
                normal = np.stack([-c * x[:, 0], -c * x[:, 1], 1 - c * x[:, 2]], axis=1)
                return x, normal, np.einsum("ij,ij->i", normal, d)

            x, normal, cosine = along(t)
            x2, normal2, cosine2 = along(other)
            pick = cosine2 > cosine
            x = np.where(pick[:, None], x2, x)
            normal = np.where(pick[:, None], normal2, normal)
            cosine = np.maximum(cosine, cosine2)
            missed = (failure == PASSES) & ((disc < 0) | ~np.isfinite(cosine) | (cosine <= 0))
            failure[missed], where[missed] = MISSES, s
            p = x + [0.0, 0.0, self.vertices[s - 1]]
            if s == upto:
                break
            normal /= np.linalg.norm(normal, axis=1)[:, None]
            mu = self.indices[s - 1] / self.indices[s]
            cos_i = np.einsum("ij,ij->i", normal, d)
            radicand = 1 - mu * mu * (1 - cos_i * cos_i)
            reflected = (failure == PASSES) & (radicand < 0)
            failure[reflected], where[reflected] = REFLECTS, s
            d = mu * d + (np.sqrt(np.maximum(radicand, 0.0)) - mu * cos_i)[:, None] * normal
        return p[:, 1], failure, where

    def paraxial_entry(self, slope):
        """The paraxial chief ray's height at the first vertex: through the centre of the
        entrance pupil, the stop imaged back through the surfaces before it."""
        def at_stop(y, u):
            for s in range(1, self.stop):
                u = (self.indices[s - 1] * u - y * (self.indices[s] - self.indices[s - 1]) * self.curvatures[s - 1]) \
                    / self.indices[s]
                y += self.thicknesses[s - 1] * u
            return y
        return -at_stop(0.0, 1.0) / at_stop(1.0, 0.0) * slope

    def verdicts(self, angle):
        """What trr 1 may say at the field angle: the texts it may print (None for the chief
        ray aimed and traced to the image), or "close" when a step lies too near a ray that
        fails otherwise to call."""
        slope = math.tan(math.radians(angle))
        y0, first = self.paraxial_entry(slope), "not aimed in 32 steps"
        for _ in range(32):
            e = 1e-6 * max(1.0, abs(y0))
            heights, failure, where = self.trace(np.array([y0, y0 + e, y0 - e]), slope, self.stop)
            if failure[0] != PASSES:
                if failure[1] != failure[0] or failure[2] != failure[0] or where[1] != where[0] or where[2] != where[0]:
                    return "close"
                first = SAID[failure[0]] % where[0]
                break
            if abs(heights[0]) < 1e-8:
                first = None
                break
            y0 -= heights[0] / ((heights[1] - heights[2]) / (2 * e))
        if first is None:
            return {self.to_image(y0, slope)}
        # Newton's steps failed: the second aim may still find a real chief ray, which then
        # goes on to the image; otherwise the first step that failed is named.
        y0 = self.chief_ray_by_scan(slope)
        return {first} if y0 is None else {first, self.to_image(y0, slope)}

    def to_image(self, y0, slope):
        _, failure, where = self.trace(np.array([y0]), slope, len(self.curvatures))
        return None if failure[0] == PASSES else SAID[failure[0]] % where[0]

    def chief_ray_by_scan(self, slope):
        """The height of a real ray of the field through the stop's centre, None without one."""
        y0 = np.linspace(-3000.0, 3000.0, 120001)
        heights, failure, _ = self.trace(y0, slope, self.stop)
        ok = failure == PASSES
        change = np.nonzero(ok[:-1] & ok[1:] & (np.sign(heights[:-1]) != np.sign(heights[1:])))[0]
        if change.size == 0:
            return None
        lo, hi = y0[change[0]], y0[change[0] + 1]
        for _ in range(60):
            middle = (lo + hi) / 2
            h = self.trace(np.array([lo, middle]), slope, self.stop)[0]
            lo, hi = (lo, middle) if np.sign(h[0]) != np.sign(h[1]) else (middle, hi)
        return (lo + hi) / 2


def said(block):
    """The failure trr printed for the chief ray, or None when it printed its figures."""
    m = FAILURE.search(block)
    if m:
        return m[1]
    return "failed without a reason" if "failed" in block else None


def failures(program):
    found = []
    for name in LENSES:
        lens = Lens(name)
        typed = [f"open lens public len {name} no"] + [x for a in ANGLES for x in (f"ANG {a}", "trr 1")]
        output, _ = run_session.run_typed(program, typed, [], box_answers="no")
        blocks = output.split("> trr 1")[1:]
        if len(blocks) != len(ANGLES):
            found.append(f"{name}: {len(blocks)} answers to trr for {len(ANGLES)} angles")
            continue
        for angle, block in zip(ANGLES, blocks):
            expected = lens.verdicts(angle)
            if expected == "close":
                print(f"{name} at {angle} degrees: too close to another failure to call")
                continue
            got = said(block.split("> ANG")[0])
            if got not in expected:
                found.append(f"{name} at ANG {angle}: trr 1 says {got or 'the chief ray is aimed'}, the trace " +
                             " or ".join(e or "that it is aimed and reaches the image" for e in sorted(expected, key=str)))
    return found


if __name__ == "__main__":
    sys.exit(run_session.table_verdict(failures(os.path.abspath(sys.argv[1]))))
