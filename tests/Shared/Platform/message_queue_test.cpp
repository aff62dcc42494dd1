#include "Platform/Messages.h"
#include "Platform/Painting.h"
#include "Platform/Timers.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <thread>

using namespace platform;

namespace {

void press_key(QWidget* target, int qt_key, const QString& text, Qt::KeyboardModifiers mods = {}) {
  QKeyEvent down(QEvent::KeyPress, qt_key, mods, text);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, qt_key, mods, text);
  QCoreApplication::sendEvent(target, &up);
}

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = {}) {
  QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, mods);
  QCoreApplication::sendEvent(target, &e);
}

class MessageQueueTest : public PlatformTest {};

TEST_F(MessageQueueTest, InputReachesTheProcedureInOrderWithCharacters) {
  const Window w = make_recording_window(class_double_clicks);
  QWidget* widget = qt_widget(w);
  ASSERT_NE(widget, nullptr);

  press_key(widget, Qt::Key_A, "a");
  press_key(widget, Qt::Key_Return, "\r");
  mouse(widget, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  mouse(widget, QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton, Qt::NoButton);
  mouse(widget, QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton, Qt::LeftButton);
  QWheelEvent wheel(QPointF(7, 8), QPointF(widget->mapToGlobal(QPoint(7, 8))), QPoint(), QPoint(0, -240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
  drain_messages();

  const std::vector<Received> expected = {
      {msg_key_down, 'A', 1},
      {msg_character, 'a', 1},
      {msg_key_up, 'A', 1},
      {msg_key_down, key_enter, 1},
      {msg_character, '\r', 1},
      {msg_key_up, key_enter, 1},
      {msg_left_down, mouse_left | mouse_shift, pack_point(5, 6)},
      {msg_left_up, 0, pack_point(5, 6)},
      {msg_left_double, mouse_left, pack_point(5, 6)},
      {msg_wheel, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-240)) << 16, pack_point(7, 8)},
  };
  EXPECT_EQ(received(), expected);
}

TEST_F(MessageQueueTest, WithoutTheClassFlagASecondClickIsAPress) {
  const Window w = make_recording_window(0);
  mouse(qt_widget(w), QEvent::MouseButtonDblClick, {1, 2}, Qt::RightButton, Qt::RightButton);
  drain_messages();
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].code, msg_right_down);
}

TEST_F(MessageQueueTest, AltKeysAreSystemKeysAndModifiersAreKept) {
  const Window w = make_recording_window();
  press_key(qt_widget(w), Qt::Key_F11, "", Qt::AltModifier);
  EXPECT_TRUE(alt_down());
  drain_messages();
  ASSERT_EQ(received().size(), 2u);
  EXPECT_EQ(received()[0], (Received{msg_system_key_down, key_f11, 1}));
  EXPECT_EQ(received()[1], (Received{msg_system_key_up, key_f11, 1}));
}

// Keys typed while the program is busy wait in the queue with the releases of their
// modifiers behind them: each is handled with the modifiers held when it was typed.
TEST_F(MessageQueueTest, KeysTypedAheadKeepTheirModifiers) {
  struct Seen {
    std::uintptr_t key;
    bool control, shift;
    bool operator==(const Seen&) const = default;
  };
  static std::vector<Seen> seen;
  seen.clear();
  register_class({"modifier reader", [](Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
                    if (code == msg_key_down && param != key_control && param != key_shift)
                      seen.push_back({param, control_down(), shift_down()});
                    return default_window_procedure(w, code, param, extra);
                  }});
  const Window w = create_window({"modifier reader", "Reader", style_visible, rect_of_size(10, 10, 200, 100)});
  QWidget* widget = qt_widget(w);
  ASSERT_NE(widget, nullptr);
  const auto send = [widget](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(type, key, mods);
    QCoreApplication::sendEvent(widget, &e);
  };
  send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  press_key(widget, Qt::Key_Home, "", Qt::ControlModifier);
  send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  press_key(widget, Qt::Key_End, "", Qt::ShiftModifier);
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  press_key(widget, Qt::Key_PageDown, "");
  drain_messages();
  const std::vector<Seen> expected = {{key_home, true, false}, {key_end, false, true}, {key_page_down, false, false}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(control_down() || shift_down()) << "the releases are taken too";
}

TEST_F(MessageQueueTest, PeekByRangeWithAndWithoutRemoval) {
  const Window w = make_recording_window();
  post_message(w, msg_user + 1);
  post_message(w, msg_key_down, 'X');
  post_message(w, msg_user + 2);

  Message m;
  ASSERT_TRUE(peek_message(m, no_window, msg_key_first, msg_key_last, false));
  EXPECT_EQ(m.param, 'X');
  ASSERT_TRUE(peek_message(m, w, msg_key_first, msg_key_last, true));
  EXPECT_FALSE(peek_message(m, w, msg_key_first, msg_key_last, true));
  ASSERT_TRUE(peek_message(m));
  EXPECT_EQ(m.code, msg_user + 1);
  ASSERT_TRUE(peek_message(m));
  EXPECT_EQ(m.code, msg_user + 2);
}

TEST_F(MessageQueueTest, EscapePollingSeesOnlyAReleasedEsc) {
  const Window w = make_recording_window();
  validate(w);
  post_message(w, msg_key_down, key_escape);
  post_message(w, msg_user);
  EXPECT_FALSE(poll_escape()) << "pressed and still held";
  post_message(w, msg_key_down, 'A');
  post_message(w, msg_key_up, key_escape);
  EXPECT_TRUE(poll_escape());
  Message m;
  ASSERT_TRUE(peek_message(m));
  EXPECT_EQ(m.code, msg_user) << "only keyboard messages are taken";
  EXPECT_FALSE(peek_message(m));
}

// A command that asks a question runs a loop of its own inside a handler; the loop ends
// when the question's window closes and the outer loop goes on with what was queued.
std::vector<std::string> trace;

std::intptr_t question_procedure(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_close) trace.push_back("question closed");
  return default_window_procedure(w, code, p, e);
}

std::intptr_t command_procedure(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_user) {
    trace.push_back("command " + std::to_string(p));
    if (p == 1) {
      const Window question = create_window({"question", "?", style_visible, rect_of_size(0, 0, 50, 50)});
      post_message(question, msg_close);
      const bool ended_normally = run_message_loop([question] { return is_window(question); });
      trace.push_back(ended_normally ? "question answered" : "quit");
    }
    return 0;
  }
  return default_window_procedure(w, code, p, e);
}

TEST_F(MessageQueueTest, NestedLoopEndsWithItsWindowAndTheOuterLoopGoesOn) {
  trace.clear();
  register_class({"command", command_procedure});
  register_class({"question", question_procedure});
  const Window w = create_window({"command", "main", style_visible, rect_of_size(0, 0, 100, 100)});
  post_message(w, msg_user, 1);
  post_message(w, msg_user, 2);
  post_quit(5);

  Message m;
  while (get_message(m)) dispatch_message(m);
  EXPECT_EQ(m.param, 5u);
  const std::vector<std::string> expected = {"command 1", "command 2", "question closed", "question answered"};
  // The nested loop also takes "command 2" (it was queued first), as a nested loop does.
  EXPECT_EQ(trace, expected);
}

TEST_F(MessageQueueTest, QuitInsideANestedLoopReachesTheOuterLoop) {
  trace.clear();
  register_class({"command", command_procedure});
  register_class({"question", [](Window w, std::uint32_t c, std::uintptr_t p, std::intptr_t e) -> std::intptr_t {
                    if (c == msg_close) {
                      post_quit(9);
                      return 0;
                    }  // stays open
                    return default_window_procedure(w, c, p, e);
                  }});
  const Window w = create_window({"command", "main", style_visible, rect_of_size(0, 0, 100, 100)});
  post_message(w, msg_user, 1);
  Message m;
  while (get_message(m)) dispatch_message(m);
  EXPECT_EQ(m.param, 9u);
  EXPECT_EQ(trace.back(), "quit");
}

void thread_timer_fired(Window, std::uint32_t, std::uintptr_t id, std::uint32_t time) {
  received().push_back({msg_timer, id, static_cast<std::intptr_t>(time)});
}

TEST_F(MessageQueueTest, TimersFireUnderTheFakeClock) {
  use_fake_clock(1000);
  const Window w = make_recording_window();
  ASSERT_EQ(set_timer(w, 7, 100), 7u);
  const std::uintptr_t thread_timer = set_thread_timer(250, thread_timer_fired);
  ASSERT_NE(thread_timer, 0u);

  advance_fake_clock(99);
  drain_messages();
  EXPECT_TRUE(received().empty());
  advance_fake_clock(1);
  drain_messages();
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0], (Received{msg_timer, 7, 0}));
  drain_messages();
  EXPECT_EQ(received().size(), 1u) << "one message per period";

  advance_fake_clock(150);  // t = 1250: both are due
  drain_messages();
  ASSERT_EQ(received().size(), 3u);
  EXPECT_EQ(received()[1], (Received{msg_timer, 7, 0}));
  EXPECT_EQ(received()[2], (Received{msg_timer, thread_timer, 1250}));

  EXPECT_TRUE(kill_timer(w, 7));
  EXPECT_TRUE(kill_thread_timer(thread_timer));
  advance_fake_clock(1000);
  drain_messages();
  EXPECT_EQ(received().size(), 3u);
}

TEST_F(MessageQueueTest, DestroyedWindowsLoseTheirMessagesAndTimers) {
  use_fake_clock();
  const Window w = make_recording_window();
  set_timer(w, 1, 10);
  post_message(w, msg_key_down, 'Q');
  EXPECT_TRUE(destroy_window(w));
  EXPECT_FALSE(is_window(w));
  advance_fake_clock(100);
  Message m;
  EXPECT_FALSE(peek_message(m));
  EXPECT_EQ(set_timer(w, 1, 10), 0u);
}

TEST_F(MessageQueueTest, RegisteredMessagesAreStablePerName) {
  const auto a = register_message("print text");
  EXPECT_GE(a, static_cast<std::uint32_t>(msg_registered_first));
  EXPECT_EQ(register_message("print text"), a);
  EXPECT_NE(register_message("other"), a);
}

}  // namespace

namespace {

int real_timer_calls = 0;

void count_real_timer(Window, std::uint32_t, std::uintptr_t, std::uint32_t) { ++real_timer_calls; }

// A blocking wait wakes for what arrives: a due timer on the real clock, a message posted
// by another thread (as the standard-input reader does).
TEST_F(MessageQueueTest, BlockingWaitWakesForTimersAndOtherThreads) {
  real_timer_calls = 0;
  const std::uintptr_t id = set_thread_timer(1, count_real_timer);
  Message m;
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.code, msg_timer);
  dispatch_message(m);
  EXPECT_EQ(real_timer_calls, 1);
  kill_thread_timer(id);

  std::thread poster([] { post_message(no_window, msg_console_line, 0, 0, "from a thread"); });
  ASSERT_TRUE(get_message(m));
  poster.join();
  EXPECT_EQ(m.code, msg_console_line);
  EXPECT_EQ(m.text, "from a thread");
}

}  // namespace

namespace {

// A long computation never returns to the loop: its Esc polling alone must turn the keys
// that Qt has waiting into messages.
TEST_F(MessageQueueTest, EscapePollingTakesKeysQtHasWaiting) {
  const Window w = make_recording_window();
  validate(w);
  QWidget* widget = qt_widget(w);
  QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
  QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
  EXPECT_TRUE(poll_escape());
  EXPECT_FALSE(poll_escape()) << "taken once";
}

}  // namespace
