// Buffered, line-broken HPGL text into the plot file: a long coordinate list goes on
// on the next line under its command again ("PD" ...). Plot files end their lines with
// CR-LF, as plotters and the programs reading them expect.

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "graphics/gfx_state.h"

int plot_file_fd = -1;
int gfx_plot_pen = 0;
int gfx_plot_line_type = -1;
gfx_plot_output_record plot_output;

namespace {

void write_buffer(int bytes) {
  if (plot_file_fd < 0 || bytes == 0) return;
  const ssize_t written = ::write(plot_file_fd, plot_output.buffer.data(), static_cast<size_t>(bytes));
  if (written != bytes) {
    // The rest of the plot is dropped; the writer finds the mark and reports it.
    plot_output.write_error = written < 0 ? errno : EIO;
    ::close(plot_file_fd);
    plot_file_fd = -1;
    plot_output.short_write = true;
  }
}

void put_byte(char c) {
  if (plot_output.used == static_cast<int>(plot_output.buffer.size())) {
    write_buffer(plot_output.used);
    plot_output.used = 0;
  }
  if (plot_file_fd >= 0) plot_output.buffer[static_cast<size_t>(plot_output.used++)] = c;
}

void put(char c) {
  if (c == '\n') put_byte('\r');
  put_byte(c);
}

void put_text(const char* text, std::size_t n) {
  plot_output.column += static_cast<int>(n);
  if (std::memchr(text, '\n', n)) {
    for (const char* p = text; *p; ++p) put(*p);
    return;
  }
  // Most texts hold no line end: they go into the buffer whole.
  const std::size_t capacity = plot_output.buffer.size();
  for (std::size_t done = 0; done < n && plot_file_fd >= 0;) {
    if (plot_output.used == static_cast<int>(capacity)) {
      write_buffer(plot_output.used);
      plot_output.used = 0;
      continue;
    }
    const std::size_t k = std::min(n - done, capacity - static_cast<std::size_t>(plot_output.used));
    std::memcpy(plot_output.buffer.data() + plot_output.used, text + done, k);
    plot_output.used += static_cast<int>(k);
    done += k;
  }
}

// Whether `bytes` more fit in the buffer, written out first when they do not; false once a
// short write dropped the rest of the plot.
bool reserve(int bytes) {
  if (plot_file_fd >= 0 && static_cast<int>(plot_output.buffer.size()) - plot_output.used < bytes) {
    write_buffer(plot_output.used);
    plot_output.used = 0;
  }
  return plot_file_fd >= 0;
}

}  // namespace

// Long runs are most of a plot file's text, so their pairs are converted and written
// straight into the buffer, room for a run's pairs taken at once.
void gfx_plot_pen_down_pairs(const gfx_device_point* pts, int n) {
  // "-2147483648,-2147483648" with ";", CR-LF and the command again.
  constexpr int pair_room = 28;
  constexpr int pairs_at_once = 1024;
  const gfx_plot_transform to_plot = gfx_current_plot_transform();
  const char command[2] = {plot_output.open_command[0], plot_output.open_command[1]};
  int column = plot_output.column;
  for (int start = 0; start < n; start += pairs_at_once) {
    const int stop = std::min(n, start + pairs_at_once);
    if (!reserve((stop - start) * pair_room)) return;
    char* out = plot_output.buffer.data() + plot_output.used;
    for (int i = start; i < stop; ++i) {
      const gfx_int_pair p = to_plot(pts[i]);
      char* const pair = out;
      out = std::to_chars(out, out + 11, p.x).ptr;
      *out++ = ',';
      out = std::to_chars(out, out + 11, p.y).ptr;
      column += static_cast<int>(out - pair);
      if (i < n - 1) {
        if (column <= 64) {
          *out++ = ',';
          ++column;
        } else {
          // The instruction ends with the line and goes on under its command.
          std::memcpy(out, ";\r\n", 3);
          out[3] = command[0];
          out[4] = command[1];
          out += 5;
          column = 2;
        }
      } else {
        *out++ = ';';
        if (++column > 62) {
          std::memcpy(out, "\r\n", 2);
          out += 2;
          column = 0;
        }
      }
    }
    plot_output.used = static_cast<int>(out - plot_output.buffer.data());
  }
  plot_output.column = column;
}

void gfx_hpgl_put(const char* text, int mode) {
  if (!text || !*text) return;
  const std::size_t len = std::strlen(text);
  if (mode == 1) {
    if (plot_output.column > 62) {
      put('\n');
      plot_output.column = 0;
    }
    plot_output.open_command[0] = text[0];
    plot_output.open_command[1] = text[1];
  }
  put_text(text, len);
  if (mode == 2) {
    if (plot_output.column <= 64) {
      put(',');
      ++plot_output.column;
    } else {
      put(';');
      put('\n');
      put(plot_output.open_command[0]);
      put(plot_output.open_command[1]);
      plot_output.column = 2;
    }
  } else if (mode == 3) {
    if (text[len - 1] == '\n') return;
    if (text[len - 1] != ';') {
      put(';');
      ++plot_output.column;
    }
    if (plot_output.column > 62) {
      put('\n');
      plot_output.column = 0;
    }
  }
}

void gfx_hpgl_line_break() {
  put('\n');
  plot_output.column = 0;
}

void gfx_plot_finish() {
  write_buffer(plot_output.used);
  plot_output.used = 0;
}

void gfx_plot_select_pen(int colour) {
  int pen = colour % 6;
  if (pen <= 0) pen = 6;
  if (pen == gfx_plot_pen) return;
  gfx_plot_pen = pen;
  char text[16];
  std::snprintf(text, sizeof text, "SP%d", pen);
  gfx_hpgl_put(text, 3);
}

void gfx_plot_select_line_type(int style) {
  static const char* const types[] = {"LT", "LT2", "LT1", "LT4", "LT7"};
  if (style < 0 || style > 4 || style == gfx_plot_line_type) return;
  gfx_plot_line_type = style;
  gfx_hpgl_put(types[style], 3);
}
