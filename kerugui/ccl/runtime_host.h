#pragma once
#include "base/base.h"
// What the command-language run time needs from the program around it: the identity of the
// build and the way reports reach the user (the data folders are base/program_folders.h). The shell, the lens database
// and the text output fill this record at start-up; until they do, the defaults below let the run time work on its own
// (tests, build tools).

#include <cstdint>
#include <string>

struct ccl_operand;

// The build number and "major.minor" version text of the product version object.
int ccl_product_build_number();
std::string ccl_product_version_text();

// A tool-button or menu item of a window slot as the availability check sees it.
struct ccl_slot_item_ref {
  void* window = nullptr;                 // null when the item has no window
  unsigned char* last_enabled = nullptr;  // the item's last enabled state
  unsigned char rule = 255;
};

struct ccl_runtime_host {
  int build_number = ccl_product_build_number();          // every .amo stamp must equal it
  std::string version_text = ccl_product_version_text();  // the definition file's must equal it
  std::string program_title = program_name;
  std::string app_prefix = "ke";

  // Shell state read by the evaluator and the reporter.
  int (*pending_action)() = nullptr;
  int* interaction_active = nullptr;
  bool (*main_loop_running)() = nullptr;
  // Answers come as lines without keys (headless): no Esc can end a question.
  bool (*answers_without_keys)() = nullptr;
  // The last question's answer as typed, its quotes and blanks kept; null: as the prompt
  // gave it.
  std::string (*answer_as_typed)() = nullptr;
  // The last question's answer was a command line: the line as typed runs once the
  // command that asked has ended, before the lines that came after it; null drops it.
  void (*run_answer_after_command)() = nullptr;
  // Where a report goes: the message line while the main loop runs, else the report sink's
  // plain box.
  void (*show_message_line)(int level, const char* text) = nullptr;
  void (*close_splash)() = nullptr;
  // Reports ccl_error after a failed command line, naming the command or the compiler's
  // place; null reports the bare message.
  void (*report_command_status)() = nullptr;
  // The text that msg_format prepared (reports of status_prepared).
  const char* (*prepared_message)() = nullptr;
  // Submits the running command with its arguments as the line echoed and kept in the
  // history; null leaves the typed line.
  void (*submit_current_command)() = nullptr;
  // Full-precision number text for the show statement (style 2, kind 0).
  std::string (*format_number_full)(double x) = nullptr;
  // The stroke font is loaded before the definitions; null skips it.
  int (*load_stroke_font)() = nullptr;
  int (*show_help_topic)(int kind, int argument) = nullptr;
  // The item of a window slot; false when there is none.
  bool (*window_slot_item)(int slot, int item, ccl_slot_item_ref& out) = nullptr;
  // Opens the command-argument dialog for a procedure row (open_command_dialog); without
  // it a procedure asked for its dialog form ends as cancelled.
  int (*open_command_dialog)(int row) = nullptr;
  // The command-argument dialog or the run-time dialog box is on screen: no further dialog
  // form opens meanwhile.
  bool (*dialog_shown)() = nullptr;
  // The command-argument dialog marks the history line of the call that opened it and
  // replaces or drops that line when it closes, newer lines typed meanwhile untouched.
  std::uint64_t (*claim_pending_history_line)() = nullptr;
  void (*replace_history_line)(std::uint64_t mark, const char* text) = nullptr;
  void (*drop_history_line)(std::uint64_t mark) = nullptr;
  // The hourglass (1) or the arrow (0) over the program's windows.
  void (*set_cursor_busy)(int on) = nullptr;
  // The menu bars again after the menu sources were rebuilt.
  void (*rebuild_menu_bar)() = nullptr;
  // The debug switch (preference 34), whether a spreadsheet level is open, and the blanking
  // of the prompt and message lines after the debugger's prompt.
  bool (*debug_mode)() = nullptr;
  bool (*sheet_open)() = nullptr;
  void (*clear_question_lines)() = nullptr;
  // The current folder of text files, where file slots place a name given without a
  // folder; none set: the names stand as given.
  std::string (*text_folder)() = nullptr;
};

extern ccl_runtime_host ccl_host;

// Calls inside p-code are carried out by the command and procedure call modules; they
// install themselves here. Without a handler a call fails with -2.
struct ccl_call_handlers {
  int (*command)(int id, ccl_operand& result) = nullptr;
  int (*function)(int id, ccl_operand& result) = nullptr;
  // Runs command text from C (hook procedure); returns the status of the run.
  int (*execute_string)(const char* text, int flags) = nullptr;
};

extern ccl_call_handlers ccl_calls;
