// Buffered, line-broken HPGL text into the plot file: a long coordinate list goes on
// on the next line under its command again ("PD" ...).

#include <cstring>
#include <unistd.h>

#include "graphics/gfx_state.h"

int plot_file_fd = -1;
bool hpgl2_enabled = false;
int gfx_plot_fill_index = 0;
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

void put(char c) {
  if (plot_output.used == static_cast<int>(plot_output.buffer.size())) {
    write_buffer(plot_output.used);
    plot_output.used = 0;
  }
  if (plot_file_fd >= 0) plot_output.buffer[static_cast<size_t>(plot_output.used++)] = c;
}

void put_text(const char* text) {
  for (const char* p = text; *p; ++p) put(*p);
  plot_output.column += static_cast<int>(std::strlen(text));
}

}  // namespace

void gfx_plot_emit(const char* text, int mode) {
  if (!text || !*text) return;
  if (mode == 1) {
    if (plot_output.column > 62) {
      put('\n');
      plot_output.column = 0;
    }
    plot_output.open_command[0] = text[0];
    plot_output.open_command[1] = text[1];
  }
  put_text(text);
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
    const size_t len = std::strlen(text);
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

void gfx_plot_finish() {
  write_buffer(plot_output.used);
  plot_output.used = 0;
}
