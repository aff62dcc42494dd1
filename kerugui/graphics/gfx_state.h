#pragma once
// The process-wide drawing state of the current output window: the pending polyline, the
// device space and its transforms, the clip rectangle, the text settings and the colour
// tables. Private to the graphics folder.

#include <array>
#include <cstdint>
#include <string>

#include "Platform/Geometry.h"
#include "graphics/gfx_window.h"
#include "graphics/glyph_limits.h"
#include "graphics/glyph_strokes.h"

constexpr int gfx_pending_capacity = 200;
constexpr int gfx_device_range = 32750;

struct gfx_clip_rectangle {
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
};

struct gfx_int_pair {
  int32_t x = 0;
  int32_t y = 0;
};

struct gfx_state_record {
  std::array<gfx_device_point, gfx_pending_capacity + 1> pending{};
  int pending_count = 0;
  int pending_capacity = 0;
  gfx_device_point last_appended;
  gfx_device_point walk_point;
  int walk_outcode = 0;
  int record_off = 0;
  int dl_failed = 0;
  int output_slot = 0;
  gfx_int_pair plot_extent;
  double device_width = 20480;   // 2a
  double device_height = 12800;  // 2b
  int32_t centre_x = 10240;      // a
  int32_t centre_y = 6400;       // b
  int32_t device_min_x = 0, device_max_x = 0, device_min_y = 0, device_max_y = 0;
  gfx_clip_rectangle clip_rect;
  gfx_device_rect view_limits;  // the viewport in device units
  gfx_int_pair plot_offset;
  gfx_int_pair base_scale;
  gfx_int_pair zoom_offset;
  // Where the picture's top left corner lies on the device (a printed page centres it).
  gfx_int_pair pixel_origin;
  gfx_int_pair equal_offset;
  gfx_int_pair pixel_scale;
  double zoom_scale = 1.0 / 262144;
  // Text settings, in the order of text_defaults.
  int text_height = 10;
  int char_spacing = 10;
  int line_spacing = 20;
  int font_family = 0;
  int font_style = 0;
  int font_weight = 0;
  int text_angle = 0;
  int text_slant = 0;
  int text_is_default = 1;
  int cycle_position = 0;
  int pen_width = 100;
  int closed_outline = 0;
};

extern gfx_state_record gfx_state;
// The nine text settings defaults; entry 0 follows the viewport's default text height.
extern std::array<int, 9> text_defaults;
void gfx_load_text_defaults();

// Colours.
extern std::array<platform::Colour, 256> gfx_colour_table;
extern int gfx_colour_count;
extern std::array<int, 256> colour_cycle;
extern bool gfx_monochrome;
extern bool gfx_white_background;
extern int gfx_current_colour;
// What is selected into the context being drawn into (-1: nothing known).
extern int gdi_selected_colour;
extern int gfx_selected_style;
extern int gfx_selected_fill;
// Pen width of replays onto another device (a metafile); 0 the screen's thin pen.
extern int gfx_device_pen_width;

// Plot-file output.
extern int plot_file_fd;
extern bool hpgl2_enabled;
// The pen (1..6) and line type (style 0..4) last written; -1 none yet.
extern int gfx_plot_pen;
extern int gfx_plot_line_type;
struct gfx_plot_output_record {
  std::array<char, 65536> buffer{};  // few writes: each is a call into the system
  int used = 0;
  int column = 0;
  char open_command[3] = {0, 0, 0};
  // A write that fell short: the file was closed and the rest dropped; the plot writer
  // reports it with the system's reason (an error number; EIO for a write cut short).
  bool short_write = false;
  int write_error = 0;
  // The text state last written ("DI", "SR", "ES"; the plotter's defaults after "DF"),
  // and whether the current text goes out as labels.
  int direction_run = 0;
  int direction_rise = 0;
  double relative_width = 0;
  double relative_height = 0;
  double extra_space = 0;
  bool labels = false;
};
extern gfx_plot_output_record plot_output;
void gfx_hpgl_put(const char* text, int mode);
// Writes what the buffer holds (end of a plot file).
void gfx_plot_finish();
// "SP" and "LT" instructions, written only when the pen or line type changes.
void gfx_plot_select_pen(int colour);
void gfx_plot_select_line_type(int style);
void gfx_hpgl_line_break();
// For the text about to be plotted with the geometry g (cell w device units wide per glyph
// unit): labels when the text is upright or turned by a right angle and not slanted, with
// the direction, size and spacing instructions that changed.
void gfx_plot_text_state(const gfx_text_geometry& g, double w, int angle, int slant);
// A label stroke as "PU" to its first cell and "LB" with its characters.
void gfx_plot_label(const gfx_stroke& s);
// A run of device points as "PU" and "PD" instructions; a closed run or one with a fill
// colour becomes a filled polygon when HPGL/2 is on.
void gfx_plot_run(const gfx_device_point* pts, int m, bool closed);
// The coordinate pairs of the "PD" instruction just put, broken into lines as gfx_hpgl_put
// breaks them pair by pair; the last pair ends the instruction.
void gfx_plot_pen_down_pairs(const gfx_device_point* pts, int n);

// Transforms and clipping.
gfx_device_point gfx_user_to_device(double ux, double uy);
// The same conversion taken once for a long run of points (a spot display's thousands of
// dots).
struct gfx_device_transform {
  double scale_x, offset_x, scale_y, offset_y;
  int32_t min_x, max_x, min_y, max_y;
  static double reduce_negative(double v) { return v < 0 ? v - 1 : v; }
  // A point that is no number (a curve of NaN values) goes to the low edge, as one below it.
  static int32_t clamp(double d, int32_t lo, int32_t hi) {
    if (!(d >= lo)) return lo;
    if (d > hi) return hi;
    return static_cast<int32_t>(d);
  }
  gfx_device_point operator()(double ux, double uy) const {
    return {clamp(reduce_negative(ux * scale_x + offset_x), min_x, max_x),
            clamp(reduce_negative(uy * scale_y + offset_y), min_y, max_y)};
  }
};
gfx_device_transform gfx_current_device_transform();
void gfx_viewport_to_device(double fx, double fy, double& dx, double& dy);
void gfx_zoom_offsets(double& g, double& h, double& l);
int gfx_outcode(gfx_device_point p);
platform::Point gfx_device_to_pixel(gfx_device_point p);
// The same conversion taken once for a long run of points.
struct gfx_pixel_transform {
  double scale_x, offset_x, scale_y, offset_y, zoom, zoom_x, zoom_y;
  platform::Point operator()(gfx_device_point p) const {
    return {static_cast<int>((static_cast<double>(p.x) * scale_x + offset_x) * zoom + zoom_x),
            static_cast<int>((static_cast<double>(p.y) * scale_y + offset_y) * zoom + zoom_y)};
  }
};
gfx_pixel_transform gfx_current_pixel_transform();
// Whether p lies inside the clip rectangle (gfx_outcode 0).
inline bool gfx_inside_clip(const gfx_clip_rectangle& c, gfx_device_point p) {
  return p.x >= c.x_min && p.x <= c.x_max && p.y >= c.y_min && p.y <= c.y_max;
}
gfx_int_pair gfx_device_to_plot(gfx_device_point p);
// The same conversion taken once for a long run of points.
struct gfx_plot_transform {
  double offset_x, offset_y, scale_x, scale_y;
  int32_t extent_y;
  gfx_int_pair operator()(gfx_device_point p) const {
    return {static_cast<int32_t>((offset_x + scale_x * p.x) / 32768),
            extent_y - static_cast<int32_t>((offset_y + scale_y * p.y) / 32768)};
  }
};
gfx_plot_transform gfx_current_plot_transform();

// Pending polyline.
void gfx_flush_pending(platform::DeviceContext* dc, int n);
// Takes the pending points and flushes them when there are at least two.
void gfx_end_pending();

// Display-list writing: appends a header and payload after gfx_dl_ensure succeeded.
void gfx_dl_put(int word);
// Appends the points less (dx, dy), x and y in turn.
void gfx_dl_put_points(const gfx_device_point* points, int m, int32_t dx, int32_t dy);
void gfx_dl_terminate();
// Writes a state item (colour, style, fill, equal scale) when it fits.
void gfx_dl_state_item(int code, int value);

// Painting.
void gfx_paint_run(platform::DeviceContext* dc);
void gfx_paint_dots(platform::DeviceContext* dc, const gfx_device_point* pts, int m);
void gfx_select_objects(platform::DeviceContext& dc);
void gfx_paint_pixel_polygon(platform::DeviceContext* dc, const platform::Point* pts, int m);
void gfx_fill_background(platform::DeviceContext& dc);
// The platform painter can come back with the upper halves of the vector registers in use,
// and until they are cleared every scalar floating-point instruction after it runs slowly
// (a spot diagram traced after a painted frame took 1.7 times as long). Called after each
// call that may have painted through it.
void gfx_painter_returned();
platform::Colour gfx_background_colour();
// Output of glyph strokes: clipped ones through the flush without recording.
void gfx_output_strokes(platform::DeviceContext* dc, const std::vector<gfx_stroke>& strokes);

// Text geometry of the current text or marker.
extern gfx_text_geometry gfx_text_geom;
// Draws one line of text from gfx_text_geom's position (escapes included), recording nothing.
void gfx_paint_text_line(platform::DeviceContext* dc, const std::string& line);
void gfx_set_text_geometry_from_settings(const gfx_view_rect& viewport, int equal);
// The default text height of a viewport, in tenths: the one the viewport names, else 10,
// raised on a screen window so small that a capital would come out under
// gfx_legible_capital_pixels (a window of 400 x 250, the size one opens at, takes 14).
constexpr double gfx_legible_capital_pixels = 9;
int gfx_default_text_height(const gfx_view_rect& viewport, int equal);
// The device units of one glyph unit along and across a text line of the given height in
// tenths: from the viewport's share of the window, square in an equal-scale window, and with
// the Graphics_isomorphic_labels switch in a viewport that names its default text height,
// corrected for the output's shape so that a character keeps the stroke font's proportions.
struct gfx_glyph_cell {
  double along, across;
};
gfx_glyph_cell gfx_text_cell(const gfx_view_rect& viewport, int equal, double height);
bool gfx_text_follows_window_shape(const gfx_view_rect& viewport, int equal);
void gfx_marker_cell_for(const gfx_view_rect& viewport, int equal, int s);
extern gfx_device_rect gfx_text_limits;

// OpenGL painting of list k of window n into dc.
void gfx_gl_paint(platform::DeviceContext& dc, int n, int k, bool with_view, const gfx_view_rect& viewport,
                  const double* view);
// Deletes lists first.. of window n (from 1: all, with the outline-glyph lists).
// The width of one character of the windows' outline glyphs, in ems.
double gfx_glyph_advance();
void gfx_gl_delete_lists(graphics_window_record& w, int n, int first = 1);

// A message about window n in a box, the window named as its caption names it.
void gfx_show_message(int number, int n);
// Prepares message `number` about a file for the caller's report; returns status_prepared.
int gfx_report_prepared(int number, const std::string& file_name);
// A picture or plot file that could not be written, with the reason of the system's error:
// status_prepared.
int gfx_report_write_failure(const std::string& file_name, int error);

// Per-window list storage.
void gfx_free_list(graphics_window_record& w);
bool gfx_allocate_list(graphics_window_record& w);
