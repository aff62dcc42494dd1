// The special-data menu of the lens spreadsheet's rows: the menu list of the command-language
// definitions cut to the kinds the current surface can take, each kind marked as present
// ("*") or absent ("~") in the sixth character of its name, the kinds that have no editor of
// their own (their command's help is offered instead, where a command enters them) tagged
// "Prm", and the sub-menu heads counted anew. The menu's positions are what the special-data
// command receives.

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"

namespace {

constexpr int list_special_data = 1277;
constexpr int menu_size = 60;
constexpr std::size_t mark_column = 5;
constexpr double tiny = 1e-40;

struct menu_entry {
  std::string name;
  std::string value;        // empty: removed
  bool by_command = false;  // no editor of its own: tagged "Prm"
};

constexpr char command_tag[] = "Prm";

// The menu as last built; the current choice list points into it until the next one.
std::array<menu_entry, menu_size> menu;
int menu_count = 0;

void mark(int p, bool present) {
  std::string& name = menu[static_cast<std::size_t>(p)].name;
  if (name.size() > mark_column) name[mark_column] = present ? '*' : '~';
}

void remove_entry(int p) { menu[static_cast<std::size_t>(p)].value.clear(); }

bool kept(int p) { return !menu[static_cast<std::size_t>(p)].value.empty(); }

// A sub-menu head counts the entries of its range that remain; an empty one goes too.
void settle_head(int head, int first, int last) {
  int k = 0;
  for (int p = first; p <= last; ++p) k += kept(p) ? 1 : 0;
  if (k == 0) remove_entry(head);
  else menu[static_cast<std::size_t>(head)].value = "$" + std::to_string(k);
}

// An entry with its own kind byte: "*" for that kind, "~" without a record; a record of
// another kind removes it.
void kind_entry(int p, bool blocked, int record_kind, int kind) {
  if (blocked || (record_kind >= 0 && record_kind != kind)) remove_entry(p);
  else mark(p, record_kind == kind);
}

void load_menu() {
  ccl_load_list(list_special_data);
  menu_count = ccl_list_count < menu_size ? ccl_list_count : menu_size;
  for (int p = 0; p < menu_size; ++p) {
    menu_entry& e = menu[static_cast<std::size_t>(p)];
    const ccl_list_item& item = ccl_list[static_cast<std::size_t>(p)];
    e.name = p < menu_count && item.name ? item.name : "";
    e.value = p < menu_count && item.text ? item.text : "";
    e.by_command = false;
  }
}

// The kinds with no editor of their own: their entries offer the help of the command that
// enters them, or say that none does.
void tag_command_kinds(bool table) {
  auto tag = [](int first, int last) {
    for (int p = first; p <= last; ++p) menu[static_cast<std::size_t>(p)].by_command = true;
  };
  tag(3, 4);
  tag(11, 23);
  if (!table) tag(25, 26);
  tag(29, 37);
  tag(39, 39);
  tag(41, 55);
  tag(57, 59);
}

void settle_entries(int s) {
  const surface_record& r = surface_at(s);
  const bool end = s == 0 || s == image_surface;
  const bool pfl = r.perfect_lens_record != nullptr;
  const bool gsp = r.GSP != 0;
  const bool hologram = r.hologram_record != nullptr;
  const bool diffractive = r.diffractive_record != nullptr;
  const bool deformation = r.further_pointers[2] != nullptr;
  const int asphere = r.asphere_record ? r.asphere_record->asphere_kind : -1;
  const int doe = diffractive ? r.diffractive_record->doe_kind : -1;
  const int grin = r.grin_record ? r.grin_record->kind : -1;
  const int table = r.table_data ? r.table_data->table_kind : -1;

  mark(0, r.note != nullptr);
  mark(2, r.FRN || r.ASI || r.TIR || r.ROD || r.DRW || r.SKP != 0 || r.LDP != 0);

  // Lens arrays: a first surface keeps the entry of its own array kind.
  const bool next_starts_array = s + 1 <= image_surface && surface_at(s + 1).special_flag == 1;
  if (end || grin >= 0 || s > image_surface - 2 || next_starts_array) {
    remove_entry(3);
    remove_entry(4);
  } else if (r.special_flag == 1) {
    const int kind = r.aux_record2 ? r.aux_record2->header[6] : 0;
    // Without a record of kind 1 or 2 neither entry can be told: both go, so the head's
    // count stays true.
    remove_entry(kind == 1 ? 4 : 3);
    if (kind == 1 || kind == 2) mark(kind == 1 ? 3 : 4, true);
    else remove_entry(4);
  } else {
    mark(3, false);
    mark(4, false);
  }
  if (!element_drawing_allowed(s)) remove_entry(5);
  else mark(5, r.element_record != nullptr);
  mark(6, r.coordinate_record != nullptr || r.return_record != nullptr);
  if (end || gsp || hologram || diffractive || grin >= 0 || deformation) remove_entry(7);
  else mark(7, pfl);

  // Conic, deformation and the asphere kinds.
  if (pfl || table >= 0 || asphere == 8 || asphere == 9) remove_entry(9);
  else mark(9, r.CC != 0 || r.toric_axis != 0 || asphere == 6 || asphere == 7);
  static constexpr int asphere_kinds[] = {0, 1, 2, 12, 13, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int p = 10; p <= 23; ++p) kind_entry(p, pfl || table >= 0, asphere, asphere_kinds[p - 10]);

  // The profile table.
  if (pfl || asphere >= 0 || std::fabs(r.CC) > tiny || std::fabs(r.CVX) > tiny) {
    for (int p = 24; p <= 26; ++p) remove_entry(p);
  } else {
    mark(24, table >= 0);
    // A table of neither kind leaves both entries out and the head empty.
    kind_entry(25, false, table, 14);
    kind_entry(26, false, table, 15);
  }

  // Grating, hologram and the diffractive kinds.
  if (end || pfl || hologram || diffractive) remove_entry(28);
  else mark(28, gsp);
  if (end || gsp || pfl || diffractive) remove_entry(29);
  else mark(29, hologram);
  const bool doe_blocked = end || gsp || pfl || hologram;
  for (int p = 30; p <= 36; ++p) kind_entry(p, doe_blocked, doe, p - 30);
  if (doe_blocked || diffractive) remove_entry(37);
  else mark(37, false);

  // Gradient-index kinds.
  static constexpr int grin_kinds[] = {1, 2, 10, 11, 13, 3, 8, 9, 4, 5, 6, -1, 12};
  const bool grin_blocked = end || pfl || r.ROD || r.extra_pointer != nullptr || r.medium_kind == medium_reflect;
  for (int p = 39; p <= 51; ++p) {
    const int kind = grin_kinds[p - 39];
    kind_entry(p, grin_blocked || kind < 0 || (kind == 11 && grin < 0), grin, kind);
  }

  if (end || pfl) remove_entry(52);
  else mark(52, r.further_pointers[0] != nullptr);
  if (end || pfl) remove_entry(53);
  else mark(53, r.further_pointers[1] != nullptr);
  if (end || gsp || hologram || diffractive || grin >= 0 || deformation || pfl) remove_entry(54);
  else mark(54, r.aux_record != nullptr);
  remove_entry(55);
  if (end || gsp || hologram || diffractive || grin >= 0 || s < 2 || pfl || deformation) remove_entry(57);
  else mark(57, false);
  if (pfl || asphere >= 0 || table >= 0 || r.CC != 0 || r.toric_axis != 0) remove_entry(58);
  else mark(58, false);
  if (end || gsp || pfl || hologram || diffractive) remove_entry(59);
  else mark(59, deformation);

  // The heads, counted over what remains below them.
  settle_head(1, 2, 5);
  settle_head(8, 9, 23);
  settle_head(27, 28, 37);
  settle_head(38, 39, 51);
  settle_head(56, 57, 58);
  if (kept(24)) settle_head(24, 25, 26);
  tag_command_kinds(table >= 0);
}

// The kept entries move up over the removed ones, in their order.
void publish_menu() {
  ccl_list_count = 0;
  for (int p = 0; p < menu_count; ++p) {
    const menu_entry& e = menu[static_cast<std::size_t>(p)];
    if (e.value.empty()) continue;
    ccl_list_item& item = ccl_list[static_cast<std::size_t>(ccl_list_count++)];
    item = {e.name.c_str(), e.value.c_str(), 0};
    if (e.by_command) std::memcpy(item.inline_text.data(), command_tag, sizeof command_tag);
  }
  // The list no longer is the list file's record: the next load reads it anew.
  ccl_list_loaded = -1;
}

}  // namespace

int special_data_option_list() {
  load_menu();
  settle_entries(current_surface);
  publish_menu();
  return 0;
}
