// The lens sheet follows commands run beside it: the sums of the lens before and after a
// command tell whether what the sheet shows is still the lens.
#include <array>
#include <cstdint>

#include "lensentry/lensentry.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_writer.h"

namespace {

bool noted = false;
std::array<std::uint16_t, 3> sums_before{};
int prints_before = 0;

// On the screen: a sheet another level covers prints itself when it comes back.
bool sheet_shown() { return lens_sheet_active != 0; }

}  // namespace

void note_lens_before_command() {
  noted = sheet_shown();
  if (!noted) return;
  sums_before = lens_checksum_pass();
  prints_before = lens_sheet_prints;
}

void show_lens_after_command() {
  if (!noted) return;
  noted = false;
  if (!sheet_shown() || lens_sheet_prints != prints_before || lens_checksum_pass() == sums_before) return;
  refresh_lens_views(0);
}
