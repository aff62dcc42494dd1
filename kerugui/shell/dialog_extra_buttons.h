#pragma once
// The extra buttons of a dialog of arguments, "label;command" and optionally a second pair
// after '~'. A button runs its command, as a rule one that opens a spreadsheet the user
// wants beside the dialog (the lens, the settings of the analysis); the dialog then moves
// beside the spreadsheet window, and the levels the buttons opened close with the dialog.
// The command-argument dialog of procedures and the run-time dialog box of commands both
// carry them.

#include <functional>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

// The longest command an extra button may run.
constexpr std::size_t dialog_extra_command_limit = 255;

struct dialog_extra_buttons {
  std::string label[2];
  std::string command[2];
  bool present[2] = {false, false};
  int used = 0;   // bit b: button b was pressed
  int level = 0;  // the spreadsheet level when the dialog opened
};

// The buttons of "label1;command1~label2;command2". A pair without ';' gives no button, nor
// does one whose command is longer than the limit: a cut command would run something else.
dialog_extra_buttons parse_extra_buttons(const std::string& text);

// Places the buttons on one row at y, in pixels: one button as wide as its label plus 24,
// centred on the label; two buttons both as wide as the wider label plus 24, the dialog's
// inner width raised to hold them. q is a quarter of the font's height; the buttons are 7q
// high. False when there is no button.
bool place_extra_buttons(const dialog_extra_buttons& b, const std::function<int(const std::string&)>& extent, int q,
                         int y, int& width, platform::Rect rect[2]);

// Where the dialog goes when a level opened by one of its extra buttons shows in the
// spreadsheet window (all in one coordinate system): a dialog over the spreadsheet window
// moves beside it, its top at the window's top, on the side with more of the work area (left
// when the left room is the larger); a dialog clear of the window stays.
platform::Rect dialog_beside_sheet(const platform::Rect& dialog, const platform::Rect& sheet,
                                   const platform::Rect& work);

// Button k (its window) was pressed: it counts as used, its command runs, and it is greyed
// when that command cannot run again now.
void press_extra_button(dialog_extra_buttons& b, int k, platform::Window button);
// The buttons follow their commands' availability rules; after a level closed, a button
// that becomes usable again counts as not pressed.
void test_extra_buttons(dialog_extra_buttons& b, const platform::Window button[2], bool level_closed);
// A spreadsheet level opened or closed while the dialog shows. After a press, the level
// opened shows in the spreadsheet window (sheet: its rectangle in the dialog's coordinates,
// null when it has none) and the dialog moves beside it. True when the dialog moved.
bool extra_buttons_follow_level(dialog_extra_buttons& b, platform::Window dialog, const platform::Window button[2],
                                bool opened, const platform::Rect* sheet);
// The dialog closes: the levels its buttons opened, when they are all still open, are
// closed by the main loop after the command.
void close_extra_button_levels(const dialog_extra_buttons& b);
