// Graphics output as the subsystems above it see it: the graphics windows and their state, the
// axis scales, frames and spline plots, the sliders, the stroke font and the picture export. The
// one header of graphics that the other subsystems include.
#pragma once

#include "graphics/axis_scale.h"
#include "graphics/frame_pieces.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "graphics/graphics_builtins.h"
#include "graphics/list_items.h"
#include "graphics/slider_set_file.h"
#include "graphics/sliders.h"
#include "graphics/spline_plot.h"
#include "graphics/stroke_font.h"
#include "graphics/window_controls.h"
