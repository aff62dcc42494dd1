#include "Platform/Messages.h"
#include "Platform/Painting.h"
#include "Platform/Timers.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QStyleHints>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

using namespace detail;

namespace {

bool in_range(std::uint32_t code, std::uint32_t first, std::uint32_t last) {
  return (first == 0 && last == 0) || (code >= first && code <= last);
}

bool take_posted(Message& out, Window w, std::uint32_t first, std::uint32_t last, bool remove) {
  auto& s = state();
  std::lock_guard lock(s.queue_mutex);
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if ((w && it->window != w) || !in_range(it->code, first, last)) continue;
    out = *it;
    if (!remove) return true;
    s.posted.erase(it);
    // The modifiers read while an input message is handled are those held when it was
    // made, as the desktop's own key state follows the queue: a Ctrl+Home typed while a
    // long command runs arrives with the release of Ctrl behind it, and would else be
    // handled as a bare Home.
    if (in_range(out.code, msg_key_first, msg_key_last) || in_range(out.code, msg_mouse_first, msg_mouse_last)) {
      s.shift = (out.modifiers & modifier_shift) != 0;
      s.control = (out.modifiers & modifier_control) != 0;
      s.alt = (out.modifiers & modifier_alt) != 0;
    }
    return true;
  }
  // The quit message comes when nothing else the caller asked for is queued.
  if (s.quit_pending && in_range(msg_quit, first, last) && !w) {
    out = Message{};
    out.code = msg_quit;
    out.param = static_cast<std::uintptr_t>(s.quit_code);
    if (remove) s.quit_pending = false;
    return true;
  }
  return false;
}

// Paint messages are made, not queued: one for the first visible window with an invalid
// area, until its painting validates it.
bool take_paint(Message& out, Window w, std::uint32_t first, std::uint32_t last) {
  if (!in_range(msg_paint, first, last)) return false;
  for (auto& [id, r] : state().windows) {
    if (r->destroying || r->invalid.isEmpty() || (w && r->handle != w)) continue;
    if (!is_window_visible(r->handle)) continue;
    out = Message{};
    out.window = r->handle;
    out.code = msg_paint;
    stamp(out);
    return true;
  }
  return false;
}

bool take_timer(Message& out, Window w, std::uint32_t first, std::uint32_t last, bool remove) {
  if (!in_range(msg_timer, first, last)) return false;
  const std::uint32_t now = tick_count();
  Timer* due = nullptr;
  for (auto& t : state().timers) {
    if (w && t.window != w) continue;
    if (static_cast<std::int32_t>(now - t.due) < 0) continue;
    if (!due || static_cast<std::int32_t>(t.due - due->due) < 0) due = &t;
  }
  if (!due) return false;
  out = Message{};
  out.window = due->window;
  out.code = msg_timer;
  out.param = due->id;
  out.extra = reinterpret_cast<std::intptr_t>(due->callback);
  stamp(out);
  if (remove) due->due = now + due->interval;
  return true;
}

bool take_any(Message& out, Window w, std::uint32_t first, std::uint32_t last, bool remove) {
  return take_posted(out, w, first, last, remove) || take_paint(out, w, first, last) ||
         take_timer(out, w, first, last, remove);
}

// Milliseconds until the next timer is due on the real clock; -1 when none is.
int next_timer_wait() {
  auto& s = state();
  if (s.fake_clock || s.timers.empty()) return -1;
  const std::uint32_t now = tick_count();
  int wait = -1;
  for (auto& t : s.timers) {
    const int left = std::max(0, static_cast<std::int32_t>(t.due - now));
    if (wait < 0 || left < wait) wait = left;
  }
  return wait;
}

}  // namespace

namespace detail {

void stamp(Message& m) {
  m.time = tick_count();
  m.modifiers = modifiers_down();
  const QPoint p = QCursor::pos();
  m.cursor = {p.x(), p.y()};
}

namespace {

// The console reader posts from its own thread and may do so while the interface thread
// tears Qt down at exit: what it asks of Qt happens under this lock, and not at all once the
// application has begun to end.
std::mutex interface_mutex;
enum class interface_life { unknown, running, ended } interface_state = interface_life::unknown;
std::thread::id interface_thread_id;

}  // namespace

void interface_begins() {
  std::lock_guard lock(interface_mutex);
  interface_state = interface_life::running;
  interface_thread_id = std::this_thread::get_id();
}

void interface_ends() {
  std::lock_guard lock(interface_mutex);
  interface_state = interface_life::ended;
}

bool on_interface_thread() {
  std::lock_guard lock(interface_mutex);
  switch (interface_state) {
    case interface_life::running: return std::this_thread::get_id() == interface_thread_id;
    case interface_life::ended: return false;
    case interface_life::unknown: break;
  }
  return !qApp || QThread::currentThread() == qApp->thread();
}

void wake_loop() {
  std::lock_guard lock(interface_mutex);
  if (interface_state == interface_life::ended) return;
  if (auto* d = QAbstractEventDispatcher::instance(qApp ? qApp->thread() : nullptr)) d->wakeUp();
}

}  // namespace detail

void post_message(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra, std::string text) {
  Message m;
  m.window = w;
  m.code = code;
  m.param = param;
  m.extra = extra;
  m.text = std::move(text);
  m.time = tick_count();
  const bool interface_thread = on_interface_thread();
  if (interface_thread) m.modifiers = modifiers_down();
  {
    std::lock_guard lock(state().queue_mutex);
    state().posted.push_back(std::move(m));
  }
  if (!interface_thread) wake_loop();
}

std::intptr_t send_message(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  WindowRecord* r = record_of(w);
  if (!r) return 0;
  const WindowProcedure proc = r->window_class.procedure;
  return proc ? proc(w, code, param, extra) : default_window_procedure(w, code, param, extra);
}

std::intptr_t send_message(const Message& m) { return send_message(m.window, m.code, m.param, m.extra); }

bool get_message(Message& out) {
  for (;;) {
    if (qApp) QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (take_any(out, no_window, 0, 0, true)) return out.code != msg_quit;
    // Nothing else to do: drawing put off until now reaches the canvases, and the
    // screen follows on the next turn.
    finish_all_deferred();
    if (!qApp) {
      // Without an application only other threads can post: look again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const int wait = next_timer_wait();
    if (wait == 0) continue;
    if (wait > 0) QTimer::singleShot(wait, qApp, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool peek_message(Message& out, Window w, std::uint32_t first, std::uint32_t last, bool remove) {
  if (qApp) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return take_any(out, w, first, last, remove);
}

std::intptr_t dispatch_message(const Message& m) {
  if (m.code == msg_timer && m.extra != 0) {
    auto cb = reinterpret_cast<TimerCallback>(m.extra);
    cb(m.window, m.code, m.param, m.time);
    return 0;
  }
  if (!m.window) return 0;
  const std::intptr_t extra =
      m.extra == 0 && !m.text.empty() ? reinterpret_cast<std::intptr_t>(m.text.c_str()) : m.extra;
  const std::intptr_t answer = send_message(m.window, m.code, m.param, extra);
  // A procedure that does not paint still must not be asked again and again.
  if (m.code == msg_paint && record_of(m.window)) validate(m.window);
  return answer;
}

bool translate_message(const Message& m) {
  if (m.character == 0 || (m.code != msg_key_down && m.code != msg_system_key_down)) return false;
  // The character is the next message taken, ahead of input that came after its key.
  Message c;
  c.window = m.window;
  c.code = m.code == msg_key_down ? msg_character : msg_system_character;
  c.param = m.character;
  c.extra = m.extra;
  c.time = m.time;
  c.cursor = m.cursor;
  std::lock_guard lock(state().queue_mutex);
  state().posted.push_front(std::move(c));
  return true;
}

void post_quit(int exit_code) {
  {
    std::lock_guard lock(state().queue_mutex);
    state().quit_pending = true;
    state().quit_code = exit_code;
  }
  wake_loop();
}

bool run_message_loop(const std::function<bool()>& keep_running) {
  Message m;
  while (keep_running()) {
    if (!get_message(m)) {
      post_quit(static_cast<int>(m.param));
      return false;
    }
    // A typed line is for the command line, which no nested loop is: it ends the loop and
    // is the next message again.
    if (m.code == msg_console_line) {
      std::lock_guard lock(state().queue_mutex);
      state().posted.push_front(std::move(m));
      return true;
    }
    translate_message(m);
    dispatch_message(m);
  }
  return true;
}

bool poll_escape() {
  bool escape = false;
  Message m;
  while (peek_message(m, no_window, msg_key_first, msg_key_last, true))
    if (m.code == msg_key_up && m.param == key_escape) escape = true;
  return escape;
}

bool escape_requested() {
  if (poll_escape()) return true;
  Message next;
  if (!peek_message(next, no_window, msg_console_line, msg_console_line, false) ||
      next.text !=
          "\x1b"
          "key Esc")
    return false;
  peek_message(next, no_window, msg_console_line, msg_console_line, true);
  return true;
}

std::uint32_t register_message(const std::string& name) {
  auto& reg = state().registered;
  auto it = reg.find(name);
  if (it != reg.end()) return it->second;
  const auto code = static_cast<std::uint32_t>(msg_registered_first + reg.size());
  reg.emplace(name, code);
  return code;
}

bool shift_down() { return state().shift; }
bool control_down() { return state().control; }
bool alt_down() { return state().alt; }

std::uint32_t modifiers_down() {
  const State& s = state();
  return (s.shift ? modifier_shift : 0u) | (s.control ? modifier_control : 0u) | (s.alt ? modifier_alt : 0u);
}

int wheel_scroll_lines() {
  const int lines = qApp ? QApplication::wheelScrollLines() : 0;
  return lines > 0 ? lines : 3;
}

int double_click_time() { return qApp ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 500; }

}  // namespace platform
