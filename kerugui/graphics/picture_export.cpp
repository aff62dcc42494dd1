// Where the picture of the current graphics window goes: a file whose kind its extension
// (or the save dialog's file type) chooses, or the printer. Plot files and printing replay
// the display list at the device's resolution; bitmaps copy the window's pixels.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Platform/CommonDialogs.h"
#include "Platform/DeviceContext.h"
#include "Platform/MessageBox.h"
#include "Platform/Printing.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "lens/lens.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

// Routes a picture request to a named file, the save dialog or the printer, with gfx_print as the
// entry point. Both file routes end in gfx_export_file, which picks the writer by kind and, on
// success, records the name and destination in the command language's variables, from where the
// next dialog takes its proposal. Printing instead replays the display list into a print job while
// a gfx_drawing_at_size object lends the current window the size of the printed picture. wmf_kind
// links the dialog to later typed names: it holds the metafile kind last chosen there, which a
// .wmf extension then stands for.
int wmf_kind = gfx_export_placeable_wmf;

namespace {

constexpr int message_saved = -134;
constexpr int message_printed = -135;
constexpr int message_cancelled = -145;
constexpr int message_black_background = -191;
constexpr int message_cannot_write = -1502;
constexpr int descriptor_filter_items = 13;
constexpr const char* save_title = "Print graphics to file";
constexpr int plot_file_capacity = 260;

// Destination 1 means a file, 0 the printer. A variable without an address is skipped, and a name
// longer than 259 characters is cut to leave room for the terminating zero.
void set_plot_output(const std::string& name, int destination) {
  if (auto* file = static_cast<char*>(ccl_app_variables[item_plot_file].address))
    std::snprintf(file, plot_file_capacity, "%s", name.c_str());
  if (auto* where = static_cast<std::int32_t*>(ccl_app_variables[item_plot_destination].address)) *where = destination;
}

// A dot inside a folder name does not count: "a.b/plot" has no extension. The result is also empty
// for "plot.", so has_dot is needed to tell the two cases apart.
std::string extension_of(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

bool has_dot(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The export kinds of the save dialog's file types, from their list: "description,pattern"
// names and kind texts.
struct filter_choice {
  platform::FileFilter filter;
  gfx_export_kind kind;
};

// Reads the list through the shared ccl_list, which the load call fills first. An item such as
// "Bitmap,*.bmp" is split at its first comma into description and pattern; one without a comma is
// left out, so positions here may differ from those in the list.
std::vector<filter_choice> filter_choices() {
  std::vector<filter_choice> out;
  ccl_load_argument_list(descriptor_filter_items);
  for (int i = 0; i < ccl_list_count; ++i) {
    const ccl_list_item& item = ccl_list[static_cast<size_t>(i)];
    const std::string name = item.name ? item.name : "";
    const size_t comma = name.find(',');
    if (comma == std::string::npos) continue;
    const int kind = item.text ? std::atoi(item.text) : 0;
    out.push_back({{name.substr(0, comma), name.substr(comma + 1)}, static_cast<gfx_export_kind>(kind)});
  }
  return out;
}

int ask_and_export() {
  const std::vector<filter_choice> choices = filter_choices();
  platform::FileDialogRequest request;
  request.mode = platform::FileDialogRequest::Mode::save;
  request.title = save_title;
  request.overwrite_prompt = true;
  const std::string last = gfx_plot_file_name();
  const size_t slash = last.rfind('/');
  request.folder = slash == std::string::npos ? current_folder(folder_kind::text) : last.substr(0, slash);
  std::string proposed = slash == std::string::npos ? last : last.substr(slash + 1);
  // The kind must be taken while the name still has its extension, which is cut off below.
  const gfx_export_kind kind = gfx_export_kind_of(proposed);
  for (size_t i = 0; i < choices.size(); ++i) {
    request.filters.push_back(choices[i].filter);
    // The dialog counts file types from 1. If several share the kind, the last one is preselected.
    if (choices[i].kind == kind) request.filter_index = static_cast<int>(i) + 1;
  }
  // The name is proposed without its extension so that the file type picked in the dialog can
  // supply it.
  if (has_dot(proposed)) proposed.resize(proposed.rfind('.'));
  request.file_name = proposed;
  const std::optional<platform::FileDialogResult> answer = platform::file_dialog(request);
  if (!answer) {
    sink::msg_print(message_cancelled);
    return 0;
  }
  std::string path = answer->path;
  // This kind stands only when the dialog reports no usable file type; otherwise the type wins
  // over the typed extension.
  gfx_export_kind chosen = gfx_export_kind_of(path);
  if (answer->filter_index >= 1 && answer->filter_index <= static_cast<int>(choices.size())) {
    const filter_choice& c = choices[static_cast<size_t>(answer->filter_index - 1)];
    chosen = c.kind;
    if (chosen == gfx_export_wmf || chosen == gfx_export_placeable_wmf) wmf_kind = chosen;
    // A name typed without an extension takes the file type's.
    const size_t star = c.filter.patterns.find("*.");
    // From the pattern "*.bmp" this appends ".bmp".
    if (!has_dot(path) && star != std::string::npos) path += c.filter.patterns.substr(star + 1);
  }
  return gfx_export_file(path, chosen);
}

int print_window(int ask) {
  // Recorded before any question is asked, so a cancelled print also leaves the destination at 0.
  // The file name is kept as it was.
  set_plot_output(gfx_plot_file_name(), 0);
  platform::PrintSetup setup = gfx_print_setup();
  if (ask) {
    const std::optional<platform::PrintSetup> chosen = ask_print(setup);
    if (!chosen) {
      sink::msg_print(message_cancelled);
      return 0;
    }
    setup = *chosen;
    // The answer becomes the set-up that the next print starts from.
    gfx_print_setup() = setup;
  }
  graphics_window_record& w = *gfx_cur;
  // Equal flags mean a black background. Answering yes flips swap_colours for this print, no
  // prints the black as it is.
  const bool black_background = gfx_white_background == w.swap_colours;
  bool inverted = false;
  if (black_background) {
    const int answer =
        platform::message_box(platform::no_window, sink::msg_text(message_black_background), ccl_host.program_title,
                              {platform::Buttons::yes_no_cancel, platform::Icon::question, 0});
    if (answer == platform::answer_cancel) {
      sink::msg_print(message_cancelled);
      return 0;
    }
    inverted = answer == platform::answer_yes;
  }
  if (inverted) w.swap_colours = !w.swap_colours;

  int status = 0;
  std::string pdf_file;
  {
    // The picture is placed inside the margins here, on the whole sheet.
    platform::PrintSetup sheet = setup;
    // With the margins left in, the job's page would already exclude them and they would be taken
    // off twice.
    sheet.margins = {0, 0, 0, 0};
    platform::PrintJob job(sheet, ccl_host.program_title);
    if (!job.started()) {
      if (!job.problem().empty()) sink::text_box(job.problem().c_str());
      sink::msg_format(msg_print_failed);
      status = status_prepared;
    } else {
      // The page without margins; the picture takes the share inside the set-up's margins,
      // centred.
      const platform::Rect page = job.page_rect();
      const double mm_per_pixel = 25.4 / job.dots_per_inch();
      // A scale of 100 gives percentages. A sheet of 210 by 297 mm with 10 mm margins yields about
      // 90.48 and 93.27; at 2480 pixels across, the picture is 2244 wide and starts at 118.
      const gfx_page_fit fit =
          gfx_print_page_fit(static_cast<int>(std::lround(page.width() * mm_per_pixel)),
                             static_cast<int>(std::lround(page.height() * mm_per_pixel)), setup.margins, 100);
      const int width = static_cast<int>(fit.sx * page.width() / 100 + 0.5);
      const int height = static_cast<int>(fit.sy * page.height() / 100 + 0.5);
      const platform::Point origin{static_cast<int>(page.width() * (100 - fit.sx) / 200 + 0.5),
                                   static_cast<int>(page.height() * (100 - fit.sy) / 200 + 0.5)};
      {
        // The inner block restores the window's own size before the job is ended.
        const gfx_drawing_at_size sized(width, height, origin);
        platform::DeviceContext& dc = job.dc();
        // Tested again because the flip above may have made the background white, which needs no
        // fill. Only the picture's rectangle is filled, not the margins.
        if (gfx_white_background == w.swap_colours)
          dc.fill_rect({origin.x, origin.y, origin.x + width, origin.y + height},
                       platform::Brush{false, platform::rgb(0, 0, 0)});
        gfx_replay(dc, 0);
      }
      if (job.end()) {
        if (job.into_new_file()) pdf_file = job.output_file();
      } else if (job.write_error()) {
        sink::msg_format(message_cannot_write, job.output_file().c_str(),
                         write_failure_reason(job.output_file(), job.write_error()).c_str());
        status = status_prepared;
      }
    }
  }
  // Undoes the flip on the failure paths too, so nothing between the two flips may return early.
  if (inverted) w.swap_colours = !w.swap_colours;
  // Printed into a file (no printer to print on): the user is told where it is.
  if (status == 0 && !pdf_file.empty())
    sink::msg_print(message_saved, gfx_window_name(gfx_output_window).c_str(), pdf_file.c_str());
  else if (status == 0) sink::msg_print(message_printed, gfx_window_name(gfx_output_window).c_str());
  return status;
}

}  // namespace

// Needs a current window. The old size and paint flag are saved in the initialisers, before the
// body overwrites them, and the pixel transform is recomputed from the new size. gfx_paint_now is
// set because drawing calls such as gfx_dots paint only while it is on.
gfx_drawing_at_size::gfx_drawing_at_size(int width, int height, platform::Point origin)
    : width_(gfx_cur->width_px), height_(gfx_cur->height_px), paint_now_(gfx_paint_now) {
  graphics_window_record& w = *gfx_cur;
  w.width_px = width;
  w.height_px = height;
  gfx_state.pixel_origin = {origin.x, origin.y};
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  gfx_paint_now = 1;
}

// Writes the saved size back into whatever window is current now, so gfx_cur must not change
// during the object's life. The origin returns to zero, not to an earlier value, so these objects
// do not nest.
gfx_drawing_at_size::~gfx_drawing_at_size() {
  graphics_window_record& w = *gfx_cur;
  gfx_paint_now = paint_now_;
  gfx_state.pixel_origin = {0, 0};
  w.width_px = width_;
  w.height_px = height_;
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  gdi_selected_colour = -1;
}

// One set-up shared by the whole program, returned by reference so that callers can change it.
// Margins are in hundredths of a millimetre, so it starts with 10 mm on each side.
platform::PrintSetup& gfx_print_setup() {
  static platform::PrintSetup setup = [] {
    platform::PrintSetup s;
    s.margins = {1000, 1000, 1000, 1000};
    return s;
  }();
  return setup;
}

std::string gfx_plot_file_name() {
  const auto* file = static_cast<const char*>(ccl_app_variables[item_plot_file].address);
  return file ? file : "";
}

int gfx_plot_destination() {
  const auto* where = static_cast<const std::int32_t*>(ccl_app_variables[item_plot_destination].address);
  return where ? *where : 0;
}

// Case is ignored. A name without a dot becomes a placeable metafile, while an unknown or empty
// extension, as in "plot.", becomes a plot file.
gfx_export_kind gfx_export_kind_of(const std::string& file_name) {
  if (!has_dot(file_name)) return gfx_export_placeable_wmf;
  const std::string e = extension_of(file_name);
  if (strcasecmp(e.c_str(), "bmp") == 0) return gfx_export_bmp;
  if (strcasecmp(e.c_str(), "rle") == 0) return gfx_export_rle;
  if (strcasecmp(e.c_str(), "png") == 0) return gfx_export_png;
  if (strcasecmp(e.c_str(), "wmf") == 0) return static_cast<gfx_export_kind>(wmf_kind);
  if (strcasecmp(e.c_str(), "emf") == 0) return gfx_export_emf;
  return gfx_export_hpgl;
}

// Sizes come in millimetres and margins in hundredths of one, hence the factor 100. Both sizes
// must be above zero, as they are divided by.
gfx_page_fit gfx_print_page_fit(int width_mm, int height_mm, const platform::Rect& m, int scale) {
  const double w = width_mm * 100.0;
  const double h = height_mm * 100.0;
  return {scale * (w - m.left - m.right) / w, scale * (h - m.top - m.bottom) / h};
}

int gfx_export_file(const std::string& file_name, gfx_export_kind kind) {
  if (shipped_file_kept(file_name)) return status_cancelled;
  // An incomplete display list only brings a message; the export still goes ahead.
  if (gfx_cur && gfx_cur->incomplete) gfx_show_message(msg_display_list_full, gfx_output_window);
  int status = 0;
  switch (kind) {
    case gfx_export_hpgl: status = gfx_write_hpgl(file_name); break;
    case gfx_export_bmp: status = gfx_write_bmp(file_name); break;
    case gfx_export_rle: status = gfx_write_rle(file_name); break;
    case gfx_export_png: status = gfx_write_png(file_name); break;
    // The second argument selects the metafile form: 0 plain, 1 placeable, 2 enhanced.
    case gfx_export_wmf: status = gfx_metafile(file_name, 0); break;
    case gfx_export_placeable_wmf: status = gfx_metafile(file_name, 1); break;
    case gfx_export_emf: status = gfx_metafile(file_name, 2); break;
    case gfx_export_none: break;
  }
  // A failed export leaves the recorded name and destination as they were.
  if (status != 0) return status;
  set_plot_output(file_name, 1);
  sink::msg_print(message_saved, gfx_window_name(gfx_output_window).c_str(), file_name.c_str());
  return 0;
}

int gfx_print(int to_file, int ask, const std::string& file_name) {
  // The functions called below use gfx_cur without a check of their own and rely on this one.
  if (!gfx_cur || gfx_output_window < 1) return status_no_export_window;
  // Comes before every route, so that unfinished drawing is completed before the picture is taken.
  gfx_end_pending();
  // Pictures go where text files go: a bare name into the current text folder, never into
  // whatever folder the program was started from.
  if (to_file && !ask && !file_name.empty()) {
    if (!valid_file_name(file_name, file_name_use::made)) return refuse_file_name(file_name);
    const std::string path = path_in_folder(current_folder(folder_kind::text), file_name);
    if (typed_replace_declined(path)) return status_cancelled;
    return gfx_export_file(path, gfx_export_kind_of(file_name));
  }
  // Also reached when no question was wanted but the name is empty: the dialog then has to supply
  // one.
  if (to_file) return ask_and_export();
  return print_window(ask);
}
