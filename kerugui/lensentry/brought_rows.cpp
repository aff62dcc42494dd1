#include "lensentry/brought_rows.h"

#include "base/base.h"

namespace {

// The surface the brought rows' first surface went in after; none outside brought rows.
constexpr int no_brought_rows = -1;
int brought_base = no_brought_rows;
// The surfaces named ahead of their rows: the number written and what takes the surface.
std::vector<std::pair<int, std::function<void(int)>>> named_later;

}  // namespace

brought_rows_scope::brought_rows_scope(int base) : outer_base_(brought_base), outer_later_(std::move(named_later)) {
  brought_base = base;
  named_later.clear();
}

brought_rows_scope::~brought_rows_scope() {
  for (const auto& [written, set] : named_later) set(written + brought_base);
  brought_base = outer_base_;
  named_later = std::move(outer_later_);
}

int brought_surface(int written) { return brought_base == no_brought_rows ? written : written + brought_base; }

int named_surface(int s, int n) { return n > 0 ? brought_surface(n) : s + n; }

void set_brought_surface_later(int written, std::function<void(int)> set) {
  if (brought_base != no_brought_rows) named_later.emplace_back(written, std::move(set));
}

bool before_brought_surfaces(int surface) { return brought_base != no_brought_rows && surface <= brought_base; }

int refuse_outside_brought_surfaces() {
  sink::msg_format(msg_row_outside_insertion, {});
  return status_prepared;
}
