#pragma once
// The windows of the table's slots: their creation, showing and placement, the titles they
// carry and the command area of the command window.

#include <string>
#include <utility>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

// The slot whose window is being created: window procedures take it before their user
// data is set.
extern int creating_slot;
// The slot brought to the front last.
extern int active_slot;

// Creates the windows of slots 1 to 5 with their text areas and the command area.
int create_slot_windows();
// Creates the window of one slot (1 to 5) and returns whether it exists.
bool create_window_slot(int slot, const std::string& text);

// The button strip at the top of a slot's window, empty until its buttons are laid out.
platform::Window create_strip_window(int slot);
// The command area of the command strip (command line, OK, Cancel, Help, prompt and
// message line): its width and height with no tool buttons beside it, and its placement
// left pixels from the strip's left edge, right of the window's tool buttons. The tool
// buttons right of it go with its right end, which a narrow window moves left: each with
// its rectangle counted from that end.
int command_area_width();
int command_area_height();
void place_command_area(int left, std::vector<std::pair<platform::Window, platform::Rect>> right_buttons = {});
// The command window, where the frame's client has grown narrower than its right edge,
// moved left and narrowed (not below the least command area) to end inside it: its OK,
// Cancel and Help, and the edge that sizes it, stay in view.
void keep_command_window_in_frame();

// Outer size of a text window for columns x rows characters of w x h pixels; columns and
// rows are clamped (0..128, 0..50) and written back.
platform::Point window_size_for_text(int w, int h, int& columns, int& rows);

void show_window_slot(int show, int slot);
void activate_window_slot(int slot);
// A created slot at its saved placement (the default where none was saved), inside the
// frame's client.
void place_slot_window(int slot);
// Every created slot placed, then the shown ones on screen.
void place_default_windows();

// Captions: the slot's title builder (mark appends the current-window mark " *").
void set_window_slot_title(int slot, int mark);
void queue_window_titles(const char* frame_title, const char* editor_title);
// The main loop applies queued titles between commands.
void apply_queued_titles();
void reset_window_titles();

// The command area: command line, prompt and message line.
platform::Window command_line_control();
platform::Window prompt_control();
// Enter: the command-line text answers a running question or becomes the next command
// line. OK does the same, except that with a level open and no cell edited it closes the
// level. Esc and Cancel: a running question is cancelled; else with a level open an edit
// or range pick ends, or, with none, the level is cancelled; without a level the line is
// emptied.
void enter_command_line();
void accept_command_area();
void cancel_command();
// After a command: the keyboard goes back to the command line when a text or the command
// window (or nothing) has it.
void keep_command_line_focus();
// How the command line ended the running question, taken once: 1 answered (the text in
// answer), -1 cancelled, 0 not yet.
int take_command_line_answer(std::string& answer);
std::string command_line_text(int* sel_start, int* sel_end);
void set_command_line_text(const char* text, int sel_start, int sel_end);
void show_prompt_line(const char* text);
void show_message_line(int kind, const char* text);
void clear_message_line(int slot);

void install_command_area_hooks();
// Fills the print layer's and the lens code's window hooks with the functions above.
void install_window_hooks();
void reset_slot_windows();
