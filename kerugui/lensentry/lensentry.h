// Lens entry as the subsystems above it see it: the entry commands and their links, the lens
// sheet and its undo, the row checks and the surface kinds the lens files read and write. The one
// header of lensentry that the other subsystems include.
#pragma once

#include "lensentry/asphere_kinds.h"
#include "lensentry/brought_rows.h"
#include "lensentry/decentres.h"
#include "lensentry/diffractive_surface.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/held_surface.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_cursor.h"
#include "lensentry/link_rows.h"
#include "lensentry/refused_rows.h"
#include "lensentry/row_check.h"
#include "lensentry/sheet_undo.h"
#include "lensentry/surface_commands.h"
#include "lensentry/surface_release.h"
