// The saved state of the lens, inside the lens-files folder.
#pragma once

#include <array>
#include <cstdint>

extern std::array<std::uint16_t, 3> saved_checksums;
extern std::array<std::uint16_t, 3> new_lens_checksums;
