// What the lens spreadsheet offers when the user starts editing a cell: the command that
// would set the cell's value, so that a pickup or a solve is edited as the command that made
// it; and for the special-data cell a summary of the surface's special data.

#include <string>

#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/link_rows.h"
#include "textout/textout.h"

namespace {

// Turns a sheet cell into the text put up for editing. lens_sheet_cell_text chooses by field code:
// value cells give a number, while curvature and thickness cells look up a link row and let
// link_text rebuild the command from it. Most cells read current_surface and not the row argument,
// so the event's surface has to be made current first, as surface_range does for entered_event.
// The special-data cell differs: it returns no text and opens a box as a side effect.
std::string number(double v) { return format_number(v, 2, 0); }

// The command that makes the surface's pickup or solve: a pickup's absolute sources, then its
// offset and factor (a factor of 1 leaves the factor out, and then a zero offset too); a
// solve's values in the order its command takes them.
std::string link_text(const link_row* row, const surface_record& r) {
  // Without a link row there is no command to rebuild, and the empty result leaves nothing to
  // edit.
  if (!row) return {};
  if (row->sources == 0) {
    std::string text = link_keyword_lower(*row);
    for (int i = 0; i < row->values; ++i) text += (i == 0 ? "  " : " ") + number(link_value(*row, r, i));
    return text;
  }
  std::string text = "pk " + link_keyword_lower(*row);
  for (int i = 0; i < row->sources; ++i) text += " " + std::to_string(link_source(*row, r, i));
  const double offset = link_value(*row, r, 0), factor = link_value(*row, r, 1);
  // The offset is written even when it is 0 if a factor follows, because the factor is the second
  // value: alone it would stand in the offset's place.
  if (factor != 1) text += "  " + number(offset) + "  " + number(factor);
  else if (offset != 0) text += "  " + number(offset);
  // One character is kept back for the terminating null of the sheet_cell_text_size buffer that
  // entered_event fills.
  return text.substr(0, sheet_cell_text_size - 1);
}

std::string curvature_text(const surface_record& r) { return link_text(curvature_link_row(r), r); }
std::string thickness_text(const surface_record& r) { return link_text(thickness_link_row(r), r); }

std::string trimmed(const char* text) {
  std::string t = text;
  // On an all-blank name the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

void show_special_summary(const surface_record& r) {
  const std::string summary = special_data_summary(r);
  // The note comes first with the summary under it; with neither, no box opens. Both go in as
  // arguments, so a percent sign in a note is not read as a format.
  if (r.note) {
    if (summary.empty()) show_box_printf("%s\n", r.note);
    else show_box_printf("%s\n%s", r.note, summary.c_str());
  } else if (!summary.empty()) {
    show_box_printf("%s", summary.c_str());
  }
}

}  // namespace

std::string special_data_summary(const surface_record& r) {
  const bool inner_member = r.group_kind == 1 && r.group_role != 1;
  // A surface with a coordinate record is listed either as "Coordinates" or as "Global
  // coordinates", never both: a global reference or an inner place in a kind 1 group decides for
  // the latter.
  const bool local_coordinates = r.coordinate_record && !r.global_ref_record && !inner_member;
  // -1 stands for a missing record, which keeps it apart from a record of kind 0.
  const int asphere = r.asphere_record ? r.asphere_record->asphere_kind : -1;
  const int doe = r.diffractive_record ? r.diffractive_record->doe_kind : -1;
  const struct {
    bool present;
    const char* name;
  } items[] = {
      {r.CC != 0, "Conic"},
      {r.toric_axis != 0 || asphere == asphere_biconic || asphere == asphere_anamorphic, "Toric"},
      {asphere == asphere_standard, "Standard asphere"},
      {asphere > asphere_standard, "Polynomial asphere"},
      {r.table_data != nullptr, "Spline profile"},
      {local_coordinates, "Coordinates"},
      {local_coordinates && r.BEN != 0, "Tilt and bend"},
      {r.global_ref_record || (r.coordinate_record && inner_member), "Global coordinates"},
      {r.DOR != 0 && r.GSP != 0, "Grating"},
      {r.FRN != 0, "Fresnel"},
      {r.ASI != 0, "ASI"},
      {r.TIR != 0, "TIR only"},
      {r.ROD != 0, "Extrude to form rod"},
      {r.DRW != 0, "Drawing control"},
      {r.LDP != 0, "Lens drawing pen"},
      {r.SKP != 0, "Skip surface"},
      {r.return_record != nullptr, "Coordinate return"},
      {r.hologram_record != nullptr, "Hologram"},
      {doe == 4 || doe == 5, "Zernike phase surface"},
      {doe >= 0 && doe != 4 && doe != 5, "Diffractive surface"},
      {r.grin_record != nullptr, "Grin medium"},
      {r.perfect_lens_record != nullptr, "Perfect lens"},
      {r.extra_record != nullptr, "User surface"},
      {r.aux_record != nullptr, "Eikonal surface"},
      {r.further_pointers[0] != nullptr, "Multilayer coating"},
      {r.further_pointers[1] != nullptr, "Polarization element"},
      {r.aux_record2 != nullptr, "Lens array"},
      {r.group_kind == 1 && r.group_flag != 0, "Non-sequential data"},
      {r.element_record != nullptr, "Element drawing"},
      {r.further_pointers[2] != nullptr, "Interferometric deformation"},
  };
  constexpr std::size_t limit = 255;
  std::string text;
  for (const auto& item : items) {
    if (!item.present) continue;
    const std::string next = text.empty() ? item.name : text + "; " + item.name;
    // A name that would pass the limit is dropped whole, and later, shorter ones are still tried:
    // at 238 characters "; Non-sequential data" (21) would make 259 and is left out, while ";
    // Element drawing" (17) makes exactly 255 and goes in.
    if (next.size() <= limit) text = next;
  }
  return text;
}

std::string lens_sheet_cell_text(int field_code, int row) {
  const surface_record& r = surface_at(current_surface);
  switch (field_code) {
    case 1:
    case 3:
    case 5:
    case 10: return number(lens_cell_value(field_code, current_surface));
    case 2:
    case 17:
    case 19: return curvature_text(r);
    case 4:
    case 15:
    case 18: return thickness_text(r);
    case 6: return r.aperture_kind == 2 ? "pk  ap  " + std::to_string(r.aperture_source) : std::string();
    case 7: return trimmed(r.glass_name);
    case 8:
    case 16: return r.medium_kind == medium_glass_pickup ? "pk gla " + std::to_string(r.glass_source) : std::string();
    case 9:
      // The row is checked before it is used as a surface number, so a cell outside the surface
      // rows shows nothing.
      if (row >= 0 && row <= image_surface) show_special_summary(surface_at(row));
      return {};
    case 475:
    case 476:
    case 480:
    case 481: return number(lens_object_cell_value(field_code));
    case 491: return lens_title;
    case 494: return number(lens_cell_value(494, row));
    default: return {};
  }
}
