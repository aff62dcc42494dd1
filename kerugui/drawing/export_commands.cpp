// The CAD exports: the output path (a typed name beside the current lens, or the save
// dialog); the DXF and IGES exports, which run the ordinary lens and ray drawing with the
// output routed into the file's text, and the STEP export of the lens elements as solids.
// A file appears only when all of it was made and every byte reached the disk: it is
// written beside the target and renamed over it.

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/drawing_state.h"
#include "drawing/iges_writer.h"
#include "drawing/step_exporter.h"
#include "lens/lens.h"
#include "lensfiles/lensfiles.h"
#include "Platform/CommonDialogs.h"
#include "Platform/SaveFile.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

namespace {

constexpr int msg_cannot_open = -2225, msg_iges_store_full = -2204;

// A file the export cannot write is named: the name may have come from a dialog, a default
// or a folder the user did not type.
int refused_export(const std::string& path) {
  sink::msg_format(msg_cannot_open, path.c_str(), write_failure_reason(path, errno).c_str());
  return status_prepared;
}

// One row per export kind: the extension of the proposed name, the file-type code the
// dialog looks up in the type list, the title and the two descriptors whose choice lists
// give the dialog its file types and filter texts.
struct export_kind {
  const char* extension;
  int file_type;
  int title;
  int type_list;
  int filter_list;
};
constexpr export_kind export_kinds[] = {
    {"dxf", 7, -1590, 498, 499},
    {"igs", 6, -1589, 494, 495},
    {"stp", 8, -1591, 496, 497},
};

std::string with_extension(const std::string& path, const char* extension) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const std::string base =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return base + "." + extension;
}

std::string list_value(int i) {
  return ccl_list[i].text ? ccl_list[i].text : (ccl_list[i].name ? ccl_list[i].name : "");
}

// The type list's item whose value is the kind's code names the type ("*.dxf"); the filter
// list gives "description,pattern" pairs, the kind's own type first.
bool dialog_types(const export_kind& kind, platform::FileDialogRequest& request) {
  ccl_load_argument_list(kind.type_list);
  int type = -1;
  for (int i = 0; i < ccl_list_count && type < 0; ++i)
    if (std::atoi(list_value(i).c_str()) == kind.file_type) type = i;
  if (type < 0) return false;
  const std::string pattern = ccl_list[type].name ? ccl_list[type].name : "";
  const auto dot = pattern.rfind('.');
  request.default_extension = dot == std::string::npos ? kind.extension : pattern.substr(dot + 1);
  ccl_load_argument_list(kind.filter_list);
  for (int i = 0; i < ccl_list_count; ++i) {
    const std::string item = ccl_list[i].name ? ccl_list[i].name : "";
    const auto comma = item.find(',');
    request.filters.push_back({item.substr(0, comma), comma == std::string::npos ? "*" : item.substr(comma + 1)});
  }
  return !request.filters.empty();
}

std::string export_file_dialog(const export_kind& kind, const std::string& folder) {
  platform::FileDialogRequest request;
  request.mode = platform::FileDialogRequest::Mode::save;
  request.title = sink::msg_text(kind.title);
  request.folder = folder;
  if (!dialog_types(kind, request)) {
    sink::msg_box(msg_file_dialog_error, {kind.file_type});
    return {};
  }
  const std::string lens_file = pref_string(pref_lens_file);
  const std::string name = file_name_part(lens_file);
  request.file_name = with_extension(name.empty() ? std::string("lens") : name, kind.extension);
  request.overwrite_prompt = true;
  const auto chosen = platform::file_dialog(request);
  return chosen ? chosen->path : std::string();
}

}  // namespace

// The path a typed name or the dialog gives for export kind 0 (DXF), 1 (IGES) or 2 (STEP);
// empty when the dialog ended without a file, the file of a typed name is to be kept, or the
// name is refused (status then holds the refusal).
std::string export_file_path(int kind, bool ask, const std::string& name, int& status) {
  const std::string folder = writing_folder();
  if (ask) {
    const std::string chosen = export_file_dialog(export_kinds[kind], folder);
    return shipped_file_kept(chosen) ? std::string() : chosen;
  }
  // A bare export takes its name empty, as a procedure may pass one: the command fails in
  // the words every writer uses rather than end as if the user had cancelled.
  if (!valid_file_name(name, file_name_use::made)) {
    status = refuse_file_name(name);
    return {};
  }
  const std::string path = path_in_folder(folder, name);
  // Asked before the drawing runs: a No writes nothing and leaves the file as it was.
  return typed_replace_declined(path) || shipped_file_kept(path) ? std::string() : path;
}

int export_dxf_command() {
  bring_lens_up_to_date();
  int status = 0;
  const std::string path = export_file_path(0, argument_int(5) == 1, text_of(builtin_argument(6)), status);
  if (path.empty()) return status;
  const bool hidden_line = argument_int(0) == 4;
  const int saved_cv = current_drawing_conditions().dlcv;
  if (hidden_line) set_cad_coordinate_mode(0);
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_dxf;
  cad_polyline_open = false;
  dxf_writer(0);
  status = run_draw_lens();
  const bool failed = drawing.drawing_failed;
  if (status == 0 && !failed) status = draw_default_rays();
  dxf_writer(13);
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  if (hidden_line) set_cad_coordinate_mode(saved_cv);
  if (status != 0) return status;
  // The drawing prepared its refusal as this command's error; no file is written.
  if (failed) return status_prepared;
  if (!platform::save_file(path, text)) return refused_export(path);
  sink::print_formatted("DXF file saved as\n%s\n\n", shown_text(path).c_str());
  return 0;
}

int export_iges_command() {
  bring_lens_up_to_date();
  int status = 0;
  const std::string path = export_file_path(1, argument_int(4) == 1, text_of(builtin_argument(5)), status);
  if (path.empty()) return status;
  const c_locale_scope c_numbers;
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_iges;
  cad_polyline_open = false;
  iges_file_name = file_name_part(path);
  iges_writer(0);
  status = run_draw_lens();
  const bool failed = drawing.drawing_failed;
  if (status == 0 && !failed) status = draw_default_rays();
  iges_writer(13);
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  const bool full = iges_store.overflowed;
  iges_store.records.clear();
  iges_store.records.shrink_to_fit();
  if (status != 0) return status;
  // The drawing prepared its refusal as this command's error; no file is written.
  if (failed) return status_prepared;
  if (full) {
    sink::msg_box(msg_iges_store_full);
    return 0;
  }
  if (!platform::save_file(path, text)) return refused_export(path);
  sink::print_formatted("IGES file saved as\n%s\n\n", shown_text(path).c_str());
  return 0;
}

int export_step_command() {
  bring_lens_up_to_date();
  int status = 0;
  const std::string path = export_file_path(2, argument_int(0) == 1, text_of(builtin_argument(1)), status);
  if (path.empty()) return status;
  const c_locale_scope c_numbers;
  update_global_coordinates(-1);
  std::string text;
  step_exporter().write(text, path);
  if (!platform::save_file(path, text)) return refused_export(path);
  sink::print_formatted("STEP file saved as\n%s\n\n", shown_text(path).c_str());
  return 0;
}
