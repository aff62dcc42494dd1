// Spread-function profiles of the plano-convex singlet: eleven samples for ten asked, the
// quarter markers of the two profiles interleaved, and the window's own redraw row.
#include <cmath>
#include <vector>

#include "anagraphics/profile_stack.h"
#include "analysis/spot_store.h"
#include "analysis_plot_fixture.h"
#include "graphics/list_items.h"

namespace {

// The spread frame's box window, over the whole picture.
constexpr user_limits box_window{-0.2, 1.15, -0.2, 1.3};

class spread_profiles_test : public analysis_plot_test {};

TEST_F(spread_profiles_test, ten_samples_become_eleven_with_interleaved_quarter_markers) {
  plano_convex_singlet();
  if (spot_rays == nullptr) {
    ASSERT_EQ(alloc_spot_store(), 0);
  }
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

namespace {

// The profile stack's user window over the whole picture.
constexpr user_limits stack_window{-2800, 28920, -3000, 27000};

class profile_stack_test : public analysis_plot_test {};

TEST_F(profile_stack_test, back_profiles_are_hidden_where_front_ones_rise_higher) {
  plano_convex_singlet();
  gfx_ensure_output_window();
  set_profile_stack_window();
  profile_stack stack(20, 1000);
  // Front: a plateau 5000 high over columns 1..5. Middle: lower everywhere, wholly hidden
  // but for its last column, which is new. Back: a peak that rises above the plateau in
  // its middle only.
  stack.draw({0.5, 0.5, 0.5, 0.5, 0.5}, 1, 0);
  stack.draw({0.2, 0.2, 0.2, 0.2, 0.2}, 2, 1000);
  stack.draw({0.0, 0.3, 0.7, 0.3, 0.0}, 1, 2000);
  gfx_flush(0);
  std::vector<std::vector<user_point>> lines;
  for (const decoded_item& d : curves(stack_window, 2)) lines.push_back(d.points);
  const auto near = [](const user_point& p, double x, double y) {
    return std::fabs(p.x - x) < 20 && std::fabs(p.y - y) < 20;
  };
  // The front profile from its baseline up and along, closed down again.
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ(lines[0].size(), 7u);
  EXPECT_TRUE(near(lines[0][0], 1000, 0));
  EXPECT_TRUE(near(lines[0][5], 5000, 5000));
  EXPECT_TRUE(near(lines[0][6], 5000, 0));
  // No point of a later profile lies under the plateau within its columns, apart from the
  // closing lines down to a baseline at the last column.
  for (std::size_t i = 1; i < lines.size(); ++i)
    for (const user_point& p : lines[i])
      if (p.x > 1020 && p.x < 4980) {
        EXPECT_GE(p.y, 5000 - 20) << i << ": " << p.x << " " << p.y;
      }
  // The back peak shows: its top at column 3 is drawn.
  bool peak = false;
  for (const auto& l : lines)
    for (const user_point& p : l) peak = peak || near(p, 3000, 9000);
  EXPECT_TRUE(peak);
}

TEST_F(profile_stack_test, five_points_become_seven_profiles_of_twenty_five_values) {
  plano_convex_singlet();
  if (spot_rays == nullptr) {
    ASSERT_EQ(alloc_spot_store(), 0);
  }
  ASSERT_EQ(run("plot_spread_perspective 1 0 0 0 5 0 0"), 0) << printed();
  // The front profile is drawn whole: from its baseline, 25 values at columns 1..25 of width
  // 5120 / 6, and down again.
  const std::vector<decoded_item> lines = curves(stack_window, 20);
  ASSERT_FALSE(lines.empty());
  const std::vector<user_point>& front = lines[0].points;
  ASSERT_EQ(front.size(), 27u);
  for (int k = 1; k <= 25; ++k) EXPECT_NEAR(front[static_cast<std::size_t>(k)].x, k * 5120.0 / 6, 20) << k;
  EXPECT_NEAR(front.back().y, 0, 20);
  EXPECT_EQ(gfx_cur->stored_command, 818);
  EXPECT_EQ(gfx_cur->stored_arg_count, 13);
}

}  // namespace
