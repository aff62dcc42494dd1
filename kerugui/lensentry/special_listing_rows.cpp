// The special-data rows of the lens-data listings: the summary codes, special apertures,
// surface notes, surface options and the PFL/PFM and polygon tables.

#include <algorithm>

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/listing.h"

int special_scan_mode = 0;

namespace {

constexpr int msg_summary = -1619, msg_no_special = -1620, msg_no_special_apertures = -1637, msg_aperture_group = -1796,
              msg_notes = -1632, msg_no_notes = -1633, msg_options = -1634, msg_no_options = -1635, msg_pfl = -1793,
              msg_no_pfl = -1794, msg_polygons = -1778, msg_no_polygons = -1779, msg_polygon = -1780,
              msg_polygon_vertices = -1781, msg_polygon_faces = -1782;

special_tables scan_result;
bool special_apertures_listed = false;

bool asphere_kind_is(const surface_record& r, int kind) {
  return r.asphere_record && r.asphere_record->asphere_kind == kind;
}

bool second_curvature(const surface_record& r) {
  return r.toric_axis > 0 ||
         (r.surface_type == 8 && (asphere_kind_is(r, asphere_biconic) || asphere_kind_is(r, asphere_anamorphic)));
}

bool has_options(const surface_record& r) {
  return r.GSP != 0 || second_curvature(r) || r.FRN || r.ASI || r.TIR || r.ROD || r.DRW || r.SKP != 0 || r.LDP != 0 ||
         (r.group_kind != 0 && r.group_role == 1);
}

struct summary_code {
  const char* code;
  bool (*applies)(const surface_record&);
  bool special_tables::*table;  // null: no detail table
};

const summary_code summary_codes[] = {
    {"SFN", [](const surface_record& r) { return r.note != nullptr; }, &special_tables::notes},
    {"ADO", [](const surface_record& r) { return r.CC != 0 || asphere_kind_is(r, asphere_standard); },
     &special_tables::conics},
    {"PAS",
     [](const surface_record& r) { return r.asphere_record && r.asphere_record->asphere_kind != asphere_standard; },
     &special_tables::aspheres},
    {"PSP", [](const surface_record& r) { return r.table_data != nullptr; }, nullptr},
    {"PDF", [](const surface_record& r) { return r.diffractive_record != nullptr; }, nullptr},
    {"HOE", [](const surface_record& r) { return r.hologram_record != nullptr; }, nullptr},
    {"TDC", [](const surface_record& r) { return r.coordinate_record || r.return_record; },
     &special_tables::coordinates},
    {"GRN", [](const surface_record& r) { return r.grin_record != nullptr; }, &special_tables::gradients},
    {"BDA", [](const surface_record& r) { return r.drawing_polygon != nullptr; }, &special_tables::polygons},
    {"SFT", &has_options, &special_tables::options},
    {"PPF", [](const surface_record& r) { return r.perfect_lens_record != nullptr; }, &special_tables::pfl},
};

void print_aperture_entry(const special_aperture& a, int number) {
  static const int type_messages[] = {-622, -622, -623, -618, -619};
  static const int action_messages[] = {-631, -631, -632, -633, -634};
  const int type = std::clamp<int>(a.sa_kind, 0, 4);
  sink::print_formatted("     %d  %s  ", number, "ATP");
  sink::msg_print(type_messages[type]);
  sink::print_formatted(" %s   ", "AAC");
  sink::msg_print(action_messages[std::clamp<int>(a.sa_option, 0, 4)]);
  if (type <= 2) {
    sink::print_formatted(" %s ", "AAN");
    print_real_line(a.sa_rotation);
    sink::print_blanks(8);
    sink::print_formatted("%s%d ", "AX", 1);
    print_listing_value(a.sa_x[0]);
    sink::print_formatted("  %s%d ", "AX", 2);
    print_listing_value(a.sa_x[1]);
    sink::print_formatted("  %s%d ", "AY", 1);
    print_listing_value(a.sa_y[0]);
    sink::print_formatted("  %s%d ", "AY", 2);
    print_listing_value(a.sa_y[1]);
    sink::print_newline();
    return;
  }
  sink::print_newline();
  const int vertices = type == 3 ? 3 : 4;
  for (const auto& [axis, values] : {std::pair{'X', a.sa_x}, std::pair{'Y', a.sa_y}}) {
    sink::print_blanks(8);
    for (int v = 0; v < vertices; ++v) {
      if (v > 0) sink::print_blanks(2);
      sink::print_formatted("AV%c%d", axis, v + 1);
      print_listing_value(values[v]);
    }
    sink::print_newline();
  }
}

// The open line of a table whose surface rows end with a newline of their own.
struct option_line {
  bool open = false;
  void item() {
    if (!open) start_surface_row();
    open = true;
  }
  void end() {
    if (open) sink::print_newline();
    open = false;
  }
};

}  // namespace

special_tables& special_scan_result() { return scan_result; }

void reset_special_aperture_listing() { special_apertures_listed = false; }

void special_aperture_rows() {
  const surface_record& r = *listing_record;
  if (r.special_aperture_count > 0 && r.special_apertures) {
    int highest = 0;
    for (int k = 0; k < r.special_aperture_count; ++k)
      highest = std::max<int>(highest, r.special_apertures[k].sa_group);
    for (int g = 0; g <= highest; ++g) {
      bool first = true;
      for (int k = 0; k < r.special_aperture_count; ++k) {
        if (r.special_apertures[k].sa_group != g) continue;
        if (first) print_message_line(msg_aperture_group, {g});
        first = false;
        print_aperture_entry(r.special_apertures[k], k + 1);
      }
    }
    sink::print_newline();
    special_apertures_listed = true;
  }
  if (listing_last && !special_apertures_listed) print_message_line(msg_no_special_apertures);
}

void special_summary_row() {
  const bool printing = special_scan_mode == 0;
  if (listing_first_row) {
    scan_result = special_tables{};
    if (printing) listing_heading(msg_summary);
  }
  const surface_record& r = *listing_record;
  bool any = false;
  for (const summary_code& c : summary_codes) {
    if (!c.applies(r)) continue;
    if (c.table) scan_result.*(c.table) = true;
    if (printing) {
      if (!any) sink::print_formatted("%3d     ", listing_surface);
      sink::print_formatted("%s   ", c.code);
    }
    any = true;
    listing_empty = 0;
  }
  if (printing && any) sink::print_newline();
  if (listing_last && listing_empty) {
    if (!printing) listing_heading(msg_summary);
    print_message_line(msg_no_special);
  }
}

special_tables scan_special_data(int mode, int first, int last) {
  special_scan_mode = mode;
  list_surface_data(cmd_list_summary, first, last);
  special_scan_mode = 0;
  return scan_result;
}

void note_row() {
  if (listing_first_row) listing_heading(msg_notes);
  const surface_record& r = *listing_record;
  if (r.note) {
    start_surface_row();
    sink::print_formatted(" %s\n", r.note);
  }
  none_at_end(msg_no_notes);
}

void pfl_row() {
  if (listing_first_row) listing_heading(msg_pfl);
  const surface_record& r = *listing_record;
  if (r.perfect_lens_record) {
    start_surface_row();
    sink::print_formatted("  %s ", "PFL");
    print_listing_value(r.perfect_lens_record->PFL);
    sink::print_formatted("   %s ", "PFM");
    print_listing_value(r.perfect_lens_record->PFM);
    sink::print_newline();
  }
  none_at_end(msg_no_pfl);
}

// Every vertex slot with its surface offset (-1 free), then every face slot (0 first: empty).
namespace {

// "%5d" with the vertex and three blanks, the coordinates as real fields (a blank and eleven
// characters) and "%10d" with the surface offset; "%5d" with the face and "%13d" with each
// of its four vertices.
const column_layout vertex_rows{"drawing polygon vertices",
                                {{0, msg_polygon_vertices}},
                                " {0,4}\\d{1,5}   ",
                                {{"VERTEX", 8}, {"X", 12}, {"Y", 12}, {"Z", 12}, {"OFFSET", 10}}};
const column_layout face_rows{"drawing polygon faces",
                              {{0, msg_polygon_faces}},
                              " {0,4}\\d{1,5} ",
                              {{"FACE", 5}, {"VERTEX 1", 13}, {"VERTEX 2", 13}, {"VERTEX 3", 13}, {"VERTEX 4", 13}}};

}  // namespace

void polygon_rows() {
  if (listing_first_row) listing_heading(msg_polygons);
  if (const drawing_polygon_record* p = listing_record->drawing_polygon) {
    listing_empty = 0;
    sink::print_formatted("%3d", listing_surface);
    print_message_line(msg_polygon);
    print_column_headings(vertex_rows);
    sink::print_newline();
    for (int v = 0; v < p->vertex_count; ++v) {
      const polygon_vertex& q = p->vertices[v];
      sink::print_formatted("%5d", v + 1);
      sink::print_blanks(3);
      for (double c : {q.x, q.y, q.z}) print_real_field(c);
      sink::print_formatted("%10d\n", q.surface_offset);
    }
    print_column_headings(face_rows);
    sink::print_newline();
    for (int f = 0; f < p->face_count; ++f) {
      sink::print_formatted("%5d", f + 1);
      for (std::int16_t n : p->faces[f].vertex) sink::print_formatted("%13d", n);
      sink::print_newline();
    }
  }
  none_at_end(msg_no_polygons);
}

void option_rows() {
  if (listing_first_row) listing_heading(msg_options);
  const surface_record& r = *listing_record;
  option_line line;
  if (r.group_kind != 0 && r.group_role == 1) {
    static const char* const kinds[] = {"", "NSS", "ELE", "EGR"};
    line.item();
    sink::print_formatted("  %s ", "LMO");
    sink::print_formatted("%s ", r.group_kind <= 3 ? kinds[r.group_kind] : "");
    const int count = group_end_surface(listing_surface) - listing_surface + 1;
    sink::print_formatted(" (%d surfaces)\n", count);
    line.open = false;
  }
  if (second_curvature(r)) {
    line.item();
    sink::print_formatted("  %s ", "CVX");
    print_listing_value(r.CVX);
  }
  if (r.GSP != 0) {
    line.item();
    sink::print_formatted("  %s ", "GOR");
    sink::print_formatted("%3d", r.DOR);
    sink::print_formatted("          %s ", "GSP");
    print_listing_value(r.GSP);
  }
  if (r.FRN) {
    line.item();
    sink::print_formatted("  %s %3d", "FRN", r.FRN);
    sink::print_formatted("   %s ", "FCV");
    print_listing_value(r.FCV);
    sink::print_formatted("   %s ", "FCC");
    print_listing_value(r.FCC);
  }
  for (const auto& [keyword, value] : {std::pair{"ASI", r.ASI}, std::pair{"TIR", r.TIR}, std::pair{"ROD", r.ROD}}) {
    if (!value) continue;
    line.item();
    sink::print_formatted("  %s %3d", keyword, value);
  }
  if (r.DRW >= 1 && r.DRW <= 3) {
    static const char* const modes[] = {"", "  %s OFF", "  %s AP", "  %s ON"};
    line.item();
    sink::print_formatted(modes[r.DRW], "DRW");
  }
  if (r.LDP != 0) {
    line.item();
    sink::print_formatted("  %s  %3d", "LDP", r.LDP);
  }
  if (r.SKP != 0) {
    line.item();
    sink::print_formatted("  %s %3d", "SKP", r.SKP);
  }
  line.end();
  none_at_end(msg_no_options);
}
