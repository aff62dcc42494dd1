// The message queue of the interface thread. Qt input events become posted messages;
// window procedures receive them through dispatch_message, in the order they arrived.
#pragma once

#include "Platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct Window {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Window&) const = default;
};
constexpr Window no_window{};

// Message codes. Keyboard codes and mouse codes each form one contiguous range so that
// peeking by range can take "every keyboard message" or "every mouse message".
enum Msg : std::uint32_t {
  msg_none = 0,
  msg_create = 1,        // sent by create_window, before it returns
  msg_destroy,           // sent by destroy_window, before the window goes
  msg_size,              // param: size kind (SizeKind), extra: pack_point(width, height)
  msg_move,              // extra: pack_point(x, y) of the client area in its parent
  msg_paint,             // synthesized while the window has an invalid region
  msg_erase_background,  // sent by Painting; a non-zero answer means "erased"
  msg_close,             // the user asked to close the window
  msg_quit,              // posted by post_quit; get_message returns false for it
  msg_timer,             // param: timer id; extra: callback cookie of a thread timer
  msg_activate,          // to a top-level window; param: 1 active, 0 inactive
  msg_child_activate,    // sent to the MDI child that becomes active (param 1) or leaves (0)
  msg_set_focus,
  msg_kill_focus,
  msg_command,          // param: command id | notification << 16; extra: sender id
  msg_vertical_scroll,  // param: ScrollCode | position << 16
  msg_horizontal_scroll,
  msg_capture_lost,
  msg_console_line,  // headless: text holds one line read from standard input
  msg_menu_select,   // hover over a menu item; param: item id (0 for a submenu entry
                     // or when the menu closes); extra: the menu's id
  msg_init_dialog,   // to a dialog's procedure once its controls exist
  msg_draw_item,     // an owner-drawn button must be painted; param: control id;
                     // extra: pointer to a DrawItem (Controls.h)
  msg_help,          // the Help button or F1 in a dialog; param: id of the control

  msg_key_first = 0x100,
  msg_key_down = msg_key_first,  // param: Key; extra: repeat count
  msg_key_up,
  msg_character,        // param: the character (Unicode code point)
  msg_system_key_down,  // a key pressed with Alt held
  msg_system_key_up,
  msg_system_character,
  msg_key_last = msg_system_character,

  msg_mouse_first = 0x200,
  msg_mouse_move = msg_mouse_first,  // param: MouseFlags; extra: pack_point(client x, y)
  msg_left_down,
  msg_left_up,
  msg_left_double,
  msg_right_down,
  msg_right_up,
  msg_right_double,
  msg_middle_down,
  msg_middle_up,
  msg_middle_double,
  msg_wheel,  // param: MouseFlags | delta << 16 (120 per notch)
  msg_mouse_last = msg_wheel,

  msg_user = 0x400,              // codes from here on are the program's own
  msg_registered_first = 0xC000  // register_message hands out codes from here
};

enum SizeKind : std::uintptr_t { size_restored = 0, size_minimized = 1, size_maximized = 2 };

enum ScrollCode : std::uintptr_t {
  scroll_line_up = 0,
  scroll_line_down = 1,
  scroll_page_up = 2,
  scroll_page_down = 3,
  scroll_thumb_position = 4,
  scroll_thumb_track = 5,
  scroll_top = 6,
  scroll_bottom = 7,
  scroll_end = 8
};

// Mouse-message flags: buttons and modifier keys held when the message was made.
enum MouseFlags : std::uintptr_t {
  mouse_left = 0x1,
  mouse_right = 0x2,
  mouse_shift = 0x4,
  mouse_control = 0x8,
  mouse_middle = 0x10
};

// Modifier keys held, as key and posted messages record them.
enum Modifiers : std::uint32_t { modifier_shift = 0x1, modifier_control = 0x2, modifier_alt = 0x4 };

// Key codes. Letters and digits are their upper-case ASCII codes.
enum Key : std::uintptr_t {
  key_backspace = 0x08,
  key_tab = 0x09,
  key_enter = 0x0D,
  key_shift = 0x10,
  key_control = 0x11,
  key_alt = 0x12,
  key_escape = 0x1B,
  key_space = 0x20,
  key_page_up = 0x21,
  key_page_down = 0x22,
  key_end = 0x23,
  key_home = 0x24,
  key_left = 0x25,
  key_up = 0x26,
  key_right = 0x27,
  key_down = 0x28,
  key_insert = 0x2D,
  key_delete = 0x2E,
  key_f1 = 0x70,
  key_f2,
  key_f3,
  key_f4,
  key_f5,
  key_f6,
  key_f7,
  key_f8,
  key_f9,
  key_f10,
  key_f11,
  key_f12
};

struct Message {
  Window window;
  std::uint32_t code = msg_none;
  std::uintptr_t param = 0;
  std::intptr_t extra = 0;
  std::uint32_t time = 0;       // tick_count() when the message was made
  Point cursor;                 // pointer position in screen coordinates
  char32_t character = 0;       // for key-down: the character translate_message would post
  std::uint32_t modifiers = 0;  // Modifiers held when the message was made
  std::string text;             // for console lines and registered text messages
};

constexpr std::intptr_t pack_point(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xffff) |
                                    ((static_cast<std::uint32_t>(y) & 0xffff) << 16));
}
constexpr int point_x(std::intptr_t packed) { return static_cast<std::int16_t>(packed & 0xffff); }
constexpr int point_y(std::intptr_t packed) { return static_cast<std::int16_t>((packed >> 16) & 0xffff); }
constexpr int low_word(std::uintptr_t v) { return static_cast<int>(v & 0xffff); }
constexpr int high_word(std::uintptr_t v) { return static_cast<int>((v >> 16) & 0xffff); }
constexpr int wheel_delta(const Message& m) { return static_cast<std::int16_t>(high_word(m.param)); }

// Posts a message to the queue; callable from any thread. A message for no window is a
// thread message: dispatch_message gives it to nobody, the loop sees it.
void post_message(Window w, std::uint32_t code, std::uintptr_t param = 0, std::intptr_t extra = 0,
                  std::string text = {});
// Calls the window procedure at once and returns its answer (interface thread only).
std::intptr_t send_message(Window w, std::uint32_t code, std::uintptr_t param = 0, std::intptr_t extra = 0);
std::intptr_t send_message(const Message& m);

// Waits for the next message (posted first, then paint, then due timers). Returns false
// when the message is the quit message, whose code is then in out.param.
bool get_message(Message& out);
// Looks for a message of window w (no_window: any) with a code in [first, last] (both 0:
// any code). With remove the message leaves the queue.
bool peek_message(Message& out, Window w = no_window, std::uint32_t first = 0, std::uint32_t last = 0,
                  bool remove = true);
// Hands a message to its window procedure, or calls the callback of a thread timer. A
// message posted with a text and no extra gives the procedure the text's address (a
// NUL-terminated const char*, valid during the call) as extra.
std::intptr_t dispatch_message(const Message& m);
// For a key-down that produces a character, posts the character message behind it.
bool translate_message(const Message& m);
// Posts the quit message: the next get_message at any nesting depth returns false.
void post_quit(int exit_code);

// A nested loop: gets and dispatches until keep_running says no, a quit arrives (the quit
// is posted again for the loop outside) or a line typed for the command line does (it stays
// the next message). Returns false when it ended by the quit.
bool run_message_loop(const std::function<bool()>& keep_running);

// Removes every queued keyboard message; true when one of them was the release of Esc.
// Long computations call it between steps to learn that the user wants them to stop.
bool poll_escape();
// Esc while something long runs: the key itself (poll_escape), or in a headless session the
// injected Esc that is the next line waiting in the input, which it takes.
bool escape_requested();

// A process-wide message code for a name; the same name gives the same code.
std::uint32_t register_message(const std::string& name);

// Modifier and button state as the last input message left it.
bool shift_down();
bool control_down();
bool alt_down();
std::uint32_t modifiers_down();  // the three above as Modifiers

// Lines per wheel notch of the desktop (3 when it does not say).
int wheel_scroll_lines();
// Milliseconds within which a second click counts as a double click.
int double_click_time();

}  // namespace platform
