// Window timers (msg_timer to the window) and thread timers (a callback run from the message
// loop), all on the interface thread, measured by a clock that tests may replace.
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <functional>

namespace platform {

using TimerCallback = void (*)(Window w, std::uint32_t code, std::uintptr_t timer_id, std::uint32_t time);

// A window timer: every `milliseconds` the window gets msg_timer with `id`. Setting an id
// again restarts it. Returns id, or 0 when the window does not exist.
std::uintptr_t set_timer(Window w, std::uintptr_t id, unsigned milliseconds, TimerCallback callback = nullptr);
bool kill_timer(Window w, std::uintptr_t id);
// A thread timer without window: returns a fresh id; the callback runs when the loop
// dispatches its msg_timer.
std::uintptr_t set_thread_timer(unsigned milliseconds, TimerCallback callback);
bool kill_thread_timer(std::uintptr_t id);

// Milliseconds since an arbitrary start, from the clock in use.
std::uint32_t tick_count();

// Tests drive time by hand: from this call on, the clock stands at `start` and moves only
// with advance_fake_clock. use_real_clock goes back.
void use_fake_clock(std::uint32_t start = 0);
void advance_fake_clock(std::uint32_t milliseconds);
void use_real_clock();

}  // namespace platform
