#include "lensentry/brought_rows.h"

#include "base/base.h"

namespace {

// The surface the brought rows' first surface went in after; none outside brought rows.
constexpr int no_brought_rows = -1;
int brought_base = no_brought_rows;
// The surfaces named ahead of their rows.
std::vector<brought_name> named_later;
int refused_outside = 0;

}  // namespace

brought_rows_scope::brought_rows_scope(int base) : outer_base_(brought_base), outer_later_(std::move(named_later)) {
  brought_base = base;
  named_later.clear();
}

brought_rows_scope::~brought_rows_scope() {
  brought_base = outer_base_;
  named_later = std::move(outer_later_);
}

brought_name_past brought_rows_scope::settle(int count) {
  const std::vector<brought_name> names = std::move(named_later);
  named_later.clear();
  for (const brought_name& name : names) {
    if (name.named > count + 1) return {name.on, name.named, count};
    if (name.named <= name.on) return {name.on, name.named, count, true};
  }
  for (const brought_name& name : names) name.set(name.named + brought_base);
  return {};
}

int refuse_named_past(const brought_name_past& past) {
  if (past.back) sink::msg_format(msg_skip_back_brought_surfaces, {past.on, past.named});
  else sink::msg_format(msg_named_past_brought_surfaces, {past.on, past.named, past.count});
  return status_prepared;
}

int brought_surface(int written) { return brought_base == no_brought_rows ? written : written + brought_base; }

int named_surface(int s, int n) { return n > 0 ? brought_surface(n) : s + n; }

void set_brought_surface_later(int on, int written, std::function<void(int)> set) {
  if (brought_base != no_brought_rows) named_later.push_back({on - brought_base, written, std::move(set)});
}

bool before_brought_surfaces(int surface) { return brought_base != no_brought_rows && surface <= brought_base; }

int rows_refused_outside() { return refused_outside; }

int refuse_outside_brought_surfaces() {
  ++refused_outside;
  sink::msg_format(msg_row_outside_insertion, {});
  return status_prepared;
}
