// Spot diagrams and the analyses built on them as the subsystems above it see it: the spot
// store, settings and statistics, the point-spread grids, the transfer and spread functions and
// the wavefront grid. The one header of analysis that the other subsystems include.
#pragma once

#include "analysis/analysis_builtins.h"
#include "analysis/diffraction_energy.h"
#include "analysis/diffraction_otf.h"
#include "analysis/geometric_energy.h"
#include "analysis/line_spread.h"
#include "analysis/output_arguments.h"
#include "analysis/psf_analysis.h"
#include "analysis/psf_grid.h"
#include "analysis/psf_grid_analyses.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_listing.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_settings_sheet.h"
#include "analysis/spot_size.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/spread_functions.h"
#include "analysis/transfer_function.h"
#include "analysis/wavefront_grid.h"
#include "analysis/wavefront_sampling.h"
