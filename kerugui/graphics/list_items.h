#pragma once
// The items of a display list as a reader sees them, and the headless dump of the lists
// that changed: "gfx n:", then one line per item, its name and words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gfx_window.h"

struct gfx_list_item {
  int code = 0;
  int value = 0;
  std::vector<int> payload;
};

// The items up to the terminating zero; an item whose words run past the end is cut there.
std::vector<gfx_list_item> gfx_list_items(const graphics_window_record& w);
const char* gfx_item_name(int code);
// Whether n words are a display list the replay can take as it stands: known item codes,
// every payload inside, polylines no longer than the replay's run, and the terminating zero
// as the last word.
bool gfx_list_well_formed(const std::int16_t* words, std::size_t n);
// The dump of every window whose list changed since the last call ("" when none did).
std::string gfx_dump_changed_lists();
