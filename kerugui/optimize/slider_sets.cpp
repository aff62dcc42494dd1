// Slider sets: up to 32 lens parameters bound to sliders. Loading a set shows one slider
// per parameter; moving one writes the parameter, sets the lens up and redraws the lens
// drawing and the chosen plot.
#include "optimize/slider_sets.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Platform/SaveFile.h"
#include "Platform/UserFolder.h"
#include "base/base.h"
#include "graphics/graphics.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

constexpr int first_key = 100;
constexpr int lens_window = 32;
constexpr int plot_window = 31;
constexpr int message_cannot_read = -2458;
constexpr int message_cannot_write = -2455;
constexpr int message_not_a_set_name = -3983;
constexpr int message_saved = -2459;
constexpr int message_no_parameter = -2436;
constexpr int message_field = -2358;
constexpr int message_configuration = -2454;
constexpr std::uintmax_t file_size_limit = 64 * 1024;
constexpr int name_descriptor = 737;

slider_set_state set;

bool decentre_type(int type) { return (type >= 13 && type <= 18) || (type >= 115 && type <= 117); }

// Why an entry of a file cannot be a slider of the lens in memory; empty when it can.
std::string entry_fault(const slider_set_file_entry& e) {
  if (e.type == 0) return {};
  if (e.surface > image_surface) return "surface " + std::to_string(e.surface) + " is beyond the image";
  if (e.configuration < 0 || e.configuration > slider_set_configuration_limit)
    return "configuration " + std::to_string(e.configuration) + " is not 0 to " +
           std::to_string(slider_set_configuration_limit);
  if (variable_type_name(e.type, e.sub_index).empty())
    return "parameter type " + std::to_string(e.type) + " is unknown";
  if (variable_index_invalid(e.type, e.sub_index, e.surface))
    return "sub-index " + std::to_string(e.sub_index) + " is invalid";
  if (decentre_type(e.type) && !surface_array[e.surface].coordinate_record)
    return "surface " + std::to_string(e.surface) + " has no decentre";
  return {};
}

// The message with the file named, prepared for the report of status_prepared.
int prepared(int message, const std::string& subject) {
  msg_format(message, {subject.c_str()});
  return status_prepared;
}

int refuse(const std::string& path, const std::string& reason) {
  return prepared(message_cannot_read, path + " (" + reason + ")");
}

// A name that would leave the set folder, or is none, names no file to read or write.
int refuse_name(const std::string& name) {
  msg_format(message_not_a_set_name, {name.c_str(), static_cast<int>(slider_set_name_limit)});
  return status_prepared;
}

// A write that failed, with why: error is the system's error number.
int refuse_write(const std::string& path, int error) {
  msg_format(message_cannot_write, {path, write_failure_reason(path, error)});
  return status_prepared;
}

int load(const std::string& name, bool must_exist);

int run(const std::string& line) { return ccl_execute_string(line.c_str(), 0); }

// The sliders' pictures are drawn without autoclear, labels and axes (the plot turns its
// axes on) and at the set's own scale; the user's switches come back afterwards.
class drawing_preferences {
 public:
  drawing_preferences()
      : autoclear_(pref_bool(pref_graphics_autoclear)),
        labels_(pref_bool(pref_graphics_labels)),
        axes_(pref_bool(pref_graphics_axes)),
        scale_(pref_real(pref_graphics_scale)) {
    set_pref_bool(pref_graphics_autoclear, 0);
    set_pref_bool(pref_graphics_labels, 0);
    set_pref_bool(pref_graphics_axes, 0);
  }
  ~drawing_preferences() {
    set_pref_bool(pref_graphics_autoclear, autoclear_);
    set_pref_bool(pref_graphics_labels, labels_);
    set_pref_bool(pref_graphics_axes, axes_);
    set_pref_real(pref_graphics_scale, scale_);
  }
  drawing_preferences(const drawing_preferences&) = delete;
  drawing_preferences& operator=(const drawing_preferences&) = delete;

 private:
  int autoclear_, labels_, axes_;
  double scale_;
};

// Every plot after the first keeps the first plot's scale, so that a change shows as a
// change of the picture and not of its scale.
int plot_command(const char* line, bool& first) {
  if (!first) set_pref_real(pref_graphics_scale, set.kept_scale);
  const int status = run(line);
  if (first) set.kept_scale = pref_real(pref_graphics_current_scale);
  first = false;
  return status;
}

// The ray trace at the relative field and the choice's plot of it, labelled with the field.
int traced_plot(double field, bool& first) {
  gfx_view_rect unit{0, 1, 0, 1, 0};
  gfx_window(0, 0, unit);
  gfx_move(0.05, 0.95);
  gfx_text_font(3, 0);
  gfx_text_out(format_message(msg_text(message_field), {format_number(field, 6, 0)}));
  char trace[64];
  std::snprintf(trace, sizeof trace, "trr %f 0.0 0.0 0.0 0.0", field);
  if (const int status = run(trace); status != 0) return status;
  const int choice = set.settings.plot_choice;
  if (choice == 12) return plot_command("plr wvt yx 0.0 0.0", first);
  if (choice == 15) return plot_command("plo wvt 0.0 0.0", first);
  if (const int status = run("spd"); status != 0) return status;
  return plot_command("pls", first);
}

int traced_plots(bool first) {
  if (!set.settings.three_fields) return traced_plot(set.settings.plot_field, first);
  const double fields[3] = {1.0, set.lens_decentred ? 0.0 : 0.7, set.lens_decentred ? -1.0 : 0.0};
  int status = 0;
  for (int band = 0; band < 3; ++band) {
    gfx_view_rect viewport{0, 1, (2 - band) / 3.0, (3 - band) / 3.0, 0};
    gfx_window(0, 1, viewport);
    gfx_colour(1);
    status = traced_plot(fields[band], first);
  }
  return status;
}

// The chosen plot; at three fields in three bands, top to bottom. The traces and plots
// behind a ray-based plot print nothing while a slider moves.
int replot(bool first) {
  const int choice = set.settings.plot_choice;
  if (choice == 13) return plot_command("plf", first);
  // "pla" is typed as the general ray analysis here; the plot this choice names, of the
  // longitudinal aberration at every wavelength, runs under its full name.
  if (choice == 16) return plot_command("plot_longitudinal_aberration wvt", first);
  const byte_t echo = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, 0);
  const int status = traced_plots(first);
  set_pref_bool(pref_output_enabled, echo);
  return status;
}

// Configuration c's lens window: 32, then 31, 30 ... with the lens alone, or 30, 28 ...
// when each lens has its plot in the window below it.
int lens_window_of(int c) { return lens_window - (c - 1) * (set.settings.plot_choice == 11 ? 1 : 2); }

// With several configurations each picture names its configuration.
void label_configuration(int n, int c) {
  if (num_configurations < 2) return;
  gfx_view_rect unit{0, 1, 0, 1, 0};
  gfx_window(0, 0, unit);
  gfx_colour(1);
  gfx_move(0.02, 0.05);
  gfx_text_font(9, 0);
  msg_plot(message_configuration, {c});
  if (n == lens_window_of(c) && gfx_set_title_hook) gfx_set_title_hook(n, "CFG " + std::to_string(c));
}

// Configuration c's lens drawing and, from choice 12 on, its plot in the window below.
int redraw_configuration(int c, bool first) {
  const int choice = set.settings.plot_choice;
  const int n = lens_window_of(c);
  gfx_select_window(n, 0, 0, 0, 0);
  gfx_clear(first ? 1 : 0);
  // The lens keeps the scale of its first drawing while the sliders move.
  if (!first) set_pref_real(pref_graphics_scale, set.lens_scales[static_cast<size_t>(c)]);
  int status = run("draw_lens");
  if (first) set.lens_scales[static_cast<size_t>(c)] = pref_real(pref_graphics_current_scale);
  if (status == 0) status = run("draw_default_rays");
  label_configuration(n, c);
  if (choice == 11 || status != 0) return status;
  gfx_select_window(n - 1, 0, 0, 0, 0);
  gfx_clear(first ? 1 : 0);
  if (choice != 14) set_pref_bool(pref_graphics_axes, 1);
  // Every plot keeps the scale of the first configuration's first plot.
  const bool first_plot = first && c == 1;
  if (first_plot) {
    set.kept_scale = std::fabs(set.settings.plot_scale) > 1e-40 ? set.settings.plot_scale : 0;
    set_pref_real(pref_graphics_scale, set.kept_scale);
  }
  status = replot(first_plot && set.kept_scale == 0);
  label_configuration(n - 1, c);
  return status;
}

// Each configuration in turn (a lens here draws the same in all of them), then the first.
int redraw(bool first) {
  if (set.settings.plot_choice < 11) return 0;
  const drawing_preferences kept;
  const int count = std::min<int>(num_configurations, slider_set_configuration_limit);
  if (first || static_cast<int>(set.lens_scales.size()) <= count)
    set.lens_scales.assign(static_cast<size_t>(count) + 1, 0);
  int status = 0;
  for (int c = 1; c <= count && status == 0; ++c) {
    current_configuration = c;
    status = redraw_configuration(c, first);
  }
  current_configuration = 1;
  return status;
}

int user_callback(int type, int surface) {
  if (!set.settings.user_callback) return 0;
  char line[64];
  std::snprintf(line, sizeof line, "Sw_callback(%d,%d,%d)", set.settings.callback_number, type, surface);
  return run(line);
}

int on_change(int, int key, double value) {
  const int e = key - first_key;
  if (e < 0 || e >= set.count) return 0;
  variable_record& v = set.entries[static_cast<size_t>(e)];
  if (v.configuration >= 1) current_configuration = v.configuration;
  write_variable_value(v, value);
  current_configuration = 1;
  if (const int status = lens_setup(); status != 0) return status;
  if (const int status = user_callback(v.type, v.surface); status != 0) return status;
  const int kept = gfx_output_window;
  const int status = redraw(false);
  if (kept > 0) gfx_select_window(kept, 0, 0, 0, 0);
  return status;
}

std::string caption_of(const variable_record& v) {
  char caption[96];
  if (num_configurations > 1 && v.configuration >= 1)
    std::snprintf(caption, sizeof caption, "%s %2d (CF %2d)", v.name, v.surface, v.configuration);
  else std::snprintf(caption, sizeof caption, "%s %2d", v.name, v.surface);
  return caption;
}

// A slider spans the parameter's value plus or minus its half-range.
double half_range(variable_record& v) {
  if (v.upper_bound != 0) return v.upper_bound;
  if (v.type == 1 || v.type == 5 || v.type == 6) return 0.1;
  if (v.type == 2 || v.type == 3 || decentre_type(v.type)) return 10;
  default_variable_step(v);
  return axis_nice_scale(1000 * v.step, 1);
}

}  // namespace

slider_set_state& slider_set() { return set; }

void slider_set_clear_entry(int i) {
  variable_record& v = set.entries[static_cast<size_t>(i)];
  v = variable_record{};
  std::strcpy(v.name, "?");
  set.labels[static_cast<size_t>(i)] = "?";
}

void slider_set_describe_entry(int i) {
  variable_record& v = set.entries[static_cast<size_t>(i)];
  const std::string name = variable_type_name(v.type, v.sub_index);
  std::snprintf(v.name, sizeof v.name, "%s", name.empty() ? "?" : name.c_str());
  set.labels[static_cast<size_t>(i)] = name.empty() ? "?" : name;
  v.value = read_variable_value(v.type, v.surface, v.sub_index);
}

void slider_set_clear_from(int count) {
  for (int i = count; i < slider_set_capacity; ++i) slider_set_clear_entry(i);
}

void slider_set_follow_surfaces(int n, int step) {
  for (int i = 0; i < set.count; ++i) {
    variable_record& v = set.entries[static_cast<size_t>(i)];
    if (v.type == 0 || v.surface < n) continue;
    if (step < 0 && v.surface == n) {
      slider_set_clear_entry(i);
      slider_remove_by_key(first_key + i);
      continue;
    }
    v.surface += step;
    slider_rename_by_key(first_key + i, caption_of(v));
  }
}

int slider_set_load(const std::string& name) { return load(name, false); }

int slider_set_load_prompted() {
  ccl_value answer{};
  if (const int status = ccl_prompt_argument(name_descriptor, answer); status != 0) return status;
  return load(text_of(&answer), true);
}

namespace {

// A missing file only names the set (for saving) unless the name was chosen from the files.
int load(const std::string& name, bool must_exist) {
  const std::string path = slider_set_path(private_directory, name);
  if (path.empty()) return refuse_name(name);
  std::error_code error;
  if (!must_exist && !std::filesystem::exists(path, error)) {
    set.name = name;
    return 0;
  }
  int refused = 0;
  std::FILE* file = open_user_file(path, refused, message_cannot_read);
  if (!file) return prepared(refused, path);
  std::string text(file_size_limit + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool read = !std::ferror(file);
  std::fclose(file);
  if (!read) return prepared(message_cannot_read, path);
  if (text.size() > file_size_limit) return refuse(path, "too large");
  slider_set_settings loaded;
  std::string reason;
  if (!parse_slider_set(text, loaded, reason)) return refuse(path, reason);
  for (const slider_set_file_entry& e : loaded.entries)
    if (const std::string fault = entry_fault(e); !fault.empty()) return refuse(path, fault);

  set.settings = loaded;
  set.count = static_cast<int>(loaded.entries.size());
  set.name = name;
  for (int i = 0; i < slider_set_capacity; ++i) {
    slider_set_clear_entry(i);
    if (i >= set.count) continue;
    const slider_set_file_entry& e = loaded.entries[static_cast<size_t>(i)];
    variable_record& v = set.entries[static_cast<size_t>(i)];
    v.surface = e.surface;
    v.configuration = e.configuration;
    v.type = e.type;
    v.sub_index = e.sub_index;
    if (v.type != 0) slider_set_describe_entry(i);
  }
  return 0;
}

}  // namespace

int slider_set_save() {
  const std::string path = slider_set_path(private_directory, set.name);
  if (path.empty()) return refuse_name(set.name);
  slider_set_settings out = set.settings;
  out.entries.clear();
  for (int i = 0; i < set.count; ++i) {
    const variable_record& v = set.entries[static_cast<size_t>(i)];
    out.entries.push_back({static_cast<std::int16_t>(v.surface), static_cast<std::int16_t>(v.configuration),
                           static_cast<std::int16_t>(v.type), static_cast<std::int16_t>(v.sub_index)});
  }
  if (std::string problem; !platform::writable_user_folder(std::filesystem::path(path).parent_path().string(),
                                                           "slider set folder", problem)) {
    // The folder refused has been said in its box; the write into it is not permitted.
    show_box_printf("%s", problem.c_str());
    return refuse_write(path, EACCES);
  }
  if (!platform::save_file(path, format_slider_set(out))) return refuse_write(path, errno);
  msg_box(message_saved, {set.name.c_str()});
  return 0;
}

int slider_set_show() {
  bool any = false;
  for (int i = 0; i < set.count; ++i) any = any || set.entries[static_cast<size_t>(i)].type != 0;
  if (!any) return message_no_parameter;
  const int kept = gfx_output_window;
  const int choice = set.settings.plot_choice;
  set.lens_decentred = false;
  for (int k = 0; k <= image_surface; ++k)
    set.lens_decentred = set.lens_decentred || surface_array[k].coordinate_record;
  if (choice < 12 && num_configurations == 1) gfx_window_close(plot_window);
  if (choice == 10) gfx_window_close(lens_window);
  for (int i = 0; i < set.count; ++i) {
    variable_record& v = set.entries[static_cast<size_t>(i)];
    if (v.type == 0) continue;
    const double d = half_range(v);
    v.upper_bound = d;
    if (std::abs(d) > 1e-40)
      slider_define(slider_real_stepped, set.settings.track ? 1 : 0, first_key + i, caption_of(v), &on_change,
                    v.value - d, v.value + d, v.value, 0, "");
  }
  // The procedure hears the last entry with a parameter, never the empty one after it.
  const variable_record* last = nullptr;
  for (int i = 0; i < set.count; ++i)
    if (set.entries[static_cast<size_t>(i)].type != 0) last = &set.entries[static_cast<size_t>(i)];
  user_callback(last->type, last->surface);
  slider_window_arrange();
  const int status = redraw(true);
  if (kept > 0) gfx_select_window(kept, 0, 0, 0, 0);
  // Beside the first lens window: its plot, or the second configuration's lens.
  const bool other = choice >= 12 || num_configurations > 1;
  if (choice >= 11 && choice <= 16) place_windows_with_sliders(lens_window, other ? plot_window : 0);
  return status;
}

int slider_window_reopen(const std::string& name) {
  if (const int status = slider_set_load(name); status != 0) return status;
  set.lens_file = pref_string(pref_lens_file);
  if (const int status = lens_setup(); status != 0) return status;
  slider_set_raise_configurations();
  return slider_set_show();
}

void slider_set_raise_configurations() {
  for (int i = 0; i < set.count; ++i) {
    const variable_record& v = set.entries[static_cast<size_t>(i)];
    if (v.type != 0) num_configurations = std::max<std::int32_t>(num_configurations, v.configuration);
  }
  num_configurations = std::min<std::int32_t>(num_configurations, slider_set_configuration_limit);
}

const slider_set_settings& slider_set_current() { return set.settings; }
int slider_set_entry_count() { return set.count; }
const variable_record& slider_set_entry(int i) { return set.entries[static_cast<size_t>(i)]; }

void slider_set_reset() {
  set = slider_set_state{};
  slider_set_clear_from(0);
}
