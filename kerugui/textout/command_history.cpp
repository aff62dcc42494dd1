// The command line: the hand-over of a submitted line to the main loop, its commit into the
// history ring after it has run, recall of older lines, key editing and the prompt line.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

int command_line_edited = 0;
int shift_key_down = 0;
bool text_window_switched = false;

namespace {

constexpr int history_size = 40;
constexpr std::size_t line_limit = 255;
constexpr std::size_t input_limit = 254;
constexpr std::size_t prompt_limit = 47;
constexpr int key_home = 1;
constexpr int key_end = 2;
constexpr int key_backspace = 8;
constexpr int key_insert = 11;
constexpr int key_delete = 127;
constexpr int key_blank = 32;

std::string history[history_size];
// Each stored line's mark: a number never given twice, so that a line can be found again
// after newer lines pushed it along the ring.
std::uint64_t history_mark[history_size] = {};
std::uint64_t next_mark = 1;
// The mark the pending line takes when it is stored (0: none claimed yet).
std::uint64_t claimed_mark = 0;
int history_start = 0;
int history_count = 0;
int recall_position = -1;
// The submitted line waits here, not in the ring: a full ring keeps its oldest line until
// the new one is really stored.
std::string pending_line;
std::string input_line;
int prompt_line_state = 0;
std::string prompt_copy;

int ring_index(int k) { return (history_start + k) % history_size; }

// The position (0 = oldest) of the line with this mark, or -1 once it left the ring.
int find_mark(std::uint64_t mark) {
  if (mark == 0) return -1;
  for (int k = 0; k < history_count; ++k) {
    if (history_mark[ring_index(k)] == mark) return k;
  }
  return -1;
}

int newest_index() { return (history_start + history_count - 1) % history_size; }

void history_changed(history_change::kind_t kind, int place, const std::string* line = nullptr) {
  if (textout_hooks.history_list_changed)
    textout_hooks.history_list_changed({kind, place, history_count, line ? line->c_str() : nullptr});
}

// The place in the drop-down list, newest first, of the line at position k (0 = oldest).
int list_place(int k) { return history_count - 1 - k; }

bool interactions_locked() { return ccl_host.interaction_active && *ccl_host.interaction_active < 0; }

std::string edit_text(int* s, int* e) {
  int start = 0;
  int end = 0;
  std::string text = textout_hooks.command_edit_text ? textout_hooks.command_edit_text(&start, &end) : std::string();
  if (s) *s = start;
  if (e) *e = end;
  return text;
}

void set_edit(const std::string& text, int s, int e) {
  if (textout_hooks.set_command_edit) textout_hooks.set_command_edit(text.c_str(), s, e);
}

void show_recalled(const std::string& text, int position) {
  set_edit(text, 0, static_cast<int>(text.size()));
  recall_position = position;
}

// A recalled line on a current cell is typed for it: the cell's edit gives way to it.
void recalled_into_cell() {
  if ((ccl_host.interaction_active && *ccl_host.interaction_active != 0) || current_cell.field_code == 0) return;
  sheet_typed_line_begins();
  command_line_edited = 1;
}

void activate_command_window() {
  if (textout_hooks.bring_to_front) textout_hooks.bring_to_front(3);
}

// A "?" followed only by blanks asks for prompts: it and the blanks before it go.
void trim_question_mark(std::string& line) {
  const std::size_t q = line.rfind('?');
  if (q == std::string::npos) return;
  if (!std::all_of(line.begin() + static_cast<std::ptrdiff_t>(q) + 1, line.end(), blank_byte)) return;
  std::size_t end = q;
  while (end > 0 && blank_byte(line[end - 1])) --end;
  line.resize(end);
}

}  // namespace

void submit_command_line(const char* text) {
  if (!text || !*text) {
    echo_pending = 0;
    input_line.clear();
    pending_line.clear();
    return;
  }
  pending_line.assign(text, strnlen(text, line_limit));
  echo_pending = 1;
  prompted_argument_count = 0;
}

const char* pending_command_text() { return pending_line.c_str(); }

void commit_history_line() {
  if (echo_pending == 0) return;
  const std::uint64_t mark = std::exchange(claimed_mark, 0);
  std::string line = pending_line;
  trim_question_mark(line);
  if (line.empty()) {
    echo_pending = 0;
    return;
  }
  const bool repeat = history_count > 0 && history[newest_index()] == line;
  if (output_echo_on() && echo_pending > 0) {
    echo_pending = -1;
    const int saved = output_window;
    output_window = current_text_window;
    print_formatted("\n>> %s\n", line.c_str());
    output_window = saved;
  }
  if (!repeat) {
    if (history_count < history_size) {
      ++history_count;
    } else {
      history_start = (history_start + 1) % history_size;
    }
    history[newest_index()] = line;
    history_mark[newest_index()] = mark != 0 ? mark : next_mark++;
    history_changed(history_change::added, 0, &line);
  }
  echo_pending = 0;
}

std::vector<std::string> command_history_lines() {
  std::vector<std::string> lines;
  for (int k = history_count - 1; k >= 0; --k) lines.push_back(history[(history_start + k) % history_size]);
  return lines;
}

std::uint64_t claim_pending_history_line() {
  if (echo_pending == 0) return 0;
  if (claimed_mark == 0) claimed_mark = next_mark++;
  return claimed_mark;
}

void replace_history_line(std::uint64_t mark, const char* text) {
  const int k = find_mark(mark);
  if (k < 0) return;
  history[ring_index(k)].assign(text ? text : "", text ? strnlen(text, line_limit) : 0);
  history_changed(history_change::replaced, list_place(k), &history[ring_index(k)]);
}

void drop_history_line(std::uint64_t mark) {
  const int k = find_mark(mark);
  if (k < 0) return;
  const int place = list_place(k);
  for (int j = k; j + 1 < history_count; ++j) {
    history[ring_index(j)] = std::move(history[ring_index(j + 1)]);
    history_mark[ring_index(j)] = history_mark[ring_index(j + 1)];
  }
  --history_count;
  // A recalled position past the dropped line would now point one line off.
  recall_position = -1;
  history_changed(history_change::dropped, place);
}

void clear_command_history() {
  if (!edit_text(nullptr, nullptr).empty()) set_edit("", 0, 0);
  recall_position = -1;
  history_start = 0;
  history_count = 0;
  claimed_mark = 0;
  echo_pending = 0;
  history_changed(history_change::cleared, 0);
}

void list_command_history() {
  if (history_count == 0) {
    msg_box(-189);
    return;
  }
  msg_print(-190);
  print_newline();
  for (int k = 0; k < history_count; ++k) print_formatted("%s\n", history[(history_start + k) % history_size].c_str());
}

void recall_older_command() {
  if (history_count == 0 || interactions_locked() || recall_position == history_start) return;
  activate_command_window();
  if (recall_position < 0) {
    input_line = edit_text(nullptr, nullptr).substr(0, line_limit);
    show_recalled(history[newest_index()], newest_index());
  } else {
    const int older = (recall_position + history_size - 1) % history_size;
    show_recalled(history[older], older);
  }
  recalled_into_cell();
}

void recall_newer_command() {
  if (history_count == 0 || interactions_locked() || recall_position < 0) return;
  activate_command_window();
  if (recall_position == newest_index()) {
    show_recalled(input_line, -1);
  } else {
    const int newer = (recall_position + 1) % history_size;
    show_recalled(history[newer], newer);
  }
  recalled_into_cell();
}

void mark_command_line_edited() { command_line_edited = 1; }

void set_command_line(const char* text) {
  const std::string t = text ? text : "";
  set_edit(t, 0, static_cast<int>(t.size()));
  recall_position = -1;
}

void clear_command_line() {
  if (!edit_text(nullptr, nullptr).empty()) set_edit("", 0, 0);
  recall_position = -1;
}

void edit_command_line_key(int code) {
  activate_command_window();
  int s = 0;
  int e = 0;
  std::string text = edit_text(&s, &e).substr(0, line_limit + 1);
  const int n = static_cast<int>(text.size());
  s = std::clamp(s, 0, n);
  e = std::clamp(e, s, n);
  const bool whole = s == 0 && n > 0 && e == n;
  if (whole && (code == key_end || code == key_insert || code == key_home)) {
    const int caret = code == key_home ? 0 : n;
    set_edit(text, caret, caret);
    command_line_edited = 1;
    return;
  }
  int caret = s;
  if (code == key_backspace || (code == key_blank && (whole || e == 0))) {
    if (s == e) {
      if (s == 0) return;
      text.erase(static_cast<std::size_t>(s - 1), 1);
      caret = s - 1;
    } else {
      text.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    }
  } else if (code == key_delete) {
    if (s == e) {
      if (s == n) return;
      text.erase(static_cast<std::size_t>(s), 1);
    } else {
      text.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    }
  } else if (code == key_insert) {
    return;
  } else if (code == key_home) {
    if (shift_key_down) {
      set_edit(text, 0, e);
      return;
    }
    caret = 0;
  } else if (code == key_end) {
    if (shift_key_down) {
      set_edit(text, s, n);
      return;
    }
    caret = n;
  } else {
    text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), 1, static_cast<char>(code));
    caret = s + 1;
  }
  if (text.size() > line_limit + 1) text.resize(line_limit + 1);
  set_edit(text, caret, caret);
  command_line_edited = 1;
}

void append_prompted_arguments(const char* text, int quoted) {
  if (prompted_argument_count <= 0) return;
  const std::size_t q = pending_line.find('?');
  if (q != std::string::npos) {
    if (!std::all_of(pending_line.begin() + static_cast<std::ptrdiff_t>(q) + 1, pending_line.end(), blank_byte)) {
      prompted_argument_count = 0;
      return;
    }
    pending_line.resize(q);
  }
  --prompted_argument_count;
  const std::string answer = text ? text : "";
  pending_line += " " + (quoted ? ccl_quoted_text(answer) : answer);
  if (pending_line.size() > line_limit) pending_line.resize(line_limit);
}

const char* input_line_buffer() { return input_line.c_str(); }

void set_input_line(const char* text) { input_line.assign(text ? text : "", text ? strnlen(text, input_limit) : 0); }

bool is_quit_command(const char* line) {
  if (!line || strnlen(line, 4) < 4) return false;
  char head[5];
  for (int k = 0; k < 4; ++k) head[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
  head[4] = '\0';
  return std::strcmp(head, "QUIT") == 0 || std::strcmp(head, "EXIT") == 0;
}

void echo_lines(const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    print_formatted("<< %s\n", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

void echo_message_text(const std::string& text) {
  if (output_echo_on()) echo_lines(text);
}

void set_prompt(const char* text) {
  prompt_copy.assign(text ? text : "", text ? strnlen(text, prompt_limit) : 0);
  if (prompt_line_state == -1) prompt_line_state = 1;
}

void show_prompt_text(const char* text) {
  if (!text || !ccl_host.interaction_active || *ccl_host.interaction_active == 0) return;
  prompt_line_state = 1;
  if (textout_hooks.show_prompt_text) textout_hooks.show_prompt_text(text);
  if (output_echo_on() && *ccl_host.interaction_active < 3) echo_lines(text);
  ++*ccl_host.interaction_active;
}

void clear_prompt_line() {
  if (prompt_line_state == 0) return;
  prompt_line_state = 0;
  if (textout_hooks.show_prompt_text) textout_hooks.show_prompt_text(" ");
}

void restore_prompt_line() {
  if (prompt_line_state == -1) return;
  prompt_line_state = -1;
  if (textout_hooks.show_prompt_text) textout_hooks.show_prompt_text(prompt_copy.c_str());
}

void reset_command_history() {
  for (auto& line : history) line.clear();
  claimed_mark = 0;
  history_start = 0;
  history_count = 0;
  recall_position = -1;
  pending_line.clear();
  input_line.clear();
  prompt_line_state = 0;
  prompt_copy.clear();
  command_line_edited = 0;
  shift_key_down = 0;
  text_window_switched = false;
}
