// The gradient-index medium after the current surface: its kind, its Runge-Kutta step and
// its coefficients, per wavelength slot or, for the axial kinds, per power.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/gradient_step.h"
#include "lensentry/lens_entry.h"
#include "lensentry/surface_release.h"

namespace {

enum command_number : int {
  cmd_kind = 686,
  cmd_step = 687,
  cmd_nr1 = 688,
  cmd_delete = 689,
  cmd_terms = 916,
  cmd_nr2 = 917,
  cmd_nz4 = 923,
  cmd_axial = 924,
  cmd_ska = 925,
  cmd_slc = 930,
  cmd_gwv = 931,
  cmd_gmz = 932,
  cmd_goz = 933,
  cmd_gra = 934,
  cmd_grd = 937,
};

constexpr int msg_no_coefficients_for_wavelength = -1397;
constexpr int msg_coefficient = -595, msg_no_coefficients = -596, msg_bad_slot = -666;
constexpr int msg_step_too_small = -592, msg_step_too_small_no_gradient = -3917;
constexpr int msg_not_positive = -3960, msg_axial_kinds_only = -3978;
constexpr int kind_wood = 2, kind_grid = 11, kind_user_profile = 12, kind_rational = 13;
constexpr int most_user_profile = 9999;
constexpr int grid_block = 28, rational_block = 12, axial_terms = 12;
constexpr double default_reference_wavelength = 0.58756;
// The gradient trace ends a step shorter than this as arrived: a smaller DTH never leaves the
// surface, and every ray would cross the medium as if it were not there.
constexpr double least_step = 1e-9;

// Coefficient slots per wavelength: never fewer than the wavelength table holds, since the
// trace reads a slot for every wavelength in use.
int wavelength_slots() { return std::max<int>(pref_int(pref_max_wavelengths), wavelength_capacity); }

int rows_of_kind(int kind) {
  switch (kind) {
    case 2:
    case 5:
    case 6: return 1;
    case 4:
    case 10: return 4;
    case 1:
    case 3:
    case 7:
    case 8:
    case 9: return 8;
    default: return 0;
  }
}

bool usable_step(double v) { return std::fabs(v) >= least_step && std::isfinite(v); }

double* zeros(int n) {
  return static_cast<double*>(std::calloc(static_cast<std::size_t>(std::max(n, 1)), sizeof(double)));
}

// A record of the kind with every array its kind reads, or null when memory ran out (nothing
// half-made is kept).
grin_record* new_record(int kind, int count) {
  auto* g = static_cast<grin_record*>(std::calloc(1, sizeof(grin_record)));
  if (!g) return nullptr;
  g->kind = static_cast<byte_t>(kind);
  g->coefficient_count = kind == kind_grid           ? grid_block
                         : kind == kind_rational     ? rational_block
                         : kind == kind_user_profile ? std::max(count, 0)
                                                     : 0;
  g->step = 0.1;
  g->x_weight = g->y_weight = 1.0;
  g->reference_wavelength = kind == kind_grid || kind == kind_rational ? default_reference_wavelength : 0.0;
  bool complete = true;
  for (int k = 0; k < rows_of_kind(kind); ++k) complete = complete && (g->coefficients[k] = zeros(wavelength_slots()));
  if (kind >= kind_grid) complete = complete && (g->polynomial = zeros(g->coefficient_count));
  // The slots of the per-wavelength kinds belong to the lens's wavelengths of the moment;
  // the other kinds keep one unused entry per coefficient.
  const bool per_wavelength = kind < kind_grid;
  const int slots = per_wavelength ? wavelength_slots() : std::max(g->coefficient_count, 1);
  complete = complete && (g->slot_wavelengths = zeros(slots));
  if (complete) {
    for (int i = 0; i < slots; ++i)
      g->slot_wavelengths[i] = per_wavelength && i < num_wavelengths ? wavelength_table[i].wavelength : -1.0;
    return g;
  }
  surface_record holder{};
  holder.grin_record = g;
  free_gradient_record(holder);
  return nullptr;
}

const char* const kind_rows[] = {"GDT ARG", "GDT WOD", "GDT AEG", "GDT SPH", "GDT MXF", "GDT LBG", "GDT USR",
                                 "GDT SNS", "GDT TAP", "GDT SEL", "GDT GRD", "GDT UGR", "GDT GRM"};

// The wavelength slot of a tag WV1 .. WV99, or -1.
int slot_of_tag(const std::string& tag) {
  if (tag.size() < 3 || tag.size() > 4) return -1;
  int w = 0;
  for (std::size_t i = 2; i < tag.size(); ++i) {
    if (tag[i] < '0' || tag[i] > '9') return -1;
    w = 10 * w + (tag[i] - '0');
  }
  return w - 1 < wavelength_slots() ? w - 1 : -1;
}

void echo_indexed(int command, int index, double value) {
  if (flag(flag_lens_echo_off)) return;
  std::string name = command_name_short(command);
  if (!name.empty() && name.back() == '_') name.pop_back();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  sink::print_formatted("%s%d ", name.c_str(), index);
  print_real_line(value);
}

// Row r (0-based) of the per-wavelength coefficients at slot b.
int set_wavelength_coefficient(grin_record& g, int row, int slot, double v) {
  if (row >= rows_of_kind(g.kind) || g.kind == 7 || !g.coefficients[row]) {
    sink::msg_format(msg_no_coefficients, {static_cast<int>(g.kind)});
    return status_prepared;
  }
  g.coefficients[row][slot] = v;
  if (!flag(flag_lens_echo_off)) {
    sink::msg_print(msg_coefficient, {row + 1, slot + 1});
    print_real_line(v);
  }
  return 0;
}

// GDS: the counts of the numerator and denominator terms of the rational kind, each set of
// three rows made anew with that many zeros.
int set_term_counts(grin_record& g) {
  if (g.kind != kind_rational) {
    sink::msg_format(msg_no_coefficients, {static_cast<int>(g.kind)});
    return status_prepared;
  }
  const int counts[2] = {argument_int(0), argument_int(1)};
  for (int n : counts)
    if (const int refused = refuse_outside(n, 0, INT16_MAX)) return refused;
  for (int k = 0; k < 6; ++k) {
    std::free(g.coefficients[k]);
    g.coefficients[k] = nullptr;
  }
  g.numerator_terms = static_cast<std::int16_t>(counts[0]);
  g.denominator_terms = static_cast<std::int16_t>(counts[1]);
  for (int k = 0; k < 6; ++k) {
    const int n = counts[k / 3];
    if (n > 0 && !(g.coefficients[k] = zeros(n))) {
      g.numerator_terms = g.denominator_terms = 0;
      for (double*& row : g.coefficients) std::free(std::exchange(row, nullptr));
      sink::msg_format(msg_special_data_no_memory, {});
      return status_prepared;
    }
  }
  if (!flag(flag_lens_echo_off)) {
    print_entry_label("%s ", cmd_terms);
    sink::print_formatted("%d %d", counts[0], counts[1]);
    sink::print_newline();
  }
  return 0;
}

// The indexed values of the axial kinds: GNZ0..GNZ11, GRA1..GRD4 and SKA1.. to SLC...
int set_indexed(grin_record& g, int command) {
  const int i = argument_int(0);
  const double v = argument_double(1);
  double* field = nullptr;
  if (command == cmd_axial && (g.kind == kind_grid || g.kind == kind_rational) && i >= 0 && i < axial_terms) {
    field = &g.polynomial[i + (g.kind == kind_grid ? 16 : 0)];
  } else if (command >= cmd_gra && g.kind == kind_grid && i >= 1 && i <= 4) {
    field = &g.polynomial[i - 1 + 4 * (command - cmd_gra)];
  } else if (command >= cmd_ska && command <= cmd_slc && g.kind == kind_rational) {
    const int row = command - cmd_ska;
    const int terms = row < 3 ? g.numerator_terms : g.denominator_terms;
    if (i >= 1 && i <= terms && g.coefficients[row]) field = &g.coefficients[row][i - 1];
  }
  if (!field) {
    sink::msg_format(msg_no_coefficients, {static_cast<int>(g.kind)});
    return status_prepared;
  }
  *field = v;
  echo_indexed(command, i, v);
  return 0;
}

// GWV, GMZ and GOZ: the reference wavelength and the axial variable's scale and offset, which
// only the grid and rational kinds read (and a save writes): on another kind, or a wavelength
// that is not above 0, the value would be taken and then lost.
int set_axial_value(grin_record& g, int command, double v) {
  const char* name = command == cmd_gwv ? "GWV" : command == cmd_gmz ? "GMZ" : "GOZ";
  if (g.kind != kind_grid && g.kind != kind_rational) {
    sink::msg_format(msg_axial_kinds_only, {name});
    return status_prepared;
  }
  if (!std::isfinite(v) || (command == cmd_gwv && !(v > 0))) {
    sink::msg_format(msg_not_positive, {name, sink::format_number(v, 2, 0)});
    return status_prepared;
  }
  double& field = command == cmd_gwv ? g.reference_wavelength : command == cmd_gmz ? g.axial_scale : g.axial_offset;
  field = v;
  return 0;
}

int delete_record(int surface) {
  free_gradient_record(surface_at(surface));
  if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", ccl_command);
  return 0;
}

int record_operation(int surface, int command, int slot) {
  grin_record* g = surface_at(surface).grin_record;
  if (!g) return msg_special_data_no_memory;
  const double v = argument_double(arg_is_text(0) ? 1 : 0);
  switch (command) {
    case cmd_step:
      if (const int refused = set_gradient_step(*g, v)) return refused;
      echo_entry_real("%s ", command, g->step);
      return 0;
    case cmd_gwv:
    case cmd_gmz:
    case cmd_goz:
      if (const int refused = set_axial_value(*g, command, v)) return refused;
      break;
    case cmd_terms: return set_term_counts(*g);
    default:
      if (command == cmd_nr1) return set_wavelength_coefficient(*g, 0, slot, v);
      if (command >= cmd_nr2 && command <= cmd_nz4)
        return set_wavelength_coefficient(*g, command - cmd_nr2 + 1, slot, v);
      return set_indexed(*g, command);
  }
  echo_entry_real("%s ", command, v);
  return 0;
}

// The surface's record made anew, of kind k; a failed allocation is told at once.
int make_record(int surface, int k, int count) {
  surface_record& r = surface_at(surface);
  free_gradient_record(r);
  r.grin_record = new_record(k, count);
  if (r.grin_record) return 0;
  sink::msg_box(msg_special_data_no_memory, {});
  return msg_special_data_no_memory;
}

void echo_kind_row(int k, int count) {
  if (flag(flag_lens_echo_off)) return;
  if (k == kind_user_profile) sink::print_formatted("%s %d\n", kind_rows[k - 1], count);
  else sink::print_formatted("%s\n", kind_rows[k - 1]);
}

// A row on a surface without a gradient gives it a Wood record to hold the value. Refused,
// the row leaves the surface as it was and says nothing of a record it did not keep: it is
// tried on the new record unheard first, and only when taken echoed after the record's kind
// (every row sets values, so running it again sets the same ones).
int row_on_new_record(int surface, int command, int slot) {
  if (command == cmd_step && !usable_step(argument_double(0))) {
    sink::msg_format(msg_step_too_small_no_gradient, {argument_double(0), least_step});
    return status_prepared;
  }
  if (const int failed = make_record(surface, kind_wood, 0)) return failed;
  const bool heard = !flag(flag_lens_echo_off);
  ccl_flag_set(flag_lens_echo_off);
  const int status = record_operation(surface, command, slot);
  if (heard) ccl_flag_clear(flag_lens_echo_off);
  if (status != 0) {
    free_gradient_record(surface_at(surface));
    return status;
  }
  if (!heard) return 0;
  echo_kind_row(kind_wood, 0);
  return record_operation(surface, command, slot);
}

bool takes_wavelength_tag(int command) { return command == cmd_nr1 || (command >= cmd_nr2 && command <= cmd_nz4); }

}  // namespace

int create_gradient_record(int surface, int kind, int count) {
  quiet_when_generated quiet;
  const int k = kind == 0 ? kind_wood : kind;
  const int status = make_record(surface, k, count);
  echo_kind_row(k, count);
  return status;
}

int set_gradient_step(grin_record& g, double v) {
  if (!usable_step(v)) {
    sink::msg_format(msg_step_too_small, {v, least_step, g.step});
    return status_prepared;
  }
  g.step = std::fabs(v);
  return 0;
}

int gradient_medium_command() {
  const int command = ccl_command;
  const int surface = current_surface;
  if (command == cmd_delete) {
    if (surface >= 0) delete_record(surface);
    return 0;
  }
  // A coefficient per wavelength names its slot by a tag; without one there is no slot to
  // write to.
  int slot = -1;
  if (takes_wavelength_tag(command)) {
    if (!arg_is_text(0) || !arg_present(1)) return 1;
    slot = slot_of_tag(text_of(builtin_argument(0)));
    if (slot < 0) {
      sink::msg_format(msg_bad_slot, {});
      return status_prepared;
    }
  }
  if (surface < 1) {
    sink::msg_format(msg_not_on_object_surface, {surface});
    return status_prepared;
  }
  int status = 0;
  {
    quiet_when_generated quiet;
    if (command == cmd_kind) {
      if (!arg_is_int(0)) return 1;
      const int k = argument_int(0);
      // A user profile's number also sizes its arrays: one from a damaged or hostile file
      // must not claim gigabytes.
      if (k == kind_user_profile)
        if (const int refused = refuse_outside(argument_int(1), 0, most_user_profile)) return refused;
      status = create_gradient_record(surface, k >= 1 && k <= 13 ? k : 1, argument_int(1));
    } else {
      status = surface_at(surface).grin_record ? record_operation(surface, command, slot)
                                               : row_on_new_record(surface, command, slot);
    }
  }
  return status == 0 ? setup_unless_command_typed() : status;
}

void sync_gradient_wavelengths(int surface) {
  grin_record* g = surface_at(surface).grin_record;
  if (!g || !g->slot_wavelengths || num_wavelengths <= 1) return;
  // The user-function kind and the kinds without per-wavelength rows keep their data as it is.
  const int rows = g->kind == 7 ? 0 : rows_of_kind(g->kind);
  if (rows == 0) return;
  const int capacity = wavelength_slots();
  double* list = g->slot_wavelengths;
  int n = 0;
  while (n < capacity && list[n] >= 0) ++n;
  std::vector<double> old_list;
  std::vector<double> old_rows;
  try {
    old_list.assign(list, list + n);
    old_rows.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(capacity), 0.0);
  } catch (const std::bad_alloc&) {
    sink::msg_box(msg_special_data_no_memory, {});
    return;
  }
  auto old_value = [&](int row, int j) -> double& { return old_rows[static_cast<std::size_t>(row * capacity + j)]; };
  for (int row = 0; row < rows; ++row)
    for (int j = 0; j < n && g->coefficients[row]; ++j) old_value(row, j) = g->coefficients[row][j];
  auto take = [&](int position, double wavelength, int j) {
    list[position] = wavelength;
    for (int row = 0; row < rows; ++row)
      if (g->coefficients[row]) g->coefficients[row][position] = j < 0 ? 0.0 : old_value(row, j);
  };
  const int in_use = std::min<int>(num_wavelengths, capacity);
  for (int k = 0; k < in_use; ++k) list[k] = -1.0;
  int next_free = in_use;
  for (int j = 0; j < n; ++j) {
    bool matched = false;
    for (int k = 0; k < in_use; ++k) {
      if (std::fabs(wavelength_table[k].wavelength - old_list[static_cast<std::size_t>(j)]) > 1e-40) continue;
      take(k, wavelength_table[k].wavelength, j);
      matched = true;
    }
    // A wavelength the lens no longer uses keeps its coefficients behind those in use, so
    // that bringing it back brings them back.
    if (!matched && next_free < capacity) take(next_free++, old_list[static_cast<std::size_t>(j)], j);
  }
  int empty = 0;
  for (int k = 0; k < in_use; ++k) {
    if (list[k] >= 0) continue;
    take(k, wavelength_table[k].wavelength, -1);
    ++empty;
  }
  if (empty > 0) sink::msg_box(msg_no_coefficients_for_wavelength, {surface});
}

void refit_gradient_media(bool overwrite_slots) {
  for (int s = 1; s < image_surface; ++s) {
    grin_record* g = surface_at(s).grin_record;
    if (!g) continue;
    // Coefficients read from a lens file were written for the file's wavelengths, slot by slot.
    if (overwrite_slots && num_wavelengths > 1 && g->slot_wavelengths && g->kind != 7 && g->kind < kind_grid) {
      for (int k = 0; k < num_wavelengths && k < wavelength_slots(); ++k)
        g->slot_wavelengths[k] = wavelength_table[k].wavelength;
    }
    sync_gradient_wavelengths(s);
  }
}
