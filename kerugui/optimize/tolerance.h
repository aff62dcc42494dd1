// Tolerancing as the rest of the program sees it: the per-surface tolerance records with
// their diameter-class defaults, the element marks, the analysis's result tables and the
// tolerance built-ins.
#pragma once

#include <cstdint>

#include "lens/lens.h"

// Installs the tolerance built-ins (slots 271-277).
void register_tolerance_builtins();
