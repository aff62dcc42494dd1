// What the mouse does at a client point, as a user's hand would: the windowing system gets
// the event and delivers it to the innermost child under the point (a control, or a window
// whose procedure gets the mouse message), so headless sessions click without a screen.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>

namespace platform {

// wheel_up and wheel_down turn the wheel one notch away from or towards the user.
enum class MouseAction { press, release, double_click, move, wheel_up, wheel_down };
enum class MouseButton { none, left, right };

// modifiers: Modifiers held. False when w has no widget or the point lies outside its client.
bool send_mouse(Window w, Point client, MouseAction action, MouseButton button, std::uint32_t modifiers);

}  // namespace platform
