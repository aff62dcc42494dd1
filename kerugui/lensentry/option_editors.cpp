// Three small editors of a surface: its options (Fresnel carrier, alternate intersection,
// TIR, rod, drawing mode, drawing pen, expansion coefficient), its grating, and its perfect-
// lens values. A perfect-lens record the editor made and that nobody filled goes again at
// the close.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/special_editor.h"
#include "textout/textout.h"

namespace {

constexpr int skip = 0x8000, item_kind = 12 << 11;

// Integer fields offered for editing as whole numbers.
bool integer_text(int s, const cell_event_record& event, char* text) {
  const int field = event.field_code & 0x7FF;
  const surface_record& r = surface_at(s);
  int value = 0;
  switch (field) {
    case 471: value = stop_surface; break;
    case 485: value = reference_surface; break;
    case 486: value = image_surface; break;
    case 488: value = cond_amo; break;
    case 489: value = afocal_mode; break;
    case 653: value = r.coordinate_record ? r.coordinate_record->DT : 0; break;
    case 660: value = r.return_record ? r.return_record->ref_surface : 0; break;
    case 676: value = r.LDP; break;
    case 690: value = r.DOR; break;
    case 613: write_number_text(text, r.TCE); return true;
    case 693: write_number_text(text, r.FCV); return true;
    case 694: write_number_text(text, r.FCC); return true;
    case 691: write_number_text(text, r.GSP); return true;
    default: return true;
  }
  if (event.row == s) std::snprintf(text, entered_text.size(), "%d", value);
  return true;
}

// ---- surface options

constexpr int field_fresnel = 692, field_fcv = 693, field_fcc = 694, field_asi = 696, field_tir = 697, field_rod = 695,
              field_drawing = 675, field_ldp = 676, field_tce = 613;
constexpr int descriptor_drawing_mode = 1322;

// A switch row: its label, then the switch, skipped (behind a skipped empty field) when the
// surface cannot take it.
void switch_field(int field, bool on, bool disabled) {
  if (disabled) begin_output_field(skip, editor_surface.number());
  print_yes_no(disabled ? skip + field : item_kind + field, on);
}

int drawing_mode_message(int mode) {
  switch (mode) {
    case 1: return -1064;
    case 2: return -1065;
    case 3: return -1066;
    default: return -1104;
  }
}

void options_rows(int s) {
  const surface_record& r = surface_at(s);
  const bool end = s == 0 || s == image_surface;
  print_text("@\n");
  print_formatted("%s    ", "Fresnel surface:");
  const bool fresnel_off = end;
  switch_field(field_fresnel, r.FRN, fresnel_off);
  print_newline();
  const bool carrier_off = fresnel_off || !r.FRN;
  for (int k = 0; k < 2; ++k) {
    if (carrier_off) begin_output_field(skip, s);
    print_formatted("  %s ", k == 0 ? " Base curvature: " : " Base conic constant: ");
    begin_output_field((carrier_off ? skip : 0) + (k == 0 ? field_fcv : field_fcc), s);
    print_number(k == 0 ? r.FCV : r.FCC);
  }
  print_text("@\n");
  print_formatted("%s      ", "Alternate surface intersection:");
  switch_field(field_asi, r.ASI, (r.group_kind == 1 && r.group_role != 1) || s == 0);
  print_text("@\n");
  msg_print(-1055);
  switch_field(field_tir, r.TIR, end);
  print_text("@\n");
  msg_print(-1093);
  switch_field(field_rod, r.ROD, end || r.grin_record);
  print_text("@\n");
  msg_print(-1063);
  msg_print_field(item_kind + field_drawing, s, 0, drawing_mode_message(r.DRW));
  print_text("@\n");
  msg_print(-1381);
  begin_output_field(field_ldp, s);
  print_formatted(" %3d ", r.LDP);
  print_text("@\n");
  msg_print(-1183);
  print_editor_value(field_tce, r.TCE);
  msg_print(-1184);
  print_text("@\n");
}

// The drawing mode from its pop-up, marked at the surface's mode. The command-language
// procedure asks for the choice and hands it to DRW, so the image's ON also draws the rays
// to it as when typed.
int choose_drawing_mode(const surface_record& r) {
  ccl_value current{};
  current.type = ccl_type_int;
  current.value.i = r.DRW;
  ccl_select_argument_choice(descriptor_drawing_mode, current);
  return run_entry_text("DRWOPT");
}

int options_activate(int s, cell_event_record& event) {
  surface_record& r = surface_at(s);
  switch (event.field_code & 0x7FF) {
    case field_fresnel: r.FRN = !r.FRN; return 0;
    case field_asi: r.ASI = !r.ASI; return 0;
    case field_tir: r.TIR = !r.TIR; return 0;
    case field_rod: r.ROD = !r.ROD; return 0;
    case field_drawing: return choose_drawing_mode(r);
    default: return 0;
  }
}

int options_value(int s, cell_event_record& event) {
  surface_record& r = surface_at(s);
  const double v = event_real(event);
  switch (event.field_code & 0x7FF) {
    case field_fcv: r.FCV = v; return 0;
    case field_fcc: r.FCC = v; return 0;
    case field_tce: r.TCE = v; return 0;
    case field_ldp: {
      // The pen number is a byte: anything else leaves it as it was.
      const int pen = static_cast<int>(v);
      if (pen >= 0 && pen <= 255 && pen == v) r.LDP = static_cast<std::int16_t>(pen);
      return 0;
    }
    default: return 0;
  }
}

special_editor options_editor{sheet_undo_copy{-1510}, -741,          -1007,  -1324, nullptr, options_rows, integer_text,
                              options_activate,       options_value, nullptr};

int options_callback(cell_event_record& event) { return special_editor_event(options_editor, event); }

// ---- grating

constexpr int field_order = 690, field_spacing = 691;

void grating_rows(int s) {
  const surface_record& r = surface_at(s);
  const bool fixed = s == image_surface;
  print_text("@\n");
  if (fixed) begin_output_field(skip, s);
  print_formatted("%s          ", "Grating order:  ");
  begin_output_field((fixed ? skip : 0) + field_order, s);
  print_formatted("%3d", r.DOR);
  print_text("@\n");
  if (fixed) begin_output_field(skip, s);
  print_formatted("%s  ", "Grating spacing:");
  begin_output_field((fixed ? skip : 0) + field_spacing, s);
  print_number(r.GSP);
  print_text("@\n");
}

int grating_value(int s, cell_event_record& event) {
  const int field = event.field_code & 0x7FF;
  if (field == field_spacing) surface_at(s).GSP = event_real(event);
  else if (field == field_order) surface_at(s).DOR = static_cast<std::int32_t>(event_real(event));
  return 0;
}

special_editor grating_editor{sheet_undo_copy{-1568}, -1084,        -1008,   -1332,         nullptr,
                              grating_rows,           integer_text, nullptr, grating_value, nullptr};

int grating_callback(cell_event_record& event) { return special_editor_event(grating_editor, event); }

// ---- perfect lens

constexpr int field_pfl = 740, field_pfm = 741, field_delete = 1998, code_delete = 26574;

bool keep_pfl = false;

// The curvature a new perfect-lens record flattened, given back when the record goes unused.
struct curvature_data {
  int kind, source;
  double value, factor, curvature;
};
curvature_data flattened{};
bool flattened_here = false;

void pfl_rows(int s) {
  const perfect_lens_record* p = surface_at(s).perfect_lens_record;
  print_text("@\n");
  msg_print(-1041);
  print_editor_value(field_pfl, p ? p->PFL : 0.0);
  print_text("@\n");
  msg_print(-1042);
  print_editor_value(field_pfm, p ? p->PFM : 0.0);
  print_text("@\n@\n");
  msg_print_field(code_delete, s, 0, -1040);
  print_text("@\n");
}

// A surface without perfect-lens values gets a record of zeros, as PFL typed there does.
int pfl_prepare(int s, bool first) {
  if (first) keep_pfl = surface_at(s).perfect_lens_record != nullptr;
  const surface_record& r = surface_at(s);
  if (r.perfect_lens_record) return 0;
  // Shown again after another level covered the editor, the surface has its own curvature back.
  if (first || !flattened_here) {
    flattened = {r.curvature_kind, r.curvature_source, r.curvature_value, r.curvature_factor, r.CV};
    flattened_here = true;
  }
  return run_entry_text("PFL 0");
}

bool pfl_entered(int s, const cell_event_record& event, char* text) {
  const perfect_lens_record* p = surface_at(s).perfect_lens_record;
  const int field = event.field_code & 0x7FF;
  if (p && (field == field_pfl || field == field_pfm)) write_number_text(text, field == field_pfl ? p->PFL : p->PFM);
  return true;
}

int pfl_activate(int, cell_event_record& event) {
  return (event.field_code & 0x7FF) == field_delete ? run_entry_text("DELETE_PFL") : 0;
}

int pfl_value(int, cell_event_record& event) {
  const int field = event.field_code & 0x7FF;
  if (field != field_pfl && field != field_pfm) return 0;
  keep_pfl = true;
  return run_entry_text(std::string(field == field_pfl ? "PFL " : "PFM ") + format_number(event_real(event), 2, 0));
}

// Accepting the editor without values leaves the surface as it was, its curvature too.
int pfl_cleanup(int s, int) {
  surface_record& r = surface_at(s);
  const perfect_lens_record* p = r.perfect_lens_record;
  const bool unused = !keep_pfl && p && p->PFL == 0 && p->PFM == 0;
  if (!unused) return 0;
  std::free(r.perfect_lens_record);
  r.perfect_lens_record = nullptr;
  if (flattened_here)
    set_curvature_data(s, flattened.kind, flattened.source, flattened.value, flattened.factor, flattened.curvature);
  flattened_here = false;
  return run_setup();
}

special_editor pfl_editor{sheet_undo_copy{-1565}, -1039,     -1017,      -1327, pfl_prepare, pfl_rows, pfl_entered,
                          pfl_activate,           pfl_value, pfl_cleanup};

int pfl_callback(cell_event_record& event) { return special_editor_event(pfl_editor, event); }

}  // namespace

int open_options_editor() { return open_special_editor(&options_callback, 10, options_editor.prompt, true); }
int open_grating_editor() { return open_special_editor(&grating_callback, 4, grating_editor.prompt, true); }
int open_pfl_editor() { return open_special_editor(&pfl_callback, 6, pfl_editor.prompt, true); }
