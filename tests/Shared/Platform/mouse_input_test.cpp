#include "Platform/Controls.h"
#include "Platform/MouseInput.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"

#include <vector>

using namespace platform;

namespace {

// Which window got which message, with its parameters.
struct Heard {
  int window;  // the user data of the window: 1 host, 2 pane
  std::uint32_t code;
  std::uintptr_t param;
  int x, y;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard> heard;

std::intptr_t listening(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == msg_create) set_user_data(w, extra);
  if (code >= msg_mouse_first && code <= msg_mouse_last)
    heard.push_back({static_cast<int>(user_data(w)), code, param, point_x(extra), point_y(extra)});
  if (code == msg_command) heard.push_back({static_cast<int>(user_data(w)), code, param, 0, 0});
  return default_window_procedure(w, code, param, extra);
}

class MouseInputTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    heard.clear();
    register_class({"listener", listening});
    register_class({"double listener", listening, class_double_clicks});
    CreateParams host_params{"listener", "Host", style_visible, rect_of_size(0, 0, 300, 200)};
    host_params.create_data = 1;
    host = create_window(host_params);
    // A pane below a strip of one button, as the command window lays them out.
    CreateParams pane_params{"double listener", "", style_child | style_visible, rect_of_size(0, 40, 300, 160)};
    pane_params.parent = host;
    pane_params.create_data = 2;
    pane = create_window(pane_params);
    create_control({ControlKind::push_button, host, 7, "OK", rect_of_size(200, 5, 60, 24)});
  }
  void drain() {
    Message m;
    while (peek_message(m)) dispatch_message(m);
  }
  Window host, pane;
};

TEST_F(MouseInputTest, ClicksReachTheWindowOrControlUnderThePointInItsCoordinates) {
  struct Case {
    Point at;
    MouseAction action;
    MouseButton button;
    std::uint32_t modifiers;
    Heard expected;
  };
  const std::uintptr_t command_clicked = 7 | (static_cast<std::uintptr_t>(notify_clicked) << 16);
  const Case cases[] = {
      // The pane starts 40 pixels down: its own point is 40 higher.
      {{30, 50}, MouseAction::press, MouseButton::left, 0, {2, msg_left_down, mouse_left, 30, 10}},
      {{30, 50}, MouseAction::release, MouseButton::left, 0, {2, msg_left_up, 0, 30, 10}},
      {{299, 199},
       MouseAction::press,
       MouseButton::right,
       modifier_shift,
       {2, msg_right_down, mouse_right | mouse_shift, 299, 159}},
      {{12, 60},
       MouseAction::double_click,
       MouseButton::left,
       modifier_control,
       {2, msg_left_double, mouse_left | mouse_control, 12, 20}},
      {{100, 70}, MouseAction::move, MouseButton::left, 0, {2, msg_mouse_move, mouse_left, 100, 30}},
      // Above the pane and beside the button the host itself is under the point.
      {{20, 20}, MouseAction::press, MouseButton::left, 0, {1, msg_left_down, mouse_left, 20, 20}},
  };
  for (const Case& c : cases) {
    heard.clear();
    EXPECT_TRUE(send_mouse(host, c.at, c.action, c.button, c.modifiers));
    drain();
    EXPECT_EQ(heard, std::vector<Heard>{c.expected}) << "at " << c.at.x << ", " << c.at.y;
  }
  heard.clear();
  // A press and a release on the button click it: its parent hears the command.
  EXPECT_TRUE(send_mouse(host, {230, 15}, MouseAction::press, MouseButton::left, 0));
  EXPECT_TRUE(send_mouse(host, {230, 15}, MouseAction::release, MouseButton::left, 0));
  drain();
  EXPECT_EQ(heard, (std::vector<Heard>{{1, msg_command, command_clicked, 0, 0}}));
}

TEST_F(MouseInputTest, APointOutsideTheClientOrAButtonPressedAloneClicksNothing) {
  EXPECT_FALSE(send_mouse(host, {300, 10}, MouseAction::press, MouseButton::left, 0));
  EXPECT_FALSE(send_mouse(host, {-1, 10}, MouseAction::press, MouseButton::left, 0));
  EXPECT_FALSE(send_mouse(no_window, {1, 1}, MouseAction::press, MouseButton::left, 0));
  // The right button does not click a push button, and a press alone does not either.
  EXPECT_TRUE(send_mouse(host, {230, 15}, MouseAction::press, MouseButton::right, 0));
  EXPECT_TRUE(send_mouse(host, {230, 15}, MouseAction::release, MouseButton::right, 0));
  EXPECT_TRUE(send_mouse(host, {230, 15}, MouseAction::press, MouseButton::left, 0));
  drain();
  for (const Heard& h : heard) EXPECT_NE(h.code, static_cast<std::uint32_t>(msg_command));
}

}  // namespace
