// The preview of a catalog lens: its line in the status line and its profile in the
// preview window, drawn from the record itself so that the user sees the lens before it
// touches the current lens.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "graphics/graphics.h"
#include "lensfiles/stock_lens_catalog.h"
#include "textout/textout.h"

namespace {

constexpr int msg_lens_status = -428;
constexpr int msg_ten_units = -430;
constexpr int most_previewed = 10;
constexpr int steps_per_side = 15;
constexpr double preview_aspect = 0.625;

struct preview_surface {
  double curvature = 0, conic = 0, thickness = 0, aperture = 0;
  int asphere_kind = 0;  // 1 even terms r^2 .. r^18, 2 every power r^1 .. r^9
  std::array<double, 9> coefficients{};
  bool glass_after = false;
};

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

double sag(const preview_surface& s, double y) {
  const double arg = 1 - (1 + s.conic) * s.curvature * s.curvature * y * y;
  double z = s.curvature * y * y / (1 + std::sqrt(std::max(arg, 0.0)));
  const double r = std::fabs(y);
  for (int i = 0; i < 9; ++i) {
    if (s.asphere_kind == 1) z += s.coefficients[static_cast<std::size_t>(i)] * std::pow(r, 2 * i + 2);
    else if (s.asphere_kind == 2) z += s.coefficients[static_cast<std::size_t>(i)] * std::pow(r, i + 1);
  }
  return z;
}

// The surfaces of a record, at most the first ten; every aperture starts at half the
// catalog diameter.
std::vector<preview_surface> preview_surfaces(const std::string& record, double half_diameter) {
  std::vector<preview_surface> table(1);
  table[0].aperture = half_diameter;
  for (const std::string& item : catalog_record_items(record)) {
    const std::string key = catalog_item_keyword(item);
    const std::string value = catalog_item_value(item);
    if (key == "NXT") {
      if (static_cast<int>(table.size()) == most_previewed) break;
      table.emplace_back().aperture = half_diameter;
      continue;
    }
    preview_surface& s = table.back();
    if (key == "RD") {
      const double rd = number(value);
      s.curvature = std::fabs(rd) <= 1e-40 ? 0.0 : 1 / rd;
    } else if (key == "CC") {
      s.conic = number(value);
    } else if (key == "ASP") {
      s.asphere_kind = value == "ASR" ? 1 : value == "ARA" ? 2 : s.asphere_kind;
    } else if (key.size() == 3 && key[0] == 'A' && key[1] == 'S' && key[2] >= '0' && key[2] <= '8') {
      s.coefficients[static_cast<std::size_t>(key[2] - '0')] = number(value);
    } else if (key == "TH") {
      s.thickness = number(value);
    } else if (key == "AP") {
      s.aperture = std::fabs(number(value));
    } else if (key == "GLA" || key == "GLF") {
      s.glass_after = value != "AIR";
    }
  }
  // Both faces of a piece of glass are cut to the larger aperture.
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i].glass_after)
      table[i].aperture = table[i + 1].aperture = std::max(table[i].aperture, table[i + 1].aperture);
  return table;
}

double picture_height(double diameter) {
  if (diameter <= 10) return 5.4;
  if (diameter <= 30) return 16.2;
  if (diameter <= 90) return 48.6;
  return 80;
}

void draw_profile(const std::vector<preview_surface>& table, double diameter) {
  const double height = picture_height(diameter);
  const double width = height / preview_aspect;
  gfx_view_rect user{-width / 2, width / 2, -height / 2, height / 2, 1};
  gfx_window(1, 0, user);
  double length = 0;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) length += table[i].thickness;
  std::vector<double> vertex(table.size());
  double z = -length / 2;
  for (std::size_t i = 0; i < table.size(); ++i) {
    vertex[i] = z;
    z += table[i].thickness;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const preview_surface& s = table[i];
    std::array<double, 2 * steps_per_side + 1> xs{}, ys{};
    for (int k = 0; k <= 2 * steps_per_side; ++k) {
      const double y = s.aperture * (k - steps_per_side) / steps_per_side;
      xs[static_cast<std::size_t>(k)] = vertex[i] + sag(s, y);
      ys[static_cast<std::size_t>(k)] = y;
    }
    gfx_polyline_points(xs.data(), ys.data(), static_cast<int>(xs.size()), 1);
    if (!s.glass_after || i + 1 == table.size()) continue;
    for (const double edge : {s.aperture, -s.aperture}) {
      gfx_move(vertex[i] + sag(s, edge), edge);
      gfx_draw(vertex[i + 1] + sag(table[i + 1], edge), edge);
    }
  }
  const double bar_x = -width / 2 + 0.05 * width, bar_y = -height / 2 + 0.08 * height;
  gfx_move(bar_x, bar_y);
  gfx_draw_rel(10, 0);
  gfx_move(bar_x, bar_y + 0.03 * height);
  gfx_text_out(sink::msg_text(msg_ten_units));
  gfx_flush(0);
}

bool preview_drawable() {
  if (!preview_mode) return false;
  gfx_set_output_window(gfx_preview_window);
  return gfx_clear(0) == 0;
}

}  // namespace

void show_catalog_lens() {
  if (lens_catalog.selected < 0) {
    clear_catalog_preview();
    return;
  }
  const catalog_lens_entry& e = lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)];
  msg_status(msg_lens_status, {vendor_text(e.part_name).c_str(), e.part_name, e.diameter / 1000.0,
                               e.focal_length / 1000.0, e.third_value / 1000.0});
  std::string record;
  if (!read_catalog_record(lens_catalog.selected, record)) return;
  const std::vector<preview_surface> table = preview_surfaces(record, e.diameter / 2000.0);
  lens_catalog.previewed_surfaces = static_cast<int>(table.size());
  if (preview_drawable()) draw_profile(table, e.diameter / 1000.0);
}

void clear_catalog_preview() {
  lens_catalog.previewed_surfaces = 0;
  if (preview_drawable()) gfx_flush(0);
  msg_status(msg_no_catalog_lens);
}
