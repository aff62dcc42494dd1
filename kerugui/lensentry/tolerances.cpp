// Tolerances of the current surface and the tolerance wavelength.

#include <cstdlib>

#include "ccl/ccl_values.h"
#include "lens/entry_echo.h"
#include "lens/lens_globals.h"
#include "lens/lens_services.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"

namespace {

constexpr int cmd_twl = 498, first_tolerance_command = 721, last_tolerance_command = 739;
constexpr int msg_held = -1187;
constexpr byte_t status_set = 1, status_held = 2;

// A new record: all values 0; the kinds a lens-file write leaves out while 0 count as set.
surface_tolerances* ensure_tolerances(surface_record& r) {
  if (r.tolerance_record) return r.tolerance_record;
  auto* t = static_cast<surface_tolerances*>(std::calloc(1, sizeof(surface_tolerances)));
  if (!t) return nullptr;
  for (int kind : {tol_RDT, tol_CCT, tol_DZT, tol_TCT, tol_CAA, tol_CAB}) t->status[kind] = status_set;
  r.tolerance_record = t;
  return t;
}

// The kind set together with this one while x and y tolerances are coupled, -1 for none.
int coupled_kind(int kind) {
  switch (kind) {
    case tol_DCT: return tol_DXT;
    case tol_TLT: return tol_TBT;
    case tol_CDY: return tol_CDX;
    case tol_CAA: return tol_CAB;
    case tol_CCA: return tol_CCB;
    default: return -1;
  }
}

}  // namespace

int tolerance_data_command() {
  quiet_when_generated quiet;
  surface_tolerances* t = ensure_tolerances(surface_at(current_surface));
  if (!t) return -10;
  if (ccl_command == cmd_twl) {
    cond_twl = argument_double(0);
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
    const int partner = coupled_kind(kind);
    if (partner >= 0 && cond_txyc) {
      t->value[partner] = value;
      t->status[partner] = status;
    }
  }
  if (!flag(flag_generated)) {
    print_entry_label("%s ", ccl_command);
    if (held) lens_services.msg_print(msg_held, {});
    print_real_line(value);
  }
  return 0;
}
