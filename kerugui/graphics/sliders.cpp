// The slider records: definition, ranges, texts, lookup by key and the handling of one
// scroll event, which calls the owner and then repaints what the owner drew.
#include "graphics/sliders.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_state.h"
#include "textout/textout.h"

std::array<slider_record, slider_capacity> slider_records;
int slider_update_active = 0;
std::array<std::uint8_t, gfx_window_count> slider_repaint_pending{};
std::array<std::uint8_t, gfx_window_count> slider_erase_pending{};

namespace {

constexpr int status_all_in_use = -110;
constexpr int status_no_key = -111;
constexpr int command_resolve_path = 253;
constexpr int builtin_resolve_path = 56;
constexpr int builtin_column_choices = 55;

int round_half_away(double x) { return static_cast<int>(std::lround(x)); }

slider_record* find_key(int key) {
  for (slider_record& s : slider_records)
    if (s.key == key) return &s;
  return nullptr;
}

int number_of(const slider_record& s) { return static_cast<int>(&s - slider_records.data()); }

void set_integer_range(slider_record& s, double minimum, double maximum, double value) {
  const int lo = round_half_away(minimum);
  int hi = round_half_away(maximum);
  if (lo == hi) hi = lo + 1;
  const int n = hi - lo;
  s.page = std::max(n / 10, 1);
  s.offset = lo;
  s.base = 0;
  s.step = 1;
  s.position = std::clamp(round_half_away(value), lo, hi) - lo;
  slider_panel_thumb(number_of(s), 0, n, s.position);
}

void set_real_range(slider_record& s, double minimum, double maximum, double value) {
  if (s.positions == 0) s.positions = 200;
  const int n = s.positions;
  s.page = 10;
  const int p0 = maximum > minimum ? static_cast<int>(std::trunc((value - minimum) * n / (maximum - minimum))) : 0;
  s.position = p0;
  s.offset = -p0;
  s.base = value;
  s.step = p0 != 0 ? (value - minimum) / p0 : (maximum - minimum) / n;
  slider_panel_thumb(number_of(s), 0, n, p0);
}

// Fills the labels of a list slider from a column of a database file, through the
// database's own built-ins, leaving the run time's call as it was.
int load_labels(slider_record& s, const std::string& file, int column) {
  std::vector<char> name(file.begin(), file.end());
  name.push_back('\0');
  ccl_value** args = reset_scratch_arguments();
  args[0]->type = ccl_type_char;
  args[0]->dim1 = static_cast<std::int16_t>(std::min<std::size_t>(name.size(), 32767));
  args[0]->value.p = name.data();
  args[1]->type = ccl_type_int;
  args[1]->value.i = std::max(column, 0);
  int status = ccl_call_builtin(command_resolve_path, std::span(args, 2), [] {
    const int resolved = ccl_builtin_table[builtin_resolve_path] ? ccl_builtin_table[builtin_resolve_path]() : -2;
    if (resolved != 0) return resolved;
    return ccl_builtin_table[builtin_column_choices] ? ccl_builtin_table[builtin_column_choices]() : -2;
  });
  if (status == 0) {
    s.labels.clear();
    for (int i = 0; i < ccl_list_count; ++i)
      s.labels.emplace_back(ccl_list[static_cast<size_t>(i)].name ? ccl_list[static_cast<size_t>(i)].name : "");
    if (s.labels.empty()) status = status_no_room;
  }
  return status;
}

void free_record(slider_record& s) {
  slider_panel_show(number_of(s), false);
  s.key = 0;
  s.labels.clear();
  s.callback = nullptr;
}

// Erases and repaints the windows the callback drew into, window by window.
void repaint_changed_windows() {
  for (int n = 1; n < gfx_window_count; ++n) {
    const bool erase = slider_erase_pending[static_cast<size_t>(n)] != 0;
    if (!erase && !slider_repaint_pending[static_cast<size_t>(n)]) continue;
    if (!gfx_windows[static_cast<size_t>(n)].attached) continue;
    platform::DeviceContext* dc = gfx_set_output_window(n);
    if (!dc) continue;
    gfx_end_pending();
    gfx_deferred = 0;
    gfx_paint_now = 1;
    gfx_fill_background(*dc);
    gfx_replay(*dc, 0);
    gfx_update_ui_state();
  }
}

}  // namespace

double slider_value_at(const slider_record& s, int position) { return (position + s.offset) * s.step + s.base; }

int slider_define(int kind, int track, int key, const std::string& caption, slider_callback callback, double minimum,
                  double maximum, double value, int count, const std::string& file) {
  if (slider_window_shown()) slider_hide_all();
  const auto free_slot =
      std::find_if(slider_records.begin(), slider_records.end(), [](const slider_record& s) { return s.key == 0; });
  if (free_slot == slider_records.end()) return status_all_in_use;
  slider_record& s = *free_slot;
  const int i = number_of(s);
  slider_window();
  slider_panel_caption(i, caption);
  s.kind = kind;
  s.positions = kind == slider_real_positions ? std::max(count, 0) : 0;
  s.labels.clear();
  if (kind == slider_list) {
    const int status = load_labels(s, file, count);
    if (status != 0) {
      s.labels.clear();
      return status;
    }
    s.positions = static_cast<int>(s.labels.size());
    minimum = 1;
    maximum = static_cast<double>(s.labels.size());
  }
  slider_panel_step_control(i, kind == slider_real_stepped);
  slider_set_range(i, kind, minimum, maximum, value);
  s.key = key;
  s.callback = callback;
  s.track = track != 0 ? 1 : 0;
  return i;
}

void slider_set_range(int slider, int kind, double minimum, double maximum, double value) {
  if (slider < 0 || slider >= slider_capacity) return;
  slider_record& s = slider_records[static_cast<size_t>(slider)];
  if (minimum > maximum) std::swap(minimum, maximum);
  value = std::clamp(value, minimum, maximum);
  if (kind == slider_integer || kind == slider_list) set_integer_range(s, minimum, maximum, value);
  else set_real_range(s, minimum, maximum, value);
  slider_show_caption(slider);
}

void slider_show_caption(int slider) {
  if (slider < 0 || slider >= slider_capacity) return;
  const slider_record& s = slider_records[static_cast<size_t>(slider)];
  std::string value_text;
  std::string step_text;
  const int number = s.position + s.offset;
  if (s.kind == slider_list) {
    // A list of one label has the range 0..1: its second position still names label 1.
    const int label = std::clamp(number, 1, std::max(static_cast<int>(s.labels.size()), 1));
    if (!s.labels.empty()) value_text = s.labels[static_cast<size_t>(label - 1)];
  } else if (s.kind == slider_integer) {
    value_text = std::to_string(number);
  } else {
    value_text = format_number(slider_value_at(s, s.position), 0, 0);
    if (s.kind != slider_real_positions) step_text = std::string("Step ") + format_number(s.step, 5, 0);
  }
  slider_panel_texts(slider, value_text, step_text);
}

int slider_set_by_key(int key, int kind, double minimum, double maximum, double value) {
  slider_record* s = find_key(key);
  if (!s) return status_no_key;
  const int i = number_of(*s);
  if (kind == slider_list) {
    const int lo = s->offset;
    const int last = lo + std::max(static_cast<int>(s->labels.size()), 1) - 1;
    s->position = std::clamp(round_half_away(value), lo, last) - lo;
    s->base = 0;
    s->step = 1;
    slider_panel_thumb(i, 0, std::max(last - lo, 1), s->position);
    slider_show_caption(i);
    return 0;
  }
  // The slider keeps its kind; the given one chooses the computation.
  const int own_kind = s->kind;
  s->kind = kind;
  if (minimum > maximum) std::swap(minimum, maximum);
  value = std::clamp(value, minimum, maximum);
  if (kind == slider_integer) set_integer_range(*s, minimum, maximum, value);
  else set_real_range(*s, minimum, maximum, value);
  s->kind = own_kind;
  slider_show_caption(i);
  return 0;
}

int slider_value_by_key(int key, double& value) {
  const slider_record* s = find_key(key);
  if (!s) return status_no_key;
  value = slider_value_at(*s, slider_panel_thumb_position(number_of(*s)));
  if (s->kind == slider_list)
    value = std::clamp(value, 1.0, static_cast<double>(std::max<std::size_t>(s->labels.size(), 1)));
  return 0;
}

void slider_window_arrange() {
  int y = 0;
  int used = 0;
  // Placed while hidden, the window sizes its client only when asked to.
  platform::settle_geometry(slider_window());
  const int width = platform::client_rect(slider_window()).width();
  for (int i = 0; i < slider_capacity; ++i) {
    if (slider_records[static_cast<size_t>(i)].key == 0) continue;
    slider_panel_place(i, y, width);
    y += slider_panel_height();
    ++used;
  }
  if (used == 0) return;
  slider_window_fit(width, y);
  for (int i = 0; i < slider_capacity; ++i)
    if (slider_records[static_cast<size_t>(i)].key != 0) slider_panel_show(i, true);
  slider_window_show(true);
}

void slider_hide_all() {
  if (slider_window_shown()) slider_window_show(false);
  for (slider_record& s : slider_records)
    if (s.key != 0 || !s.labels.empty()) free_record(s);
}

void slider_rename_by_key(int key, const std::string& caption) {
  if (key == 0) return;
  if (const slider_record* s = find_key(key)) slider_panel_caption(number_of(*s), caption);
}

void slider_remove_by_key(int key) {
  slider_record* s = key == 0 ? nullptr : find_key(key);
  if (!s) return;
  free_record(*s);
  const bool any =
      std::any_of(slider_records.begin(), slider_records.end(), [](const slider_record& r) { return r.key != 0; });
  if (!any) slider_hide_all();
  else if (slider_window_shown()) slider_window_arrange();
}

void slider_on_scroll(int slider, int code, int thumb, int step_change) {
  if (slider < 0 || slider >= slider_capacity || slider_update_active) return;
  if (slider_input_busy_hook && slider_input_busy_hook()) return;
  slider_record& s = slider_records[static_cast<size_t>(slider)];
  if (s.key == 0) return;
  const int lo = 0;
  const int hi = slider_panel_range_high(slider);
  if (step_change != 0) {
    if (s.kind != slider_real_stepped) return;
    const double v = slider_value_at(s, s.position);
    s.step *= step_change == 1 ? 10 : 0.1;
    s.position = 100;
    s.offset = -100;
    s.base = v;
    slider_panel_thumb(slider, lo, hi, 100);
    slider_show_caption(slider);
    return;
  }
  int position = s.position;
  switch (code) {
    case 0: position = std::max(position - 1, lo); break;
    case 1: position = std::min(position + 1, hi); break;
    case 2: position = std::max(position - s.page, lo); break;
    case 3: position = std::min(position + s.page, hi); break;
    case 4:
    case 5: position = std::clamp(thumb, lo, hi); break;
    default: break;
  }
  if (position == s.position || (code == 5 && s.track == 0)) return;

  slider_update_active = 1;
  const int kept_output = gfx_output_window;
  s.position = position;
  const double value = slider_value_at(s, position);
  gfx_paint_now = 0;
  ccl_reset_interpreter();
  slider_repaint_pending.fill(0);
  slider_erase_pending.fill(0);
  if (kept_output > 0 && gfx_cur && gfx_cur->list_mark >= 0) gfx_paint_now = 1;
  else if (kept_output > 0) slider_repaint_pending[static_cast<size_t>(kept_output)] = 1;
  const int status = s.callback ? s.callback(slider, s.key, value) : 0;
  repaint_changed_windows();
  gfx_set_output_window(kept_output > 0 ? kept_output : 0);
  gfx_paint_now = 1;
  slider_panel_thumb(slider, lo, hi, s.position);
  slider_show_caption(slider);
  if (status != 0) {
    ccl_current_call = -1;
    msg_report_error(status);
  }
  slider_update_active = 0;
}
