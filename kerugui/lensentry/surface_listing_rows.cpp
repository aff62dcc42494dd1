// The surface-data rows (curvatures or radii, thickness, aperture, medium and their
// markers), the solves and the apertures of the lens-data listings.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/link_rows.h"
#include "lensentry/listing.h"
#include "lensentry/surface_markers.h"

namespace {

constexpr int msg_radii_title = -1600, msg_curvatures_title = -1682, msg_radii_columns = -1599,
              msg_curvatures_columns = -1598, msg_solves = -1610, msg_no_solves = -1611, msg_apertures = -1612,
              msg_aperture_columns = -1613;

// The label "%3d  " or " %s ", then each value with its marker: the curvature or radius
// (a blank and eleven characters, " %c "), the thickness (eleven, " %c "), the aperture
// (eleven, a blank, its markers and blanks to five columns), the medium (ten, " %c ", the
// special-data "*" and a blank), then the note.
std::vector<layout_column> surface_columns(std::string_view curvature) {
  return {{"SRF", 5}, {curvature, 15}, {"THICKNESS", 14}, {"APERTURE", 17}, {"GLASS", 15}, {"NOTE", 15}};
}
constexpr std::string_view surface_row_start = "( {0,2}\\d{1,3}| OBJ| AST| RFS| IMS| SKP)  ";
const column_layout radius_rows{
    "surface data (radii)", {{0, msg_radii_columns}}, surface_row_start, surface_columns("RADIUS")};
const column_layout curvature_rows{
    "surface data (curvatures)", {{0, msg_curvatures_columns}}, surface_row_start, surface_columns("CURVATURE")};
// "%3d   ", the kind as "  %s ", the aperture (a blank and eleven characters), "  CHK".
const column_layout aperture_kind_rows{"apertures",
                                       {{0, msg_aperture_columns}},
                                       " {0,2}\\d{1,3}   ",
                                       {{"SRF", 6}, {"KIND", 6}, {"APERTURE", 12}, {"CHECK", 5}}};

bool inner_non_sequential(const surface_record& r) { return r.group_kind == 1 && r.group_role == 2; }

char curvature_marker(const surface_record& r) {
  switch (r.curvature_kind) {
    case 0: return r.curvature_variable ? 'V' : ' ';
    case 1:
    case 2: return 'P';
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return inner_non_sequential(r) ? ' ' : 'S';
    case 6: return 'F';
    case 7: return 'T';
    default: return ' ';
  }
}

char thickness_marker(const surface_record& r) {
  switch (r.thickness_kind) {
    case 0: return r.thickness_variable && !inner_non_sequential(r) ? 'V' : ' ';
    case 1:
    case 2:
    case 3:
    case 4: return 'P';
    case 5:
    case 6:
    case 9:
    case 10: return inner_non_sequential(r) ? ' ' : 'S';
    case 8: return 'F';
    default: return ' ';
  }
}

char medium_marker(const surface_record& r) {
  switch (r.medium_kind) {
    case medium_catalog_glass: return 'C';
    case medium_model_glass:
    case medium_model_glass_alt: return (r.variable_bits & 3) ? 'V' : 'M';
    case medium_glass_pickup: return 'P';
    case medium_catalog_fixed:
    case medium_air_fixed: return 'F';
    default: return ' ';
  }
}

// The surface carries more than the columns show.
bool has_special_data(const surface_record& r) {
  return r.surface_type >= 2 || r.GSP != 0 || r.FRN || r.ASI || r.TIR || r.ROD || r.DRW || r.asphere_record ||
         r.diffractive_record || r.hologram_record || r.coordinate_record || r.return_record || r.grin_record ||
         r.table_data || r.perfect_lens_record || r.drawing_polygon || r.extra_record || r.aux_record ||
         r.aux_record2 || r.global_ref_record || r.SKP != 0 || r.LDP != 0 || r.special_flag == 1 ||
         (r.group_kind != 0 && r.group_role == 1) || (r.group_kind == 1 && r.group_flag != 0);
}

// The walk of the SKP jumps from surface 0: whether it passes over surface n. The guards end
// a walk that a backward jump would make endless.
bool jumped_over(int n) {
  int s = 0;
  for (int walks = 0; walks <= image_surface && s <= image_surface; ++walks) {
    int reached = s;
    for (int steps = 0; steps <= image_surface; ++steps) {
      const int next = surface_at(reached).SKP;
      if (next <= 0 || next > image_surface) break;
      reached = next;
    }
    if (reached >= n) return reached != n;
    s = reached + 1;
  }
  return false;
}

void print_label(int s) {
  if (!pref_bool(pref_surface_labels)) {
    sink::print_formatted("%3d  ", s);
    return;
  }
  const char* label = s == 0                   ? "OBJ"
                      : s == stop_surface      ? "AST"
                      : s == reference_surface ? "RFS"
                      : s == image_surface     ? "IMS"
                      : jumped_over(s)         ? "SKP"
                                               : nullptr;
  if (label) sink::print_formatted(" %s ", label);
  else sink::print_formatted("%3d  ", s);
}

bool air_before(int s) {
  const surface_record& p = surface_at(s - 1);
  return p.index_after && p.index_after[0] == 1.0 && !p.TIR;
}

bool last_of_non_sequential(const surface_record& r) { return r.group_kind == 1 && r.group_role == 3; }

std::string padded(const char* text, std::size_t width) {
  std::string t = text ? text : "";
  t.resize(width, ' ');
  return t;
}

void print_curvature_column(const surface_record& r) {
  const bool grouped = !cond_gprt && r.group_kind != 0;
  if (grouped && r.group_role == 1) {
    const bool unnamed = std::strncmp(r.group_name, "           ", 11) == 0 || r.group_name[0] == '\0';
    sink::print_formatted(" %s", padded(unnamed ? group_kind_name(r.group_kind, 0) : r.group_name, 11).c_str());
  } else if (grouped && r.group_role == 3) {
    sink::print_formatted(" %s", padded(r.note, 11).c_str());
  } else {
    const double cv = std::fabs(r.CV) < 1e-40 ? 0.0 : r.CV;
    print_listing_value(listing_command == cmd_list_curvatures || cv == 0 ? cv : 1.0 / cv);
  }
  sink::print_formatted(" %c ", curvature_marker(r));
}

void print_thickness_column(const surface_record& r, int s) {
  double th = r.TH;
  if (!cond_gprt && r.group_role == 1 && r.group_kind != 0 && r.group_kind != 1) {
    th = 0;
    for (int k = s, end = group_end_surface(s); k <= end; ++k) th += surface_at(k).TH;
  } else if (inner_non_sequential(r)) {
    th = 0;
  }
  sink::print_number(th);
  sink::print_formatted(" %c ", thickness_marker(r));
}

void print_aperture_column(const surface_record& r, int s) {
  sink::print_number(r.AP);
  const std::string m = aperture_markers(r, s);
  sink::print_formatted(" %s", m.c_str());
  // The markers and their blanks take five columns whatever their count, so that the medium
  // stands in one column on every row.
  sink::print_blanks(std::max(1, 5 - static_cast<int>(m.size())));
}

void print_medium_column(const surface_record& r, int s) {
  if (s == image_surface) {
    sink::print_blanks(13);
    return;
  }
  const bool fixed_group =
      r.group_role == 1 && (r.medium_kind == medium_catalog_fixed || r.medium_kind == medium_air_fixed);
  sink::print_formatted("%s", fixed_group ? "     FIXED" : padded(r.glass_name, 10).c_str());
  sink::print_formatted(" %c ", medium_marker(r));
}

}  // namespace

std::string aperture_markers(const surface_record& r, int s) {
  std::string m;
  if (s == stop_surface) m += 'A';
  else if (s == reference_surface) m += 'R';
  if (r.aperture_kind == 2) m += 'P';
  else if (r.aperture_kind == 0) m += 'S';
  else if (r.aperture_kind == 7) m += 'F';
  if (r.ap_check == 1) m += 'K';
  if (r.special_aperture_count > 0) m += 'X';
  return m;
}

void surface_data_row() {
  const bool radii = listing_command == cmd_list_radii;
  if (listing_first_row) {
    listing_heading(radii ? msg_radii_title : msg_curvatures_title);
    sink::print_formatted("%s\n", lens_title);
    print_column_headings(radii ? radius_rows : curvature_rows);
    sink::print_newline();
  }
  const int s = listing_surface;
  const surface_record& r = *listing_record;
  if (!cond_gprt && r.group_role == 2) return;
  if (s != 0 && air_before(s) && !last_of_non_sequential(r)) sink::print_newline();
  print_label(s);
  print_curvature_column(r);
  print_thickness_column(r, s);
  print_aperture_column(r, s);
  print_medium_column(r, s);
  sink::print_formatted("%c ", has_special_data(r) ? '*' : ' ');
  if (r.note) sink::print_formatted(std::strlen(r.note) < 15 ? "%s" : "\n%s", r.note);
  sink::print_newline();
  listing_empty = 0;
}

void solve_row() {
  if (listing_first_row) listing_heading(msg_solves);
  const surface_record& r = *listing_record;
  // Pickups have a listing of their own.
  const link_row* cv = curvature_link_row(r);
  const link_row* th = thickness_link_row(r);
  if (cv && cv->sources > 0) cv = nullptr;
  if (th && th->sources > 0) th = nullptr;
  if (cv || th) {
    start_surface_row();
    for (const link_row* row : {cv, th}) {
      if (!row) continue;
      sink::print_formatted("  %s", row->keyword);
      for (int i = 0; i < row->values; ++i) print_listing_value(link_value(*row, r, i));
      // AL and ALC carry no value; their column shows the zero the others would.
      if (row->values == 0) print_listing_value(0.0);
    }
    sink::print_newline();
  }
  none_at_end(msg_no_solves);
}

void aperture_row() {
  if (listing_first_row) {
    listing_heading(msg_apertures);
    print_column_headings(aperture_kind_rows);
    sink::print_newline();
  }
  const surface_record& r = *listing_record;
  start_surface_row();
  const char* keyword = r.aperture_kind == 0   ? "CMP"
                        : r.aperture_kind == 1 ? "SPC"
                        : r.aperture_kind == 2 ? "PKP"
                        : r.aperture_kind == 7 ? "FIX"
                                               : nullptr;
  if (keyword) sink::print_formatted("  %s ", keyword);
  print_listing_value(r.AP);
  if (r.ap_check == 1) sink::print_formatted("  %s", "CHK");
  sink::print_newline();
  special_aperture_rows();
}
