// Buffered, line-broken HPGL text into the plot file: a long coordinate list goes on
// on the next line under its command again ("PD" ...). Plot files end their lines with
// CR-LF, as plotters and the programs reading them expect.

#include <algorithm>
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

}  // namespace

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
