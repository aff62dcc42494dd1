// Lens files as the subsystems above it see it: the lens-file commands and blocks, the stock
// lens catalog, and the naming of files and of why one cannot be written. The one header of
// lensfiles that the other subsystems include.
#pragma once

#include "lensfiles/file_paths.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/stock_lens_catalog.h"
