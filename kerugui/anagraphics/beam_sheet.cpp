/*
 * Runs the beam sheet, a spreadsheet that shows a Gaussian beam entering and leaving a range of
 * surfaces and lets its values be edited. beam_sheet_callback receives the events: opening saves a
 * copy of the lens in a slot, typed values go through value_typed, and closing restores from the
 * slot and frees the arrays of the plot. The beam itself lives in globals shared with the paraxial
 * and plotting code, and print_beam_sheet computes it anew before each print. A typed value is
 * therefore stored first, tried on the lens, and taken back if the result is not finite.
 */
#include "anagraphics/beam_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensfiles/lensfiles.h"
#include "paraxial/paraxial.h"
#include "anagraphics/beam_plot.h"
#include "textout/textout.h"

namespace {

// The codes 501 to 504 must stay consecutive and in this order: code minus field_beam_radius is
// the index 0 to 3 used by quantity, record_quantity, quantity_messages and the given flags.
enum beam_field : int {
  field_first = 803,
  field_last = 804,
  field_beam_radius = 501,
  field_waist_radius = 502,
  field_waist_distance = 503,
  field_wavefront_radius = 504,
  field_wavelength = 601,
  field_extra = 602,
  field_m_squared = 603,
  field_section_y = 851,
  field_section_x = 852,
  field_list = 701,
  field_plot = 861,
  field_sliders = 881,
  field_plain_plot = 891,
};

constexpr int lens_slot = -1556;
// Joined to a field code by a bitwise or, which works because the codes here are below 2048 and
// leave bit 11 and those above it free: 24576 | 861 is 25437.
constexpr int button_kind = 12 << 11;
constexpr int skip_field = 0x8000;
constexpr int topic = -1023, msg_title = -2055, msg_prompt_opened = -2054;
constexpr int msg_first = -2158, msg_last = -2160, msg_solution_1 = -2063, msg_solution_2 = -2064;
constexpr int msg_divergence = -2070, msg_rayleigh = -2071, msg_wavelength_number = -2062;
constexpr int msg_extra = -2066, msg_wavelength_um = -2065, msg_section = -2130, msg_y = -2131, msg_x = -2132;
constexpr int msg_m_squared = -2072, msg_list = -2105, msg_draw = -2135, msg_sliders = -2139, msg_plain = -2140;
constexpr int quantity_messages[4] = {-2057, -2058, -2059, -2060};
constexpr int msg_surface_range = -3880, msg_wavelength_range = -3879, msg_beyond_numbers = -3875;

// Carries over from one closing to the next opening: 1 tells opened to keep the lens copy already
// saved.
int beam_sheet_reopen = 0;

double quantity(const beam_quantities& q, int k) {
  const double v[4] = {q.beam_radius, q.waist_radius, q.waist_distance, q.wavefront_radius};
  return v[k];
}

// Returns a reference into the record, in the same order as quantity, so that entered_value can
// store through an index.
double& record_quantity(gaussian_beam_record& b, int k) {
  double* v[4] = {&b.beam_radius, &b.waist_radius, &b.waist_distance, &b.wavefront_radius};
  return *v[k];
}

// Opened before each second-solution value while the pair has one solution, so that the
// cursor passes over the empty column.
void skip_if_one() {
  if (!beam_two_solutions) begin_output_field(skip_field, 0);
}

// One line of the table: the two input values, the label again in the middle, then the two output
// values. The second value on either side is skipped by the cursor when the pair has one solution.
void both_columns(int message, double in, double in_second, double out, double out_second, bool at) {
  print_number(in);
  print_blanks(1);
  skip_if_one();
  print_number(in_second);
  print_formatted("|");
  msg_print(message);
  print_blanks(3);
  print_number(out);
  if (at) print_formatted("@");
  else print_blanks(1);
  skip_if_one();
  print_number(out_second);
  print_newline();
}

void print_lines() {
  const gaussian_beam_record& b = beam_record();
  const beam_quantities& second = beam_second();
  const beam_quantities in{b.beam_radius, b.waist_radius, b.waist_distance, b.wavefront_radius};
  set_spreadsheet_title(topic, msg_title);
  // Each label a blank from its cells at least: a cell's frame reaches past its text.
  sink::print_label(msg_first, 0);
  begin_output_field(field_first, 0);
  print_formatted(" %3d ", beam_first_surface);
  print_blanks(1);
  sink::print_label(msg_last, 0);
  begin_output_field(field_last, 0);
  print_formatted(" %3d ", beam_last_surface);
  print_newline();

  print_blanks(16);
  msg_print(msg_solution_1);
  print_formatted("@");
  begin_output_field(skip_field, 0);
  msg_print(msg_solution_2);
  print_formatted("|");
  print_blanks(17);
  msg_print(msg_solution_1);
  print_formatted("@");
  begin_output_field(skip_field, 0);
  msg_print(msg_solution_2);
  print_newline();

  for (int k = 0; k < 4; ++k) {
    msg_print(quantity_messages[k]);
    // The star marks the two quantities the user gave, whether entered last (1) or before that
    // (2); the unmarked ones are derived.
    if (b.given[k]) print_formatted("* ");
    else print_blanks(2);
    begin_output_field(field_beam_radius + k, 0);
    both_columns(quantity_messages[k], quantity(in, k), quantity(second, k), quantity(beam_out, k),
                 quantity(beam_out_second, k), false);
  }

  const int img = image_surface;
  // Either surface may be typed as the image, but the wavelength is asked for at most at the
  // surface before it: with image 10, surface 10 becomes 9.
  const auto limited = [&](int s) { return std::max(0, std::min(s, img - 1)); };
  const double wle_in = beam_effective_wavelength(limited(beam_first_surface), b.m_squared);
  const double wle_out = beam_effective_wavelength(limited(beam_last_surface), b.m_squared);
  msg_print(msg_divergence);
  print_blanks(2);
  both_columns(msg_divergence, beam_divergence(b.waist_radius, wle_in), beam_divergence(second.waist_radius, wle_in),
               beam_divergence(beam_out.waist_radius, wle_out), beam_divergence(beam_out_second.waist_radius, wle_out),
               false);
  msg_print(msg_rayleigh);
  print_blanks(2);
  both_columns(msg_rayleigh, beam_rayleigh_range(b.waist_radius, wle_in),
               beam_rayleigh_range(second.waist_radius, wle_in), beam_rayleigh_range(beam_out.waist_radius, wle_out),
               beam_rayleigh_range(beam_out_second.waist_radius, wle_out), true);

  sink::print_label(msg_wavelength_number, 0);
  begin_output_field(field_wavelength, 0);
  print_formatted(" %2d ", beam_wavelength);
  print_formatted("|");
  sink::print_label(msg_extra, 0);
  begin_output_field(field_extra, 0);
  print_number(beam_extra_distance);
  print_newline();

  msg_print(msg_wavelength_um);
  // An M squared of 1 leaves the plain wavelength, which goes from lens units to millimetres and
  // then to micrometres: 0.00055 at 1 mm per unit shows as 0.55.
  print_number(beam_vacuum_term(1) * lens_unit_mm * 1000);
  print_formatted("|");
  sink::print_label(msg_section, 0);
  // The two section fields show one flag from both sides, so exactly one of them is printed as
  // chosen.
  msg_print_field(field_section_y, 0, beam_section_y ? 1 : 0, msg_y);
  print_blanks(2);
  msg_print_field(field_section_x, 0, beam_section_y ? 0 : 1, msg_x);
  print_newline();

  sink::print_label(msg_m_squared, 0);
  begin_output_field(field_m_squared, 0);
  print_number(b.m_squared);
  print_formatted("|@");
  print_blanks(7);
  msg_print_field(button_kind | field_list, 0, 0, msg_list);
  print_newline();

  msg_print_field(button_kind | field_plot, 0, 0, msg_draw);
  print_blanks(5);
  msg_print_field(field_sliders, 0, beam_slider_on ? 1 : 0, msg_sliders);
  print_blanks(3);
  msg_print_field(field_plain_plot, 0, beam_slider_on ? 0 : 1, msg_plain);
  print_newline();
}

// status receives the result of computing the beam, not that of the refresh. The current text
// window becomes the output window again after the refresh.
void reprint_area(int& status) {
  clear_text_area(3, 1);
  status = print_beam_sheet();
  refresh_output_window();
  output_window = current_text_window;
}

// The given pair: the quantity entered becomes the one entered last, the one entered last
// before it; the other two are derived.
void mark_given(gaussian_beam_record& b, int k) {
  // With given {1, 2, 0, 0}, entering quantity 2 makes it {2, 0, 1, 0}, while entering quantity 1
  // just swaps the ranks to {2, 1, 0, 0}. Typing the last one again changes nothing, as it would
  // otherwise push out its partner.
  if (b.given[k] == 1) return;
  for (int j = 0; j < 4; ++j) b.given[j] = j == k ? 1 : b.given[j] == 1 ? 2 : 0;
}

// A value the cell holds but the beam cannot take is refused in words naming it, and the
// beam stays as it was.
int refused_surface(int cell_label, int n) {
  msg_format(msg_surface_range, {cell_label_text(cell_label), image_surface, n});
  return status_prepared;
}

// Checks a typed value against the limits of its cell and stores it in the beam; 0 means it was
// taken. Nothing is recomputed here, so the derived quantities are out of date until the beam is
// completed again.
int entered_value(const cell_event_record& e) {
  const double v = e.value_type == 1 ? e.value.i : e.value.d;
  const int n = cell_event_int(e);
  gaussian_beam_record& b = beam_record();
  switch (e.field_code) {
    case field_first:
      if (n < 0 || n > image_surface) return refused_surface(msg_first, n);
      beam_first_surface = n;
      return 0;
    case field_last:
      if (n < 0 || n > image_surface) return refused_surface(msg_last, n);
      beam_last_surface = n;
      return 0;
    case field_beam_radius:
    case field_waist_radius:
      // Written as a negation so that a value that is not a number is refused too. The two radii
      // then share the storing code below with the waist distance and the wavefront radius, which
      // may be zero or negative.
      if (!(v > 0)) return refuse_cell_not_positive(quantity_messages[e.field_code - field_beam_radius], v);
      [[fallthrough]];
    case field_waist_distance:
    case field_wavefront_radius: {
      const int k = e.field_code - field_beam_radius;
      record_quantity(b, k) = v;
      mark_given(b, k);
      return 0;
    }
    case field_wavelength:
      if (n < 1 || n > num_wavelengths) {
        msg_format(msg_wavelength_range, {cell_label_text(msg_wavelength_number), num_wavelengths, n});
        return status_prepared;
      }
      beam_wavelength = n;
      return 0;
    case field_extra: beam_extra_distance = v; return 0;
    case field_m_squared:
      // M squared is 1 for an ideal beam and cannot be less; the negated test refuses a value that
      // is not a number as well.
      if (!(v >= 1)) return refuse_cell_below(msg_m_squared, 1.0, v);
      b.m_squared = v;
      return 0;
    default: return 0;
  }
}

// Everything a value typed into the sheet can change, kept to be put back when the value is
// refused after it was tried.
struct beam_state {
  // The initialisers copy the globals at the moment the object is made, so it has to be made
  // before entered_value runs.
  gaussian_beam_record y = beam_y, x = beam_x;
  beam_quantities y_second = beam_y_second, x_second = beam_x_second, out = beam_out, out_second = beam_out_second;
  std::uint8_t two_solutions = beam_two_solutions;
  int first = beam_first_surface, last = beam_last_surface, wavelength = beam_wavelength;
  double extra = beam_extra_distance;

  // Has to cover each global copied above: one added there but not here would keep the refused
  // value.
  void put_back() const {
    beam_y = y;
    beam_x = x;
    beam_y_second = y_second;
    beam_x_second = x_second;
    beam_out = out;
    beam_out_second = out_second;
    beam_two_solutions = two_solutions;
    beam_first_surface = first;
    beam_last_surface = last;
    beam_wavelength = wavelength;
    beam_extra_distance = extra;
  }
};

bool finite(const beam_quantities& q) {
  return std::isfinite(q.beam_radius) && std::isfinite(q.waist_radius) && std::isfinite(q.waist_distance) &&
         std::isfinite(q.wavefront_radius);
}

// Finite quantities are not enough, because the Rayleigh range grows with the square of the waist:
// a waist of 1e200 is still a number, its square is not.
bool finite_waist(double w0, int surface, double m_squared) {
  const double wle = beam_effective_wavelength(std::max(0, std::min(surface, image_surface - 1)), m_squared);
  return std::isfinite(beam_divergence(w0, wle)) && std::isfinite(beam_rayleigh_range(w0, wle));
}

// Whether the beam the sheet would show on the lens set up is all numbers: a huge or tiny
// radius can carry it beyond them, which the sheet would show as inf and nan. A pair without
// a solution is reported by the print itself.
bool beam_in_numbers() {
  // True here means that there is nothing to refuse. The typed value stays, and the reprint meets
  // the same status and returns it.
  if (complete_input_beam() != 0) return true;
  const gaussian_beam_record& b = beam_record();
  const bool two = beam_two_solutions != 0;
  if (beam_transfer(two, b, beam_second()) != 0) return true;
  const beam_quantities in{b.beam_radius, b.waist_radius, b.waist_distance, b.wavefront_radius};
  const auto all = [&](const beam_quantities& q, int surface) {
    return finite(q) && finite_waist(q.waist_radius, surface, b.m_squared);
  };
  // Input is tested with the medium at the first surface and output with that at the last; the
  // second solution counts only when there is one.
  return all(in, beam_first_surface) && all(beam_out, beam_last_surface) &&
         (!two || (all(beam_second(), beam_first_surface) && all(beam_out_second, beam_last_surface)));
}

int label_of(int field) {
  switch (field) {
    case field_first: return msg_first;
    case field_last: return msg_last;
    case field_wavelength: return msg_wavelength_number;
    case field_extra: return msg_extra;
    case field_m_squared: return msg_m_squared;
    // Holds for the codes 501 to 504 only, since the difference indexes an array of four.
    default: return quantity_messages[field - field_beam_radius];
  }
}

void cell_text(cell_event_record& e) {
  if (!e.value.p) return;
  char* text = static_cast<char*>(e.value.p);
  // The length of entered_text bounds the writing, so the event's pointer has to lead to a buffer
  // at least that long.
  const std::size_t size = entered_text.size();
  const gaussian_beam_record& b = beam_record();
  switch (e.field_code) {
    case field_first: std::snprintf(text, size, "%d", beam_first_surface); return;
    case field_last: std::snprintf(text, size, "%d", beam_last_surface); return;
    case field_wavelength: std::snprintf(text, size, "%d", beam_wavelength); return;
    // Buttons and choices have no text to edit, and the buffer is left as it came.
    case field_list:
    case field_section_y:
    case field_section_x:
    case field_plot:
    case field_sliders:
    case field_plain_plot: return;
    default: break;
  }
  double v = 0;
  if (e.field_code >= field_beam_radius && e.field_code <= field_wavefront_radius)
    v = quantity({b.beam_radius, b.waist_radius, b.waist_distance, b.wavefront_radius},
                 e.field_code - field_beam_radius);
  else if (e.field_code == field_extra) v = beam_extra_distance;
  else if (e.field_code == field_m_squared) v = b.m_squared;
  std::snprintf(text, size, "%s", format_number(v, 2, 0));
}

// The sheet again after a lens set-up; a failed set-up still re-prints and shows its message.
int reprint_after_setup(int setup_status) {
  int status = 0;
  reprint_area(status);
  if (setup_status != 0) {
    msg_format(setup_status, {setup_surface});
    return status_prepared;
  }
  return status;
}

int reprint(bool setup) { return reprint_after_setup(setup ? lens_setup() : 0); }

// A value typed, tried on the lens set up: one the cell refuses, or one that carries the beam
// beyond the numbers, leaves the beam as it was and the sheet shows it again.
int value_typed(const cell_event_record& e) {
  // Taken before entered_value writes anything, as it is the only record of the beam to go back
  // to.
  const beam_state kept;
  int refused = entered_value(e);
  const int setup_status = refused == 0 ? lens_setup() : 0;
  // The finiteness test needs a lens that is set up. If the set-up fails, the value stays and
  // reprint_after_setup reports the error.
  if (refused == 0 && setup_status == 0 && !beam_in_numbers()) {
    kept.put_back();
    const double v = e.value_type == 1 ? e.value.i : e.value.d;
    msg_format(msg_beyond_numbers, {cell_label_text(label_of(e.field_code)), std::string(format_number(v, 2, 0))});
    refused = status_prepared;
  }
  if (refused != 0) {
    int ignored = 0;
    // The print's own status is dropped, so that the caller learns of the refusal.
    reprint_area(ignored);
    return refused;
  }
  return reprint_after_setup(setup_status);
}

int opened() {
  // A lens that cannot be set up ends the opening before the slot, the flag or the beam is
  // touched.
  if (const int status = lens_setup(); status != 0) {
    msg_format(status, {setup_surface});
    request_level_action_109();
    return status_prepared;
  }
  // On a reopening the copy from the first opening is kept; saving again would make the edited
  // lens the one that cancel compares with.
  if (!beam_sheet_reopen) {
    save_lens_slot(lens_slot);
    beam_plot_made = 0;
  }
  // The reset request serves once: it brings back the default beam and the slider plot, then
  // clears itself.
  if (beam_sheet_reset) {
    restore_beam_defaults();
    beam_slider_on = 1;
    beam_sheet_reset = 0;
  }
  // Output and second solutions are zeroed because the print shows them even when the computation
  // stops early, and old results would appear as current.
  beam_y_second = beam_x_second = beam_out = beam_out_second = beam_quantities{};
  int status = 0;
  clear_text_area(3, 1);
  print_beam_sheet();
  ccl_flag_set(flag_beam_sheet_open);
  status = refresh_output_window();
  output_window = current_text_window;
  return status;
}

int closing(int sub_code) {
  // Sub-code 1 announces a reopening, so the lens copy and the open flag stay. Any other code ends
  // the sheet and hands the slot back, with 1 for sub-code -1 and 0 otherwise. The arrays are
  // freed in both cases.
  if (sub_code == 1) {
    beam_sheet_reopen = 1;
  } else {
    beam_sheet_reopen = 0;
    restore_lens_slot(lens_slot, sub_code == -1 ? 1 : 0);
    ccl_flag_clear(flag_beam_sheet_open);
  }
  free_paraxial_arrays();
  free_beam_envelope();
  return 0;
}

}  // namespace

// Completes the input pair first, since the transfer starts from all four of its quantities. The
// lines are printed even on failure, so the sheet stays visible for correction, and the status
// goes back to the caller.
int print_beam_sheet() {
  int status = complete_input_beam();
  if (status == 0) {
    const gaussian_beam_record& b = beam_record();
    status = beam_transfer(beam_two_solutions != 0, b, beam_second());
  }
  print_lines();
  return status;
}

int beam_sheet_callback(cell_event_record& event) {
  switch (event.kind) {
    case cell_kind_shown: return opened();
    case cell_kind_cancel: return compare_lens_slot(lens_slot);
    case cell_kind_close: return closing(event.sub_code);
    case cell_kind_entered: cell_text(event); return 0;
    case cell_kind_activated:
      switch (event.field_code) {
        case field_section_y: beam_section_y = 1; break;
        case field_section_x: beam_section_y = 0; break;
        case field_sliders: beam_slider_on = 1; break;
        case field_plain_plot: beam_slider_on = 0; break;
        // Plotting and listing change nothing the sheet shows, so they return at once; the section
        // and plot choices leave the switch and reach the reprint.
        case field_plot: return draw_beam_plot(beam_slider_on != 0);
        case field_list: beam_listing(); return 0;
        default: break;
      }
      return reprint(true);
    case cell_kind_value: return value_typed(event);
    case cell_kind_text: {
      const int status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 1) : 0;
      // The sheet is printed again only if the command succeeded and changed something. That
      // reprint does without a lens set-up of its own.
      if (ccl_change_mask == 0 || status != 0) return status;
      return reprint(false);
    }
    default: return 0;
  }
}

// Prints nothing itself: the sheet appears when the new level delivers cell_kind_shown and the
// callback runs opened.
int open_beam_sheet() {
  push_sheet_level(&beam_sheet_callback, 12, 0);
  mark_next_level();
  msg_prompt(msg_prompt_opened);
  return 0;
}
