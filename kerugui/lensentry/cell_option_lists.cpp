// The choice lists of the lens spreadsheet's option pop-ups. The entries come from numbered
// lists of the command-language definitions (the glass lists are built here from the loaded
// catalogs); each built-in cuts the list to what the surface allows and marks the choice
// that describes the surface as it is.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"

namespace {

enum option_list : int {
  list_aperture = 318,
  list_aperture_held = 319,
  list_aperture_inner = 320,
  list_curvature_configs = 406,
  list_curvature = 407,
  list_curvature_inner_configs = 949,
  list_curvature_inner = 950,
  list_image_curvature_configs = 993,
  list_image_curvature = 994,
  list_object_curvature_configs = 700,
  list_object_curvature = 701,
  list_thickness_configs = 1389,
  list_thickness = 1390,
  list_thickness_solve_configs = 707,
  list_thickness_solve = 708,
  list_object_thickness_configs = 997,
  list_object_thickness = 998,
  list_optimization = 785,
};

enum marked_descriptor : int {
  descriptor_aperture = 314,
  descriptor_curvature = 405,
  descriptor_image_curvature = 992,
  descriptor_object_curvature = 699,
  descriptor_thickness = 1388,
  descriptor_object_thickness = 996,
  descriptor_glass = 630,
  descriptor_object_glass = 995,
};

enum glass_message : int {
  msg_mirror = -1436,
  msg_hatched_mirror = -1437,
  msg_glass_pickup = -1438,
  msg_catalogs = -1439,
  msg_table_glass = -1441,
  msg_model_glass = -1442,
  msg_nearest_glass = -1443,
  msg_variable_index = -1444,
  msg_variable_both = -1445,
  msg_variable_dispersion = -1446,
  msg_variable_ratio = -1447,
};

constexpr int hatched_mirror_value = 30;

bool several_configurations() { return num_configurations > 1; }

bool inner_member(const surface_record& r) { return r.group_kind == 1 && r.group_role == 2; }

void cut_list(int count) {
  if (ccl_list_count > count) ccl_list_count = count;
}

void mark_choice(int descriptor, int value) {
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = value;
  ccl_select_argument_choice(descriptor, v);
}

// Loads the list of the current configuration count: the first number with several.
void load_list(int with_configurations, int single) {
  ccl_load_argument_list(several_configurations() ? with_configurations : single);
}

// Texts of the lists built or changed here; the current list points into them until the
// next list is made.
std::vector<std::string> item_names, item_values;

void add_item(const std::string& name, const std::string& value) {
  item_names.push_back(name);
  item_values.push_back(value);
}

void publish_items() {
  ccl_list_count = 0;
  for (std::size_t k = 0; k < item_names.size() && ccl_list_count < ccl_list_capacity; ++k)
    ccl_list[ccl_list_count++] = {item_names[k].c_str(), item_values[k].c_str(), 0};
}

std::string message(int number) {
  const char* text = sink::msg_text(number);
  return text ? text : "";
}

// The media a glass pop-up offers: surface glasses (types 0, 1) with the mirrors and the glass
// pickup, object glasses (types 2, 3) without them; a catalog sub-list and a nearest-glass
// sub-list, each headed by "$" and its length.
void build_glass_option_list(int type) {
  const int n = num_glass_catalogs;
  item_names.clear();
  item_values.clear();
  add_item("Air", "1");
  if (type < 2) {
    add_item(message(msg_mirror), "4");
    add_item(message(msg_hatched_mirror), std::to_string(hatched_mirror_value));
    add_item(message(msg_glass_pickup), "5");
  }
  add_item(message(msg_catalogs), "$" + std::to_string(n));
  for (int j = 0; j < n; ++j) add_item(glass_catalog_names[static_cast<std::size_t>(j)], std::to_string(100 + j));
  add_item(message(msg_model_glass), "3");
  add_item(message(msg_table_glass), "0");
  add_item(message(msg_nearest_glass), "$" + std::to_string(n + 1));
  char name[80];
  for (int j = 0; j <= n; ++j) {
    const std::string catalog = j < n ? glass_catalog_names[static_cast<std::size_t>(j)] : message(msg_all_catalogs);
    std::snprintf(name, sizeof name, "{g%d} %s", j, catalog.c_str());
    add_item(name, std::to_string(200 + j));
  }
  add_item(message(msg_variable_index), "20");
  add_item(message(msg_variable_both), "23");
  add_item(message(msg_variable_dispersion), "21");
  add_item(message(msg_variable_ratio), "24");
  publish_items();
}

bool table_like(int kind) { return kind == medium_table_unresolved || kind == medium_table_resolved; }
bool model_glass(int kind) { return kind == medium_model_glass || kind == medium_model_glass_alt; }
bool glass_variable(const surface_record& r) { return r.variable_bits != 0; }

// The mark of a medium: a resolved table glass is offered as a table glass.
int medium_mark(const surface_record& r) { return r.medium_kind == medium_table_resolved ? 0 : r.medium_kind; }

}  // namespace

int curvature_option_list() {
  const surface_record& r = surface_at(current_surface);
  const bool inner = inner_member(r);
  if (inner) load_list(list_curvature_inner_configs, list_curvature_inner);
  else load_list(list_curvature_configs, list_curvature);
  if (r.curvature_variable) cut_list(inner ? 3 : 10);
  mark_choice(descriptor_curvature, r.curvature_kind);
  return 0;
}

int image_curvature_option_list() {
  const surface_record& r = surface_at(current_surface);
  load_list(list_image_curvature_configs, list_image_curvature);
  if (r.curvature_variable) cut_list(1);
  mark_choice(descriptor_image_curvature, r.curvature_kind);
  return 0;
}

int object_curvature_option_list() {
  const surface_record& r = surface_at(current_surface);
  load_list(list_object_curvature_configs, list_object_curvature);
  if (r.curvature_variable) cut_list(3);
  mark_choice(descriptor_object_curvature, r.curvature_kind);
  return 0;
}

int thickness_option_list() {
  const surface_record& r = surface_at(current_surface);
  load_list(list_thickness_configs, list_thickness);
  if (r.thickness_variable) cut_list(10);
  mark_choice(descriptor_thickness, r.thickness_kind);
  return 0;
}

// A variable thickness is offered its seven alternatives (the list's last seven entries) in
// place of entries 2 to 8; without a focus an afocal system loses seven entries.
int thickness_solve_option_list() {
  const surface_record& r = surface_at(current_surface);
  load_list(list_thickness_solve_configs, list_thickness_solve);
  constexpr int alternatives = 7;
  if (r.thickness_variable && ccl_list_count >= alternatives + 1) {
    for (int k = 0; k < alternatives; ++k)
      ccl_list[static_cast<std::size_t>(1 + k)] = ccl_list[static_cast<std::size_t>(ccl_list_count - alternatives + k)];
    ccl_list_count = alternatives + 1;
  }
  if (afocal_mode) ccl_list_count = ccl_list_count > alternatives ? ccl_list_count - alternatives : 0;
  return 0;
}

int object_thickness_option_list() {
  const surface_record& r = surface_at(current_surface);
  load_list(list_object_thickness_configs, list_object_thickness);
  if (r.thickness_variable) cut_list(1);
  mark_choice(descriptor_object_thickness, r.thickness_kind);
  return 0;
}

int aperture_option_list() {
  const int s = current_surface;
  const surface_record& r = surface_at(s);
  ccl_load_argument_list(r.aperture_kind == 7 ? list_aperture_held
                         : inner_member(r)    ? list_aperture_inner
                                              : list_aperture);
  int mark = r.aperture_kind;
  if (r.ap_check == 1) mark = 3;
  else if (s == stop_surface) mark = 4;
  else if (s == reference_surface) mark = 5;
  mark_choice(descriptor_aperture, mark);
  return 0;
}

int glass_option_list() {
  const surface_record& r = surface_at(current_surface);
  build_glass_option_list(several_configurations() ? 1 : 0);
  const int n = num_glass_catalogs;
  if (table_like(r.medium_kind)) cut_list(2 * n + 9);
  else if (model_glass(r.medium_kind)) cut_list(glass_variable(r) ? 2 * n + 9 : 2 * n + 13);
  else cut_list(n + 7);
  // A non-sequential group has no hatched mirror.
  if (r.group_kind == 1) {
    constexpr std::size_t hatched = 2;
    for (std::size_t k = hatched; k + 1 < static_cast<std::size_t>(ccl_list_count); ++k) ccl_list[k] = ccl_list[k + 1];
    --ccl_list_count;
  }
  int mark = medium_mark(r);
  if (r.medium_kind == medium_reflect && r.group_kind != 1 && std::strncmp(r.glass_name, "REFL_HATCH", 10) == 0)
    mark = hatched_mirror_value;
  mark_choice(descriptor_glass, mark);
  return 0;
}

int object_glass_option_list() {
  const surface_record& r = surface_at(current_surface);
  build_glass_option_list(several_configurations() ? 3 : 2);
  const int n = num_glass_catalogs;
  if (table_like(r.medium_kind) || (model_glass(r.medium_kind) && glass_variable(r))) cut_list(2 * n + 6);
  else if (model_glass(r.medium_kind)) cut_list(2 * n + 10);
  else cut_list(n + 4);
  mark_choice(descriptor_object_glass, medium_mark(r));
  return 0;
}

int optimization_option_list() {
  ccl_load_list(list_optimization);
  item_names.clear();
  item_values.clear();
  for (int k = 0; k < ccl_list_count; ++k)
    add_item(ccl_list[k].name ? ccl_list[k].name : "", ccl_list[k].text ? ccl_list[k].text : "");
  const auto mark = [](std::size_t entry, char look) {
    constexpr std::size_t mark_column = 5;
    if (entry < item_names.size() && item_names[entry].size() > mark_column) item_names[entry][mark_column] = look;
  };
  const bool operands = entry_links().operands_defined && entry_links().operands_defined();
  mark(1, operands ? '*' : '~');
  mark(2, '~');
  mark(3, '~');
  // The element tolerances need an element to work on.
  mark(4, flag(flag_lens_has_element) ? '~' : '!');
  publish_items();
  return 0;
}
