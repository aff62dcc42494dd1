// The preview window while browsing: a click in its picture reaches the browse callback in
// the picture's user coordinates, a refusal is reported, and clicks outside browsing and
// the output windows of before are left alone.

#include <vector>

#include "gfx_fixture.h"
#include "graphics/gfx_window.h"
#include "textout/browse_list.h"
#include "textout/textout.h"

namespace {

std::vector<browse_event>& clicks() {
  static std::vector<browse_event> seen;
  return seen;
}

int refusal = 0;

int record(const browse_event& e) {
  clicks().push_back(e);
  return refusal;
}

class preview_window_test : public gfx_fixture {
 protected:
  void SetUp() override {
    gfx_fixture::SetUp();
    clicks().clear();
    refusal = 0;
  }
  void TearDown() override {
    preview_window_end();
    reset_browse_list();
    gfx_fixture::TearDown();
  }
};

TEST_F(preview_window_test, a_click_in_the_picture_arrives_in_user_coordinates) {
  preview_window_on_click(500, 300);
  EXPECT_TRUE(clicks().empty());  // not browsing: nobody listens
  preview_window_begin("Candidates", record, nullptr);
  EXPECT_EQ(gfx_output_window, gfx_preview_window);
  // A picture 20 units wide at equal scale: 1000 pixels are 20 units, 50 pixels one unit,
  // the centre pixel (500, 312.5) the origin and y growing upwards.
  gfx_view_rect user{-10, 10, -6.25, 6.25, 1};
  gfx_window(1, 0, user);
  gfx_set_output_window(1);
  preview_window_on_click(750, 212);
  ASSERT_EQ(clicks().size(), 1u);
  const browse_event& e = clicks()[0];
  EXPECT_EQ(e.kind, browse_kind_click);
  EXPECT_EQ(e.row, -1);
  EXPECT_EQ(e.text, nullptr);
  EXPECT_NEAR(e.x, 5.0, 0.05);
  EXPECT_NEAR(e.y, 2.01, 0.05);
  // The click leaves the output window the command had chosen.
  EXPECT_EQ(gfx_output_window, 1);
  EXPECT_TRUE(reports().empty());
  refusal = -427;
  preview_window_on_click(10, 10);
  EXPECT_EQ(clicks().size(), 2u);
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(preview_window_test, browsing_ends_with_the_windows_of_before) {
  open_window(3);
  const int print_target = output_window;
  preview_window_begin("Candidates", record, nullptr);
  EXPECT_EQ(output_window, 0);                      // the caller's rows go to the browse list
  preview_window_begin("Again", nullptr, nullptr);  // a second begin changes nothing
  EXPECT_EQ(browse_callback, &record);
  preview_window_end();
  EXPECT_EQ(preview_mode, 0);
  EXPECT_EQ(gfx_output_window, 3);
  EXPECT_EQ(output_window, print_target);
}

}  // namespace
