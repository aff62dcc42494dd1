/*
 * Writes the lens as the rows of a lens file, and serves saving, sums and in-memory text with the
 * same row writers. save_lens_copy is the full path: header, optional comment, lens block,
 * conditions and variables, operands, then the header again. Where the characters go depends on
 * shared state set beforehand: the open output, checksum_only, and checksum_channel, which names
 * the sum the rows count in. Callers therefore set these before writing and put them back or reset
 * them afterwards.
 */
#include "lensfiles/lens_writer.h"

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_rows.h"
#include "paraxial/paraxial.h"
#include "raytrace/raytrace.h"

namespace {

// One aperture row at most: aperture_spec picks the quantity the lens is specified by, and any
// value outside 1 to 4 falls back to EBR. A zero value writes no row.
void write_aperture_row() {
  const char* keyword = "EBR ";
  double value = ebr_setting;
  switch (aperture_spec) {
    case 1: keyword = "NAO ", value = object_na; break;
    case 2: keyword = "PUK ", value = image_axial_slope; break;
    case 3: keyword = "NAP ", value = image_na; break;
    case 4: keyword = "FNO ", value = f_number; break;
    default: break;
  }
  if (differs(value, 0.0)) emit_value_row(keyword, value);
}

void write_field_row() {
  const char* keyword = "OBH ";
  double value = object_height;
  // Degrees whose reading (times the degree in radians) gives the angle back.
  const auto degrees = [](double x) { return x * 57.29577951308232; };
  const auto radians = [](double x) { return x * 0.017453292519943295; };
  // The angle is held in radians and written in degrees: 0.017453292519943295 goes out as 1, which
  // times the factor in radians gives the same double again.
  if (field_spec == 1) keyword = "ANG ", value = written_value(field_angle, degrees, radians);
  else if (field_spec == 2) keyword = "GIH ", value = gaussian_image_height;
  if (differs(value, 0.0)) emit_value_row(keyword, value);
}

void write_system_rows() {
  // Five significant digits in the shortest form (number style 8).
  const std::string efl = sink::format_number(lens_focal_length(), 8, 0);
  emit_row("LEN NEW " + ccl_quoted_text(lens_title) + " " + efl + " " + std::to_string(image_surface));
  write_aperture_row();
  write_field_row();
  if (differs(lens_temperature, 20.0)) emit_value_row("TEM ", lens_temperature);
  if (differs(air_pressure, 1.0)) emit_value_row("PRE ", air_pressure);
  emit_row("DES  " + ccl_quoted_text(lens_designer));
  if (differs(lens_unit_mm, 0.0)) emit_value_row("UNI ", lens_unit_mm);
  // Surface 1 is the default and gets no row. The keyword brings its own blank, so surface 3 gives
  // "GCS  3" with two.
  if (global_coord_surface != 1) emit_row(row_text("%s %d", "GCS ", global_coord_surface));
  write_element_default_rows();
  for (int i = 0; i < system_note_count; ++i)
    if (system_notes[i][0]) emit_row(row_text("SNO%d ", i + 1) + ccl_quoted_text(system_notes[i]));
}

// After the lens block: the drawing, spot and optimization conditions (OPC sum) and the variables (LEN sum).
void write_optimization_rows() {
  const int channel = checksum_channel;
  // A caller that wants no sums, such as lens_picture_rows, has set sum_none; switching channels
  // regardless would start counting. The caller's channel comes back at the end.
  if (channel != sum_none) checksum_channel = sum_opc;
  write_drawing_conditions();
  write_spot_settings();
  for (const std::string& row : lens_file_block_rows(registered_lens_file_blocks().optimization_conditions))
    emit_row(row);
  if (channel != sum_none) checksum_channel = sum_len;
  for (const std::string& row : lens_file_block_rows(registered_lens_file_blocks().variables)) emit_row(row);
  checksum_channel = channel;
}

// The operand block, in the OPE sum.
void write_operands() {
  // The channel stays on the operand sum afterwards; save_lens_copy resets it before the closing
  // header.
  if (checksum_channel != sum_none) checksum_channel = sum_ope;
  for (const std::string& row : lens_file_block_rows(registered_lens_file_blocks().operands)) emit_row(row);
}

// LEN NEW to END.
void write_lens_block() {
  write_system_rows();
  write_surface_rows(0, "// SRF 0");
  // Surface 0 has no NXT, as LEN NEW already starts on it. With image_surface 2 the headers are
  // "// SRF 0", "NXT  // SRF 1" and "NXT  // SRF 2", so NXT occurs image_surface times.
  for (int s = 1; s <= image_surface; ++s) write_surface_rows(s, row_text("NXT  // SRF %d", s).c_str());
  write_operating_conditions();
  emit_row(row_text("%s %d", "END ", image_surface));
}

}  // namespace

double lens_focal_length() {
  // An afocal lens has no finite focal length, and its LEN NEW row says 0.
  if (afocal_mode) return 0.0;
  paraxial_constants_record constants{};
  paraxial_constants(false, false, &constants);
  return constants.value[0];
}

void write_lens_file() {
  lens_text_to_buffer = 0;
  const byte_t echo = pref_bool(pref_output_enabled);
  // Output is switched off while the rows are written, and the user's setting comes back
  // afterwards.
  set_pref_bool(pref_output_enabled, ccl_off);
  write_lens_block();
  write_optimization_rows();
  set_pref_bool(pref_output_enabled, echo);
}

std::optional<std::array<std::string, 3>> lens_picture_rows() {
  // With an output open, a text going to the buffer or a sum pass running, opening another output
  // here would disturb that work, so there is no picture then.
  if (lens_output_open() || lens_text_to_buffer || checksum_only) return std::nullopt;
  const int channel = checksum_channel;
  checksum_channel = sum_none;
  const byte_t echo = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  open_lens_output("memory");
  std::array<std::string, 3> parts;
  // Whatever the output holds on opening belongs to no part. Each take cuts from the last end to
  // the present one: if the text grows from 900 to 960 characters, that part gets the 60 new ones.
  std::size_t from = lens_output_text().size();
  const auto take = [&from](std::string& part) {
    std::string text = lens_output_text();
    part = text.substr(from);
    from = text.size();
  };
  write_lens_block();
  take(parts[0]);
  write_spot_settings();
  take(parts[1]);
  write_drawing_conditions();
  take(parts[2]);
  discard_lens_output();
  set_pref_bool(pref_output_enabled, echo);
  checksum_channel = channel;
  return parts;
}

// The header is written twice because the sums are complete only after the last row: first with
// zeros, then with the totals. Header and comment go out under sum_none, which keeps them out of
// the three sums.
void save_lens_copy(const char* comment) {
  lens_checksums[0] = lens_checksums[1] = lens_checksums[2] = 0;
  checksum_channel = sum_none;
  write_lens_header();
  if (comment) {
    for (const char ch : "// " + std::string(comment)) put_lens_char(ch);
    put_lens_char('\r');
  }
  checksum_channel = sum_len;
  write_lens_file();
  write_operands();
  checksum_channel = sum_none;
  write_lens_header();
}

// Runs the whole writing path with checksum_only set, so the sums come from the very rows a save
// would write. It overwrites lens_checksums and needs no output opened.
std::array<std::uint16_t, 3> lens_checksum_pass() {
  checksum_only = 1;
  save_lens_copy(nullptr);
  checksum_only = 0;
  return {lens_checksums[0], lens_checksums[1], lens_checksums[2]};
}

int write_lens_to_path(const std::string& path, const char* comment) {
  bring_lens_up_to_date();
  // A failed opening returns its status before any row is written; otherwise the result is that of
  // closing.
  if (const int status = open_lens_output(path)) return status;
  save_lens_copy(comment);
  return close_lens_output();
}

std::string lens_file_text(const char* comment) {
  open_lens_output("memory");
  save_lens_copy(comment);
  std::string text = lens_output_text();
  discard_lens_output();
  return text;
}

std::string lens_text_unless_writing() {
  // Empty text tells the caller that a write is already under way.
  if (lens_output_open() || lens_text_to_buffer || checksum_only) return {};
  return lens_file_text(nullptr);
}
