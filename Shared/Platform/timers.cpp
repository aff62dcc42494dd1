#include "Platform/Timers.h"
#include "platform_state.h"

#include <algorithm>
#include <chrono>

namespace platform {

using namespace detail;

namespace {

std::uint32_t real_ticks() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uintptr_t start(Window w, std::uintptr_t id, unsigned ms, TimerCallback cb) {
  auto& timers = state().timers;
  // Windows treat an interval of 0 as "as soon as possible"; keep it from spinning.
  const unsigned interval = std::max(ms, 1u);
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w && t.id == id; });
  Timer t{w, id, interval, tick_count() + interval, cb};
  if (it != timers.end()) *it = t;
  else timers.push_back(t);
  wake_loop();
  return id;
}

bool stop(Window w, std::uintptr_t id) {
  auto& timers = state().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

}  // namespace

std::uintptr_t set_timer(Window w, std::uintptr_t id, unsigned milliseconds, TimerCallback callback) {
  if (!w || !is_window(w)) return 0;
  return start(w, id, milliseconds, callback);
}

bool kill_timer(Window w, std::uintptr_t id) { return w && stop(w, id); }

std::uintptr_t set_thread_timer(unsigned milliseconds, TimerCallback callback) {
  if (!callback) return 0;
  return start(no_window, state().next_thread_timer++, milliseconds, callback);
}

bool kill_thread_timer(std::uintptr_t id) { return stop(no_window, id); }

std::uint32_t tick_count() { return state().fake_clock ? state().fake_now : real_ticks(); }

void use_fake_clock(std::uint32_t start_value) {
  state().fake_clock = true;
  state().fake_now = start_value;
}

void advance_fake_clock(std::uint32_t milliseconds) { state().fake_now += milliseconds; }

void use_real_clock() { state().fake_clock = false; }

}  // namespace platform
