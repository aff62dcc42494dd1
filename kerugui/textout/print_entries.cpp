// The print entries every command uses: each applies the echo of the pending command line
// and the editor route before its text reaches the output line.

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <locale.h>

#include "Platform/Painting.h"
#include "Platform/SaveFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

std::string log_file_name;

namespace {

constexpr int message_cannot_write = -1502;

std::unique_ptr<platform::FileAppend> output_file;

constexpr std::size_t editor_capacity = 64000;
constexpr std::size_t file_piece = 512;

std::string editor_output;
bool editor_output_full = false;

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

void apply_echo_rule() {
  if (!output_echo_on() || echo_pending <= 0 || output_window != current_text_window || !output_enabled_on() ||
      redraw_running()) {
    return;
  }
  echo_pending = -1;
  const char* line = pending_command_text();
  if (!line || !*line) return;
  output_text("\n>> ", 1);
  output_text(line, 1);
  output_text("\n", 1);
}

namespace {

void print_line_text(const std::string& text, int interpret) {
  if (!print_entry_to_line(text.c_str())) return;
  output_text(text, interpret);
}

}  // namespace

bool main_loop_running() { return ccl_host.main_loop_running && ccl_host.main_loop_running(); }

std::string c_vformat(std::size_t limit, const char* format, va_list args) {
  // Formatted on the stack where it fits: a cell's few characters then cost no zeroed
  // buffer of the whole limit on the heap.
  char on_stack[print_buffer_size];
  std::string on_heap;
  char* buffer = on_stack;
  if (limit > sizeof on_stack) {
    on_heap.resize(limit);
    buffer = on_heap.data();
  }
  const locale_t previous = uselocale(c_locale());
  const int length = std::vsnprintf(buffer, limit, format, args);
  uselocale(previous);
  return std::string(buffer, length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), limit - 1));
}

bool print_entry_to_line(const char* text_for_editor) {
  if (output_window == 5) {
    append_editor_text(text_for_editor ? text_for_editor : "", 0);
    return false;
  }
  apply_echo_rule();
  return true;
}

void append_editor_text(const char* text, int line_end) {
  if (editor_output_full) return;
  std::string piece = text;
  if (line_end && (piece.empty() || piece.back() != '\n')) piece += '\n';
  if (editor_output.size() + piece.size() > editor_capacity) {
    piece.resize(editor_capacity - editor_output.size());
    editor_output_full = true;
  }
  editor_output += piece;
  if (textout_hooks.editor_text_changed) textout_hooks.editor_text_changed();
}

const std::string& editor_output_text() { return editor_output; }

std::string editor_text_without_cr() {
  std::string text = textout_hooks.editor_text ? textout_hooks.editor_text() : editor_output;
  std::erase(text, '\r');
  return text;
}

void output_to_editor(int mode) {
  if (mode == 2) {
    editor_output.clear();
    editor_output_full = false;
  }
  output_window = 5;
  claim_output_line();
}

int refresh_output_window() {
  if (output_window == 5) output_window = current_text_window;
  claim_output_line();
  flush_output_line();
  // A sheet printed into its cleared area was stored, not painted, while it was printed.
  if (sheet_refresh_state != 0) {
    if (level_area() == command_slot && sheet_hooks.fit_window_width) sheet_hooks.fit_window_width();
    paint_cleared_sheet();
  }
  refresh_sheet_cursor();
  if (scroll_bars_pending >= 0) update_scroll_bars(scroll_bars_pending);
  // The sheet or editor had the output for this command only; what follows (a command typed
  // on a cell, a listing) belongs in the text window again.
  output_window = current_text_window;
  // The command's lines reach the text windows' canvases before it is done.
  for (int n : {1, 2}) platform::finish_drawing(text_areas[n].window);
  return 0;
}

void print_text(const char* text) { print_line_text(text ? text : "", 1); }

void print_text_line(const char* text) {
  if (output_window == 5) {
    append_editor_text(text ? text : "", 1);
    return;
  }
  apply_echo_rule();
  output_text(text ? text : "", 0);
  end_output_line();
}

void print_newline() { print_line_text("\n", 1); }

void print_blanks(int n) {
  if (n < 1) return;
  print_line_text(std::string(std::min(n, print_buffer_size - 1), ' '), 1);
}

void print_int3(int n) { print_formatted("%3d", n); }

void print_formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_vformatted(format, args);
  va_end(args);
}

void print_vformatted(const char* format, va_list args) {
  print_line_text(c_vformat(print_buffer_size, format, args), 1);
}

void print_padded(const char* text, int width, int right) {
  std::string_view t = text && *text ? text : " ";
  const std::size_t first = t.find_first_not_of(' ');
  t.remove_prefix(first == std::string_view::npos ? t.size() - 1 : first);
  const std::size_t last = t.find_last_not_of(' ');
  t = t.substr(0, last == std::string_view::npos ? 1 : last + 1);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(std::min(width, print_buffer_size - 1)) : 0;
  std::string padded(t.substr(0, w));
  if (padded.size() < w) padded.insert(right ? 0 : padded.size(), w - padded.size(), ' ');
  print_line_text(padded, 1);
}

int print_file_rest(std::FILE* file) {
  char piece[file_piece + 1];
  for (;;) {
    const std::size_t n = std::fread(piece, 1, file_piece, file);
    piece[n] = '\0';
    if (n > 0) print_text(piece);
    if (n < file_piece) break;
  }
  return std::ferror(file) ? msg_cannot_read_file : 0;
}

int print_text_file(const char* path, int to_editor) {
  int refused = msg_cannot_open_file;
  std::FILE* file = path ? open_user_file(path, refused) : nullptr;
  if (!file) return refused;
  if (to_editor) output_to_editor(2);
  const int status = print_file_rest(file);
  std::fclose(file);
  if (to_editor) {
    if (textout_hooks.show_editor) textout_hooks.show_editor(path);
    const int refreshed = refresh_output_window();
    return status != 0 ? status : refreshed;
  }
  flush_output_line();
  return status;
}

bool open_output_file(log_opening how) {
  close_output_file();
  if (log_file_name.empty()) {
    errno = ENOENT;
    return false;
  }
  if (how == log_opening::emptied && !platform::save_file(log_file_name, {})) return false;
  auto file = std::make_unique<platform::FileAppend>(log_file_name, how == log_opening::afresh);
  if (file->error()) {
    errno = file->error();
    return false;
  }
  output_file = std::move(file);
  return true;
}

void close_output_file() { output_file.reset(); }

bool output_file_open() { return output_file != nullptr; }

void write_output_file_line(const char* line) {
  if (!output_file || output_file->append(std::string(line) + '\n')) return;
  const int error = output_file->error();
  // Closed before the message prints, which would come here again.
  close_output_file();
  msg_box(message_cannot_write, {log_file_name, write_failure_reason(log_file_name, error)});
}

void reset_print_entries() {
  close_output_file();
  log_file_name.clear();
  editor_output.clear();
  editor_output_full = false;
}
