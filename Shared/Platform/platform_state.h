// State shared by the layer's own files; nothing outside Shared/Platform includes it.
#pragma once

#include "Platform/DeviceContext.h"
#include "Platform/Messages.h"
#include "Platform/Timers.h"
#include "Platform/Window.h"

#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace platform::detail {

inline QRect to_qrect(Rect r) { return QRect(r.left, r.top, r.width(), r.height()); }
inline Rect from_qrect(QRect r) { return rect_of_size(r.x(), r.y(), r.width(), r.height()); }

struct WindowRecord {
  Window handle;
  WindowClass window_class;
  std::uint32_t style = 0;
  Window parent;
  std::intptr_t user_data = 0;
  QPointer<QWidget> widget;  // the client area: what the canvas is shown in
  QPointer<QWidget> outer;   // what is moved and shown: widget, sub-window or frame
  QPointer<QMdiSubWindow> sub_window;
  QPointer<QMdiArea> mdi_area;    // MDI frames only
  QPointer<QWidget> frame_strip;  // MDI frames: the strip above the MDI area, if any
  // Made at its first use (canvas_of): most windows are never drawn in, and filling their
  // canvases at creation was a tenth of start-up. Until then unmade_canvas holds the size.
  QImage canvas;
  QSize unmade_canvas;
  QRegion invalid;
  bool erase_pending = false;
  std::unique_ptr<DeviceContext> own_dc;
  std::function<void()> deferred_drawing;  // see defer_drawing
  bool destroying = false;
  bool is_control = false;
  bool over_maximized = false;  // an MDI child kept in front of a maximized sibling
  int control_id = 0;
  std::function<bool(Window, const Message&)> key_filter;
  // A list box's font until its first item (set_control_font).
  std::optional<Font> unapplied_font;
  // Headless, a document window's title until the window is grabbed with its frame
  // (set_title).
  std::optional<std::string> unapplied_title;
};

struct Timer {
  Window window;
  std::uintptr_t id = 0;
  unsigned interval = 0;
  std::uint32_t due = 0;
  TimerCallback callback = nullptr;
};

struct State {
  std::map<std::string, WindowClass> classes;                      // keys in lower case
  std::map<std::uint32_t, std::unique_ptr<WindowRecord>> windows;  // by creation order
  std::uint32_t next_window_id = 1;
  Window focus;
  Window capture;
  std::map<std::uint32_t, Window> mdi_last_active;  // by frame id

  std::mutex queue_mutex;  // guards posted, quit_pending and quit_code
  std::deque<Message> posted;
  bool quit_pending = false;
  int quit_code = 0;

  std::map<std::string, std::uint32_t> registered;
  std::vector<Timer> timers;
  std::uintptr_t next_thread_timer = 1;
  bool fake_clock = false;
  std::uint32_t fake_now = 0;

  bool shift = false, control = false, alt = false;
};

State& state();
WindowRecord* record_of(Window w);
// The one owner of every dialog and message box: the window it names, else the window that
// asks (asking_window: the one the user is working in, else the program's frame), so that no
// click on the frame puts a dialog behind it and the asker keeps the keyboard after it; none
// before the frame exists (the start-up boxes).
QWidget* dialog_owner(Window named);
WindowRecord* find_widget(const QWidget* widget);
// Fills new canvas area with the class background and keeps what was drawn before.
void resize_canvas(WindowRecord& r, int width, int height);
QImage& canvas_of(WindowRecord& r);
QSize canvas_size(const WindowRecord& r);
void refresh_screen(WindowRecord& r);
// Runs what the window's code put off drawing (defer_drawing), before its canvas is used.
void finish_deferred(WindowRecord& r);
// The same for every window: the message loop has nothing else to do.
void finish_all_deferred();
// Creates the Qt side of a window; called by create_window.
void build_widgets(WindowRecord& r, const CreateParams& p);
void stamp(Message& m);
// Wakes the interface thread's loop; safe from any thread, and does nothing once the
// application has begun to end.
void wake_loop();
// Whether the calling thread is the interface thread (true without an application).
bool on_interface_thread();
// The application's life as other threads see it: from here on they may wake its loop,
// and from the end on they no longer touch Qt.
void interface_begins();
void interface_ends();
// Discards every window, timer and queued message (tests start from nothing).
void reset_windows();
// The same for the layer's other facilities.
void reset_menus();
void reset_clipboard();
void reset_common_dialogs();
void reset_help();
void reset_local_server();
// Gives the window its title. Headless, nothing paints a document window's title bar,
// and laying a title out (its font and the text shaping of the bar's elision, again at
// every resize) was the most of making a document window: its title waits in the record
// (unapplied_title) until the window is grabbed with its frame.
void set_title(WindowRecord& r, const std::string& title);
void apply_title(WindowRecord& r);

// The next queued answer of the common dialogs, taken from the queue; nothing when none is
// queued. Headless modal dialogs take one when there is one.
std::optional<std::string> take_dialog_answer();

// Key and modifier codes of a Qt key event.
std::uintptr_t key_code(int qt_key);
std::uint32_t modifiers_of(Qt::KeyboardModifiers m);
// The message a Qt key event makes for window w (code 0 when it makes none).
Message key_message(Window w, const QKeyEvent& e, bool down);
// Posts msg_command to the control's parent.
void notify_parent(Window control, std::uint16_t notification);
QWidget* outer_widget(Window w);

}  // namespace platform::detail
