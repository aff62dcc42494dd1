// The gradient-index editor: the kind of the surface's gradient medium with its step (DTH)
// and, for the kinds given per wavelength, the first coefficient at each wavelength of the
// lens. Opening it on a surface without a gradient medium gives the surface a wavelength-
// dependent one (GDT WOD); the undo copy is taken before that, so Cancel takes it away again.

#include <cmath>

#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/gradient_step.h"
#include "lensentry/lens_entry.h"
#include "lensentry/special_editor.h"
#include "lensentry/surface_release.h"
#include "textout/textout.h"

namespace {

constexpr int undo_slot = -1519;
constexpr int field_step = 687, field_coefficient = 688, field_delete = 2041, code_delete = 26617;
constexpr int wavelength_dependent = 2;
const char* const keywords[] = {"ARG", "GDT WOD", "AEG", "SPH", "MXF", "LBG", "USR",
                                "SNS", "TAP",     "SEL", "GRD", "UGR", "GRM"};

bool per_wavelength(int kind) { return kind != 7 && kind != 11 && kind != 12 && kind != 13; }

// "%3d" with the wavelength, then after a rule the wavelength and after another the
// coefficient of its first row, each eleven characters.
const column_layout c0_rows{
    "gradient editor", {{0, -600}}, " {0,2}\\d{1,3} \\|", {{"WVL", 5}, {"WAVELENGTH", 14}, {"C0", 14}}};
const column_layout c0_only_rows{"gradient editor, one coefficient",
                                 {{0, -601}},
                                 " {0,2}\\d{1,3} \\|",
                                 {{"WVL", 5}, {"WAVELENGTH", 14}, {"C0", 14}}};

void gradient_rows(int s) {
  const grin_record* g = surface_at(s).grin_record;
  const int kind = g ? g->kind : 0;
  print_text("@\n");
  print_formatted("%-18s", kind >= 1 && kind <= 13 ? keywords[kind - 1] : "");
  print_blanks(5);
  msg_print(-598);
  print_editor_value(field_step, g ? g->step : 0.0);
  print_text("@\n");
  if (kind != 11 && kind != 13) print_text("@\n");
  if (g && per_wavelength(kind)) {
    if (kind == 1 || kind == 3 || kind == 4 || kind == 8 || kind == 9 || kind == 10) print_column_headings(c0_rows);
    else if (kind == 2 || kind == 5 || kind == 6) print_column_headings(c0_only_rows);
    print_text("@\n");
    for (int i = 1; i <= num_wavelengths; ++i) {
      print_formatted("%3d", i);
      print_text(" | ");
      print_number(wavelength_table[i - 1].wavelength);
      print_text(" | ");
      begin_output_field(field_coefficient, i - 1);
      print_number(g->coefficients[0] ? g->coefficients[0][i - 1] : 0.0);
      print_text(" |@\n");
    }
  }
  msg_print_field(code_delete, s, 0, -602);
  print_newline();
}

// A surface whose medium the user deleted in the editor gets a fresh wavelength-dependent one.
int gradient_prepare(int s, bool) {
  if (surface_at(s).grin_record) return 0;
  if (const int status = create_gradient_record(s, wavelength_dependent, 0); status != 0) return status;
  return run_setup();
}

bool gradient_entered(int s, const cell_event_record& event, char* text) {
  const grin_record* g = surface_at(s).grin_record;
  const int field = event.field_code & 0x7FF;
  if (!g) return true;
  if (field == field_step) write_number_text(text, g->step);
  else if (field == field_coefficient && g->coefficients[0] && event.row >= 0 && event.row < num_wavelengths)
    write_number_text(text, g->coefficients[0][event.row]);
  return true;
}

int gradient_activate(int s, cell_event_record& event) {
  if ((event.field_code & 0x7FF) == field_delete) free_gradient_record(surface_at(s));
  return 0;
}

int gradient_value(int s, cell_event_record& event) {
  grin_record* g = surface_at(s).grin_record;
  const int field = event.field_code & 0x7FF;
  if (!g) return 0;
  if (field == field_step) return set_gradient_step(*g, event_real(event));
  else if (field == field_coefficient && g->coefficients[0] && event.row >= 0 && event.row < num_wavelengths)
    g->coefficients[0][event.row] = event_real(event);
  return 0;
}

int gradient_cleanup(int s, int) {
  if (surface_at(s).grin_record) sync_gradient_wavelengths(s);
  return 0;
}

special_editor gradient_editor{sheet_undo_copy{undo_slot},
                               -744,
                               -1048,
                               -1336,
                               gradient_prepare,
                               gradient_rows,
                               gradient_entered,
                               gradient_activate,
                               gradient_value,
                               gradient_cleanup};

int gradient_callback(cell_event_record& event) { return special_editor_event(gradient_editor, event); }

int rows_for(const grin_record& g) {
  switch (g.kind) {
    case 1:
    case 3:
    case 7:
    case 8:
    case 9: return 2 * num_wavelengths + 8;
    case 11: return 18;
    case 13: return 19;
    case 12: return g.coefficient_count < 1 ? 5 : (g.coefficient_count - 1) / 5 * 3 + 8;
    default: return num_wavelengths + 6;
  }
}

}  // namespace

// The undo copy comes first, then the medium the editor needs; the editor's own display keeps
// that copy.
int open_gradient_editor() {
  const int s = current_surface;
  gradient_editor.undo.take();
  if (!surface_at(s).grin_record) {
    const int status = gradient_prepare(s, true);
    if (status != 0 || !surface_at(s).grin_record) {
      gradient_editor.undo.release(0);
      return status;
    }
  }
  gradient_editor.undo.hold();
  return open_special_editor(&gradient_callback, rows_for(*surface_at(s).grin_record), gradient_editor.prompt, false);
}
