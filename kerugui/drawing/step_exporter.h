// The STEP export: every lens element as a closed solid in an AP203 file, written from the
// lens data alone. Lengths are written in millimetres, as the file declares.
#pragma once

#include <string>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing/export_clock.h"

struct special_aperture;

struct step_face_set {
  int edges[12]{}, vertices[12]{};
  point3 points[12]{};
};
struct step_face_record {
  int surface = 0;
  step_face_set sets[2];
};
struct step_element {
  step_face_record faces[2];
  bool mirror_only = false;
  int big_face = 0;
  // A face that ends short of the rim carries a flat ring out to it; both faces may.
  bool flat_faces[2]{};
  int outline_kinds[2]{};
  step_face_record flats[2];
  std::vector<int> shell_faces;
};

struct step_placement {
  point3 origin{}, axis{0, 0, 1}, reference{0, 1, 0};
};

class step_exporter {
 public:
  // Writes the whole file into text; returns the number of elements skipped as degenerate.
  int write(std::string& text, const std::string& path);

  // Record writers into text, numbered from 1; each returns the id of its last record.
  void attach(std::string& text) {
    out_ = &text;
    last_id = 0;
  }
  int put_point(const point3& p);
  int put_direction(const point3& d);
  int put_placement(const step_placement& p);
  int put_plane(const step_placement& p);
  int put_spherical_surface(const step_placement& p, double radius);
  int put_cylindrical_surface(const step_placement& p, double radius);
  int put_ellipse(const step_placement& p, double a, double b);
  int put_elliptic_cylinder(const step_placement& p, double a, double b);
  int put_line(const point3& point, const point3& direction);
  int put_vertex(const point3& p);
  int put_circle(int placement, double radius);
  // An edge along the curve, or against it where same_sense is false.
  int put_edge_curve(int start, int end, int curve, bool same_sense = true);
  // The 3D circle with its trace on a B-spline patch whose parameters are the local x and y
  // (in lens units, scaled as lengths): a circle about their origin from the reference
  // direction (ux, uy) counter-clockwise, which the 3D circle must follow at the same
  // parameter.
  int put_surface_circle(int circle, int patch, double radius, double ux, double uy);
  int put_oriented_edge(int edge, bool forward);
  int put_edge_loop(const std::vector<int>& edges);
  int put_face_outer_bound(int loop);
  int put_face_bound(int loop);
  int put_advanced_face(const std::string& name, int bound1, int bound2, int surface, bool same_sense);
  // A cubic B-spline curve: its control points, the multiplicities of its distinct knots and
  // the knots (in lens units, scaled as lengths); closed when it ends where it starts.
  int put_bspline_curve(const std::vector<point3>& points, const std::vector<int>& multiplicities,
                        const std::vector<double>& knots, bool closed);
  int put_bspline_surface(const std::vector<point3>& points, int n, const std::vector<double>& knots);

  int last_id = 0;

 private:
  friend struct step_element_writer;
  int record(const std::string& body);
  // Numbers the next record and writes its "#n=".
  void begin_record();
  int put_triple(const char* entity, const point3& p, double f);
  std::string length(double v) const;
  void write_context();
  void write_elements();

  std::string* out_ = nullptr;
  export_time time_{};
  double scale_ = 1;            // millimetres per lens unit
  int parametric_context_ = 0;  // written with the first trace on a patch
  int context_id_ = 0, shape_id_ = 0, world_id_ = 0, lens_number_ = 0, skipped_ = 0;
  step_element element_;
  std::vector<int> solids_;
};

// "%#.14G" in the C locale, as a text or appended to one.
std::string step_real(double v);
void step_append_real(std::string& out, double v);
// A text as a quoted STEP string, its quotes and backslashes doubled.
std::string step_string(const std::string& text);
