#pragma once
// State and helpers shared by the files of the text output; not for other subsystems.

#include <cstdarg>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

constexpr int print_buffer_size = 4608;
constexpr int message_buffer_size = 768;
constexpr int number_text_size = 64;

// The switches of the print layer; the preference store owns them.
inline bool output_text_on() { return pref_bool(pref_output_text) != 0; }
inline bool output_enabled_on() { return pref_bool(pref_output_enabled) != 0; }
inline bool output_echo_on() { return pref_bool(pref_output_echo) != 0; }
inline bool output_log_on() { return pref_bool(pref_output_log) != 0; }
inline bool output_page_mode_on() { return pref_bool(pref_output_page_mode) != 0; }
inline bool redraw_running() { return ccl_flag_test(flag_window_rerun) != 0; }

bool main_loop_running();

struct text_area;
// The ring slots of a text window's lines, oldest first: what 0 all, 1 from the top line
// shown to the newest, 2 the selection (both ends, in ring order; none without one).
std::vector<int> text_window_line_slots(const text_area& a, int what);

// printf into a string of at most limit - 1 characters, in the C locale.
std::string c_vformat(std::size_t limit, const char* format, va_list args);
// print_formatted with its arguments in a list.
void print_vformatted(const char* format, va_list args);
// Echoes the pending command line before a command's first output to the current text window.
void apply_echo_rule();
// Runs the echo rule and the editor route of every print entry; false when the text went
// to the editor (the caller then does nothing more).
bool print_entry_to_line(const char* text_for_editor);
// Appends text to the text editor window (output window 5).
void append_editor_text(const char* text, int line_end);

// The open field and the room left in the output line's map.
bool field_is_open();
bool line_map_has_room();
// Drops the text of the output line without handing it on.
void discard_output_line();
int text_value_rows_used();

// Echoes a prompt in the current text window, "<< " before each of its lines.
void echo_lines(const std::string& text);

// The value table's end of a line of the current text window.
void end_value_row();
void reset_value_table();
// The text a report of status_prepared shows.
const char* prepared_message();
// The history built-in's two commands.
void clear_command_history();
void list_command_history();
void reset_message_prints();
void reset_command_history();
void reset_output_line();
void reset_print_entries();
