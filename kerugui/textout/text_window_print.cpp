// A text window's lines printed on a printer (headless: into a PDF file) or written to a
// text file: all lines, the last output or the selection.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CommonDialogs.h"
#include "Platform/DeviceContext.h"
#include "Platform/Printing.h"
#include "Platform/SaveFile.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/file_dialog.h"
#include "textout/file_names.h"
#include "textout/print_cancel_dialog.h"
#include "textout/printer_dialogs.h"
#include "textout/textout_state.h"

namespace {

constexpr int message_cancelled = -144;
constexpr int message_printed = -137;
constexpr int message_editor_printed = -212;
constexpr std::size_t editor_line_limit = 252;
constexpr int editor_tab_width = 4;
constexpr int message_written = -136;
constexpr int message_cannot_open = -129;
constexpr int message_cannot_write = -1502;
constexpr int message_nothing_to_print = -3959;
constexpr int screen_dots_per_inch = 96;

bool has_selection(const text_area& a) { return a.sel_anchor >= 0 && a.sel_end >= 0; }

std::vector<std::string> range_lines(text_area& a, int what) {
  std::vector<std::string> lines;
  for (const int slot : text_window_line_slots(a, what)) lines.emplace_back(a.line(slot));
  return lines;
}

// The range a request means for the window: only the last current window prints less than
// all its lines; 2 without a selection and 3 fall back as the menu promises.
int effective_range(const text_area& a, int n, int what) {
  if (n != last_text_window) return 0;
  if (what == 2) return has_selection(a) ? 2 : 0;
  if (what == 3) return has_selection(a) ? 2 : output_page_mode_on() ? 1 : 0;
  return what;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The editor's lines as printed: tabs expanded to every fourth column, each line cut at
// 252 characters; first..last (-1: to the end) of them.
std::vector<std::string> editor_lines(int first, int last) {
  const std::string text = editor_text_without_cr();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (int index = 0; start <= text.size(); ++index) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (index >= first && (last < 0 || index <= last)) {
      std::string line;
      for (std::size_t i = start; i < end && line.size() < editor_line_limit; ++i) {
        if (text[i] != '\t') line += text[i];
        else line.append(editor_tab_width - line.size() % editor_tab_width, ' ');
      }
      lines.push_back(line.substr(0, editor_line_limit));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

int write_to_file(int n, const std::vector<std::string>& lines, bool ask, const char* file_name) {
  std::string path = file_name ? file_name : "";
  const bool named = !ask && !path.empty();
  if (!named) {
    const std::string previous = pref_string(pref_print_file) ? pref_string(pref_print_file) : "";
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogRequest::Mode::save;
    request.title = "Print to file";
    request.folder = folder_of(previous);
    request.file_name = previous.substr(previous.find_last_of('/') + 1);
    request.filters = {{"Text Files (*.TXT)", "*.txt"}};
    request.default_extension = "txt";
    request.overwrite_prompt = true;
    const std::optional<platform::FileDialogResult> chosen = platform::file_dialog(request);
    if (!chosen) {
      msg_box(message_cancelled);
      return 0;
    }
    path = chosen->path;
  }
  if (named && !valid_file_name(path, file_name_use::made)) return refuse_file_name(path);
  // A bare name goes where text files go, never into the folder the program started in.
  path = path_in_folder(current_folder(folder_kind::text), path);
  // The dialog asked before it replaces a file; a typed name asks here.
  if ((named && typed_replace_declined(path)) || shipped_file_kept(path)) return status_cancelled;
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (!platform::save_file(path, text)) {
    // The user is told why: a folder that is not there, a file or folder they may not write.
    msg_format(message_cannot_open, {path, write_failure_reason(path, errno)});
    return status_prepared;
  }
  msg_box(message_written, {text_window_name(n), path});
  set_pref_string(pref_print_file, path.c_str());
  set_pref_int(pref_print_destination, 1);
  return 0;
}

// The selection is printed only while the print dialog keeps Selection chosen.
int print_on_printer(int n, text_area* a, int range, bool ask) {
  platform::PrintSetup setup = text_print_setup();
  const std::pair<int, int> editor_selection =
      a || !textout_hooks.editor_selected_lines ? std::pair{-1, -1} : textout_hooks.editor_selected_lines();
  if (!a && editor_selection.first >= 0) range = 2;
  setup.selection_allowed = setup.selection_only = range == 2;
  if (ask) {
    const std::optional<platform::PrintSetup> chosen = ask_print(setup);
    if (!chosen) {
      msg_box(message_cancelled);
      return 0;
    }
    setup = *chosen;
    text_print_setup() = setup;
    if (range == 2 && !setup.selection_only) range = 0;
  }
  const std::vector<std::string> lines = a            ? range_lines(*a, range)
                                         : range == 2 ? editor_lines(editor_selection.first, editor_selection.second)
                                                      : editor_lines(0, -1);
  if (lines.empty()) return 0;
  std::optional<print_cancel_dialog> cancel(std::in_place, platform::asking_window(), ccl_host.program_title);
  platform::PrintJob job(setup, ccl_host.program_title);
  if (!job.started()) {
    // Gone before the reason is shown, so that the box and what follows have the frame back.
    cancel.reset();
    if (!job.problem().empty()) show_box_printf("%s", job.problem().c_str());
    msg_format(msg_print_failed);
    return status_prepared;
  }
  job.set_abort_check([&cancel] { return cancel->cancelled(); });
  job.use_screen_units(screen_dots_per_inch);
  platform::DeviceContext& dc = job.dc();
  dc.select_font(platform::stock_font(platform::StockFont::fixed));
  const int per_page = lines_per_page(job.page_rect().height(), dc.text_metrics().height);
  const int pages = page_count(static_cast<int>(lines.size()), per_page);
  const int line_height = std::max(dc.text_metrics().height, 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i % static_cast<std::size_t>(per_page));
    if (row == 0) {
      cancel->show_page(static_cast<int>(i) / per_page + 1, pages);
      if (i > 0 && !job.new_page()) break;
    }
    if (job.check_abort()) break;
    dc.text_out({0, row * line_height}, lines[i]);
  }
  const bool done = !job.aborted() && job.end();
  cancel.reset();
  if (!done && job.write_error()) {
    msg_format(message_cannot_write, {job.output_file(), write_failure_reason(job.output_file(), job.write_error())});
    return status_prepared;
  }
  if (!done) {
    msg_box(message_cancelled);
    return 0;
  }
  set_pref_int(pref_print_destination, 0);
  // With no printer the pages went to a new file, which the user must be able to find.
  if (a && job.into_new_file()) msg_box(message_written, {text_window_name(n), job.output_file()});
  else if (a) msg_box(message_printed, {text_window_name(n)});
  else msg_box(message_editor_printed);
  return 0;
}

}  // namespace

int lines_per_page(int page_height, int line_height) { return std::max(page_height / std::max(line_height, 1), 1); }

int page_count(int lines, int per_page) { return (lines + per_page - 1) / per_page; }
platform::PrintSetup& text_print_setup() {
  static platform::PrintSetup setup;
  return setup;
}

int print_text_window(int n, int to_file, int ask, int what, const char* file_name) {
  if (n == print_editor) {
    if (to_file) return write_to_file(n, editor_lines(0, -1), ask != 0, file_name);
    return print_on_printer(n, nullptr, 0, ask != 0);
  }
  if (n == 0) n = last_text_window;
  text_area* a = area_record(n);
  if (!a || (n != 1 && n != 2) || a->capacity <= 0) return 0;
  if (textout_hooks.window_shown && !textout_hooks.window_shown(n)) return 0;
  // An empty window, or a range with nothing in it (the last output when the view is past
  // the newest line), prints and writes nothing; the user who asked is told so.
  const int range = effective_range(*a, n, what);
  const std::vector<std::string> lines = a->line_count == 0 ? std::vector<std::string>{} : range_lines(*a, range);
  if (lines.empty()) {
    msg_box(message_nothing_to_print, {text_window_name(n)});
    return 0;
  }
  if (to_file) return write_to_file(n, lines, ask != 0, file_name);
  return print_on_printer(n, a, range, ask != 0);
}
