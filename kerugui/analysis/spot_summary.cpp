#include "analysis/spot_summary.h"

#include "analysis/focus_reports.h"
#include "analysis/spot_compute.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int command_focus = 778, command_focus_all = 779, command_zernike = 785, command_zernike_all = 786;
constexpr int slot_zernike = 207, slot_zernike_all = 208;
constexpr int msg_bad_reference = -2468;

void set_int(ccl_value* v, int value) {
  v->type = ccl_type_int;
  v->value.i = value;
  v->dim1 = v->dim2 = 0;
  v->origin = 0;
}

void set_double(ccl_value* v, double value) {
  v->type = ccl_type_double;
  v->value.d = value;
  v->dim1 = v->dim2 = 0;
  v->origin = 0;
}

}  // namespace

int fill_choice_lists_799_800() { return ccl_list_selecting_one(799, 800); }

int fill_choice_lists_411_412() { return ccl_list_selecting_one(411, 412); }

int fill_choice_list_806() {
  ccl_load_argument_list(806);
  // Without a focus an afocal system has only the first choice.
  if (afocal_mode && ccl_list_count > 1) ccl_list_count = 1;
  return 0;
}

int spot_summary_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int report = argument_int(0);
  if (report != 1 && report != 2) return 0;
  const int choice = argument_int(1);
  if (choice < 0 || choice > 3 || ccl_nargs < 8) {
    sink::msg_format(msg_bad_reference, choice);
    return status_prepared;
  }
  static constexpr int zernike_kinds[4] = {10, 13, 11, 12};
  const int kind = report == 1 ? choice : zernike_kinds[choice];
  const double y = argument_double(2), x = argument_double(3), focus = argument_double(4);
  const bool all = argument_int(5) != 0;
  const int wavelength = argument_int(6), terms = argument_int(7);
  set_int(ccl_args[0], kind);
  int next = 1;
  if (!all) set_int(ccl_args[next++], wavelength);
  set_double(ccl_args[next++], y);
  set_double(ccl_args[next++], x);
  set_double(ccl_args[next++], focus);
  if (report == 2) set_int(ccl_args[next++], terms);
  ccl_nargs = next;
  ccl_command = report == 1 ? (all ? command_focus_all : command_focus) : (all ? command_zernike_all : command_zernike);
  submit_current_command();
  if (report == 2) return ccl_builtin_table[all ? slot_zernike_all : slot_zernike]();
  return all ? spot_focus_listing_command_2() : spot_focus_listing_command();
}
