// The lattice step of a wavefront: what the under-sampling warning and the transfer
// function's finer lattice are judged by.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/wavefront_sampling.h"

namespace {

struct step_case {
  const char* what;
  double tilt_x, tilt_y, defocus;  // waves per unit, and waves at radius 1
  double expected;                 // largest step between neighbours, waves
};

// A square lattice of spacing 0.1 over the unit disc, points at the odd multiples of 0.05.
double lattice_step(const step_case& c) {
  lattice_wavefront front(-10, -10, 20, 20);
  for (int i = -10; i < 10; ++i)
    for (int j = -10; j < 10; ++j) {
      const double x = 0.05 + 0.1 * i, y = 0.05 + 0.1 * j;
      if (x * x + y * y > 1) continue;
      front.add(i, j, c.tilt_x * x + c.tilt_y * y + c.defocus * (x * x + y * y));
    }
  return front.largest_step();
}

TEST(wavefront_sampling, tilt_only_moves_the_image_and_defocus_steps_most_at_the_rim) {
  // Defocus d (x^2 + y^2) steps by d 0.1 (2 x + 0.1) along a row between x and x + 0.1; the
  // outermost pair of the middle rows is at x = 0.85 (x + 0.1 = 0.95 stands inside the disc
  // on the row at y = 0.05).
  const step_case cases[] = {
      {"no wavefront", 0, 0, 0, 0},
      {"a tilt of ten waves", 10, -4, 0, 0},
      {"one wave of defocus", 0, 0, 1, 0.1 * (2 * 0.85 + 0.1)},
      {"defocus under a tilt", 7, 3, 1, 0.1 * (2 * 0.85 + 0.1)},
  };
  for (const step_case& c : cases) EXPECT_NEAR(lattice_step(c), c.expected, 1e-9) << c.what;
}

TEST(wavefront_sampling, only_neighbours_count) {
  // A wave that rises and falls again along a row: no plane takes it off, and the step counts
  // only between points one place apart, not across a gap of a missing point.
  for (const int apart : {1, 2}) {
    lattice_wavefront front(0, 0, 2 * apart + 1, 3);
    front.add(0, 0, 0.0);
    front.add(apart, 0, 0.5);
    front.add(2 * apart, 0, 0.0);
    front.add(0, 2, 0.0);
    EXPECT_NEAR(front.largest_step(), apart == 1 ? 0.5 : 0.0, 1e-12) << apart;
  }
}

TEST(wavefront_sampling, sufficient_divisions_scale_the_count_by_the_step) {
  // The F/6 singlet of the session: 1.17 waves on 17.03 divisions asks for 40.
  EXPECT_EQ(sufficient_divisions(1.17, 17.03, wavefront_step_limit, 1e9), 40);
  EXPECT_EQ(sufficient_divisions(0.4, 17.03, wavefront_step_limit, 1e9), 17.03);
  EXPECT_EQ(sufficient_divisions(6.52, 64, transfer_step_limit, 128), 128);
}

}  // namespace
