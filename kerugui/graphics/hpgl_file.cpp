// A graphics window as an HPGL plot file: the header with the scaling points chosen by the
// picture's shape, the HPGL/2 line types, pen width and font weight, the replayed display
// list, and the end that puts the pen away.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/SaveFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "lens/lens.h"

bool gfx_plot_rotated = false;
bool hpgl2_enabled = true;

namespace {

constexpr int message_plot_file_failed = -130;
constexpr int pref_alternate_mode = 54;
constexpr int pref_hpgl2 = 63;

struct scaling_points {
  int x1, y1, x2, y2;
};

// A picture taller than wide goes on the sheet upright, unless the alternate mode turns it.
scaling_points choose_scaling_points(double aspect) {
  const bool upright = (aspect > 1 && !gfx_plot_rotated) || (aspect < 1 && gfx_plot_rotated);
  return upright ? scaling_points{270, 80, 7520, 10080} : scaling_points{80, 1270, 10080, 7520};
}

void write_header(const scaling_points& p) {
  char text[64];
  gfx_hpgl_put("SP1\n", 3);
  std::snprintf(text, sizeof text, "DF;IP%d,%d,%d,%d", p.x1, p.y1, p.x2, p.y2);
  gfx_hpgl_put(text, 3);
  std::snprintf(text, sizeof text, "SC0,%d,0,%d", gfx_state.plot_extent.x, gfx_state.plot_extent.y);
  gfx_hpgl_put(text, 3);
  if (!hpgl2_enabled) return;
  gfx_hpgl_put("UL2,70,30", 3);
  gfx_hpgl_put("UL1,10,10,10,10,10,10,10,10,10,10", 3);
  gfx_hpgl_put("UL4,70,10,10,10", 3);
  gfx_hpgl_put("UL7,50,10,10,10,10,10", 3);
  std::snprintf(text, sizeof text, "WU0;PW%.3f", gfx_state.pen_width * 0.35 / 100);
  gfx_hpgl_put(text, 3);
  gfx_hpgl_put("SD6,9999", 3);
}

}  // namespace

void gfx_read_plot_preferences() {
  if (!pref_store) return;
  hpgl2_enabled = pref_bool(pref_hpgl2) != 0;
  gfx_plot_rotated = pref_bool(pref_alternate_mode) != 0;
}

int gfx_write_hpgl(const std::string& file_name) {
  if (!gfx_cur || gfx_output_window < 1 || !gfx_cur->list_start) return status_no_room;
  gfx_end_pending();
  gfx_read_plot_preferences();
  // The plot is written beside the file the user names and takes its place once all of it
  // is there: a plot that fails or is killed half-way leaves the old file.
  // Only a plain file is replaced: a FIFO, a device or a folder of that name is not the
  // user's plot.
  platform::FileSave save(file_name);
  if (save.error() == EINVAL || save.error() == EISDIR) return gfx_report_prepared(msg_not_regular_file, file_name);
  const int fd = save.stream() ? ::fcntl(::fileno(save.stream()), F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) {
    // The user is told why: a folder that is not there, or one they may not write in.
    const int error = save.stream() ? errno : save.error();
    sink::msg_format(message_plot_file_failed, shown_text(file_name).c_str(), write_failure_reason(file_name, error).c_str());
    return status_prepared;
  }
  graphics_window_record& w = *gfx_cur;
  const scaling_points p = choose_scaling_points(w.aspect);

  plot_output = gfx_plot_output_record{};
  plot_file_fd = fd;
  gfx_state.plot_extent = {p.x2 - p.x1, p.y2 - p.y1};
  gfx_plot_pen = 1;
  gfx_plot_line_type = -1;
  write_header(p);

  platform::DeviceContext* target = gfx_paint_target;
  const int paint_now = gfx_paint_now;
  gfx_paint_now = 1;
  if (target) gfx_replay(*target, 0);
  gfx_paint_now = paint_now;

  gfx_hpgl_put("PU;SP0;\n", 3);
  gfx_plot_finish();
  const bool short_write = plot_output.short_write;
  const int write_error = plot_output.write_error;
  if (plot_file_fd >= 0) {
    ::close(plot_file_fd);
    plot_file_fd = -1;
  }
  plot_output = gfx_plot_output_record{};
  // The screen transforms come back for the window's own drawing.
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  if (short_write) return gfx_report_write_failure(file_name, write_error);
  if (!save.commit()) return gfx_report_write_failure(file_name, save.error());
  return 0;
}
