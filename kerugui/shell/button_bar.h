#pragma once
// The button records of every window slot's tool strip: which window each button is, the
// command line it runs (kept in the slot's text pool) and whether its command's
// availability rule holds. A button's index is its control id - 20.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Messages.h"
#include "base/base.h"
#include "shell/window_table.h"

constexpr int first_button_id = 20;
constexpr int button_records_step = 25;
constexpr int button_text_step = 512;

struct button_item {
  platform::Window button;  // no_window: an unused record
  platform::Window strip;
  int command_number = -1;  // the button's place in its set, which names its tooltip
  int command_text = -1;    // offset of the command line in the slot's pool, -1 for none
  std::uint8_t enabled = 0;
  std::uint8_t rule = 0;
};

struct slot_button_bar {
  std::vector<button_item> buttons;  // its size is the capacity
  int button_count = 0;
  // The command lines one after the other, each with its terminator. Records keep offsets:
  // a pool that grows and moves leaves every text readable.
  std::vector<char> button_text;
  std::size_t button_text_next = 0;
};

extern std::array<slot_button_bar, window_slot_count> button_bars;

// mode -1: destroys the slot's buttons and starts an empty 512-byte pool; otherwise appends
// a record (growing by 25 records and 512 bytes as needed). 0, or -10 when memory fails.
int set_button_item(int mode, int slot, platform::Window button, platform::Window strip, const char* text,
                    int command_number);
// The command line of the button with this index, null for none.
const char* button_command_text(int slot, int index);
// A click on an enabled button: its command line runs as a menu command.
void run_button_command(int slot, int id);

// The press of an enabled button, while no question runs. A command line with a preset
// part (the keyword of message -238 up to a ";") that leaves dialog_once at 2 is started
// at once, in button-bar mode, with its question to open at the button; the result is
// the button's id then, else 0 (its click runs it as usual).
int run_button_command_line(int slot, int id);

// interaction_mode is interaction_button_bar while the command that a press started runs;
// the question ending, Cancel and the command's end set it back to 0.
constexpr int interaction_button_bar = 2;
extern int interaction_mode;
// The button whose press started the running command: drawn pushed until its question ends.
extern platform::Window pressed_button_window;
// The pressed button drawn flat again and the keyboard back in the command line.
void release_pressed_button();
// Ends button-bar mode: the button released, dialog_once cleared.
void close_bar_question();
// In button-bar mode, a question whose list is one of those that choose a window's button
// sets (messages -235 to -237: the frame, the current text window, the current graphics
// window) is asked as a pop-up at the button, the sets the window shows checked.
bool bar_question_wanted();
// The chosen item as typing it would answer; false when the pop-up was dismissed.
bool bar_question_answer(std::string& answer);
// The greying pass: every button whose rule changed is enabled or greyed and repainted.
void refresh_button_states();
// Gives the availability check its view of the buttons.
void install_button_bar();
