// report_graphics runs a report procedure of the command language in graphics window 0
// through gwx, with the graphics scale and the reference ray it should use, and puts the
// reference ray back from the Trr_ variables after it.
#include <cmath>
#include "base/base.h"
#include <string_view>

#include "anagraphics/plot_frames.h"
#include "anagraphics/reports.h"
#include "analysis/analysis.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

bool starts_with(const std::string& name, std::string_view prefix) {
  return name.compare(0, prefix.size(), prefix) == 0;
}

std::string n2(double x) { return number_text(x, 2); }

std::string settings_text() {
  // Settings are kept FBX, FBY, FBZ, FXRF, FYRF; the text gives y before x.
  return "stp gsca " + n2(pref_real(pref_graphics_scale)) + ";ref_ray_trace " + n2(ref_ray_settings[1]) + " " +
         n2(ref_ray_settings[0]) + " " + n2(ref_ray_settings[2]) + " " + n2(ref_ray_settings[4]) + " " +
         n2(ref_ray_settings[3]) + ";";
}

// The transfer-function frequency, asked for once while none is set.
bool frequency(bool (*ask)(int, double&), double& f) {
  double& stored = spot_settings_in_force().mtf_frequency;
  if (stored < 1e-40) {
    double answer = 0;
    if (!ask(1269, answer)) return false;
    stored = answer;
  }
  f = stored;
  return true;
}

bool prompt(int descriptor, double& value) {
  ccl_value v{};
  v.type = descriptor == 1173 || descriptor == 1117 || descriptor == 959 ? ccl_type_int : ccl_type_double;
  if (ccl_prompt_argument(descriptor, v) != 0) return false;
  value = v.type == ccl_type_int ? v.value.i : v.value.d;
  return true;
}

}  // namespace

std::string report_graphics_line(const std::string& name, bool (*ask)(int, double&)) {
  std::string body;
  double f = 0, real = 0, integer = 0;
  if (starts_with(name, "rptg_tf_mtfs")) {
    if (!frequency(ask, f)) return {};
    body = "stp gsca " + n2(pref_real(pref_graphics_scale)) + ";" + name + " " + n2(f) + ";";
  } else if (starts_with(name, "calc_rptg_fans")) {
    if (!ask(1173, integer)) return {};
    body = "rptg_fans " + std::to_string(static_cast<int>(integer)) + ";";
  } else if (starts_with(name, "rptg_fans") || starts_with(name, "rptg_waves")) {
    body = name + ";";
  } else if (starts_with(name, "calc_rptg_mtfs")) {
    if (!ask(822, real) || !ask(1117, integer)) return {};
    body = "rptg_mtfs " + n2(real) + " " + std::to_string(static_cast<int>(integer)) + ";";
  } else if (starts_with(name, "calc_rptg_tf_mtfs")) {
    if (!frequency(ask, f) || !ask(823, real) || !ask(959, integer)) return {};
    body = "rptg_tf_mtfs " + n2(f) + " " + n2(real) + " " + std::to_string(static_cast<int>(integer)) + ";";
  } else {
    body = settings_text() + name + ";";
  }
  return "gwx 0 " + ccl_quoted_text(body + "ref_ray_trace Trr_fby Trr_fbx Trr_fbz Trr_fyrf Trr_fxrf");
}

int report_graphics() {
  const std::string name = text_of(builtin_argument(0));
  // The name is pasted into a command line: anything but a name could run other commands.
  if (const int refused = ccl_refuse_unless_name(name)) return refused;
  const std::string line = report_graphics_line(name, &prompt);
  return line.empty() ? 0 : ccl_execute_string(line.c_str(), 0);
}
