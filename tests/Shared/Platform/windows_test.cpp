#include "Platform/Placement.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

using namespace platform;

namespace {

class WindowsTest : public PlatformTest {};

std::vector<std::pair<std::uint32_t, std::uintptr_t>> child_events;

std::intptr_t child_procedure(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_child_activate || code == msg_close || code == msg_create || code == msg_destroy)
    child_events.emplace_back(code, static_cast<std::uintptr_t>(user_data(w)) * 10 + p);
  if (code == msg_create) set_user_data(w, e);
  if (code == msg_close) return 0;  // the procedure decides: this one only records
  return default_window_procedure(w, code, p, e);
}

TEST_F(WindowsTest, ClassNamesIgnoreCaseAndUnknownClassesMakeNoWindow) {
  EXPECT_TRUE(register_class({"VovOvo_Text", nullptr}));
  EXPECT_FALSE(register_class({"vovovo_text", nullptr}));
  EXPECT_TRUE(create_window({"VOVOVO_TEXT", "t", 0, rect_of_size(0, 0, 10, 10)}));
  EXPECT_FALSE(create_window({"nothing", "t", 0, rect_of_size(0, 0, 10, 10)}));
  EXPECT_TRUE(unregister_class("vovovo_TEXT"));
}

TEST_F(WindowsTest, MdiChildrenActivateAndCloseThroughTheirProcedure) {
  child_events.clear();
  register_class({"frame", nullptr});
  register_class({"child", child_procedure});
  const Window frame = create_window({"frame", "KERU", style_mdi_frame | style_visible, rect_of_size(0, 0, 800, 600)});
  ASSERT_TRUE(frame);
  const Window one =
      create_window({"child", "Text 1", style_mdi_child | style_visible, rect_of_size(0, 0, 300, 200), frame, 1});
  const Window two =
      create_window({"child", "Text 2", style_mdi_child | style_visible, rect_of_size(20, 20, 300, 200), frame, 2});
  ASSERT_TRUE(one && two);
  EXPECT_EQ(user_data(one), 1);
  EXPECT_EQ(parent_window(two), frame);

  mdi_activate(one);
  EXPECT_EQ(mdi_active_child(frame), one);
  mdi_activate(two);
  EXPECT_EQ(mdi_active_child(frame), two);
  EXPECT_NE(std::find(child_events.begin(), child_events.end(),
                      std::pair<std::uint32_t, std::uintptr_t>{msg_child_activate, 10}),
            child_events.end())
      << "the first child heard that it left";

  child_events.clear();
  qt_widget(one)->parentWidget()->close();  // the sub-window's close box
  drain_messages();
  EXPECT_EQ(child_events, (decltype(child_events){{msg_close, 10}}));
  EXPECT_TRUE(is_window(one)) << "closing is the procedure's decision";

  child_events.clear();
  EXPECT_TRUE(destroy_window(frame));
  EXPECT_FALSE(is_window(one));
  EXPECT_FALSE(is_window(two));
  EXPECT_EQ(std::count_if(child_events.begin(), child_events.end(), [](auto& e) { return e.first == msg_destroy; }), 2);
}

TEST_F(WindowsTest, CreateCanRefuseTheWindow) {
  register_class({"refusing", [](Window, std::uint32_t c, std::uintptr_t, std::intptr_t) -> std::intptr_t {
                    return c == msg_create ? -1 : 0;
                  }});
  EXPECT_FALSE(create_window({"refusing", "r", 0, rect_of_size(0, 0, 10, 10)}));
}

TEST_F(WindowsTest, CaptureSendsTheMouseToOneWindow) {
  register_class({"recorder", recording_procedure});
  const Window a = make_recording_window();
  const Window b = create_window({"recorder", "b", style_visible, rect_of_size(300, 300, 100, 100)});
  set_capture(a);
  EXPECT_EQ(capture_window(), a);
  QWidget* wb = qt_widget(b);
  const QPoint local(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(wb->mapToGlobal(local)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(wb, &press);
  Message m;
  ASSERT_TRUE(peek_message(m, no_window, msg_mouse_first, msg_mouse_last));
  EXPECT_EQ(m.window, a);
  const QPoint expected = qt_widget(a)->mapFromGlobal(wb->mapToGlobal(local));
  EXPECT_EQ(point_x(m.extra), expected.x());
  EXPECT_EQ(point_y(m.extra), expected.y());
  release_capture();
  QCoreApplication::sendEvent(wb, &press);
  ASSERT_TRUE(peek_message(m, no_window, msg_mouse_first, msg_mouse_last));
  EXPECT_EQ(m.window, b);
}

TEST_F(WindowsTest, ShowMoveEnableAndFocus) {
  register_class({"plain", nullptr});
  const Window w = create_window({"plain", "w", 0, rect_of_size(10, 20, 200, 100)});
  EXPECT_FALSE(is_window_visible(w));
  show_window(w, show_normal);
  EXPECT_TRUE(is_window_visible(w));
  EXPECT_EQ(invalid_rect(w), client_rect(w)) << "a window that appears must be painted";
  move_window(w, rect_of_size(30, 40, 250, 120));
  EXPECT_EQ(client_rect(w), (Rect{0, 0, 250, 120}));
  EXPECT_FALSE(enable_window(w, false));
  EXPECT_FALSE(is_window_enabled(w));
  enable_window(w, true);
  set_window_title(w, "Text 1");
  EXPECT_EQ(window_title(w), "Text 1");
  set_focus(w);
  EXPECT_EQ(focus_window(), w);
  show_window(w, show_hide);
  EXPECT_FALSE(is_window_visible(w));
}

TEST_F(WindowsTest, CentredOnTheScreenAtItsSize) {
  register_class({"plain", nullptr});
  const Window w = create_window({"plain", "w", 0, rect_of_size(0, 0, 300, 100)});
  centre_on_screen(w);
  const Rect screen = screen_rect();
  const Rect r = window_rect(w);
  EXPECT_EQ(r.width(), 300);
  EXPECT_EQ(r.height(), 100);
  EXPECT_EQ(r.left - screen.left, screen.right - r.right);
  EXPECT_EQ(r.top - screen.top, screen.bottom - r.bottom);
}

TEST_F(WindowsTest, ChildWindowsAndOwnedTopmostPopups) {
  register_class({"plain", nullptr});
  const Window frame = create_window({"plain", "frame", style_visible, rect_of_size(0, 0, 400, 300)});
  const Window strip = create_window({"plain", "", style_child | style_visible, rect_of_size(0, 0, 400, 30), frame});
  EXPECT_EQ(qt_widget(strip)->parentWidget(), qt_widget(frame));
  EXPECT_EQ(client_rect(strip), (Rect{0, 0, 400, 30}));
  const Window splash =
      create_window({"plain", "", style_popup | style_topmost | style_visible, rect_of_size(10, 10, 600, 300), frame});
  ASSERT_TRUE(splash);
  EXPECT_TRUE(qt_widget(splash)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(qt_widget(splash)->parentWidget(), qt_widget(frame)) << "owned by the frame";
  EXPECT_FALSE(create_window({"plain", "", style_child, rect_of_size(0, 0, 1, 1)})) << "a child needs a parent";
}

// A window kept inside an area moves the least it must, and shrinks only where it is larger.
TEST(PulledInside, MovesTheLeastAndShrinksOnlyWhatDoesNotFit) {
  const Rect area = rect_of_size(0, 0, 800, 600);
  const struct {
    Rect r, expected;
  } cases[] = {
      {rect_of_size(10, 20, 300, 200), rect_of_size(10, 20, 300, 200)},      // inside: unchanged
      {rect_of_size(1200, 15, 400, 280), rect_of_size(400, 15, 400, 280)},   // off to the right
      {rect_of_size(-50, -30, 300, 200), rect_of_size(0, 0, 300, 200)},      // above and left
      {rect_of_size(700, 550, 300, 200), rect_of_size(500, 400, 300, 200)},  // corner
      {rect_of_size(100, 50, 1000, 700), rect_of_size(0, 0, 800, 600)},      // larger than the area
      {rect_of_size(5000, 100, 900, 100), rect_of_size(0, 100, 800, 100)},   // wider and far out
  };
  for (const auto& c : cases) EXPECT_EQ(pulled_inside(c.r, area), c.expected) << c.r.left << "," << c.r.top;
  EXPECT_EQ(pulled_inside(rect_of_size(0, 0, 50, 50), rect_of_size(100, 200, 400, 300)),
            rect_of_size(100, 200, 50, 50));
}

}  // namespace
