// The CAD exports: the output path (a typed name beside the current lens, or the save
// dialog); the DXF and IGES exports, which run the ordinary lens and ray drawing with the
// output routed into the file's text, and the STEP export of the lens elements as solids.
// A file appears only when all of it was made and every byte reached the disk: it is
// written beside the target and renamed over it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ccl/builtin_arguments.h"
#include "ccl/ccl_values.h"
#include "drawing/drawing_state.h"
#include "drawing/iges_writer.h"
#include "drawing/step_exporter.h"
#include "raytrace/surface_geometry.h"
#include "lens/c_locale_scope.h"
#include "lens/lens_constants.h"
#include "lens/lens_services.h"
#include "lens/preferences.h"
#include "Platform/CommonDialogs.h"

namespace {

constexpr int msg_cannot_open = -2225, msg_drawing_failed = -2209, msg_iges_store_full = -2204;
constexpr int msg_files = -124;

struct export_kind {
  const char* extension;
  int title;
  const char* filter;
};
constexpr export_kind dxf_kind{"dxf", -1590, "DXF files (*.dxf)"};
constexpr export_kind iges_kind{"igs", -1589, "IGES files (*.igs)"};
constexpr export_kind step_kind{"stp", -1591, "STEP files (*.stp)"};

std::string with_extension(const std::string& path, const char* extension) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return base + "." + extension;
}

std::string export_file_dialog(const export_kind& kind, const std::string& folder) {
  platform::FileDialogRequest request;
  request.mode = platform::FileDialogRequest::Mode::save;
  request.title = lens_services.msg_text(kind.title);
  request.folder = folder;
  const std::string lens_file = pref_string(pref_lens_file);
  const std::string name = lens_file.substr(lens_file.rfind('/') == std::string::npos ? 0 : lens_file.rfind('/') + 1);
  request.file_name = with_extension(name.empty() ? std::string("lens") : name, kind.extension);
  request.filters = {{kind.filter, std::string("*.") + kind.extension}, {lens_services.msg_text(msg_files), "*"}};
  request.default_extension = kind.extension;
  request.overwrite_prompt = true;
  const auto chosen = platform::file_dialog(request);
  return chosen ? chosen->path : std::string();
}

// The path a typed name or the dialog gives; empty when there is nothing to write.
std::string export_file_path(const export_kind& kind, bool ask, const std::string& name) {
  const std::string folder = pref_string(pref_current_directory);
  if (ask) return export_file_dialog(kind, folder);
  if (!name.empty() && name.front() == '/') return name;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Writes text to path through a temporary file beside it; false (nothing left) on failure.
bool write_file_atomically(const std::string& path, const std::string& text) {
  if (path.empty() || path.back() == '/') return false;
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

int export_dxf_command() {
  const std::string path = export_file_path(dxf_kind, argument_int(5) == 1, text_of(builtin_argument(6)));
  if (path.empty()) return 0;
  const bool hidden_line = argument_int(0) == 4;
  const int saved_cv = current_drawing_conditions().dlcv;
  if (hidden_line) set_cad_coordinate_mode(0);
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_dxf;
  cad_polyline_open = false;
  dxf_writer(0);
  int status = run_draw_lens();
  const bool failed = drawing.drawing_failed;
  if (status == 0 && !failed) status = draw_default_rays();
  dxf_writer(13);
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  if (hidden_line) set_cad_coordinate_mode(saved_cv);
  if (status != 0) return status;
  if (failed) return msg_drawing_failed;
  if (!write_file_atomically(path, text)) return msg_cannot_open;
  lens_services.print_formatted("DXF file saved as\n%s\n\n", path.c_str());
  return 0;
}

int export_iges_command() {
  const std::string path = export_file_path(iges_kind, argument_int(4) == 1, text_of(builtin_argument(5)));
  if (path.empty()) return 0;
  const c_locale_scope c_numbers;
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_iges;
  cad_polyline_open = false;
  iges_file_name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  iges_writer(0);
  int status = run_draw_lens();
  const bool failed = drawing.drawing_failed;
  if (status == 0 && !failed) status = draw_default_rays();
  iges_writer(13);
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  const bool full = iges_store.overflowed;
  iges_store.records.clear();
  iges_store.records.shrink_to_fit();
  if (status != 0) return status;
  if (failed) return msg_drawing_failed;
  if (full) {
    lens_services.msg_box(msg_iges_store_full);
    return 0;
  }
  if (!write_file_atomically(path, text)) return msg_cannot_open;
  lens_services.print_formatted("IGES file saved as\n%s\n\n", path.c_str());
  return 0;
}

int export_step_command() {
  const std::string path = export_file_path(step_kind, argument_int(0) == 1, text_of(builtin_argument(1)));
  if (path.empty()) return 0;
  const c_locale_scope c_numbers;
  update_global_coordinates(-1);
  std::string text;
  step_exporter().write(text, path);
  if (!write_file_atomically(path, text)) return msg_cannot_open;
  lens_services.print_formatted("STEP file saved as\n%s\n\n", path.c_str());
  return 0;
}
