// The preview of a catalog lens: its line in the status line and its profile in the
// preview window, drawn from the record read as its insertion reads it, so that the user sees
// the lens that would be inserted before it touches the current lens.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <strings.h>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lensentry/lensentry.h"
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

constexpr int asphere_choice_asr = 1, asphere_choice_ara = 12;

// A written-out number of the call, 0 for any other argument.
double number(const ccl_constant_call& call, std::size_t i) {
  if (i >= call.arguments.size() || call.arguments[i].kind != ccl_constant_argument::number) return 0;
  return call.arguments[i].value;
}

bool names_air(const ccl_constant_call& call) {
  return call.arguments.size() >= 2 && call.arguments[1].kind == ccl_constant_argument::text &&
         strcasecmp(call.arguments[1].characters.c_str(), "AIR") == 0;
}

void apply(const ccl_constant_call& call, preview_surface& s) {
  const int c = call.command;
  if (c >= cmd_rd && c <= cmd_rtf) {
    const double rd = number(call, 0);
    s.curvature = std::fabs(rd) <= 1e-40 ? 0.0 : 1 / rd;
  } else if (c >= cmd_cv && c <= cmd_cv_kind7) {
    s.curvature = number(call, 0);
  } else if (c == cmd_cc) {
    s.conic = number(call, 0);
  } else if (c == cmd_asp) {
    const double kind = number(call, 0);
    s.asphere_kind = kind == asphere_choice_asr ? 1 : kind == asphere_choice_ara ? 2 : s.asphere_kind;
  } else if (c == cmd_as) {
    const double index = number(call, 0);
    if (index >= 0 && index < double(s.coefficients.size()))
      s.coefficients[static_cast<std::size_t>(index)] = number(call, 1);
  } else if (c == cmd_th || c == cmd_thf) {
    s.thickness = number(call, 0);
  } else if (c == cmd_ap || c == cmd_apf) {
    s.aperture = std::fabs(number(call, 1));
  } else if (c == cmd_gla || c == cmd_glf) {
    s.glass_after = !names_air(call);
  } else if (c == cmd_air || c == cmd_aif) {
    s.glass_after = false;
  }
}

// The record as the insertion reads it: in lens entry's context whatever was typed last, so
// that GLA N-BK7 is a glass and not an expression.
lens_rows_reading read_record_rows(const std::string& record) {
  const bool pushed = ccl_enter_context('L');
  lens_rows_reading rows = read_lens_rows(record, outside_stock_lens);
  if (pushed) ccl_pop_context();
  return rows;
}

// The surfaces of a record, at most the first ten, from the calls the insertion would run;
// none for a record the insertion refuses. Every aperture starts at half the catalog diameter.
std::vector<preview_surface> preview_surfaces(const std::string& record, double half_diameter) {
  const lens_rows_reading rows = read_record_rows(record);
  if (rows.failed()) return {};
  std::vector<preview_surface> table(1);
  table[0].aperture = half_diameter;
  for (const ccl_constant_call& call : rows.reading.calls) {
    if (next_surface_row(call)) {
      if (static_cast<int>(table.size()) == most_previewed) break;
      table.emplace_back().aperture = half_diameter;
      continue;
    }
    apply(call, table.back());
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
  const std::vector<preview_surface> table = read_catalog_record(lens_catalog.selected, record)
                                                 ? preview_surfaces(record, e.diameter / 2000.0)
                                                 : std::vector<preview_surface>{};
  lens_catalog.previewed_surfaces = static_cast<int>(table.size());
  // A record that cannot be read or that would not insert leaves the window empty.
  if (!preview_drawable()) return;
  if (table.empty()) gfx_flush(0);
  else draw_profile(table, e.diameter / 1000.0);
}

void clear_catalog_preview() {
  lens_catalog.previewed_surfaces = 0;
  if (preview_drawable()) gfx_flush(0);
  msg_status(msg_no_catalog_lens);
}
