#pragma once
// The graphics windows as the rest of the program sees them: one record and one display
// list per window, the output window that drawing goes to, and the drawing primitives.
// Every primitive appends items to the output window's display list while it draws; a
// window is repainted only by replaying that list.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/GlContext.h"
#include "Platform/Messages.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/glyph_strokes.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace platform {
class Bitmap;
class DeviceContext;
}  // namespace platform

constexpr int gfx_window_count = 35;  // 0 unused, 1..33 graphics windows, 34 the preview
constexpr int gfx_preview_window = 34;
constexpr int gfx_slot_offset = first_graphics_slot - 1;  // window-table slot = window number + 6

// Viewport (fractions of the window, y upwards, extra = default text height in tenths)
// or user window (user limits, extra = the equal-scale flag).
struct gfx_view_rect {
  double x_min = 0;
  double x_max = 1;
  double y_min = 0;
  double y_max = 1;
  int extra = 0;
};

using gfx_mouse_callback = void (*)(double, double, double, double);

struct graphics_window_record {
  double scale_x = 0, scale_y = 0, offset_x = 0, offset_y = 0;
  double current_x = 0, current_y = 0;
  double aspect = 0.625;
  // The display list: 16-bit words; list_end is the word offset of the terminating zero,
  // list_mark -1 when there is no mark, list_limit = capacity - 2.
  int16_t* list_start = nullptr;
  int list_end = 0;
  int list_mark = -1;
  int list_limit = 0;
  int list_capacity = 0;
  platform::Window window = platform::no_window;
  platform::DeviceContext* dc = nullptr;  // the window's canvas context
  // A window the shell did not make draws into a canvas of its own.
  std::shared_ptr<platform::Bitmap> own_canvas;
  std::shared_ptr<platform::DeviceContext> own_dc;
  int width_px = 0;
  int height_px = 0;
  gfx_view_rect viewport;
  gfx_view_rect user_window;
  gfx_view_rect mark_viewport;
  gfx_mouse_callback mouse_callback = nullptr;
  int mark_equal_scale = 0;
  int colour = 1;
  int line_style = 0;
  int fill_colour = 0;
  int stored_command = -1;
  int stored_arg_count = 0;
  std::unique_ptr<platform::GlContext> gl_context;
  bool gl_context_failed = false;  // reported once; the window draws on without OpenGL
  int gl_list_count = 0;
  int gl_glyph_lists = 0;
  int16_t precision_shift = 18;
  int16_t zoom = 1000;
  int16_t zoom_centre_x = 5000;
  int16_t zoom_centre_y = 5000;
  std::string redraw_command;
  // The stored command's argument values by position (type 0: its definition default).
  std::vector<ccl_value> stored_args;
  bool held = false;
  bool swap_colours = false;
  bool attached = false;
  // Set when the list could not grow: the picture misses items (export warns).
  bool incomplete = false;
  // Bumped by every change of the list, for the headless dump.
  unsigned list_version = 0;
  // A picture drawn from the lens keeps a digest of the parts of the lens it shows (a mask of
  // the lens files' picture parts) as they were drawn; once they differ the picture is stale
  // until it is drawn again.
  bool shows_lens = false;
  bool lens_stale = false;
  unsigned lens_parts = 0;
  std::uint64_t lens_digest = 0;
};

extern std::array<graphics_window_record, gfx_window_count> gfx_windows;
extern int gfx_output_window;
extern graphics_window_record* gfx_cur;
extern int gfx_paint_now;
extern int gfx_deferred;
extern int gfx_replaying;
// Where the replay and painting draw; null: nothing is painted.
extern platform::DeviceContext* gfx_paint_target;

// Display-list item codes.
enum : int {
  gfx_item_colour = 0x0800,
  gfx_item_viewport = 0x1000,
  gfx_item_text_settings = 0x1800,
  gfx_item_text = 0x2000,
  gfx_item_markers = 0x2800,
  gfx_item_dots = 0x3000,
  gfx_item_equal_scale = 0x3800,
  gfx_item_fill_viewport = 0x4000,
  gfx_item_polyline = 0x4800,
  gfx_item_plot_text = 0x5000,
  gfx_item_rotated_text = 0x5800,
  gfx_item_line_style = 0x6000,
  gfx_item_fill_colour = 0x6800,
  gfx_item_gl_list = 0x7000,
};

// ---- window records, selection and view
// Initialises record n for a window of the given size drawn through dc (a window's
// canvas context, or any context in tests).
void gfx_window_attach(int n, int width, int height, platform::Window window, platform::DeviceContext* dc);
void gfx_window_detach(int n);
void gfx_window_on_size(int n, int width, int height);
// Makes n the output window (allocating its list on first use); n <= 0 selects none.
platform::DeviceContext* gfx_set_output_window(int n);
// mode 2 reads, any other sets; kind 1 the viewport, any other the user window. Setting a
// user window with equal limits is refused with -1 and a message, nothing changes.
int gfx_window(int mode, int kind, gfx_view_rect& rect);
void gfx_zoom(double factor, double x, double y);
void gfx_pixel_to_user(double px, double py, double& ux, double& uy);
// Pixel (px, py) of window n as fractions of its whole (unzoomed) picture, y from the top:
// 0, or -1 when the pixel lies outside the window.
int gfx_point_to_unit(int n, double px, double py, double& fx, double& fy);
int gfx_clear(int a);
// n 0: the output window; the preview window is never held or closed.
void gfx_window_hold(int on, int n);
// Closes window n (the output window for 0), unless it is the last open one; the first
// other open window becomes the output window when n was.
void gfx_window_close(int n);
// What the window's caption calls window n, and every message about the window with it:
// "Sketch n", or "Graphics n" once the window keeps a command that draws it again.
std::string gfx_window_name(int n);
void gfx_window_set_callback(gfx_mouse_callback callback);
// The window drawing commands go to: the output window, selecting window 1 when none is.
int gfx_ensure_output_window();
// Selects (creating when needed) graphics window n: the shell's window when it installed
// itself, else a window kept off screen. A negative result is a status, a positive one the
// window slot to bring to the front.
int gfx_select_window(int n, int x, int y, int w, int h);
// The shell's side of graphics windows, installed with its windows: selection, the title
// text (and the caption rebuilt from the record alone), whether a window's slot is shown
// (0: the slider window's) and hiding it. Without them a window kept off screen is
// open from its first selection to its close.
extern int (*gfx_select_window_hook)(int n, int x, int y, int w, int h);
extern void (*gfx_set_title_hook)(int n, const std::string& title);
extern void (*gfx_retitle_hook)(int n);
extern bool (*gfx_window_shown_hook)(int n);
extern void (*gfx_hide_window_hook)(int n);
// The frame's client area, and placing graphics window n (0: the slider window) at an outer
// rectangle in it without activating it: the shell's, installed with its windows.
extern platform::Rect (*gfx_frame_client_hook)();
extern void (*gfx_place_window_hook)(int n, const platform::Rect& outer);
// Windows a and b (b 0: none) side by side in the middle of the frame's client, the slider
// window below them, as wide as both; the layout's first four integers are margins.
struct gfx_slider_layout {
  platform::Rect a, b, sliders;
};
gfx_slider_layout gfx_slider_layout_for(const platform::Rect& frame_client, int slider_height, const int32_t layout[6],
                                        bool beside);
void place_windows_with_sliders(int a, int b);
// Whether graphics window n is open (shown on screen, or attached off screen).
bool gfx_window_open(int n);
// The display list of window n, allocated when missing: 0, or -10 when memory is short.
int gfx_window_allocate_list(int n);
// The window being closed: its paint messages are ignored meanwhile.
extern int gfx_closing_window;
// Attaches window n to a canvas of its own (w x h pixels, 0 for the default size) unless it
// is attached already.
void gfx_attach_own_canvas(int n, int w, int h);

// ---- the preview window (graphics window 34): while the user browses a list of candidates
// (stock lenses), drawing goes to window 34, the candidates are the rows of the browse list
// beside it, and the list's events and clicks in the picture reach one callback.
extern int preview_mode;
// Starts browsing: the window shown and titled, the picture cleared, the browse list
// emptied for the caller's rows (row 0 highlighted), the callback registered and, with a
// level callback, the spreadsheet level of the browse list opened (rows and mode as
// push_sheet_level takes them). While browsing runs a second begin changes nothing.
void preview_window_begin(const std::string& title, browse_callback_fn click_callback, cell_callback level_callback,
                          int level_rows = 0, int level_mode = 0);
// Ends browsing: the print target and the graphics window of before come back.
void preview_window_end();
// A left click at client pixel (x, y) of the picture: the callback hears it as kind 1 in
// user coordinates; a refusal is reported.
void preview_window_on_click(int x, int y);
// The shell's side: shows the preview window in front (creating it on first use).
extern void (*gfx_show_preview_hook)();

// ---- display list
int gfx_dl_ensure(int n);
int gfx_reserve(int n);
void gfx_mark();
void gfx_undo_to_mark();
void gfx_defer_paint();
// Allocation used to grow display lists (tests make it fail).
using gfx_realloc_fn = void* (*)(void*, int32_t, int32_t);
extern gfx_realloc_fn gfx_list_realloc;

// ---- transforms
void gfx_set_aspect(double r);
void gfx_compute_user_transform();
void gfx_compute_pixel_transform(const gfx_view_rect& viewport, int equal);

// ---- primitives (user coordinates)
void gfx_move(double x, double y);
void gfx_move_rel(double dx, double dy);
void gfx_draw(double x, double y);
void gfx_draw_rel(double dx, double dy);
void gfx_position(double& x, double& y);
void gfx_polyline_points(const double* x, const double* y, int n, int c);
void gfx_fill_points(const double* dx, const double* dy, int n, int c);
void gfx_dots(const double* x, const double* y, int n);
void gfx_segments(const double* x, const double* y, int n);
void gfx_fill_viewport();
void gfx_markers(const double* x, const double* y, int n, int kind, double size);
void gfx_marker(int kind, double size);
// Draws and records the text at the current point with the current text settings.
void gfx_text_out(const std::string& text);
// Lowers the size of the next text, when needed, so that the text's longest line spans
// no more than `fraction` of the current viewport's width: a label stays in its cell.
void gfx_fit_text_size(const std::string& text, double fraction);
// The current viewport's default text height over the standard 10 tenths: 1, or more on a
// screen window too small for standard labels to be read.
double gfx_label_scale();
// The text height in tenths that gfx_fit_text_size would set: the one in force, or less.
int gfx_fitted_text_height(const std::string& text, double fraction);
// Records text that goes only into plot files; nothing is drawn.
void gfx_store_plot_text(const std::string& text);
// A line of graphics text as it was laid out: the whole line, the part of it that fitted
// the window, where it starts with its glyph axes, its colour and where its item begins in
// the display list. Pictures are checked against these by tests (a line cut at the window
// edge keeps only its visible part in the display list).
struct gfx_laid_out_line {
  std::string text;
  std::string visible;
  gfx_text_geometry at;
  int colour = 0;
  int list_index = 0;
  int height = 10;                    // the text height in force, tenths of the viewport's character size
  double pixels_x = 1, pixels_y = 1;  // pixels per device unit along x and along y, as drawn
};
extern void (*gfx_text_line_laid_out)(const gfx_laid_out_line& line);

// ---- colours and styles
void gfx_colour(int n);
void gfx_line_style(int n);
void gfx_fill_colour(int n);
// 0, or -251 when a component lies outside 0..255.
int gfx_define_colour(int red, int green, int blue);
int gfx_resolve_colour(int c);
// The colour that the next automatic colour request (gfx_colour(-1)) but `ahead` would give;
// nothing changes.
int gfx_peek_colour(int ahead);
void gfx_set_colour_cycle(const int* table);
void gfx_set_pen_width(int percent);
// Colour table from the shipped colour lists: list 206 on a white background, else 205.
void create_graphics_palette(const std::string& palette_file, bool white_background);

void gfx_layout_set(const int32_t values[6]);
void gfx_layout_get(int32_t values[6]);

// ---- text settings
void gfx_text_font(int code, int angle);
void gfx_text_size(double height, double char_spacing, double line_spacing);
// The text-setting commands 34 (angle, slant), 35 (font code), 36 (height) and 37
// (character and line spacing), with their first two arguments.
int gfx_text_command(int command, double a, double b);

// ---- control labels
// A message text made fit for a dialog's control label: at signs, line breaks and
// backslash-digit escapes become blanks, then trailing blanks and one trailing colon go.
// The number of line breaks it held (a label that ends its row of controls).
int clean_label_text(std::string& text);

// ---- painting
void gfx_replay(platform::DeviceContext& dc, int mode);
void gfx_flush(int a);
void gfx_repaint(int a);
void gfx_window_on_paint(int n);
void gfx_update_ui_state();

// ---- OpenGL
int gfx_gl_list(int a, int n, int glyphs, double xa, double xb, double ya, double yb, double za, double zb);

// ---- whole subsystem
// Installs the preference hooks (colour cycle, pen width, layout) before preferences load.
void gfx_install_services();
// The colour table of the background switch (public palette.txt) and the monochrome switch.
void gfx_apply_display_settings(const std::string& public_folder, bool white_background, bool monochrome);
// The background switch changed while the program runs: the colours of the new background,
// and every shown picture repainted on it.
void gfx_change_background(const std::string& public_folder, bool white_background);
void gfx_reset_subsystem();
