// Tolerances of the current surface and the tolerance wavelength.

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"

namespace {

constexpr int cmd_twl = 498, first_tolerance_command = 721, last_tolerance_command = 739;
constexpr int msg_held = -1187;
constexpr byte_t status_set = 1, status_held = 2;

}  // namespace

int tolerance_data_command() {
  quiet_when_generated quiet;
  surface_tolerances* t = ensure_surface_tolerances(current_surface);
  if (!t) return status_no_room;
  if (ccl_command == cmd_twl) {
    if (const int refused = refuse_value_outside("TWL", argument_double(0), shortest_wavelength, longest_wavelength))
      return refused;
    cond_twl = argument_double(0);
    reset_fringe_entries();
    echo_entry_real("%s ", ccl_command, cond_twl);
    return 0;
  }
  const bool held = argument_int(0) != 0;
  const double value = argument_double(1);
  if (ccl_command >= first_tolerance_command && ccl_command <= last_tolerance_command) {
    const int kind = ccl_command - first_tolerance_command;
    const byte_t status = held ? status_held : status_set;
    t->value[kind] = value;
    t->status[kind] = status;
    reset_tolerance_entry(kind, current_surface);
    // A lens file holds each kind's own row, and its TXYC row comes after the surfaces.
    const int partner = coupled_tolerance_kind(kind);
    if (partner >= 0 && cond_txyc && !rows_read_as_data()) {
      t->value[partner] = value;
      t->status[partner] = status;
      reset_tolerance_entry(partner, current_surface);
    }
  }
  if (!flag(flag_lens_echo_off)) {
    print_entry_label("%s ", ccl_command);
    if (held) sink::msg_print(msg_held, {});
    print_real_line(value);
  }
  return 0;
}
