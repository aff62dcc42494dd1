#include "analysis_plot_fixture.h"

#include <QImage>
#include <algorithm>

#include "anagraphics/anagraphics.h"
#include "ccl/ccl_flags.h"
#include "ccl/messages.h"
#include "graphics/list_items.h"
#include "graphics/stroke_font.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "raytrace/ray_trace.h"

namespace {

constexpr int width = 1000;
constexpr int height = 625;
// Device space of the default aspect 0.625: 20480 x 12800 units about the centre.
constexpr double device_a = 10240, device_b = 6400;

user_point to_user(int dx, int dy, const user_limits& w) {
  return {w.x0 + (dx + device_a - 0.5) / (2 * device_a - 1) * (w.x1 - w.x0),
          w.y1 - (dy + device_b - 0.5) / (2 * device_b - 1) * (w.y1 - w.y0)};
}

}  // namespace

void analysis_plot_test::SetUp() {
  lens_entry_test::SetUp();
  gfx_reset_subsystem();
  ASSERT_EQ(amo_load_messages(), 0);
  ASSERT_EQ(gfx_load_stroke_font(), 0);
  create_graphics_palette(KERU_SOURCE_DIR "/public/ccl/palette.txt", false);
  window_.attach(width, height);
  register_anagraphics_builtins();
  reset_ray_trace();
  std::fill(ref_ray_settings, ref_ray_settings + 5, 0.0);
  for (int flag : {7, 45, 89}) ccl_flag_clear(flag);
  set_pref_real(pref_graphics_scale, 0);
}

void analysis_plot_test::TearDown() {
  gfx_reset_subsystem();
  lens_entry_test::TearDown();
}

void analysis_plot_test::plano_convex_singlet(const std::string& more) {
  type({"LEN NEW \"plano-convex\"", "EBR 10", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "TH 90",
        "PY 0", "END 3"});
  if (!more.empty()) type({more});
}

std::vector<decoded_item> analysis_plot_test::items(int code, const user_limits& window) {
  std::vector<decoded_item> out;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code != code) continue;
    decoded_item d{code, {}};
    const std::size_t first = code == gfx_item_markers ? 1 : 0;
    for (std::size_t k = first; k + 1 < item.payload.size(); k += 2)
      d.points.push_back(to_user(item.payload[k], item.payload[k + 1], window));
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<decoded_item> analysis_plot_test::curves(const user_limits& window, std::size_t min_points) {
  std::vector<decoded_item> out;
  for (decoded_item& d : items(gfx_item_polyline, window))
    if (d.points.size() >= min_points) out.push_back(std::move(d));
  return out;
}

std::vector<coloured_polyline> analysis_plot_test::coloured_polylines(const user_limits& window) {
  std::vector<coloured_polyline> out;
  int colour = 0, fill = 0;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code == gfx_item_colour) colour = item.value;
    if (item.code == gfx_item_fill_colour) fill = item.value;
    if (item.code != gfx_item_polyline) continue;
    coloured_polyline d{colour, fill, {}};
    for (std::size_t k = 0; k + 1 < item.payload.size(); k += 2)
      d.points.push_back(to_user(item.payload[k], item.payload[k + 1], window));
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<std::string> analysis_plot_test::texts() {
  std::vector<std::string> out;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    // A text laid out for the window's shape away from its point keeps its offsets too.
    if (item.code != gfx_item_text && item.code != gfx_item_rotated_text) continue;
    std::string text;
    for (std::size_t k = item.code == gfx_item_text ? 2 : 4; k < item.payload.size(); ++k) {
      const int word = item.payload[k] & 0xFFFF;
      for (int c : {word & 0xFF, word >> 8})
        if (c != 0) text += static_cast<char>(c);
    }
    out.push_back(text);
  }
  return out;
}
