#pragma once
// The tip the tip window opens with at the next start; the tip window advances it and the
// preference file keeps it.

#include <cstdint>

extern std::int32_t start_tip_number;
