#include "shell/kept_sheet_sizes.h"

#include <algorithm>
#include <map>

#include "shell/spreadsheet_window.h"
#include "textout/textout.h"

namespace {

// By the level's callback: one for each kind of sheet.
std::map<cell_callback, kept_sheet_size> kept_sizes;

}  // namespace

int sheet_rows_on_opening(int asked, const kept_sheet_size& kept) {
  if (kept.rows <= 0 || !kept.by_user) return asked;
  return std::max(kept.rows, std::min(asked, kept.heading_lines + fewest_kept_rows));
}

void keep_closing_sheet_size() {
  if (sheet_level <= 0) return;
  const sheet_level_record& level = sheet_levels[static_cast<std::size_t>(sheet_level)];
  if (!level.keeps_size || !level.callback) return;
  if (const auto shown = spreadsheet_size_shown()) {
    kept_sheet_size& kept = kept_sizes[level.callback];
    // A height the user gave stays the user's while the sheet reopens at it.
    kept = {shown->rows, level.heading_lines, shown->by_user || kept.by_user};
  }
}

void size_opening_sheet() {
  if (sheet_level >= sheet_level_limit) return;
  sheet_level_record& next = sheet_levels[static_cast<std::size_t>(sheet_level + 1)];
  if (!next.keeps_size) return;
  if (const auto kept = kept_sizes.find(next.callback); kept != kept_sizes.end()) {
    next.rows_shown = sheet_rows_on_opening(next.rows_shown, kept->second);
  }
}

void reset_kept_sheet_sizes() { kept_sizes.clear(); }
