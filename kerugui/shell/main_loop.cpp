#include "shell/main_loop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Application.h"
#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/Painting.h"
#include "Platform/Timers.h"
#include "Platform/Window.h"
#include "QevGlobals/QevEntryPoint.h"
#include "QevGlobals/QevText.h"
#include "SysUtilities/StringUtil.h"
#include "SysUtilities/TextBytes.h"
#include "anagraphics/anagraphics.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/command_dialog.h"
#include "shell/exit_hook.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "optimize/optimize.h"
#include "raytrace/raytrace.h"
#include "shell/busy_cursor.h"
#include "shell/button_bar.h"
#include "shell/dialog_box.h"
#include "shell/editor_commands.h"
#include "shell/layout_report.h"
#include "shell/levels_follow_lens.h"
#include "shell/menu_bar.h"
#include "shell/pending_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/tip_window.h"
#include "shell/tool_buttons.h"
#include "shell/window_placement.h"
#include "shell/status_bar.h"
#include "shell/program_init.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

int main_loop_running = 0;
int interaction_active = 0;
std::optional<std::string> pending_command;
std::string pending_menu_item;

namespace {

// The pending command is the editor's selection.
bool selection_pending = false;
// The edit window's line where that selection begins, 1 for the first.
int selection_first_line = 1;
constexpr const char* editor_source_name = "edit window";
// The reader of the pending command when it is a line of the program's input or of another
// program, each of which gives its lines one after another: what one line leaves for the next
// (the rows of a refused new lens to skip) is left to the same reader's next line, not to a
// menu item's or the other reader's. 0 for a line by itself.
int pending_line_reader = 0;
constexpr int program_input_reader = 1;
constexpr int other_program_reader = 2;

// Lines of another program that a question passed over, in the order they came.
std::deque<platform::Message> kept_other_program_lines;
// Command lines given as answers, in the order they were typed: each runs once the command
// that asked has ended.
std::deque<std::string> lines_after_command;

constexpr int message_quit_line = -57;
constexpr int message_ends_unsaved = -3972;
constexpr int message_out_of_date = -165;
constexpr int msg_line_holds_nul = -3915;
constexpr int message_start_procedure = -72;

}  // namespace

void echo_typed_line(const std::string& line) { platform::console_output("> " + line); }

namespace {

// A line of another program is not the user's own typing: a byte the rule of texts keeps out
// (a line end, a NUL, DEL) is echoed as \xNN, so that the echo stays one whole line.
std::string echoed_line(const platform::Message& line) {
  if (line.param != line_from_another_program) return line.text;
  std::string shown;
  for (const char c : line.text) {
    if (TextByteKept(static_cast<unsigned char>(c))) {
      shown += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    shown += escaped;
  }
  return shown;
}

}  // namespace

void keep_line_from_another_program(const platform::Message& line) { kept_other_program_lines.push_back(line); }

void run_after_command(const std::string& line) { lines_after_command.push_back(line); }

namespace {

// The input ended: a quit was queued. Nothing can answer a question any more, so an
// exit that the exit hook refused then ends the program all the same.
bool input_ended = false;

// The messages of a session's click, taken out of the queue ahead of the typed lines that
// wait there and handed out first, one a pass as they would arrive.
std::deque<platform::Message> clicked_messages;

void take_clicked_messages() {
  platform::Message m;
  while (platform::peek_message(m, platform::no_window, platform::msg_mouse_first, platform::msg_mouse_last, true))
    clicked_messages.push_back(m);
  while (platform::peek_message(m, platform::no_window, platform::msg_command, platform::msg_command, true))
    clicked_messages.push_back(m);
  while (platform::peek_message(m, platform::no_window, platform::msg_vertical_scroll, platform::msg_horizontal_scroll,
                                true))
    clicked_messages.push_back(m);
}

// A typed line, echoed already, ends at Enter in the command line: with a cell current it
// may only end the cell's edit, or become the cell's value; a row skipped up to its END is
// neither.
void take_typed_line(const std::string& line, int reader) {
  if (!lens_rows_wait_for_end(reader)) {
    sheet_typed_line_begins();
    if (sheet_enter_typed_line(line.c_str())) return;
  }
  // Typed lines are echoed above their output and kept in the history.
  submit_command_line(line.c_str());
  pending_command = line;
  pending_line_reader = reader;
}

void take_message() {
  if (input_ended) {
    // Only a refused exit comes back here: what a question's Cancel kept is lost now, said so
    // (a save that failed has said why already).
    if (exit_cancelled()) platform::console_output(msg_text(message_ends_unsaved));
    write_exit_settings();
    main_loop_running = 0;
    return;
  }
  platform::delete_destroyed_windows();
  if (!lines_after_command.empty()) {
    const std::string line = lines_after_command.front();
    lines_after_command.pop_front();
    // Headless it was a line of the program's input; on screen, typed into the command line.
    take_typed_line(line, platform::is_headless() ? program_input_reader : 0);
    return;
  }
  platform::Message message;
  if (!clicked_messages.empty()) {
    message = clicked_messages.front();
    clicked_messages.pop_front();
    platform::dispatch_message(message);
    return;
  }
  if (!kept_other_program_lines.empty()) {
    message = kept_other_program_lines.front();
    kept_other_program_lines.pop_front();
  } else if (!platform::get_message(message)) {
    end_refused_lens_rows();
    input_ended = true;
    pending_action = action_quit;
    return;
  }
  if (message.code == platform::msg_console_line && injected_input(message.text)) {
    // Headless, the rest of an answer of the command-argument dialog that waited for the
    // level an extra button opened: the session has looked at that level now.
    resume_command_dialog_answer();
    resume_dialog_box_answer();
    return;
  }
  if (message.code == platform::msg_console_line) {
    echo_typed_line(echoed_line(message));
    take_typed_line(message.text,
                    message.param != line_from_another_program ? program_input_reader : other_program_reader);
    return;
  }
  if (message.window == main_window && route_frame_key(message)) return;
  platform::dispatch_message(message);
}

// A LEN line typed over sheets waits until they have closed, their edits kept, and then runs
// as it would with no sheet. A sheet that stays open (a level refused to close) takes the
// line as any other.
bool line_waits_for_sheets(const std::string& line) {
  static bool closing = false;
  if (!sheets_close_for(line)) {
    closing = sheets_closing_for_entry = false;
    return false;
  }
  // The line is no input of the cell it was typed at: run on a switch or an item, that cell's
  // event would act before the sheets close.
  if (pending_action == action_sheet_event) pending_action = 0;
  if (pending_action != 0) return true;
  closing = !closing;
  if (closing) pending_action = action_close_all_levels;
  sheets_closing_for_entry = closing;
  return closing;
}

void run_command_step() {
  if (line_waits_for_sheets(*pending_command)) return;
  set_busy_cursor();
  // A message belongs to what was done before: a new command clears it, unless the line is
  // a cell's input, whose level still shows what its last action said.
  if (current_cell.field_code == 0) clear_message_line(0);
  const std::string line = *pending_command;
  // The editor's selection is lines of the edit window: a compile error names its line.
  if (std::exchange(selection_pending, false)) {
    ccl_line_source = editor_source_name;
    ccl_line_source_first = selection_first_line;
  }
  const int reader = std::exchange(pending_line_reader, 0);
  if (const std::string item = std::exchange(pending_menu_item, {}); !item.empty()) {
    char word[ccl_max_name_length + 1] = {};
    std::sscanf(line.c_str(), " %47[A-Za-z0-9_]", word);
    running_menu_item = {word[0] ? ccl_find_command(word) : -1, item};
  }
  text_window_switched = true;
  window_command_stored = false;
  // A line of bytes that are no UTF-8 (a title in an older code page) runs as typed; only
  // the name a failure's report would give it shows them replaced.
  const bool ran = QevRunEntryPoint(QevUtf8ToWideLenient(line), [&line, reader] {
    // Read up to a NUL byte, the line would run a part of itself.
    if (line.find('\0') != std::string::npos) {
      sink::msg_format(msg_line_holds_nul, {});
      msg_report_error(status_prepared);
      return;
    }
    if (!(reader > 0 && lens_rows_wait_for_end(reader)) && sheet_cell_input(line.c_str())) return;
    refused_lens_line_begins(reader);
    ccl_line_reader = reader;
    ccl_compile_line(line.c_str());
  });
  running_menu_item = {};
  if (!ran && is_quit_command(line.c_str())) main_loop_running = 0;
  // A selection that never reached the compiler (a current cell took it) must not name the
  // edit window in the report of the next line.
  if (ccl_line_source == editor_source_name) {
    ccl_line_source.clear();
    ccl_line_source_first = 1;
  }
  refresh_output_window();
  if (std::getenv("KERU_GFX_DUMP")) {
    // Headless checks of the pictures: the display lists the line changed.
    const std::string dump = gfx_dump_changed_lists();
    for (size_t start = 0; start < dump.size();) {
      const size_t end = dump.find('\n', start);
      platform::console_output(std::string_view(dump).substr(start, end - start));
      start = end + 1;
    }
  }
  commit_history_line();
  pending_command.reset();
  // A command started from a button bar that ended without asking leaves its button pushed.
  close_bar_question();
  if (run_editor_selection != 0) {
    run_editor_selection = 0;
    if (std::string selected = editor_selected_text(); !selected.empty()) {
      pending_command = std::move(selected);
      selection_pending = true;
      selection_first_line = std::max(1, textout_hooks.editor_selected_lines().first + 1);
    }
  }
  keep_command_line_focus();
  // Headless, a dialog the line opened takes its scripted answer now that the line is in
  // the history it replaces or drops.
  answer_command_dialog();
  answer_dialog_box();
  if (ccl_dialog_mode == 10) ccl_dialog_mode = -1;
  else if (ccl_dialog_mode > 0) ccl_dialog_mode = 0;
}

// The message changed the command line while the current cell's value is typed there: the
// cell shows the new text. Drawn here, after the edit control took the key, and not in the
// key's filter, which runs before the text changes.
void redraw_cell_edit_text() {
  if (command_line_edited == 0) return;
  command_line_edited = 0;
  if (cell_edit_active < 0) draw_cell_edit_text();
}

void queue_quit_line() { pending_command = msg_text(message_quit_line); }

// The private compiled files are older than the public ones: rebuild them on consent.
void offer_rebuild() {
  if (!ccl_recompile_flag) return;
  if (sink::question(msg_text(message_out_of_date))) {
    ccl_recompile_private = 1;
    ccl_recompile_kind = recompile_everything;
    ccl_recompile();
    ccl_recompile_kind = recompile_none;
  } else {
    ccl_recompile_flag = false;
  }
}

// Headless sessions run on a clock that only their "wait" lines move, so that timers fire
// at the same point of every run.
void advance_session_clock(const std::string& milliseconds) {
  platform::advance_fake_clock(static_cast<std::uint32_t>(std::strtoul(milliseconds.c_str(), nullptr, 10)));
  platform::Message timer;
  while (platform::peek_message(timer, platform::no_window, platform::msg_timer, platform::msg_timer, true)) {
    platform::dispatch_message(timer);
  }
}

void start_loop(void (*start_callback)()) {
  main_loop_running = 1;
  opt_escape_poll = &platform::escape_requested;
  report_escape_poll = &platform::escape_requested;
  ray_escape_poll = &platform::escape_requested;
  if (std::getenv("KERU_FAKE_CLOCK")) platform::use_fake_clock(1);
  place_default_windows();
  rebuild_all_tool_buttons();
  // Typing goes to the command line from the start.
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
  for (const int slot : {0, 1, 2, 3}) set_window_slot_title(slot, slot == current_text_window ? 1 : 0);
  pending_handlers.queue_quit_line = queue_quit_line;
  offer_rebuild();
  const std::string start_procedure = msg_text(message_start_procedure);
  if (find_name_id(ccl_name_index, start_procedure.c_str()) >= 0) pending_command = start_procedure;
  if (start_callback) start_callback();
  if (!startup_argument_given) greet_at_start();
}

// What a user would paste, for a session to read back: its lines after "| ".
void write_clipboard_text() {
  const std::optional<std::string> text = platform::clipboard_text();
  if (!text || text->empty()) {
    std::fprintf(stderr, "clipboard: empty\n");
    return;
  }
  std::fprintf(stderr, "clipboard:\n");
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::fprintf(stderr, "| %s\n", line.c_str());
    start = end + 1;
  }
}

// The cell that has the focus, as a test finds where the keys put the cursor: its field, its
// row and what it holds.
void describe_current_cell() {
  if (sheet_level == 0 || current_cell.field_code == 0) {
    std::fprintf(stderr, "cell: none\n");
    return;
  }
  static const char* const holds[] = {"no value", "an integer", "a real", "a text"};
  const int type = current_cell.value_type >= 0 && current_cell.value_type <= 3 ? current_cell.value_type : 0;
  std::fprintf(stderr, "cell: field %d, row %d, %s\n", current_cell.field_code & 0x7FF, current_cell.id, holds[type]);
}

}  // namespace

// Headless sessions press keys and choose menu items through lines that begin with an
// escape character, which nobody types at a terminal.
bool injected_input(const std::string& line) {
  constexpr std::string_view key =
      "\x1b"
      "key ";
  constexpr std::string_view menu =
      "\x1b"
      "menu ";
  constexpr std::string_view wait =
      "\x1b"
      "wait ";
  constexpr std::string_view click =
      "\x1b"
      "click ";
  constexpr std::string_view drag =
      "\x1b"
      "drag ";
  constexpr std::string_view windows =
      "\x1b"
      "windows";
  constexpr std::string_view buttons =
      "\x1b"
      "buttons";
  if (line.starts_with("\x1b"
                       "placement")) {
    std::fputs(describe_placement(line.find("areas") != std::string::npos, line.find("frames") != std::string::npos)
                   .c_str(),
               stdout);
    std::fflush(stdout);
    return true;
  }
  if (line.starts_with("\x1b"
                       "layouts")) {
    std::fputs(describe_column_layouts().c_str(), stdout);
    std::fflush(stdout);
    return true;
  }
  if (line.starts_with("\x1b"
                       "menus")) {
    std::fputs(describe_menu_paths().c_str(), stdout);
    std::fflush(stdout);
    return true;
  }
  if (line.starts_with(windows)) {
    std::fputs(describe_shown_windows().c_str(), stdout);
    std::fflush(stdout);
    return true;
  }
  if (line.starts_with(wait)) {
    advance_session_clock(line.substr(wait.size()));
    return true;
  }
  if (line.starts_with(key)) {
    if (!press_key(line.substr(key.size()))) std::fprintf(stderr, "no such key: %s\n", line.c_str() + key.size());
    return true;
  }
  for (const auto& [prefix, dragging] : {std::pair{click, false}, std::pair{drag, true}}) {
    if (!line.starts_with(prefix)) continue;
    if (!use_mouse(line.substr(prefix.size()), dragging))
      std::fprintf(stderr, "no such point: %s\n", line.c_str() + prefix.size());
    take_clicked_messages();
    return true;
  }
  if (line.starts_with("\x1b"
                       "status")) {
    std::string shown = "status:";
    for (const std::string& text : status_bar_texts()) shown += (shown.size() > 7 ? " | " : " ") + text;
    std::fprintf(stderr, "%s\n", shown.c_str());
    return true;
  }
  if (line.starts_with(buttons)) {
    const std::string slot = line.substr(buttons.size());
    if (slot.find_first_not_of(' ') == std::string::npos) describe_tool_buttons();
    else describe_window_buttons(std::atoi(slot.c_str()));
    return true;
  }
  if (line.starts_with("\x1b"
                       "cell")) {
    describe_current_cell();
    return true;
  }
  if (line.starts_with("\x1b"
                       "clipboard")) {
    write_clipboard_text();
    return true;
  }
  if (line.starts_with(menu)) {
    if (!choose_menu_path(line.substr(menu.size()))) {
      std::fprintf(stderr, "no enabled menu item %s\n", line.c_str() + menu.size());
    }
    return true;
  }
  return false;
}

void main_loop_pass() {
  QevRunEntryPoint(L"Main Loop", [] {
    apply_queued_titles();
    if (!pending_command) {
      update_menu_states(1);
      restore_arrow_cursor();
      take_message();
      redraw_cell_edit_text();
    }
    // A line typed into a sheet runs as the sheet's action after the command step: the
    // lens is compared once both are done.
    const bool command = pending_command.has_value();
    if (command) {
      note_levels_before_command();
      const std::array<unsigned, 2> text_lines = text_window_revisions();
      run_command_step();
      drop_mouse_over_changed_lines(text_lines);
    }
    if (ccl_recompile_kind != recompile_none) {
      ccl_recompile();
      ccl_recompile_kind = recompile_none;
    }
    const bool action = pending_action != 0;
    perform_pending_action();
    if (command) show_levels_after_command();
    if (command || action) mark_pictures_of_changed_lens();
    refresh_status_bar();
    // The pass is done: a display shows the sheets as they now stand while the loop waits.
    // Typed lines of a session follow one another with no wait between them, so the sheets
    // are shown here, as the user would see them after each line.
    for (const int n : {3, 4}) platform::finish_drawing(text_areas[n].window);
  });
}

void main_loop(void (*start_callback)()) {
  start_loop(start_callback);
  while (main_loop_running) main_loop_pass();
}

void dispatch_clicked_messages() {
  while (!clicked_messages.empty()) {
    const platform::Message clicked = clicked_messages.front();
    clicked_messages.pop_front();
    platform::dispatch_message(clicked);
  }
}

bool take_clicked_message(platform::Message& message) {
  if (clicked_messages.empty()) return false;
  message = clicked_messages.front();
  clicked_messages.pop_front();
  return true;
}

void reset_main_loop() {
  main_loop_running = 0;
  input_ended = false;
  clicked_messages.clear();
  kept_other_program_lines.clear();
  lines_after_command.clear();
  interaction_active = 0;
  pending_command.reset();
  pending_menu_item.clear();
  running_menu_item = {};
  set_auto_confirm_mode(0);
}
