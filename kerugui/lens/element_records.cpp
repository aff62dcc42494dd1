// Element-drawing records: creation with their defaults, the rule of which surfaces may
// carry one, and pruning when a surface stops qualifying.
#include "lens/element_record.h"

#include <cstdio>
#include <new>

#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens/tolerance_records.h"
#include "lens/surface_array.h"
#include "lens/surface_record.h"

namespace {

std::time_t system_clock_now() { return std::time(nullptr); }

struct class_defaults {
  double tolerance, bubble_grade;
  std::int16_t bubble_count, stress;
  std::int8_t inhomogeneity, striae;
  double chamfer_least, chamfer_greatest, imperfection_grade;
  std::int16_t imperfection_count;
};
constexpr class_defaults by_class[4] = {
    {0.2, 0.16, 3, 20, 1, 1, 0.1, 0.3, 0.16, 3},
    {0.5, 0.25, 5, 20, 1, 1, 0.2, 0.4, 0.25, 5},
    {1.0, 0.4, 5, 0, 0, 0, 0.3, 0.7, 0.4, 5},
    {1.5, 0.63, 5, 0, 0, 0, 0.5, 1.5, 0.63, 5},
};

double first_index(const surface_record& r) { return r.index_after ? r.index_after[0] : 1.0; }

}  // namespace

std::time_t (*element_drawing_clock)() = &system_clock_now;

std::string element_drawing_date(std::time_t when) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  if (!localtime_r(&when, &t) || t.tm_mon < 0 || t.tm_mon > 11) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02d %s %d", t.tm_mday, months[t.tm_mon], t.tm_year + 1900);
  return std::string(text).substr(0, element_date_width);
}

void fill_element_class_defaults(element_drawing_record& r) {
  const class_defaults& d = by_class[diameter_class(r.diameter / 2)];
  r.tolerance_plus = r.tolerance_minus = d.tolerance;
  r.bubble_grade = d.bubble_grade;
  r.bubble_count = d.bubble_count;
  r.stress_birefringence = d.stress;
  r.inhomogeneity_class = d.inhomogeneity;
  r.striae_class = d.striae;
  for (element_surface_part& p : r.parts) {
    p.chamfer_least = d.chamfer_least;
    p.chamfer_greatest = d.chamfer_greatest;
    p.imperfection_grade = d.imperfection_grade;
    p.imperfection_count = d.imperfection_count;
  }
}

element_drawing_record* new_element_record() {
  auto* r = new (std::nothrow) element_drawing_record;
  if (!r) return nullptr;
  fill_element_class_defaults(*r);
  r->date = element_drawing_date(element_drawing_clock());
  const element_defaults_record& d = element_defaults;
  r->edge_texture_value_index = d.flags[1];
  r->edge_texture_number_1 = d.counts[0];
  r->edge_texture_number_2 = d.counts[1];
  for (element_surface_part& p : r->parts) {
    p.coating_grade = d.lengths[0];
    p.long_scratch_grade = d.lengths[1];
    p.edge_chip = d.lengths[2];
    p.rmst = d.lengths[3];
    p.rmsi = d.lengths[4];
    p.rmsa = d.lengths[5];
    p.coating_count = d.counts[2];
    p.long_scratch_count = d.counts[3];
    p.texture_number_1 = d.counts[4];
    p.texture_number_2 = d.counts[5];
    p.polish_grade = static_cast<char>(d.flags[0]);
    p.texture_value_index = d.flags[2];
    p.coating = d.coating;
    p.laser_damage = d.laser_damage;
  }
  return r;
}

void free_element_record(element_drawing_record*& r) {
  delete r;
  r = nullptr;
}

int element_drawing_allowed(int n) {
  if (n < 0 || n > image_surface) return 0;
  const surface_record& r = surface_array[n];
  if (r.DOR != 0 || r.GSP != 0 || r.FRN || r.hologram_record || r.diffractive_record || r.grin_record ||
      r.extra_record || r.table_data || r.aux_record)
    return 0;
  // A member of a non-sequential group belongs to the object its object number names.
  if (r.group_kind == 1 && r.group_role != 3)
    return n < image_surface && r.group_flag != 0 && r.group_flag == surface_array[n + 1].group_flag;
  // A mirror's indices are those of the medium in front of it.
  if (r.medium_kind == medium_reflect) return first_index(r) == 1.0;
  if (n == 0 || n >= image_surface - 1 || r.medium_kind == medium_air || !r.index_after || r.index_after[0] == 1.0)
    return 0;
  return surface_array[n + 1].coordinate_record == nullptr;
}

void element_drawing_prune(int all) {
  for (int s = 0; s <= image_surface && s < surface_capacity; ++s) {
    element_drawing_record*& r = surface_array[s].element_record;
    if (r && (all || !element_drawing_allowed(s))) free_element_record(r);
  }
}
