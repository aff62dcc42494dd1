// Sags and normals of one surface along a line of its local frame.
#include <algorithm>
#include <cmath>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/ray_commands.h"

namespace {

constexpr int msg_title = -2748, msg_columns = -2749;
// Real fields (a blank and eleven characters): the point, the sag and the normal.
const column_layout sag_rows{
    "sag table", {{0, msg_columns}}, " *(--|-?\\d)", equal_columns(12, {"Y", "X", "SAG", "NY", "NX", "NZ"})};

}  // namespace

int sag_table_listing(int direction, int surface, double start, double end, double step, double fixed) {
  const surface_record& s = surface_array[surface];
  if (std::fabs(end) < 1e-40) end = s.AP;
  const double lo = std::min(start, end), hi = std::max(start, end), span = hi - lo;
  if (std::fabs(step) < 1e-40) step = span / 10;
  double rows = 1;
  if (std::fabs(step) > 1e-40) rows = std::trunc(span / step) + 1;
  if (rows > sag_table_row_limit) return 1;
  sink::msg_print(msg_title, {surface});
  sink::print_newline();
  print_column_headings(sag_rows);
  sink::print_newline();
  for (long i = 0; i < static_cast<long>(rows); ++i) {
    const double v = lo + static_cast<double>(i) * step;
    const double x = direction == 0 ? fixed : v, y = direction == 0 ? v : fixed;
    print_sag_normal_row(s, y, x);
  }
  return 0;
}
