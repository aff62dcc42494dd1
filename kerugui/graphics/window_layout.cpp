// The six screen constants of the graphics-window layout: the first four are the margins
// the shell keeps free when it places graphics windows.

#include <array>
#include <cstdint>

#include "graphics/gfx_window.h"

namespace {

std::array<int32_t, 6> screen_constants{};

}  // namespace

void gfx_layout_set(const int32_t values[6]) {
  for (size_t i = 0; i < screen_constants.size(); ++i) screen_constants[i] = values[i];
}

void gfx_layout_get(int32_t values[6]) {
  for (size_t i = 0; i < screen_constants.size(); ++i) values[i] = screen_constants[i];
}
