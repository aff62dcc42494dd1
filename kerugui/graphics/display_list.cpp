// Writing a window's display list: room for items, growth in steps of at least 16000
// words, the mark that lets a picture be partly taken back, and deferred painting.

#include <algorithm>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_state.h"
#include "textout/textout.h"
#include "numerics/memory.h"

namespace {

constexpr int list_step = 16000;

}  // namespace

gfx_realloc_fn gfx_list_realloc = &mem_realloc;

void gfx_show_message(int number, int n) {
  const std::string text = format_message(msg_text(number), {gfx_window_name(n)});
  sink::text_box(text.c_str());
}

int gfx_report_prepared(int number, const std::string& file_name) {
  sink::msg_format(number, file_name.c_str());
  return status_prepared;
}

int gfx_report_write_failure(const std::string& file_name, int error) {
  sink::msg_format(msg_cannot_write_file, file_name.c_str(), write_failure_reason(file_name, error).c_str());
  return status_prepared;
}

bool gfx_allocate_list(graphics_window_record& w) {
  if (w.list_start) return true;
  void* p = gfx_list_realloc(nullptr, list_step, 2);
  if (!p) return false;
  w.list_start = static_cast<int16_t*>(p);
  w.list_capacity = list_step;
  w.list_limit = list_step - 2;
  w.list_end = 0;
  w.list_mark = -1;
  w.list_start[0] = 0;
  ++w.list_version;
  return true;
}

void gfx_free_list(graphics_window_record& w) {
  w.list_start = mem_free(w.list_start);
  w.list_capacity = w.list_limit = w.list_end = 0;
  w.list_mark = -1;
  ++w.list_version;
}

int gfx_dl_ensure(int n) {
  graphics_window_record& w = *gfx_cur;
  if (!w.list_start && !gfx_allocate_list(w)) {
    if (!gfx_state.dl_failed) {
      gfx_state.dl_failed = 1;
      w.incomplete = true;
      gfx_show_message(msg_display_list_full, gfx_output_window);
    }
    return -1;
  }
  if (w.list_end + n < w.list_limit) return 0;
  if (gfx_state.dl_failed) return -1;
  const int d = std::max(n, list_step);
  void* p = gfx_list_realloc(w.list_start, w.list_capacity + d, 2);
  if (!p) {
    gfx_state.dl_failed = 1;
    w.incomplete = true;
    gfx_show_message(msg_display_list_full, gfx_output_window);
    return -1;
  }
  // Offsets rather than pointers: the end and the mark keep their places in the new block.
  w.list_start = static_cast<int16_t*>(p);
  w.list_capacity += d;
  w.list_limit = w.list_capacity - 2;
  return 0;
}

int gfx_reserve(int n) {
  graphics_window_record& w = *gfx_cur;
  if (n + 2 < w.list_capacity) return 0;
  int m = n - w.list_end / 2;
  if (m <= 0) m = list_step;
  return gfx_dl_ensure(m + 2);
}

void gfx_dl_put(int word) {
  graphics_window_record& w = *gfx_cur;
  w.list_start[w.list_end++] = static_cast<int16_t>(word);
}

void gfx_dl_put_points(const gfx_device_point* points, int m, int32_t dx, int32_t dy) {
  graphics_window_record& w = *gfx_cur;
  int16_t* out = w.list_start + w.list_end;
  for (int i = 0; i < m; ++i) {
    out[2 * i] = static_cast<int16_t>(points[i].x - dx);
    out[2 * i + 1] = static_cast<int16_t>(points[i].y - dy);
  }
  w.list_end += 2 * m;
}

void gfx_dl_terminate() {
  graphics_window_record& w = *gfx_cur;
  w.list_start[w.list_end] = 0;
  ++w.list_version;
}

void gfx_dl_state_item(int code, int value) {
  if (gfx_replaying || gfx_dl_ensure(1) != 0) return;
  gfx_dl_put(code | (value & 0x7FF));
  gfx_dl_terminate();
}

void gfx_mark() {
  if (!gfx_cur) return;
  gfx_end_pending();
  graphics_window_record& w = *gfx_cur;
  if (!w.list_start && !gfx_allocate_list(w)) return;
  w.list_mark = w.list_end;
  w.mark_viewport = w.viewport;
  w.mark_equal_scale = w.user_window.extra;
}

void gfx_defer_paint() {
  if (!gfx_cur || gfx_cur->list_mark >= 0) return;
  gfx_deferred = 1;
  gfx_paint_now = 0;
}
