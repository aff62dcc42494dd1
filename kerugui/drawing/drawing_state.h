// What the lens drawing keeps between its routines: the drawing state (range, distances,
// view, extent, scale, options), the view matrix, the outlines of the surface being drawn
// and the one before it, the work buffers and the CAD output routing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lens/lens.h"

struct lens_drawing_state {
  int first_surface = 0, last_surface = 0;
  int ray_first_surface = 0, ray_last_surface = 0;
  double initial_distance = 0, final_distance = 0;
  double extent_left = 0, extent_right = 0, extent_bottom = 0, extent_top = 0;
  double extent_aspect = 0;
  double shift_h = 0, shift_v = 0;
  int axis_h = 0, axis_v = 1;
  double drawing_scale = 0, window_scale = 0;
  bool scale_fixed = false;
  double viewport_fraction = 1.0;
  int view_kind = 0;  // 0 before the first drawing
  int view_elevation = 0, view_azimuth = 0;
  int arc_mode = 4, arc_first_step = 0, arc_last_step = 0;
  bool same_view = false, all_surfaces = false, both_profiles = false, element_edges = true;
  bool full_aperture_rims = false, mark_stop = false, hatch_mirrors = false;
  bool drawing_failed = false;
};
extern lens_drawing_state drawing;
// The command that draws into the lens drawing (slot 262 with draw_lens).
constexpr int command_draw_into = 855;
extern double lens_view_matrix[9];

// The drawing's output: 0 screen, 2 DXF, 3 IGES.
enum cad_mode : int { cad_screen = 0, cad_dxf = 2, cad_iges = 3 };
extern int cad_output_mode;
// The text of the DXF file being written (null outside an export). The export command owns
// it and writes it to disk only when the whole drawing succeeded.
extern std::string* cad_file;
extern int cad_layer;
// The CAD layers are numbered 0 to 7 and taken in turn.
constexpr int cad_layer_count = 8;
extern double cad_last_point[3];
extern bool cad_polyline_open;
extern int cad_polyline_vertices;

using point3 = std::array<double, 3>;

void cad_polyline_start(const point3& p);
void cad_polyline_vertex(const point3& p);
void cad_polyline_end();
void draw_segment_arrow(const point3& p1, const point3& p2, double length);
// The surface a drawing polygon's vertex (1-based number) belongs to, or -1 when there is none
// to place it in: beyond the image surface, before the object surface, or a vertex number the
// polygon does not hold.
int polygon_vertex_surface(const drawing_polygon_record& p, int owner, int number);
// The arrowhead of a segment from a to b in the view: its tip at the middle, its two barbs
// 30 degrees off the segment on b's side, so that it points back to a.
struct arrow_barbs {
  bool drawn = false;
  double tip[2]{}, first[2]{}, second[2]{};
};
arrow_barbs segment_arrow_barbs(double ax, double ay, double bx, double by, double length);
std::string cad_int_text(int n);
std::string cad_number_text(double v);
// The same texts written at out, for writers that format many numbers: out has room for
// cad_text_room characters; the end of the text is returned.
constexpr std::size_t cad_text_room = 32;
char* cad_int_chars(int n, char* out);
char* cad_number_chars(double v, char* out);

// DXF writer operations: 0 start of file, 12 end of polyline, 13 end of file.
void dxf_writer(int op);
void dxf_comment(const std::string& text);

// The view.
void build_lens_view_matrix();
point3 apply_lens_view(const point3& p);
const char* lens_unit_name(double unit_mm);
void draw_lens_labels();
// The label-block numbers of a plain system: 0 not plain, 1 focal (d, c), 2 afocal (e).
struct label_numbers {
  int kind = 0;
  double first = 0, second = 0;
  int sign = 1;  // -1 after an odd number of mirrors
};
label_numbers lens_label_numbers();

// Work buffers: the 10-degree sine and cosine table and the aperture-rim points.
struct angle_pair {
  double s, c;
};
extern std::array<angle_pair, 37> angle_table;
extern double rim_points[6][3];
int lens_drawing_alloc();
void draw_aperture_rim(int shape, int first_index, int last_index);

// The surface being drawn and its outline.
struct surface_outline {
  const surface_record* surface = nullptr;
  int number = 0;
  const special_aperture* clear_aperture = nullptr;
  const special_aperture* obstruction = nullptr;
  bool edge_to_previous = false;
  bool joins_next = false;
  double points[5][3]{};
  double obstruction_points[5][3]{};
};
extern int drawing_surface;
extern surface_outline current_outline, previous_outline;
extern int profile_halves[4];
extern int highlight;
// Fills current_outline for surface s: its clear aperture or radius, its obstruction, and
// whether it joins the next surface.
void build_outline(int s);

// A surface's local point in global coordinates.
point3 local_to_global(int surface, double x, double y, double z);
double surface_sag(int surface, double x, double y);
double index_after(int surface, int wavelength);
// Index of the medium in front of surface s: after the nearest earlier surface without TIR.
double index_before(int surface, int wavelength);
bool reflects(int surface);

int surface_not_drawn();
void update_direction_parity();
extern int direction_reversed;
bool surface_joins_next(int s);
// The drawing order of the ray drawing and the extent: advances drawing_surface; 0 at the end.
int next_drawing_surface();
bool drawing_surface_skippable();

void draw_lens_surfaces();
void draw_surface_profile(int axis, double curvature, int hatch_side);
// Steps of one half-profile: its end coordinate h, the curvature, shape and hatch.
int profile_steps(double h, double curvature, bool sampled_shape, bool hatched, int points_per_profile);
void draw_element_edge(int index);
int lens_drawing_extent();
void draw_aperture_stop_marker();

// Ray drawing.
extern bool arrows_suppressed;
// Whether rays drawn from first drawn surface f start at their object point: with an
// extended aperture and an object near surface 1, the drawing starts that far in front.
bool rays_drawn_from_object_point(int f);
int draw_default_rays();
void draw_ray_fan(double fby, double fbx, int count, double first, double last, double fixed, int wavelength,
                  bool fan_in_x);
void draw_fan_through_window(double fby, double fbx, int count, double first, double last, double fixed, int wavelength,
                             bool fan_in_x);

// The built-ins: the drawing (853 and 855), its short form, the ray command and the exports.
int run_draw_lens();
int draw_lens_by_kind();
int draw_rays_command();
int export_dxf_command();
int export_iges_command();
int export_step_command();
// The user window of the drawing shown (before the equal-scale widening): the extent
// about its centre, moved by the shift and enlarged by the scale.
struct gfx_view_rect;
gfx_view_rect drawing_user_window();
void set_drawing_user_window();
void shrink_viewport(bool shrink);

// Drawing-conditions fields by name.
struct drawing_conditions_view {
  double dlid, dlfd, dlxs, dlys;
  int dlva, dlha, dlap, dlri, dlsp, dlrs, dlnf, dlcv, dlav, dlfs, dlls, dlpp;
  int dlas, dlhr;
};
drawing_conditions_view current_drawing_conditions();
void set_cad_coordinate_mode(int mode);
