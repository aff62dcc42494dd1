/*
 * Traces a Gaussian beam through the lens and draws its radius along the axis, with an optional
 * slider that reads the radius at a chosen position. plot_beam_envelope computes the waists into
 * the shared envelope arrays, takes the scale from the radii at the surfaces, and draws frame and
 * curves gap by gap. The slider callback works from the same arrays long after the drawing, so
 * they must stay filled while the slider is in use; once they are freed it reads radii of 0. The
 * gaps are not kept but worked out again from the lens whenever they are needed.
 */
#include "anagraphics/beam_plot.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <string>

#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "base/base.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"

std::vector<double> envelope_waist, envelope_waist_distance;
std::vector<double> envelope_waist_second, envelope_waist_distance_second;
// Set by the slider plot even if it failed; the plain plot leaves it alone, and the beam sheet
// clears it on a fresh opening.
std::uint8_t beam_plot_made = 0;
std::uint8_t beam_slider_on = 1;

namespace {

using namespace paraxial_detail;
using std::numbers::pi;

constexpr int plot_window = 32;
constexpr int msg_title_y = -2134, msg_title_x = -2136;
constexpr int msg_readout_one = -2138, msg_readout_two = -2137;
constexpr int position_slider_key = 871;
// Both ends of a gap are sampled, so 101 points make 100 steps: a gap of 50 is drawn in steps of
// 0.5.
constexpr int samples = 101;

struct gap {
  int surface;  // where the gap starts
  double start, length;
};

// The gaps from the start surface to the image, the last one reaching the image surface's
// thickness and the extra distance beyond it: axial positions of the plot.
std::vector<gap> plot_gaps() {
  std::vector<gap> gaps;
  double x = 0;
  int k = beam_start_surface();
  // A beam that starts at the object gets a gap of its own for the object distance; otherwise
  // position 0 is the start surface.
  if (k == 0) {
    gaps.push_back({0, 0, std::fabs(surf(0).TH)});
    x = gaps.back().length;
    k = skip_chain_end(1);
  }
  while (k < image_surface) {
    const int next = transfer_target(k);
    double length = std::fabs(surf(next).vertex_z - surf(k).vertex_z);
    // The image thickness is added with its sign. With 50 to the image vertex, a thickness of 2
    // and an extra distance of 10, the last gap is 62 long.
    if (next == image_surface) length += surf(image_surface).TH;
    gaps.push_back({k, x, length});
    x += length;
    k = next;
  }
  if (!gaps.empty()) gaps.back().length += beam_extra_distance;
  return gaps;
}

// The beam after every surface for one start beam, into the envelope arrays of a solution;
// the beam radius at each surface into radius.
void walk_beam(const beam_waist& start, double t, std::vector<double>& waist, std::vector<double>& distance,
               std::vector<double>& radius) {
  // The loop writes up to index img, so the three arrays need at least img + 1 elements;
  // plot_beam_envelope sizes them so. The order inside matters: the rays are brought onto surface
  // k, the beam after it is derived from them, and only then are they carried on towards the next
  // surface.
  const int img = image_surface;
  const double n_obj = beam_medium_index(0);
  waist[0] = start.waist_radius;
  distance[0] = start.waist_distance;
  radius[0] = beam_from_waist(start.waist_radius, start.waist_distance, t / n_obj).beam_radius;
  beam_rays r;
  if (beam_start_surface() == 0) r.translate(surf(0).TH / n_obj);
  beam_gap_walk walk(beam_section_y != 0);
  for (int k = 1; k <= img; ++k) {
    const double n_out = beam_rays_onto_surface(r, k);
    const beam_waist b = beam_forward(r, start.waist_radius, start.waist_distance, t, n_obj, n_out);
    waist[k] = b.waist_radius;
    distance[k] = b.waist_distance;
    radius[k] = beam_from_waist(b.waist_radius, b.waist_distance, t / n_out).beam_radius;
    if (k < img - 1) walk.apply(r, k);
  }
}

// The hyperbola of a Gaussian beam, w0 * sqrt(1 + ((s - z) * wle / (pi * w0^2))^2), with s and the
// waist position z both measured from the start of the gap. For w0 = 1 and (s - z) * wle = pi the
// radius is 1.414. A waist of practically zero returns 0 and so avoids the division by w0 squared.
double radius_at(double w0, double z, double s, double wle) {
  if (std::fabs(w0) <= tiny) return 0.0;
  return w0 * std::sqrt(1 + std::pow((s - z) * wle / (pi * w0 * w0), 2));
}

// One solution's envelope, gap by gap; mirrored about the axis when asked.
void draw_envelope(const std::vector<gap>& gaps, const std::vector<double>& waist, const std::vector<double>& distance,
                   double t, double sign, bool mirrored) {
  double xs[samples], ys[samples], ms[samples];
  double end_x = 0, end_y = 0;
  // The curve starts where the caller left the pen, so the caller must first move to position 0 at
  // the start radius, with the sign of the side being drawn.
  gfx_position(end_x, end_y);
  for (const gap& g : gaps) {
    const double wle = t / beam_medium_index(g.surface);
    for (int i = 0; i < samples; ++i) {
      const double s = g.length * i / (samples - 1);
      xs[i] = g.start + s;
      ys[i] = sign * radius_at(waist[g.surface], distance[g.surface], s, wle);
      ms[i] = -ys[i];
    }
    gfx_move(end_x, end_y);
    gfx_polyline_points(xs, ys, samples, 0);
    gfx_draw(xs[samples - 1], ys[samples - 1]);
    if (mirrored) {
      gfx_move(end_x, -end_y);
      gfx_polyline_points(xs, ms, samples, 0);
      gfx_draw(xs[samples - 1], ms[samples - 1]);
    }
    // The end is remembered because the mirrored curve leaves the pen below the axis; the next gap
    // goes back to this point and joins on.
    end_x = xs[samples - 1];
    end_y = ys[samples - 1];
  }
}

// Lays out the plot with a margin of a tenth of the length on either side. For length 100 and
// scale 2 the window runs from -10 to 110 across and from -2.2 to 2.86 up, or from -2.86 with the
// slider.
void draw_frame(double length, double scale, bool slider) {
  gfx_colour(1);
  if (pref_bool(pref_graphics_labels)) {
    draw_header_band({});
    gfx_move(0.5, 0.95);
    gfx_text_font(4, 0);
    const std::string title = plot_title_text();
    msg_plot(beam_section_y ? msg_title_y : msg_title_x, {title.c_str()});
  } else {
    set_user_window(0, 1, 0, 1);
  }
  // Below the envelope, room for the slider's readout and its heading a line above it, both
  // clear of the envelope's lower edge.
  set_user_window(-0.1 * length, 1.1 * length, -1.1 * scale * (slider ? 1.3 : 1.0), 1.43 * scale);
  gfx_move(0, 0);
  gfx_draw(length, 0);
  // The marks count from the same origin as plot_gaps: with the object as start, the first one
  // stands off by the object distance.
  double x = beam_start_surface() == 1 ? 0.0 : std::fabs(surf(0).TH);
  for (int k = skip_chain_end(1); k < image_surface; k = transfer_target(k)) {
    // Apertures beyond the scale are cut just above it, so that one large surface does not run
    // through the title: at scale 2 an aperture of 5 is drawn as 2.05.
    double h = std::fabs(surf(k).AP);
    if (h > scale) h = 1.025 * scale;
    gfx_move(x, h);
    gfx_draw(x, -h);
    const int next = transfer_target(k);
    x += std::fabs(surf(next).vertex_z - surf(k).vertex_z);
  }
}

// Where the Position slider's readout is written, in the plot's user coordinates; its
// heading stands a line above it, so that the radii never run over the heading's words.
double beam_readout_x = 0, beam_readout_y = 0;
constexpr double readout_line = 0.03, heading_line = 0.1;

// The marker lines at x and the readout of the radii there; the mark set before keeps the
// envelope while the slider moves.
void draw_position_marker(double x, double r1, double r2, bool two) {
  gfx_colour(2);
  gfx_move(x, 0);
  gfx_draw(x, r1);
  if (two) {
    gfx_colour(3);
    gfx_move(x, 0);
    gfx_draw(x, -r2);
  }
  gfx_colour(1);
  gfx_move(beam_readout_x, beam_readout_y);
  gfx_text_font(4, 0);
  char text[64];
  if (two) std::snprintf(text, sizeof text, "%8.4f       %8.4f", r1, r2);
  else std::snprintf(text, sizeof text, "%8.4f", r1);
  gfx_text_out(text);
}

double gaps_length(const std::vector<gap>& gaps) {
  double length = gaps.empty() ? beam_extra_distance : 0.0;
  for (const gap& g : gaps) length += g.length;
  return length;
}

// The slider reads the envelope arrays of the last plot, with their corrected waist signs.
int beam_position_slider(int, int, double x) {
  const int saved = gfx_output_window;
  if (const int status = gfx_select_window(plot_window, 0, 0, 0, 0); status < 0) {
    if (saved > 0) gfx_select_window(saved, 0, 0, 0, 0);
    return status;
  }
  const std::vector<gap> gaps = plot_gaps();
  const bool two = beam_two_solutions != 0;
  double r1 = 0, r2 = 0;
  if (!gaps.empty() && !envelope_waist.empty()) {
    // Each gap includes its start but not its end. With gaps from 0 to 50 and 50 to 110, x = 50
    // belongs to the second; x = 110 matches none and keeps the last gap, set here beforehand.
    const gap* g = &gaps.back();
    for (const gap& c : gaps)
      if (x >= c.start && c.start + c.length > x) {
        g = &c;
        break;
      }
    const double wle = beam_vacuum_term(beam_record().m_squared) / beam_medium_index(g->surface);
    const double s = x - g->start;
    const auto k = static_cast<std::size_t>(g->surface);
    r1 = radius_at(envelope_waist[k], envelope_waist_distance[k], s, wle);
    if (two) r2 = radius_at(envelope_waist_second[k], envelope_waist_distance_second[k], s, wle);
  }
  // Removes the previous marker and readout, which were drawn after the mark; the envelope and the
  // heading came before it and stay.
  gfx_undo_to_mark();
  draw_position_marker(x, r1, r2, two);
  gfx_flush(0);
  if (saved > 0) gfx_select_window(saved, 0, 0, 0, 0);
  return 0;
}

// After the envelope in window 32: the Position slider over the plot's length and its readout.
int add_position_slider(double r1, double r2) {
  gfx_view_rect w;
  gfx_window(2, 2, w);
  const int status = slider_define(slider_real_stepped, 1, position_slider_key, "Position", &beam_position_slider, 0,
                                   gaps_length(plot_gaps()), 0, 0, "");
  if (status < 0) return status;
  slider_window_arrange();
  beam_readout_x = w.x_min + 0.5 * (w.x_max - w.x_min);
  // Heights are fractions of the user window: from -2.86 to 2.86 the readout stands at about -2.69
  // and its heading at about -2.29.
  beam_readout_y = w.y_min + readout_line * (w.y_max - w.y_min);
  const bool two = beam_two_solutions != 0;
  gfx_colour(1);
  plot_message_at(beam_readout_x, w.y_min + heading_line * (w.y_max - w.y_min), 4,
                  two ? msg_readout_two : msg_readout_one);
  // The mark must follow the heading and precede the first marker, since the callback undoes back
  // to this point on each move.
  gfx_mark();
  draw_position_marker(0, r1, r2, two);
  gfx_flush(0);
  return 0;
}

}  // namespace

void free_beam_envelope() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. The slider
  // callback tests for the emptiness this leaves.
  for (std::vector<double>* v :
       {&envelope_waist, &envelope_waist_distance, &envelope_waist_second, &envelope_waist_distance_second})
    std::vector<double>().swap(*v);
}

int plot_beam_envelope(double& start_radius, double& start_radius_second) {
  start_radius = start_radius_second = 0;
  if (!gfx_cur) return 0;
  if (const int status = build_paraxial_arrays(beam_section_y != 0, beam_wavelength - 1); status != 0) return status;
  beam_waist start[2];
  if (const int status = beam_start(start); status != 0) return status;
  const bool two = beam_two_solutions != 0;
  // One element more than the highest surface number, because surfaces count from 0 and the image
  // has an entry too.
  const std::size_t size = static_cast<std::size_t>(std::max(pref_int(9), image_surface) + 1);
  std::vector<double> radius, radius_second;
  try {
    for (std::vector<double>* v :
         {&envelope_waist, &envelope_waist_distance, &envelope_waist_second, &envelope_waist_distance_second})
      v->assign(size, 0.0);
    radius.assign(size, 0.0);
    radius_second.assign(size, 0.0);
  } catch (const std::bad_alloc&) {
    free_beam_envelope();
    return status_no_room;
  }
  const double t = beam_vacuum_term(beam_record().m_squared);
  walk_beam(start[0], t, envelope_waist, envelope_waist_distance, radius);
  if (two) walk_beam(start[1], t, envelope_waist_second, envelope_waist_distance_second, radius_second);

  const std::vector<gap> gaps = plot_gaps();
  const double length = gaps_length(gaps);
  double scale = 0;
  // Surface radii are enough up to the image, because the radius along a gap is convex and so is
  // largest at one of its ends.
  for (int k = beam_start_surface(); k <= image_surface; ++k)
    scale = std::max({scale, radius[k], two ? radius_second[k] : 0.0});
  const double preset = std::fabs(pref_real(pref_graphics_scale));
  // A preset scale serves for one plot: it replaces the computed one and is set back to 0.
  if (preset > tiny) {
    scale = preset;
    set_pref_real(pref_graphics_scale, 0);
  }
  set_pref_real(pref_graphics_current_scale, scale);

  draw_frame(length, scale, beam_slider_on != 0);
  const int s0 = beam_start_surface();
  gfx_move(0, 0);
  gfx_colour(-1);
  start_radius = radius[s0];
  gfx_move(0, start_radius);
  // A single solution is mirrored about the axis; with two, the first takes the upper half and the
  // second, with sign -1, the lower.
  draw_envelope(gaps, envelope_waist, envelope_waist_distance, t, 1, !two);
  if (two) {
    gfx_colour(-1);
    start_radius_second = radius_second[s0];
    gfx_move(0, -start_radius_second);
    draw_envelope(gaps, envelope_waist_second, envelope_waist_distance_second, t, -1, false);
  }
  gfx_flush(0);
  return 0;
}

int draw_beam_plot(bool slider_plot) {
  double r1 = 0, r2 = 0;
  if (!slider_plot) {
    if (const int status = open_analysis_window(); status != 0) return status;
    if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
    return plot_beam_envelope(r1, r2);
  }
  // Unlike the plain plot, this one clears its window whatever the autoclear preference says.
  // Sliders are hidden before the new one is defined, and the window current before is selected
  // again even after a failure.
  const int saved = gfx_output_window;
  int status = gfx_select_window(plot_window, 0, 0, 0, 0);
  if (status >= 0) {
    gfx_clear(1);
    status = plot_beam_envelope(r1, r2);
    slider_hide_all();
    if (status >= 0) status = add_position_slider(r1, r2);
  }
  beam_plot_made = 1;
  if (saved > 0) gfx_select_window(saved, 0, 0, 0, 0);
  return status < 0 ? status : 0;
}
