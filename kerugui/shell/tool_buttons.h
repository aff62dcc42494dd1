#pragma once
// Rows of small buttons at the top of a window, each running a command line. Which buttons
// exist comes from button sets: lists named by message -128 and a number (1 to 127), one
// item per button. An item's name is an optional "-", a picture name and optionally ","
// and a tooltip ("a~~b": a while the button's command is available, b otherwise); its text
// is the command line. The picture is bin/bma/<name>.bmp of the public folder, or the
// name drawn as a label when there is no usable file. A window names up to eight sets in
// its slot's option bytes; a negative byte -n puts set n on a new row.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"

constexpr int button_set_count = 128;
constexpr std::size_t button_bitmap_name_limit = 47;

struct tool_button {
  // What the button shows is made when it is first painted: drawing a label makes a font
  // engine and greying a picture reads all its pixels, and headless nothing is painted.
  platform::Bitmap bitmap{1, 1};
  platform::Bitmap greyed{1, 1};  // drawn while the command is not available
  // A button without a picture shows its name: held here until the label is drawn.
  std::optional<std::string> undrawn_label;
  bool greyed_made = false;
  int width = 0;  // negative when the name began with "-"
  int height = 0;
  std::string label;  // the tooltip when it holds no "~~"
  std::string command;
  int tooltip = -1;  // index into the "~~" tooltip tables
};

extern std::vector<tool_button> button_table;
// For each set number: the index of its first button and the index after its last.
extern std::array<std::pair<int, int>, button_set_count> button_set_range;
extern std::vector<std::string> tooltip_first;
extern std::vector<std::string> tooltip_second;
// Buttons created so far; 0 or less makes the next build reload every set.
extern int tool_button_count;

// The cached picture of bin/bma/<name>.bmp; false (and an empty bitmap) when the file is
// missing, or is refused with a message: a name over 47 characters, or a file whose
// headers do not match its bytes.
bool load_button_bitmap(const std::string& name, platform::Bitmap& out);
// What a button without a picture shows: its name in the GUI font on the button face, 14
// pixels high, and how wide that is.
platform::Bitmap button_label_bitmap(const std::string& name);
int button_label_width(const std::string& name);

// (Re)creates the button rows of a text or graphics window's strip from its option bytes;
// 0, or -10 when memory runs out.
int build_tool_buttons(int slot);
// Every window's buttons again, the sets reloaded first (after the lists were rebuilt).
void rebuild_all_tool_buttons();
// The tooltip of a "~~" button: the first text while state is set, else the second; null
// for an index outside the tables.
const char* tooltip_text(int index, int state);
// The window slot whose button sets a kind names: 2 the current text window, 3 the current
// graphics window, any other the frame; -1 while no graphics window is current.
int button_sets_slot(int kind);
// Marks the items of the current choice list that name button sets the window of the kind
// shows (button_sets_slot). The sixth character of each item's name becomes "*" when the
// number of its text is one of the window's option bytes before the first 0 (without
// their sign), else "~".
void tool_slot_mark_items(int kind);
// The strip procedure's part: paints a button, makes a text or graphics window current on
// a press in its strip and starts the pressed button's command when it asks at the button,
// and runs a clicked one. True when taken.
bool tool_strip_message(int slot, std::uint32_t code, std::uintptr_t param, std::intptr_t extra);
// A button's availability changed: its tooltip follows.
void tool_button_state_changed(platform::Window button, bool enabled);

// For sessions: every window's tool buttons, one line each, on standard error.
void describe_tool_buttons();
// For sessions: all buttons of one window's strip, its tool buttons as above, then the
// shell's own (OK, Cancel, Help) with their pictures.
void describe_window_buttons(int slot);

void reset_tool_buttons();
