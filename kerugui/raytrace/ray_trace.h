// The exact ray: its record, its start, the step from surface to surface and the whole
// trace of one ray.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lens/lens.h"
#include "raytrace/surface_geometry.h"

// Ray failure codes (message numbers).
constexpr int ray_off_object_surface = -3180;
constexpr int ray_missed = -3181;
constexpr int ray_grating_failed = -3182;
constexpr int ray_phase_failed = -3183;
constexpr int ray_obscured = -3185;
constexpr int ray_total_reflection = -3186;
constexpr int ray_aim_failed = -3187;
constexpr int ray_outside_aperture = -3188;
constexpr int ray_tir_refracted = -3222;

// Real pupil limits of one wavelength, in fractional pupil coordinates.
struct pupil_bounds {
  double x_low, x_high, y_low, y_high;
  double area_ratio;
};

// The chief ray's image-space frame: origin, rotation (row by row) and its kind.
struct ref_frame {
  double origin[3];
  double rotation[9];
  byte_t kind;
};

struct ray_record {
  double fbx, fby, fbz;  // fractional field; explicit start: the point
  double fxrf, fyrf;     // fractional pupil; explicit start: K and L
  double pos[3];         // in the frame of the surface last reached
  double dir[3];
  double segment;  // path from the previous surface
  double intensity;
  const double* index_in;    // per wavelength, medium after the last surface
  const double* index_prev;  // per wavelength, medium in front of it
  std::int32_t surface;
  std::int32_t wavelength;  // 0-based
  std::int32_t error;
  double result[6];
  double ref_sphere_radius;
  double start_m;    // explicit start: M
  double normal[3];  // not normalised
  double normal_len2;
  double opl;
  double opd;
  double chroma_path;
  double cos_incidence;
  double bend_term;
  double return_matrix[9];
  double return_offset[3];
  double pupil_req[2];
  double pupil_eff[2];
  double grin_index;
  const double* medium_in;  // per-wavelength internal transmission of the medium now
  const double* medium_prev;
  pupil_bounds* pupil_bounds_table;
  ref_frame* chief_ray_frame;
  std::int16_t msg_surface_offset;
  std::int16_t return_state;
  std::int16_t grin_state;
  std::int16_t grin_surface;
  std::int16_t wall_state;  // light pipe: 0 none, -1 armed, 1 inside, 2 just left
  byte_t mode;              // 0 .. 8
  byte_t reversed;          // odd number of reflections
  byte_t probe;
  byte_t check_apertures;
  byte_t return_kind;
  byte_t chief_flags[3];
  byte_t reverse;  // passes the surfaces against the lens direction
};

extern ray_record chief_ray;
extern double ref_ray_settings[5];  // FBX, FBY, FBZ, FXRF, FYRF
// Non-zero while the reference ray fixes where it starts: the object point is then shown
// but cannot be edited.
extern std::int32_t ref_ray_start_mode;
extern sag_normal object_point_sag;
extern double inv_object_distance;
extern double differential_ray_data[24];
extern byte_t trace_differentials;
extern byte_t ray_errors_quiet;
extern byte_t chief_ray_busy;
// Set while a ray typed by its field and pupil coordinates starts: it is aimed at the
// paraxial entrance pupil as in ray-aim mode 0, without the reference ray's pupil offset
// and without the paraxial start's mapping into the real pupil limits.
extern byte_t entrance_pupil_start;
// Surface numbers in tracing order (skip links followed), for rays traced backwards.
extern std::vector<std::int16_t> surface_sequence;
// Index of the medium a ray left when it entered a gradient medium.
extern double saved_grin_index;
// Points of the last drawing ray (mode 3) inside a gradient medium, in the medium's frame.
extern std::vector<std::array<double, 3>> grin_path_points;
// While set, the trace through a gradient medium appends the ray as it stands after each
// full step inside it (point and direction in the medium's frame, and grin_index); the
// steps that close in on the next surface are not kept.
extern std::vector<ray_record>* grin_step_log;

// Where mode-1 failure messages go: message number and surface number. Text output
// installs its message printer; until then the messages go nowhere.
using ray_message_printer = void (*)(int code, int surface);
extern ray_message_printer ray_failure_printer;

// Back to the state of a fresh program (tests).
void reset_ray_trace();

// Records failure code at the ray's surface and reports it by the ray's mode.
void report_ray_failure(ray_record& ray, int code);

void start_ray_explicit(ray_record& ray);
void start_ray(ray_record& ray, const ray_record* ref);
void step_ray_surface(ray_record& ray);
void interact_ray_surface(const surface_record& surface, ray_record& ray);
void trace_ray(ray_record& ray);

// Frame changes; the flag also turns differential_ray_data.
int ray_to_decentred_frame(const decentre_tilt_record& rec, ray_record& ray, int with_differentials);
void ray_from_record_frame(const decentre_tilt_record& rec, ray_record& ray, int with_differentials);
// The inverses of the first two: out of a decentred frame, and into a record's frame.
void ray_from_decentred_frame(const decentre_tilt_record& rec, ray_record& ray);
void ray_into_record_frame(const decentre_tilt_record& rec, ray_record& ray);
void ray_bend_rotation(const decentre_tilt_record* rec, ray_record& ray, int with_differentials);
// The inverse of the bend rotation: the second turn only, no decentre and no tilt offset.
void ray_undo_bend_rotation(const decentre_tilt_record& rec, ray_record& ray);

// Image-space data of a ray relative to the chief ray (intercepts, slopes, OPD); the copy
// makes the reference-sphere correction only while its switch is set.
void relate_ray_to_chief_ray_copy(ray_record& ray, int sphere_correction);
// relate_ray_to_chief_ray_copy(ray, 1) on each ray without an error but of mode 8, in one pass;
// none of the rays may be the chief ray.
void relate_rays_to_chief_ray(std::span<ray_record> rays);
// The chief ray's reference-sphere radius from its field derivatives or last segment.
void chief_ray_reference_sphere();
// The ray's extra frame (return_matrix row by row, return_kind) applied to a point.
void apply_ray_frame_to_point(const ray_record& ray, double& x, double& y, double& z, int add_offset);
int ref_frame_rotate(const ref_frame& frame, double& x, double& y, double& z);
// Unit direction whose x-z and y-z projections make the angles a and b with the z axis.
void angles_to_direction(double a, double b, double& x, double& y, double& z);
// atan2(a, b), but 0 whenever a is 0.
double slope_angle(double a, double b);
// Set when a ray's image point lay beyond the reach of the reference sphere.
extern byte_t ref_sphere_missed;

// Linear aiming model of the start (scale x, scale y, cross x, cross y, offset x, offset y),
// the key it was built for, and the mark that it must be rebuilt before use.
extern double aim_scale[6];
extern double aim_model_key[3];
extern std::int32_t aim_model_stale;
// Direction cosines of the field direction in object space (object at infinity).
extern double wide_angle_direction[3];
// The chief ray of ref_ray_settings aimed at its reference-surface point and traced into
// chief_ray (0, -3187, or -3211 for an off-axis field with the SASD source); the same for a
// given pupil point and mode with the field already in chief_ray; the aiming trace both use;
// and a mode-7 ray aimed at its FXRF, FYRF times the reference surface's aperture.
int trace_chief_ray();
int trace_chief_ray_at(double px, double py, int mode);
int aim_chief_ray(double px, double py, int mode);
void trace_aimed_ray(ray_record& ray);
// The chief ray's frame is in force (chief-ray coordinates on and a frame built): then a
// focus shift runs along the frame's axis, scaled by its z-z element; else by 1.
bool chief_frame_active();
double chief_frame_cz();
// Where the chief ray meets the image plane moved by focus shift z (lens units, as the
// commands take it), from its point at nominal focus, in the image frame of the spot rays;
// (0, 0) in an afocal system. Every result taken about the chief ray at a focus shift, and
// every reference sphere that moves with it, takes its point from here.
struct image_offset {
  double x = 0, y = 0;
};
image_offset chief_ray_point_at_focus(double z);
// Ray-aim mode 2: the real pupil limits of every wavelength into the chief ray's
// pupil_bounds_table (-1, 1, -1, 1 and area ratio 1 when a limit is not found).
void compute_real_pupil_limits();

// Backward trace for wide-angle aiming. surface_sequence from the current skip links; one
// step back to the previous surface of the sequence with the interaction in front of it; a
// ray from the point (u, v) x AP of surface b towards the aim point (p, q) x AP traced back
// to surface 1, where it ends with its direction reversed; and the Newton searches of the
// aim point for a finite object point and for the field direction wide_angle_direction.
void build_surface_sequence();
int step_ray_back(ray_record& ray);
int trace_back_from_surface(ray_record& ray, int b, double u, double v, double p, double q);
int aim_back_finite_object(ray_record& ray, double x0, double y0, double z0, double px, double py, double& p,
                           double& q);
int aim_back_infinite_object(ray_record& ray, double px, double py, double& p, double& q);

// Rays given explicitly (wavelength number from 1, start point, direction, intensity), each
// traced in mode 1 to the last surface; a failed or skipped (intensity 0) ray gives 1e20 in
// all six outputs. Result 0, batch_too_few_rays (count below 1) or batch_short_array (an
// array, checked in this order, holds fewer than count values; nothing is traced).
constexpr int batch_too_few_rays = -3244;
constexpr int batch_short_array = -3245;
struct batch_trace_arrays {
  int count;
  std::span<const std::int32_t> wavelength;
  std::span<const double> x, y, z, k, l, m, intensity;
  std::span<double> out_x, out_y, out_z, out_k, out_l, out_m, out_intensity;
};
int batch_trace(const batch_trace_arrays& arrays);

// One real ray from the object to the reference surface for wide-angle aiming: sets a solved
// aperture of the reference surface and the first aiming model (identity on failure).
void setup_trace();
// Neutral aiming model: scales 1, cross terms 0, valid and due for rebuilding.
void reset_ray_aiming();
// Finds the pupil coordinates at which the ray meets the reference surface at its requested
// FXRF, FYRF times the surface's aperture, starting from (px0, py0); error 0, a trace
// failure, -3187 or 1 (crossed over the reference ray ref).
void aim_ray_at_reference_point(ray_record& ray, double px0, double py0, const ray_record* ref);

void refract_or_reflect(const surface_record& surface, ray_record& ray);
// 0 clear, 1 in a hole (passes unbent), 2 obscured, 4 outside the clear aperture.
int special_aperture_test(const surface_record& surface, double x, double y);

// The machine's ray-trace speed on a fixed internal system of 13 surfaces: the report text
// (headers, speed, the last ray for an accuracy check). stop, when given, is asked between
// blocks of rays; true ends the run there, without a report.
struct speed_test_ray {
  double pos[3];
  double dir[3];
};
std::optional<std::string> ray_speed_test(int rays, bool (*stop)() = nullptr);
// The last ray of the latest run (zeros before the first).
const speed_test_ray& speed_test_last_ray();
