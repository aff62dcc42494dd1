// An analysis window shows the lens it was drawn from: it keeps a digest of the parts of the
// lens it shows as they were, and once a command has changed one of them its caption says so
// until it is drawn again.
#pragma once

#include "lensfiles/lensfiles.h"

// What an analysis window shows: the optics and the spot settings its rays are sampled by.
constexpr unsigned analysis_picture = picture_optics | picture_spot_settings;
// Ray fans, field curves and the other pictures of single traced rays: the optics alone.
constexpr unsigned ray_picture = picture_optics;
// A lens drawing: the optics and the drawing conditions (its rays and views).
constexpr unsigned lens_drawing_picture = picture_optics | picture_drawing_conditions;

// Runs an analysis built-in; when it drew into a window, that window shows the parts of the
// lens as the built-in leaves them. The status of body.
int draw_from_lens(int (*body)(), unsigned parts);

// The built-in of a slot, drawing from the lens.
template <int (*body)(), unsigned parts = analysis_picture>
int drawn_from_lens() {
  return draw_from_lens(body, parts);
}
