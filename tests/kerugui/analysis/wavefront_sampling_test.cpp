// The lattice step of a wavefront: what the under-sampling warning and the transfer
// function's finer lattice are judged by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "analysis/spot_generation.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_sampling.h"
#include "spot_fixture.h"

namespace {

struct step_case {
  const char* what;
  double tilt_x, tilt_y, defocus;  // waves per unit, and waves at radius 1
  double expected;                 // largest step between neighbours, waves
};

// A square lattice of spacing 0.1 over the unit disc, points at the odd multiples of 0.05.
double lattice_step(const step_case& c) {
  const auto inside = [](int i, int j) {
    const double x = 0.05 + 0.1 * i, y = 0.05 + 0.1 * j;
    return x * x + y * y <= 1;
  };
  const auto wave = [&c](int i, int j) {
    const double x = 0.05 + 0.1 * i, y = 0.05 + 0.1 * j;
    return c.tilt_x * x + c.tilt_y * y + c.defocus * (x * x + y * y);
  };
  lattice_changes changes;
  for (int i = -10; i < 10; ++i)
    for (int j = -10; j < 10; ++j) {
      if (!inside(i, j)) continue;
      if (inside(i + 1, j)) changes.rows.push_back(wave(i + 1, j) - wave(i, j));
      if (inside(i, j + 1)) changes.columns.push_back(wave(i, j + 1) - wave(i, j));
    }
  return largest_step(changes, {}, 0.0);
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

TEST(wavefront_sampling, sufficient_divisions_scale_the_count_by_the_step) {
  // The F/6 singlet of the session: 1.17 waves on 17.03 divisions asks for 40.
  EXPECT_EQ(sufficient_divisions(1.17, 17.03, wavefront_step_limit, 1e9), 40);
  EXPECT_EQ(sufficient_divisions(0.4, 17.03, wavefront_step_limit, 1e9), 17.03);
  EXPECT_EQ(sufficient_divisions(6.52, 64, transfer_step_limit, 128), 128);
}

class spot_lattice_test : public spot_test {
 protected:
  // The diagram a result stands on while it lives, and whether the user's came back after.
  struct stood {
    double divisions;
    std::uint64_t serial;
  };
  stood ask(int k, std::vector<double> foci) {
    spot_diffraction_lattice lattice(k, foci);
    EXPECT_EQ(lattice.status(), 0);
    const stood on{spot_grid_divisions, spot_store_serial};
    lattice.finish();
    return on;
  }
};

// The step of the stored rays' wavefront at focus z as a box of lattice places sees it, apart
// from the walk along the store that the verdict takes: each ray, and its mirror in half-pupil
// mode, at its place with its path difference and the focus term, neighbours one place apart
// along the lines and across them.
double boxed_step(int k, double z) {
  spot_lattice lattice{};
  EXPECT_TRUE(spot_lattice_for(spot_grid_divisions, lattice));
  const double h = lattice.half_step, waves = 1000 * lens_unit_mm / wavelength_table[k].wavelength;
  const spot_focus_path focus = spot_focus_path_at(k, z);
  std::map<std::pair<long, long>, double> at;
  const spot_ray* rays = spot_rays + spot_run_start(k);
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& r = rays[i];
    const long column = std::lround((r.lattice_x / h - 1) / 2), row = std::lround((r.lattice_y / h - 1) / 2);
    const double w = (r.opd + focus.of(r)) * waves;
    at[{column, row}] = w;
    if (spot_half_pupil) at[{-column - 1, row}] = w;
  }
  lattice_changes changes;
  for (const auto& [place, w] : at) {
    if (const auto right = at.find({place.first + 1, place.second}); right != at.end())
      changes.rows.push_back(right->second - w);
    if (const auto below = at.find({place.first, place.second + 1}); below != at.end())
      changes.columns.push_back(below->second - w);
  }
  return largest_step(changes, {}, 0.0);
}

TEST_F(spot_lattice_test, the_pairs_of_neighbours_are_the_lattices_whatever_the_store_holds) {
  // The mirror 3 mm inside its focus, traced whole and in half-pupil mode; the store as traced,
  // with gaps in its lines (every third ray taken out), with a gap between lines (the middle
  // line taken out), and in no order.
  enum class store { as_traced, with_gaps, without_a_line, shuffled };
  for (const bool half : {false, true}) {
    for (const store kind : {store::as_traced, store::with_gaps, store::without_a_line, store::shuffled}) {
      paraboloid(-3);
      ASSERT_EQ(compute(17.03, half), 0);
      ASSERT_EQ(spot_half_pupil != 0, half);
      std::vector<spot_ray> kept(spot_rays, spot_rays + spot_counts[0]);
      const std::int32_t middle = kept[kept.size() / 2].lattice_y;
      if (kind == store::with_gaps)
        std::erase_if(kept, [&kept](const spot_ray& r) { return (&r - kept.data()) % 3 == 1; });
      if (kind == store::without_a_line)
        std::erase_if(kept, [middle](const spot_ray& r) { return r.lattice_y == middle; });
      if (kind == store::shuffled) std::shuffle(kept.begin(), kept.end(), std::mt19937(7));
      std::copy(kept.begin(), kept.end(), spot_rays);
      spot_counts[0] = spot_ray_count = static_cast<std::int32_t>(kept.size());
      // Other rays under the same serial would be taken for the ones judged before.
      spot_store_serial += 1000000;
      for (const double z : {0.0, 1.5, 4.0}) {
        const double expected = boxed_step(0, z);
        EXPECT_NEAR(spot_lattice_step(0, z), expected, 1e-9 * expected)
            << (half ? "half pupil, " : "whole pupil, ") << static_cast<int>(kind) << ", focus " << z;
      }
    }
  }
}

TEST_F(spot_lattice_test, the_largest_step_over_foci_is_the_largest_at_any_one_of_them) {
  // The mirror 3 mm inside its focus has some six waves of defocus: a scan through focus
  // passes through a perfect wavefront at +3, so the step falls and rises again over it. On
  // the reference sphere and on the flat reference, one wavelength and two mixed.
  struct foci_case {
    const char* what;
    std::vector<double> foci;
  };
  const foci_case cases[] = {
      {"a scan through the best focus", {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
      {"a scan on one side", {-4, -3, -2, -1, 0}},
      {"a scan ending at the best focus", {0, 0.75, 1.5, 2.25, 3}},
      {"foci out of order", {5, -2, 3, 9, 0.5}},
      {"two foci", {-1, 7}},
  };
  for (const bool sphere : {true, false}) {
    for (const bool two : {false, true}) {
      paraboloid(-3);
      if (two) type({"WV 0.58756 0.48613", "WW 1 1"});
      ASSERT_EQ(compute(17.03), 0);
      ref_sphere_mode = sphere;
      ccl_flag_clear(flag_spot_diagram_valid);
      ASSERT_EQ(compute_spot_diagram(), 0);
      const int k = two ? spot_wavelength_slots : 0;
      for (const foci_case& c : cases) {
        double largest = 0;
        for (const double z : c.foci) largest = std::max(largest, spot_lattice_step(k, z));
        EXPECT_NEAR(spot_lattice_largest_step(k, c.foci), largest, 1e-9 * largest)
            << c.what << (sphere ? ", reference sphere" : ", flat reference") << (two ? ", two wavelengths" : "");
      }
    }
  }
}

TEST_F(spot_lattice_test, a_refined_lattice_stands_in_again_until_the_diagram_or_the_focus_changes) {
  // Some six waves of defocus step by more than a wave between neighbours on 17.03 divisions.
  paraboloid(-3);
  ASSERT_EQ(compute(17.03), 0);
  const std::uint64_t users = spot_store_serial;
  const stood first = ask(0, {0.0});
  ASSERT_GT(first.divisions, 40.0);
  ASSERT_NE(first.serial, users);
  // The user's diagram is back as it was, not traced again.
  EXPECT_EQ(spot_grid_divisions, 17.03);
  EXPECT_EQ(spot_store_serial, users);
  EXPECT_TRUE(ccl_flag_test(flag_spot_diagram_valid));

  // Asked again, the finer diagram stands in as it was traced.
  const stood again = ask(0, {0.0});
  EXPECT_EQ(again.divisions, first.divisions);
  EXPECT_EQ(again.serial, first.serial);
  EXPECT_EQ(spot_store_serial, users);

  // At the best focus the wavefront is flat: the user's lattice does, whatever was kept.
  const stood focused = ask(0, {3.0});
  EXPECT_EQ(focused.divisions, 17.03);
  EXPECT_EQ(focused.serial, users);

  // A new diagram of the same lens (the object point set again) is traced on anew.
  ASSERT_EQ(compute(17.03), 0);
  const stood retraced = ask(0, {0.0});
  EXPECT_EQ(retraced.divisions, first.divisions);
  EXPECT_NE(retraced.serial, first.serial);

  // Another lens asks for its own lattice.
  paraboloid(-6);
  ASSERT_EQ(compute(17.03), 0);
  EXPECT_GT(ask(0, {0.0}).divisions, first.divisions);
}

}  // namespace
