// Windows of the workbench: classes with a window procedure, top-level and child windows,
// the MDI frame with its children, and owned top-most pop-ups.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>
#include <string>
#include <vector>
#include <utility>

class QWidget;

namespace platform {

using WindowProcedure = std::intptr_t (*)(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra);

enum ClassFlags : std::uint32_t {
  class_redraw_on_resize = 0x1,  // the whole client is invalid after every size change
  class_double_clicks = 0x2,     // the second click of a pair arrives as a double click
  class_own_context = 0x4,       // window_dc keeps what was selected into it
  class_no_close = 0x8           // the window has no close item
};

struct WindowClass {
  std::string name;
  WindowProcedure procedure = nullptr;
  std::uint32_t flags = 0;
  Colour background = rgb(255, 255, 255);
  bool hollow_background = false;  // erasing leaves the canvas as it is
};

bool register_class(const WindowClass& c);
bool unregister_class(const std::string& name);

enum WindowStyle : std::uint32_t {
  style_child = 0x1,       // lives inside its parent's client area
  style_popup = 0x2,       // top-level without frame decorations
  style_topmost = 0x4,     // stays above its owner (splash, about)
  style_visible = 0x8,     // shown at creation
  style_mdi_child = 0x10,  // a child window of the MDI area of its parent frame
  style_mdi_frame = 0x20,  // a main window holding an MDI area
  style_dialog = 0x40      // a dialog of its owner (dialog_owner): kept above it, never behind
};

struct CreateParams {
  std::string class_name;
  std::string title;
  std::uint32_t style = 0;
  Rect rect;                      // outer rectangle; for children relative to the parent
  Window parent = no_window;      // parent (children) or owner (pop-ups)
  std::intptr_t create_data = 0;  // given to msg_create as extra
};

// Creates the window, sends msg_create (a negative answer destroys it again and gives
// no_window), then msg_size.
Window create_window(const CreateParams& p);
bool destroy_window(Window w);
// A window the program destroys leaves its widget to Qt, which deletes it when the event loop
// that was running returns; the program's own main loop is no loop of Qt's, so a window it
// destroyed would stay, unmapped, to the end. The main loop deletes them between messages,
// where no window is inside a handler of its own.
void delete_destroyed_windows();
bool is_window(Window w);

// The procedure's default answers: msg_close destroys, msg_erase_background fills the
// invalid area with the class background, msg_paint erases and validates; all else 0.
std::intptr_t default_window_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra);

std::intptr_t user_data(Window w);
void set_user_data(Window w, std::intptr_t value);
std::string class_name(Window w);
Window parent_window(Window w);

enum ShowCommand { show_hide, show_normal, show_minimized, show_maximized, show_no_activate };
bool show_window(Window w, ShowCommand how);
bool is_window_visible(Window w);
// show_minimized, show_maximized or show_normal (also for a hidden window).
ShowCommand window_show_state(Window w);
bool move_window(Window w, Rect outer);
// The sizes the user may drag the window's frame to, in move_window's terms: equal limits
// fix its size; move_window keeps within them too.
void set_size_limits(Window w, Point least, Point most);
// The limits in force: least and most.
std::pair<Point, Point> size_limits(Window w);
// A window that is not on screen (a hidden MDI child, any window of a hidden frame) learns
// its new size when first shown; this gives it, and its client children, their sizes now.
void settle_geometry(Window w);
// A window of its own just shown: the window manager places it (and maximizes it when
// asked) in its own time; this waits, a short while at most, until it is on the screen at
// the size the manager gave it, so that what is laid out inside it fits that size.
void wait_until_placed(Window w);
Rect window_rect(Window w);  // outer rectangle in the parent's (or screen) coordinates
// What a window of its own takes on the screen beyond window_rect's size: the caption and
// borders the window manager puts around it, once it has (0, 0 before, and for children).
Point decoration_size(Window w);
Rect client_rect(Window w);  // 0, 0, client width, client height
Point client_to_screen(Window w, Point p);
Point screen_to_client(Window w, Point p);
void set_window_title(Window w, const std::string& title);
std::string window_title(Window w);
bool enable_window(Window w, bool enable);
// The close item (system menu and caption button) of an MDI child; other windows keep theirs.
void enable_close_item(Window w, bool enable);
bool close_item_enabled(Window w);
bool is_window_enabled(Window w);
void bring_to_front(Window w);

Window set_focus(Window w);  // returns the window that had the focus
Window focus_window();
// Mouse messages go to w wherever the pointer is, until release_capture.
Window set_capture(Window w);
void release_capture();
Window capture_window();
Window window_at(Point screen);
// The active top-level window (a dialog or pop-up when one is active), or none.
Window active_window();
// The window that asks a question put now: the program's top-level window the user is
// working in (the frame, the editor, a dialog of the frame), else the frame; none before the
// frame exists. A box or dialog that names no owner is owned by it (detail::dialog_owner),
// stays above it and gives the keyboard back to it.
Window asking_window();

// MDI: the frame's client area hosts the style_mdi_child windows created with it as parent.
Window mdi_active_child(Window frame);
void mdi_activate(Window child);
// A child the user must always see (where commands are typed) stays in front of a
// maximized sibling, over its top left corner, instead of behind it.
void keep_over_maximized(Window child);
// The frame's shown children, the one in front first.
std::vector<Window> mdi_children_front_first(Window frame);
void mdi_cascade(Window frame);
void mdi_tile(Window frame);

Rect screen_rect();  // the available desktop area
// A window of its own moved, at its size, to the middle of the available desktop area.
void centre_on_screen(Window w);
// The client of the frame's MDI area: 0, 0, width, height.
Rect mdi_client_rect(Window frame);
// Puts the child window strip across the top of the frame's client, height pixels high,
// with the MDI area below it; a height of 0 hides the strip and gives the area its room.
void set_frame_strip(Window frame, Window strip, int height);
// Where the MDI client's top-left corner lies on the screen.
Point mdi_client_origin(Window frame);

// The Qt widget showing the window's client area, for controls placed inside it.
QWidget* qt_widget(Window w);

}  // namespace platform
