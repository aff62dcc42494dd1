// A window class whose procedure records every message it gets, for tests of the queue.
#pragma once

#include "Platform/Window.h"

#include <cstdint>
#include <vector>

struct Received {
  std::uint32_t code;
  std::uintptr_t param;
  std::intptr_t extra;
  bool operator==(const Received&) const = default;
};

inline std::vector<Received>& received() {
  static std::vector<Received> log;
  return log;
}

inline std::intptr_t recording_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param,
                                         std::intptr_t extra) {
  using namespace platform;
  if (code >= msg_key_first && code <= msg_mouse_last) received().push_back({code, param, extra});
  if (code == msg_timer || code == msg_close) received().push_back({code, param, extra});
  return default_window_procedure(w, code, param, extra);
}

inline platform::Window make_recording_window(std::uint32_t class_flags = 0) {
  using namespace platform;
  received().clear();
  register_class({"recorder", recording_procedure, class_flags});
  return create_window({"recorder", "Recorder", style_visible, rect_of_size(10, 10, 200, 100)});
}

// Takes and dispatches every message that is waiting now, without blocking.
inline void drain_messages() {
  platform::Message m;
  while (platform::peek_message(m)) {
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
}
