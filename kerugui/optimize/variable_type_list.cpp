// The variable types a surface offers: list 1460 reduced to the parameters the surface has
// and may change (a solved curvature is no variable, a missing record has no coefficients).
#include <cstdlib>
#include <initializer_list>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"

namespace {

constexpr int type_list = 1460;
constexpr int msg_thickness_solved = -3868, msg_thickness_picked_up = -3867, msg_curvature_solved = -3866,
              msg_curvature_picked_up = -3865, msg_type_not_offered = -3864;

bool one_of(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (v == x) return true;
  return false;
}

class surface_offers {
 public:
  explicit surface_offers(int s) : s_(s), r_(surface_array[s]) {}

  bool type(int t) const {
    const bool free_curvature = !one_of(r_.curvature_kind, {1, 2});
    const bool perfect = r_.perfect_lens_record != nullptr;
    const int asphere = r_.asphere_record ? r_.asphere_record->asphere_kind : -1;
    const bool inner = s_ > 0 && s_ < image_surface;
    const int grin = r_.grin_record ? r_.grin_record->kind : -1;
    const bool three = num_wavelengths >= 3;
    if (t == 1) return one_of(r_.curvature_kind, {0, 7}) && !perfect;
    if (t == 2) return free_curvature && r_.toric_axis != 2 && !perfect;
    if (t == 3) return !thickness_rule();
    if (t == 4) return s_ != 0 && r_.aperture_kind == 1;
    if (t == 5) return model_glass();
    if (t == 6) return model_glass() && three;
    if (t == 7) return (one_of(r_.toric_axis, {1, 2}) || one_of(asphere, {6, 7})) && free_curvature && !perfect;
    if (t >= 9 && t <= 12) return free_curvature && asphere == 0;
    if (t >= 13 && t <= 15) return free_coordinates();
    if (t >= 16 && t <= 18) return tilts();
    if (t == 19) return !r_.hologram_record && !r_.diffractive_record && inner && !perfect && r_.DOR != 0;
    if (t == 20) return free_curvature && (one_of(asphere, {1, 2, 7}) || asphere > 9);
    if (t == 21) return own_diffractive() && r_.diffractive_record->doe_kind <= 3;
    if (t == 22)
      return own_diffractive() &&
             (one_of(r_.diffractive_record->doe_kind, {4, 5}) || r_.diffractive_record->doe_kind > 6);
    if (t == 23) return own_diffractive();
    if (t == 24) return free_curvature && one_of(asphere, {3, 4, 6, 8, 9}) && r_.asphere_record->nominal_count >= 1;
    if (t == 28) return free_curvature && one_of(asphere, {8, 9});
    if (t == 31) return free_curvature && r_.table_data && r_.table_data->table_kind == 14;
    if (t >= 32 && t <= 38) return r_.hologram_record && s_ != image_surface;
    if (t == 39) return grin >= 0 && !one_of(grin, {7, 11, 12, 13});
    if (t >= 40 && t <= 42) return one_of(grin, {1, 3, 4, 8, 9, 10});
    if (t >= 43 && t <= 46) return one_of(grin, {1, 3, 8, 9});
    if (t >= 47 && t <= 62) return three && type(39 + (t - 47) % 8);
    if (t == 63 || t == 64 || t == 108) return one_of(grin, {11, 13});
    if (t == 84 || t == 85) return perfect && inner;
    if (t == 86 || t == 87) return r_.FRN && inner;
    if (t == 100) return !free_curvature && !perfect;
    if (t == 101 || t == 122) return r_.thickness_kind >= 1 && r_.thickness_kind <= 4;
    if (t >= 115 && t <= 117) return tilts();
    return true;
  }

 private:
  bool model_glass() const {
    // A glass typed by its indices is resolved into the glass table but keeps its defining
    // indices, which the index and dispersion variables rewrite.
    return r_.model_coefficients != nullptr && s_ != image_surface;
  }
  // Pickups are kinds 1 to 4, solves 5, 6 and 9.
  bool thickness_rule() const { return (r_.thickness_kind >= 1 && r_.thickness_kind <= 6) || r_.thickness_kind == 9; }
  bool free_coordinates() const { return r_.coordinate_record && r_.coordinate_record->pickup_kind == 0; }
  bool tilts() const { return free_coordinates() && r_.coordinate_record->DT != 0; }
  bool own_diffractive() const {
    return r_.diffractive_record && r_.diffractive_record->doe_pickup_source <= 0 && s_ != image_surface;
  }

  int s_;
  const surface_record& r_;
};

}  // namespace

// Slot 86 (argument 2 the surface): list 1460 with the types the surface cannot take left
// out; a lens file being read gets the whole list, since its rows were checked when written.
int list_variable_types_command() {
  ccl_load_argument_list(type_list);
  if (reading_lens_file) return 0;
  const int s = argument_int(2);
  if (s < 0 || s > image_surface) return msg_no_variable_type;
  const surface_offers offers(s);
  int kept = 0;
  for (int k = 0; k < ccl_list_count; ++k) {
    const ccl_list_item& item = ccl_list[k];
    const int code = std::atoi(item.text ? item.text : item.name);
    if (code >= 1 && code <= 122 && !offers.type(code)) continue;
    ccl_list[kept++] = item;
  }
  ccl_list_count = kept;
  return kept == 0 ? msg_no_variable_type : 0;
}

int variable_type_refusal(const char* typed, int surface, bool whole_name) {
  ccl_load_argument_list(type_list);
  int index = -1;
  const char* chosen = resolve_list_choice(typed, &index);
  if (!chosen || index < 0 || surface < 0 || surface > image_surface) return 0;
  if (whole_name && ccl_choice_by_beginning) return 0;
  const int code = std::atoi(chosen);
  const surface_record& r = surface_array[surface];
  // The parameters a solve or a pickup holds: the cause a user can remove.
  const bool thickness = code == 3, curvature = code == 1;
  const bool thickness_pickup = r.thickness_kind >= 1 && r.thickness_kind <= 4;
  const bool thickness_solve = r.thickness_kind == 5 || r.thickness_kind == 6 || r.thickness_kind == 9;
  const bool curvature_pickup = one_of(r.curvature_kind, {1, 2});
  const bool curvature_solve = !curvature_pickup && !one_of(r.curvature_kind, {0, 7});
  int message = msg_type_not_offered;
  if (thickness && thickness_solve) message = msg_thickness_solved;
  else if (thickness && thickness_pickup) message = msg_thickness_picked_up;
  else if (curvature && curvature_solve && !r.perfect_lens_record) message = msg_curvature_solved;
  else if (curvature && curvature_pickup && !r.perfect_lens_record) message = msg_curvature_picked_up;
  if (message == msg_type_not_offered) sink::msg_format(message, {surface, typed});
  else sink::msg_format(message, {surface});
  return status_prepared;
}
