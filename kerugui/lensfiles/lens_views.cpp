// Whether a command changed the lens: its sums before and after.
#include <array>
#include <cstdint>

#include "lensfiles/lens_files.h"
#include "lensfiles/lens_writer.h"

namespace {

std::array<std::uint16_t, 3> sums_before{};

}  // namespace

void note_lens_before_command() { sums_before = lens_checksum_pass(); }

bool lens_changed_since_noted() { return lens_checksum_pass() != sums_before; }
