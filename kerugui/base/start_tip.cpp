#include "base/start_tip.h"

std::int32_t start_tip_number = 0;
