// Spread-function profiles of the plano-convex singlet: eleven samples for ten asked, the
// quarter markers of the two profiles interleaved, and the window's own redraw row.
#include <cmath>
#include <vector>

#include "analysis/spot_store.h"
#include "analysis_plot_fixture.h"
#include "graphics/list_items.h"

namespace {

// The spread frame's box window, over the whole picture.
constexpr user_limits box_window{-0.2, 1.15, -0.2, 1.3};

class spread_profiles_test : public analysis_plot_test {};

TEST_F(spread_profiles_test, ten_samples_become_eleven_with_interleaved_quarter_markers) {
  plano_convex_singlet();
  if (spot_rays == nullptr) ASSERT_EQ(alloc_spot_store(), 0);
  ASSERT_EQ(run("plot_spread_profiles 0 1 0.4 10 0 0"), 0) << printed();
  std::vector<int> first, second;
  for (const decoded_item& m : items(gfx_item_markers, box_window)) {
    ASSERT_EQ(m.points.size(), 1u);
    const int k = static_cast<int>(std::lround(m.points[0].x * 10));
    EXPECT_NEAR(m.points[0].x, k / 10.0, 1e-3);
    (first.size() < 6 ? first : second).push_back(k);
  }
  EXPECT_EQ(first, (std::vector<int>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(second, (std::vector<int>{1, 3, 5, 7, 9}));
  std::vector<int> kinds;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur))
    if (item.code == gfx_item_markers) kinds.push_back(item.payload.at(0) >> 8);
  ASSERT_EQ(kinds.size(), 11u);
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], i < 6 ? 1 : 2) << i;
  EXPECT_EQ(gfx_cur->stored_command, 812);
  EXPECT_EQ(gfx_cur->stored_arg_count, 6);
}

}  // namespace
