// The records of the STEP file, numbered as they are written: the header and the fixed block
// of context, product and unit records, and the geometric and topological record writers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "drawing/step_exporter.h"
#include "lens/lens.h"

void step_append_real(std::string& out, double v) {
  char text[48];
  const int n = std::snprintf(text, sizeof text, "%#.14G", v);
  out.append(text, static_cast<std::size_t>(std::max(0, std::min(n, static_cast<int>(sizeof text) - 1))));
}

std::string step_real(double v) {
  std::string text;
  step_append_real(text, v);
  return text;
}

std::string step_string(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += c;
    out += c;
  }
  return out + "'";
}

namespace {

std::string ref(int id) { return "#" + std::to_string(id); }

}  // namespace

int step_exporter::record(const std::string& body) {
  begin_record();
  *out_ += body;
  *out_ += ";\n";
  return last_id;
}

void step_exporter::begin_record() {
  ++last_id;
  *out_ += '#';
  *out_ += std::to_string(last_id);
  *out_ += '=';
}

std::string step_exporter::length(double v) const { return step_real(v * scale_); }

// Points are the bulk of a file: they go straight into it, without a text of their own.
int step_exporter::put_triple(const char* entity, const point3& p, double f) {
  begin_record();
  std::string& out = *out_;
  out += entity;
  out += "('',(";
  for (int k = 0; k < 3; ++k) {
    if (k) out += ',';
    step_append_real(out, p[static_cast<std::size_t>(k)] * f);
  }
  out += "));\n";
  return last_id;
}

int step_exporter::put_point(const point3& p) { return put_triple("CARTESIAN_POINT", p, scale_); }

int step_exporter::put_direction(const point3& d) { return put_triple("DIRECTION", d, 1.0); }

int step_exporter::put_placement(const step_placement& p) {
  const int origin = put_point(p.origin), axis = put_direction(p.axis), reference = put_direction(p.reference);
  return record("AXIS2_PLACEMENT_3D('', " + ref(origin) + ", " + ref(axis) + ", " + ref(reference) + ")");
}

int step_exporter::put_plane(const step_placement& p) { return record("PLANE('', " + ref(put_placement(p)) + ")"); }

int step_exporter::put_spherical_surface(const step_placement& p, double radius) {
  const int placement = put_placement(p);
  return record("SPHERICAL_SURFACE(''," + ref(placement) + "," + length(radius) + ")");
}

int step_exporter::put_cylindrical_surface(const step_placement& p, double radius) {
  const int placement = put_placement(p);
  return record("CYLINDRICAL_SURFACE(''," + ref(placement) + "," + length(radius) + ")");
}

int step_exporter::put_ellipse(const step_placement& p, double a, double b) {
  const int placement = put_placement(p);
  return record("ELLIPSE(''," + ref(placement) + "," + length(a) + "," + length(b) + ")");
}

int step_exporter::put_elliptic_cylinder(const step_placement& p, double a, double b) {
  const int ellipse = put_ellipse(p, a, b);
  const int direction = put_direction(p.axis);
  const int vector = record("VECTOR ('', " + ref(direction) + ", " + step_real(1.0) + ")");
  return record("SURFACE_OF_LINEAR_EXTRUSION(''," + ref(ellipse) + "," + ref(vector) + ")");
}

int step_exporter::put_line(const point3& point, const point3& direction) {
  const int p = put_point(point), d = put_direction(direction);
  const int vector = record("VECTOR ('', " + ref(d) + ", " + length(2000) + ")");
  return record("LINE ('', " + ref(p) + ", " + ref(vector) + ")");
}

int step_exporter::put_vertex(const point3& p) { return record("VERTEX_POINT('', " + ref(put_point(p)) + ")"); }

int step_exporter::put_circle(int placement, double radius) {
  return record("CIRCLE(''," + ref(placement) + "," + length(radius) + ")");
}

int step_exporter::put_edge_curve(int start, int end, int curve, bool same_sense) {
  return record("EDGE_CURVE(''," + ref(start) + "," + ref(end) + "," + ref(curve) + (same_sense ? ",.T.)" : ",.F.)"));
}

int step_exporter::put_surface_circle(int circle, int patch, double radius, double ux, double uy) {
  if (!parametric_context_)
    parametric_context_ = record(
        "(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()REPRESENTATION_CONTEXT('2D "
        "SPACE',''))");
  const int centre = record("CARTESIAN_POINT('',(0.0,0.0))");
  const int reference = record("DIRECTION('',(" + step_real(ux) + "," + step_real(uy) + "))");
  const int placement = record("AXIS2_PLACEMENT_2D(''," + ref(centre) + "," + ref(reference) + ")");
  const int trace = record("CIRCLE(''," + ref(placement) + "," + length(radius) + ")");
  const int representation =
      record("DEFINITIONAL_REPRESENTATION('',(" + ref(trace) + ")," + ref(parametric_context_) + ")");
  const int pcurve = record("PCURVE(''," + ref(patch) + "," + ref(representation) + ")");
  return record("SURFACE_CURVE(''," + ref(circle) + ",(" + ref(pcurve) + "),.CURVE_3D.)");
}

int step_exporter::put_oriented_edge(int edge, bool forward) {
  return record("ORIENTED_EDGE('',*,*," + ref(edge) + (forward ? ",.T.)" : ",.F.)"));
}

int step_exporter::put_edge_loop(const std::vector<int>& edges) {
  std::string body = "EDGE_LOOP('',(";
  int written = 0;
  for (const int e : edges) {
    if (e <= 0 || written == 24) break;
    body += (written++ ? ", " : "") + ref(e);
  }
  return record(body + "))");
}

int step_exporter::put_face_outer_bound(int loop) { return record("FACE_OUTER_BOUND(''," + ref(loop) + ",.T.)"); }

int step_exporter::put_face_bound(int loop) { return record("FACE_BOUND(''," + ref(loop) + ",.T.)"); }

int step_exporter::put_advanced_face(const std::string& name, int bound1, int bound2, int surface, bool same_sense) {
  std::string body = "ADVANCED_FACE(" + step_string(name) + ", (" + ref(bound1);
  if (bound2 > 0) body += ", " + ref(bound2);
  return record(body + ")," + ref(surface) + (same_sense ? ",.T.)" : ",.F.)"));
}

namespace {

std::string ids(int first, std::size_t count, const char* separator) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += (k ? separator : "") + ref(first + static_cast<int>(k));
  return out;
}

}  // namespace

int step_exporter::put_bspline_curve(const std::vector<point3>& points, const std::vector<int>& multiplicities,
                                     const std::vector<double>& knots, bool closed) {
  const int first = last_id + 1;
  for (const point3& p : points) put_point(p);
  std::string body = "B_SPLINE_CURVE_WITH_KNOTS ('', 3,(" + ids(first, points.size(), ",") + "),.UNSPECIFIED.," +
                     (closed ? ".T." : ".F.") + ",.F.,(";
  for (std::size_t k = 0; k < multiplicities.size(); ++k) body += (k ? "," : "") + std::to_string(multiplicities[k]);
  body += "),(";
  for (std::size_t k = 0; k < knots.size(); ++k) body += (k ? "," : "") + length(knots[k]);
  return record(body + "),.UNSPECIFIED.)");
}

int step_exporter::put_bspline_surface(const std::vector<point3>& points, int n, const std::vector<double>& knots) {
  const int first = last_id + 1;
  for (const point3& p : points) put_point(p);
  std::string body = "B_SPLINE_SURFACE_WITH_KNOTS ('',3,3,(";
  for (int i = 0; i < n; ++i)
    body += "(" + ids(first + i * n, static_cast<std::size_t>(n), ",") + (i + 1 == n ? ")" : "),");
  body += "),.UNSPECIFIED.,.F.,.F.,.F.,";
  std::string multiplicities = "(4";
  for (int k = 4; k < n; ++k) multiplicities += ",1";
  multiplicities += ",4),";
  body += multiplicities + multiplicities;
  std::string list;
  for (std::size_t k = 0; k < knots.size(); ++k) list += (k ? "," : "") + length(knots[k]);
  return record(body + "(" + list + "),(" + list + "),.UNSPECIFIED.)");
}

void step_exporter::write_context() {
  const export_time& t = time_;
  record("APPLICATION_CONTEXT('automotive design')");
  record("PRODUCT_DEFINITION_CONTEXT('',#1,'design')");
  record("DESIGN_CONTEXT('',#1,'design')");
  record("APPLICATION_PROTOCOL_DEFINITION('INTERNATIONAL STANDARD','config_control_design',1994,#1)");
  record("PRODUCT_CATEGORY('part','NONE')");
  // The zone's own offset, minutes included.
  const long offset = t.utc_offset_seconds;
  const long magnitude = std::labs(offset) / 60;
  record("COORDINATED_UNIVERSAL_TIME_OFFSET( " + std::to_string(magnitude / 60) + ", " +
         std::to_string(magnitude % 60) + (offset > 0 ? ", .AHEAD. )" : ", .BEHIND. )"));
  record("CALENDAR_DATE(" + std::to_string(t.year) + ", " + std::to_string(t.day) + ", " + std::to_string(t.month) +
         ")");
  record("LOCAL_TIME(" + std::to_string(t.hour) + ", " + std::to_string(t.minute) + ", " + std::to_string(t.second) +
         ".0, #6)");
  record("DATE_AND_TIME(#7, #8)");
  record("DATE_TIME_ROLE('creation_date')");
  record("DATE_TIME_ROLE('classification_date')");
  record("PERSON_AND_ORGANIZATION_ROLE( 'creator' )");
  record("PERSON_AND_ORGANIZATION_ROLE( 'design_supplier' )");
  record("PERSON_AND_ORGANIZATION_ROLE( 'classification_officer' )");
  record("PERSON_AND_ORGANIZATION_ROLE( 'design_owner' )");
  record("PERSON( '', 'UNSPECIFIED', $, $, $, $ )");
  record("ORGANIZATION( 'UNSPECIFIED', 'UNSPECIFIED', 'UNSPECIFIED' )");
  record("APPROVAL_STATUS( 'approved' )");
  record("SECURITY_CLASSIFICATION_LEVEL( 'unclassified' )");
  record("PERSON_AND_ORGANIZATION( #16,#17 )");
  record("APPROVAL( #18, 'SOLID MODEL')");
  record(" APPROVAL_ROLE( 'APPROVED' )");
  record("SECURITY_CLASSIFICATION( '', '', #19)");
  record("APPROVAL_PERSON_ORGANIZATION( #20, #21, #22 )");
  record("APPROVAL_DATE_TIME( #9, #21 )");
  record("MECHANICAL_CONTEXT( '', #1, 'mechanical' )");
  record("PRODUCT_CONTEXT('',#1,'mechanical')");
  record("PRODUCT('','',' ',(#27))");
  record("PRODUCT_RELATED_PRODUCT_CATEGORY('detail',' ',(#28))");
  record("PRODUCT_CATEGORY_RELATIONSHIP(' ',' ',#5,#29)");
  record("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE(' ',' ',#28,.NOT_KNOWN.)");
  record("PRODUCT_DEFINITION('','',#31,#3)");
  shape_id_ = record("PRODUCT_DEFINITION_SHAPE('NONE','NONE',#32)");
  record("CC_DESIGN_APPROVAL( #21, (#23,#31,#32) )");
  record("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT( #9, #10, (#32) )");
  record("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT( #9, #11, (#23) )");
  record("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT( #20, #15, (#28) )");
  record("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT( #20, #12, (#32) )");
  record("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT( #20, #12, (#31) )");
  record("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT( #20, #13, (#31) )");
  record("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT( #20, #14, (#23) )");
  record("CC_DESIGN_SECURITY_CLASSIFICATION( #23, (#31) )");
  record("PRODUCT_DEFINITION_CONTEXT('',#1,'design')");
  record("DIMENSIONAL_EXPONENTS(1.0,0.0,0.0,0.0,0.0,0.0,0.0)");
  record("DIMENSIONAL_EXPONENTS(0.0,0.0,0.0,0.0,0.0,0.0,0.0)");
  // Partial types in alphabetical order; an SI unit derives its dimensions, written "*".
  record("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
  record("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
  record("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
  record("LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.0),#46)");
  record("(CONVERSION_BASED_UNIT('MILLIMETRE',#49)LENGTH_UNIT()NAMED_UNIT(#44))");
  record("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.0E-006),#50,'','')");
  context_id_ = record(
      "(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#51))GLOBAL_UNIT_ASSIGNED_CONTEXT((#50,"
      "#47,#"
      "48))REPRESENTATION_CONTEXT('NONE','WORKSPACE'))");
  world_id_ = put_placement({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
}

int step_exporter::write(std::string& text, const std::string& path) {
  out_ = &text;
  time_ = export_clock_now();
  scale_ = lens_unit_mm;
  last_id = parametric_context_ = context_id_ = shape_id_ = world_id_ = lens_number_ = skipped_ = 0;
  element_ = step_element{};
  solids_.clear();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%4d-%02d-%02dT%02d:%02d:%02d", time_.year, time_.month, time_.day, time_.hour,
                time_.minute, time_.second);
  // Room for the whole file at once: a patch's 39 x 39 points dominate where there are
  // patches, and growing the text by copies into fresh memory would cost more than the rest.
  std::size_t room = 8192;
  for (int s = 1; s < image_surface; ++s) {
    const int kind = surface_array[s].surface_type;
    room += kind == 0 || kind == 1 || kind == 3 ? 4096 : 39 * 39 * 64 + 16384;
  }
  text.reserve(text.size() + room);
  text += "ISO-10303-21;\nHEADER;\n";
  // Implementation level 2;1: the exchange structure of the second edition.
  text += "FILE_DESCRIPTION(('STEP AP203'),'2;1');\n";
  text += "FILE_NAME(" + step_string(path) + ", '" + stamp +
          "', ('Unknown'), ('Unknown'), 'KERU', 'Qevdon Research Corporation', '');\n";
  text += "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n";
  write_context();
  write_elements();
  std::string list;
  for (const int s : solids_) list += ref(s) + ",";
  const int representation =
      record("ADVANCED_BREP_SHAPE_REPRESENTATION('',(" + list + ref(world_id_) + ")," + ref(context_id_) + ")");
  record("SHAPE_DEFINITION_REPRESENTATION(" + ref(shape_id_) + "," + ref(representation) + ")");
  record("MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',()," + ref(context_id_) + ")");
  text += "ENDSEC;\nEND-ISO-10303-21;\n";
  out_ = nullptr;
  return skipped_;
}
