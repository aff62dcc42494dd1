// Values a sheet's cell holds but its setting cannot take: refused in words that name the
// cell by the label the sheet prints before it, what it takes and the value typed, so that
// nothing typed vanishes without a word.

#include <cmath>
#include <limits>
#include <string>

#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"

namespace {

constexpr int msg_range = -3877, msg_at_least = -3878, msg_not_positive = -3960;

std::string number_text(double v) { return format_number(v, 2, 0); }

}  // namespace

std::string cell_label_text(int label) { return msg_lookup(label, nullptr); }

int refuse_cell_range(int label, int low, int high, int value) {
  msg_format(msg_range, {cell_label_text(label), low, high, value});
  return status_prepared;
}

int refuse_cell_below(int label, double least, double value) {
  msg_format(msg_at_least, {cell_label_text(label), number_text(least), number_text(value)});
  return status_prepared;
}

int refuse_cell_below(int label, int least, int value) {
  msg_format(msg_at_least, {cell_label_text(label), std::to_string(least), std::to_string(value)});
  return status_prepared;
}

int refuse_cell_not_positive(int label, double value) {
  msg_format(msg_not_positive, {cell_label_text(label), number_text(value)});
  return status_prepared;
}

int cell_event_int(const cell_event_record& e) {
  if (e.value_type == 1) return e.value.i;
  const double v = e.value.d;
  if (std::isnan(v)) return 0;
  constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
  return v <= lowest ? std::numeric_limits<int>::min() : v >= highest ? std::numeric_limits<int>::max() : static_cast<int>(v);
}
