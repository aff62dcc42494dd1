#pragma once
// The command window as the spreadsheet's window: while a level is shown it is as tall as
// the level's rows below its command area and as wide as its widest row; when the last
// level closes it shrinks back to the command area.

#include <optional>
#include <string>

// What the command window's height depends on, in pixels.
struct spreadsheet_window_measures {
  int strip_height = 0;       // the command area across the top of the client
  int row_height = 0;         // one spreadsheet row
  int frame_height = 0;       // the window's outer height less its client height
  int mdi_client_height = 0;  // the frame's MDI client, which the window must fit
};

// Outer height of the command window for `rows` spreadsheet rows (0 stands for 2). A window
// resized for a level while the spreadsheet is already shown (`resizing`) is 2 pixels
// shorter than one opened for it. Never taller than the MDI client less one row.
int spreadsheet_window_height(int rows, bool resizing, const spreadsheet_window_measures& m);

// The spreadsheet rows a command window of outer height `height` shows: the inverse
// of spreadsheet_window_height, to the nearest row, at least 1.
int spreadsheet_window_rows(int height, const spreadsheet_window_measures& m);

// What the command window's width depends on, in pixels.
struct spreadsheet_width_measures {
  int least_width = 0;       // the command area and its buttons with the window's frame
  int beside_rows = 0;       // the window's frame and the sheet area's scroll bar
  int left_margin = 0;       // the sheet area's margin before its first column
  int char_width = 0;        // one character cell
  int mdi_client_width = 0;  // the frame's MDI client, which the window must fit
};

// Outer width of the command window for a sheet whose widest row is `widest_row`
// characters: the row and one cell more, within the MDI client, never narrower than
// `least_width`.
int spreadsheet_window_width(int widest_row, const spreadsheet_width_measures& m);

// Shows the spreadsheet in the command window sized for `rows` rows: program-state flag 2
// set, flag 17 set for mode 1 and cleared otherwise, the window sized, shown and in front.
void open_spreadsheet_window(int rows, int mode);
// The same for a spreadsheet already shown: flag 17 by mode, the window sized and brought
// to the front.
void size_spreadsheet_window(int rows, int mode);
// A level's display: the window restored from maximized and sized while the spreadsheet is
// shown, opened otherwise.
void show_spreadsheet_level_window(int rows, int mode);
// The spreadsheet shown again as it stands: the workbench and the command window in front,
// restored from maximized, at the size the user left it.
void bring_spreadsheet_forward();
// The spreadsheet shown: the command window as wide as the sheet's widest row (heading
// lines included), within the frame's client and never narrower than its command area.
void fit_spreadsheet_window_width();
// The rows the shown spreadsheet's window holds now (heading lines included), and whether the
// user gave it that height (it differs from the height the program last gave it); none
// while no spreadsheet shows in a normal window (closed, minimized or maximized).
struct shown_sheet_size {
  int rows = 0;
  bool by_user = false;
};
std::optional<shown_sheet_size> spreadsheet_size_shown();
// The last level closed: flags 2 and 17 cleared, the sheet area cleared and hidden, the
// command window shrunk to its command area, output back to the current text window.
void close_spreadsheet_window();
// Outer height of the command window with only its command area showing.
int command_window_shrunk_height();
// For sessions: the command window's client size, its sheet area's height and visible
// rows, while it is taller than its command area or the spreadsheet is shown; else empty.
std::string describe_command_window();
