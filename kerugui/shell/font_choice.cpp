#include "shell/font_choice.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "Platform/SaveFile.h"
#include "Platform/UserFolder.h"
#include "shell/font_file.h"
#include "shell/help_topics.h"
#include "shell/shell_windows.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr int message_fonts_not_written = -207;
constexpr int help_context_kind = 1;
constexpr int help_context_fonts = 512;

std::optional<platform::FontSpec> chosen_text_font;
std::optional<platform::FontSpec> chosen_control_font;

void report_font(const char* heading, const platform::FontSpec& font) {
  const font_record f = font_record_of(font);
  print_formatted("%s", heading);
  print_formatted("Height         %d\n", f.height);
  print_formatted("Width          %d\n", f.width);
  print_formatted("Escapement     %d\n", f.escapement);
  print_formatted("Orientation    %d\n", f.orientation);
  print_formatted("Weight         %d\n", f.weight);
  print_formatted("Italic         %d\n", f.italic);
  print_formatted("Underline      %d\n", f.underline);
  print_formatted("StrikeOut      %d\n", f.strike_out);
  print_formatted("CharSet        %d\n", f.char_set);
  print_formatted("OutPrecision   %d\n", f.out_precision);
  print_formatted("ClipPrecision  %d\n", f.clip_precision);
  print_formatted("Quality        %d\n", f.quality);
  print_formatted("PitchAndFamily %d\n", f.pitch_and_family);
  print_formatted("FaceName      '%s'\n", f.face.c_str());
}

std::optional<platform::FontSpec> choose(const char* role, const platform::FontSpec& current, bool fixed_pitch) {
  return platform::font_dialog(main_window, current, std::string("Choose ") + role + ":", fixed_pitch,
                               [] { show_help_topic(help_context_kind, help_context_fonts); });
}

}  // namespace

void load_program_fonts() {
  const std::string path = fonts_file_path();
  std::string bytes;
  // No fonts file is the usual case (the stock fonts); one that is no file is said.
  if (const int refused = read_fonts_file(path, bytes); refused == msg_not_regular_file) msg_box(refused, {path});
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  chosen_text_font = find_font_record(data, bytes.size(), fixed_font_role);
  chosen_control_font = find_font_record(data, bytes.size(), variable_font_role);
  set_text_area_font(chosen_text_font ? &*chosen_text_font : nullptr);
}

platform::FontSpec text_font_spec() { return text_area_font_spec(); }

platform::FontSpec control_font_spec() {
  return chosen_control_font ? *chosen_control_font : platform::stock_font_spec(platform::StockFont::gui);
}

platform::Font control_font() { return platform::Font(control_font_spec()); }

void use_text_font(platform::Window control) {
  if (chosen_text_font && control) platform::set_control_font(control, platform::Font(*chosen_text_font));
}

void use_control_font(platform::Window control) {
  if (chosen_control_font && control) platform::set_control_font(control, platform::Font(*chosen_control_font));
}

void reset_program_fonts() {
  chosen_text_font.reset();
  chosen_control_font.reset();
  set_text_area_font(nullptr);
}

int choose_font_report() {
  const std::optional<platform::FontSpec> fixed = choose("fixed-width font for text areas", text_font_spec(), true);
  if (!fixed) return 0;
  const std::optional<platform::FontSpec> variable =
      choose("variable-width font for controls", control_font_spec(), false);
  if (!variable) return 0;
  const std::string path = fonts_file_path();
  const std::vector<unsigned char> bytes = encode_fonts_file(*fixed, *variable);
  // Written whole or not at all: a half-written file would cost the next start its fonts.
  std::string problem;
  const bool in_own_folder =
      platform::writable_user_folder(std::filesystem::path(path).parent_path().string(), "fonts folder", problem);
  if (!in_own_folder) show_box_printf("%s", problem.c_str());
  const bool written =
      in_own_folder &&
      platform::save_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // A folder refused has been said in its box; the write into it is then not permitted.
  const int error = in_own_folder ? errno : EACCES;
  if (pref_bool(pref_debug_mode)) {
    report_font("\n Fixed-width:\n", *fixed);
    report_font("\nVariable-width:\n", *variable);
  }
  if (!written) {
    msg_format(message_fonts_not_written, {shown_text(path), write_failure_reason(path, error)});
    return status_prepared;
  }
  msg_box(msg_next_start);
  return 0;
}
