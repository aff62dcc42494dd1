// Exports read back by an independent CAD kernel: the files must load and transfer without a
// failure, and the geometry it builds must be the lens's (profile end points on the spheres).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include <BRepAdaptor_Curve.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_Check.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/condition_records.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_reader.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/ray_trace.h"

namespace fs = std::filesystem;

namespace {

int failures(const Interface_CheckIterator& checks) {
  int n = 0;
  for (checks.Start(); checks.More(); checks.Next())
    if (checks.Value()->HasFailed()) ++n;
  return n;
}

struct iges_reading {
  bool read = false;
  int roots = 0, load_failures = 0, transfer_failures = 0;
  std::vector<gp_Pnt> vertices;
  // Each parametric spline (type 112) transferred on its own: the points of its edges at
  // eleven even steps of their parameter; none when the kernel refuses the entity.
  std::vector<std::vector<gp_Pnt>> splines;
};

std::vector<std::vector<gp_Pnt>> spline_curves(IGESControl_Reader& reader) {
  std::vector<std::vector<gp_Pnt>> out;
  const Handle(IGESData_IGESModel) model = reader.IGESModel();
  for (int k = 1; k <= model->NbEntities(); ++k) {
    const Handle(IGESData_IGESEntity) entity = model->Entity(k);
    if (entity->TypeNumber() != 112) continue;
    reader.ClearShapes();
    std::vector<gp_Pnt> points;
    if (reader.TransferEntity(entity))
      for (int s = 1; s <= reader.NbShapes(); ++s)
        for (TopExp_Explorer e(reader.Shape(s), TopAbs_EDGE); e.More(); e.Next()) {
          const BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
          for (int j = 0; j <= 10; ++j)
            points.push_back(
                curve.Value(curve.FirstParameter() + j * (curve.LastParameter() - curve.FirstParameter()) / 10));
        }
    out.push_back(points);
  }
  return out;
}

iges_reading read_iges(const fs::path& path) {
  iges_reading out;
  IGESControl_Reader reader;
  out.read = reader.ReadFile(path.c_str()) == IFSelect_RetDone;
  if (!out.read) return out;
  out.load_failures = failures(reader.WS()->ModelCheckList());
  out.roots = reader.TransferRoots();
  out.transfer_failures = failures(reader.WS()->TransferReader()->TransientProcess()->CheckList(Standard_False));
  for (int k = 1; k <= reader.NbShapes(); ++k)
    for (TopExp_Explorer e(reader.Shape(k), TopAbs_VERTEX); e.More(); e.Next())
      out.vertices.push_back(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())));
  out.splines = spline_curves(reader);
  return out;
}

struct step_reading {
  bool read = false;
  int load_failures = 0, transfer_failures = 0;
  // The largest tolerance the kernel gave an edge or a vertex (never below its working
  // precision, 1e-5: it raises it where curves miss their faces), and the largest distance
  // of an edge's curve from a face it bounds.
  double tolerance = 0, gap = 0;
  std::vector<bool> valid;
  std::vector<double> volumes;
  std::vector<gp_Pnt> vertices;
  std::vector<Handle(Geom_BSplineSurface)> patches;
};

step_reading read_step(const fs::path& path) {
  step_reading out;
  STEPControl_Reader reader;
  out.read = reader.ReadFile(path.c_str()) == IFSelect_RetDone;
  if (!out.read) return out;
  out.load_failures = failures(reader.WS()->ModelCheckList());
  reader.TransferRoots();
  out.transfer_failures = failures(reader.WS()->TransferReader()->TransientProcess()->CheckList(Standard_False));
  for (TopExp_Explorer e(reader.OneShape(), TopAbs_SOLID); e.More(); e.Next()) {
    out.valid.push_back(BRepCheck_Analyzer(e.Current()).IsValid());
    // Integrated adaptively to 1e-12: the kernel's fixed Gauss points leave a few millionths
    // on the B-spline faces (and a looser bound stops short on an elliptic cylinder).
    GProp_GProps properties;
    BRepGProp::VolumeProperties(e.Current(), properties, 1e-12);
    out.volumes.push_back(properties.Mass());
  }
  for (TopExp_Explorer e(reader.OneShape(), TopAbs_VERTEX); e.More(); e.Next()) {
    out.vertices.push_back(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())));
    out.tolerance = std::max(out.tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(e.Current())));
  }
  for (TopExp_Explorer e(reader.OneShape(), TopAbs_EDGE); e.More(); e.Next())
    out.tolerance = std::max(out.tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
  // Every edge's 3D curve against the surface of each face it bounds, at 33 points along it:
  // how far the file's curves miss their faces (the kernel's tolerances cannot tell below
  // its working precision, nor its own approximations of the curves on the faces).
  TopTools_IndexedDataMapOfShapeListOfShape faces_of_edges;
  TopExp::MapShapesAndAncestors(reader.OneShape(), TopAbs_EDGE, TopAbs_FACE, faces_of_edges);
  for (int k = 1; k <= faces_of_edges.Extent(); ++k) {
    const TopoDS_Edge& edge = TopoDS::Edge(faces_of_edges.FindKey(k));
    if (BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    for (const TopoDS_Shape& face : faces_of_edges(k)) {
      // The seams the kernel gives closed faces of its own stand on their faces by its making.
      if (BRep_Tool::IsClosed(edge, TopoDS::Face(face))) continue;
      const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(face));
      for (int j = 0; j <= 32; ++j) {
        const gp_Pnt p =
            curve.Value(curve.FirstParameter() + j * (curve.LastParameter() - curve.FirstParameter()) / 32);
        GeomAPI_ProjectPointOnSurf projection(p, surface);
        out.gap = std::max(out.gap, projection.NbPoints() > 0 ? projection.LowerDistance() : 1e300);
      }
    }
  }
  for (TopExp_Explorer e(reader.OneShape(), TopAbs_FACE); e.More(); e.Next()) {
    Handle(Geom_BSplineSurface) patch =
        Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(e.Current())));
    if (!patch.IsNull()) out.patches.push_back(patch);
  }
  return out;
}

double sag(double c, double cc, double h) { return c * h * h / (1 + std::sqrt(1 - (1 + cc) * c * c * h * h)); }

// How near an element's volume comes to its integral, B-spline faces of conics and tables
// included: their rims carry their traces on the patches, and the kernel's own projection of
// a rim onto a patch put up to 8 millionths on a volume.
constexpr double volume_tolerance = 1e-6;

class readback_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    folder_ = fs::path(private_) / "out";
    fs::create_directories(folder_);
    set_pref_string(pref_current_directory, folder_.c_str());
  }
  fs::path folder_;
};

// Surface 1 as a spline table (knots every 2 up to 10) with the slopes 0.02 r, which its
// cubic pieces follow exactly along the parabola z = 0.01 r^2, or with the slopes
// 0.003 r^2, whose pieces bend by different amounts.
void spline_table(bool parabola) {
  table_data_record* t = clone_table_data(5);
  ASSERT_NE(t, nullptr);
  for (int k = 0; k < 6; ++k) {
    const double r = 2.0 * k;
    t->abscissae[k] = r;
    t->slopes[k] = parabola ? 0.02 * r : 0.003 * r * r;
  }
  surface_array[1].table_data = t;
  ASSERT_EQ(lens_setup(), 0);
  ASSERT_EQ(surface_array[1].surface_type, 9);
}

TEST_F(readback_test, iges_drawings_load_without_failure_and_keep_the_profile_end_points) {
  struct iges_case {
    const char* name;
    std::vector<std::string> lens;
    const char* kind;
    int table = 0;  // 1 the parabola's table, 2 the other
  };
  const iges_case cases[] = {
      {"sphere", {"RD 50", "TH 5"}, "1"},
      {"parabola", {"RD 50", "CC -1", "TH 5"}, "1"},
      {"hyperbola", {"RD 50", "CC -1.5", "TH 5"}, "1"},
      {"ellipse", {"RD 50", "CC -0.5", "TH 5"}, "1"},
      // Its profile is the table's spline and the spline's mirror image through the axis.
      {"table", {"RD 50", "CC -1", "TH 5", "AP 10"}, "1", 1},
      {"bent table", {"RD 50", "CC -1", "TH 5", "AP 10"}, "1", 2},
      {"plan", {"RD 50", "TH 5"}, "2"},
      {"solid", {"RD 50", "TH 5"}, "4"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"readback\"", "EBR 5", "ANG 5", "NXT"};
    lines.insert(lines.end(), c.lens.begin(), c.lens.end());
    lines.insert(lines.end(), {"GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "PY 0", "END 3"});
    type(lines);
    if (c.table) spline_table(c.table == 1);
    const std::string file = std::string(c.name) + ".igs";
    ASSERT_EQ(run(std::string("export_iges ") + c.kind + ", 0, 0, 0, 0, \"" + file + "\""), 0) << c.name;
    const iges_reading r = read_iges(folder_ / file);
    ASSERT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.load_failures, 0) << c.name;
    EXPECT_EQ(r.transfer_failures, 0) << c.name;
    EXPECT_GT(r.roots, 0) << c.name;
    if (std::string(c.kind) != "1") continue;
    // The vertex and the edge points of the first surface's profile, from its own equation:
    // the file keeps every digit of them.
    const surface_record& s1 = surface_array[1];
    const double h = s1.AP, z = sag(s1.CV, s1.CC, h);
    if (c.table) {
      // Both halves of the profile come through as curves, one from the axis up to the
      // rim, the other the first's mirror image through the axis, from the rim below up to
      // the axis; the parabola's lie on it.
      ASSERT_EQ(r.splines.size(), 2u) << c.name;
      const std::vector<gp_Pnt>&upper = r.splines[0], &lower = r.splines[1];
      ASSERT_EQ(upper.size(), 11u) << c.name;
      ASSERT_EQ(lower.size(), 11u) << c.name << ": the mirrored spline is refused";
      for (std::size_t k = 0; k <= 10; ++k) {
        const gp_Pnt &p = upper[k], &q = lower[10 - k];
        EXPECT_NEAR(p.Y(), static_cast<double>(k), 1e-12) << c.name;
        EXPECT_NEAR(q.Y(), -p.Y(), 1e-12) << c.name;
        EXPECT_NEAR(q.Z(), p.Z(), 1e-12) << c.name << " at y " << p.Y();
        EXPECT_NEAR(p.X(), 0, 1e-12);
        EXPECT_NEAR(q.X(), 0, 1e-12);
        if (c.table == 1) {
          EXPECT_NEAR(p.Z(), 0.01 * p.Y() * p.Y(), 1e-12) << c.name << " at y " << p.Y();
        }
      }
      EXPECT_EQ(h, 10) << "the table reaches the aperture";
      if (c.table == 2) continue;  // the rim's sag is the table's, not the conic's
    }
    for (const gp_Pnt expected : {gp_Pnt(0, 0, 0), gp_Pnt(0, h, z), gp_Pnt(0, -h, z)}) {
      double nearest = 1e300;
      for (const gp_Pnt& v : r.vertices) nearest = std::min(nearest, v.Distance(expected));
      EXPECT_LT(nearest, 1e-9) << c.name << " at y " << expected.Y();
    }
  }
}

// The volume between two surfaces of revolution over the disk of radius r, the back one
// flattened beyond its own radius rb at its edge sag (Simpson's rule in the radius).
double turned_volume(double c1, double cc1, double c2, double thickness, double r, double rb) {
  const int n = 20000;
  double sum = 0;
  for (int k = 0; k <= n; ++k) {
    const double h = r * k / n;
    const double back = thickness + sag(c2, 0, std::min(h, rb));
    const double f = (back - sag(c1, cc1, h)) * h;
    sum += f * (k == 0 || k == n ? 1 : k % 2 ? 4 : 2);
  }
  return 2 * M_PI * sum * (r / n) / 3;
}

// The volume over the ellipse of half-widths a (x) and b (y) of the front face's frame under
// the height between the faces: Simpson's rule in the radius and the angle.
double volume_over(double a, double b, const std::function<double(double, double)>& height) {
  const int n = 2000;
  double outer = 0;
  for (int j = 0; j <= n; ++j) {
    const double f = 2 * M_PI * j / n;
    const double rim = 1 / std::hypot(std::cos(f) / a, std::sin(f) / b);
    double inner = 0;
    for (int k = 0; k <= n; ++k) {
      const double h = rim * k / n;
      inner += height(h * std::cos(f), h * std::sin(f)) * h * (k == 0 || k == n ? 1 : k % 2 ? 4 : 2);
    }
    outer += inner * (rim / n) / 3 * (j == 0 || j == n ? 1 : j % 2 ? 4 : 2);
  }
  return outer * (2 * M_PI / n) / 3;
}

// The volume between a conic front face and a plane thickness behind its vertex over the
// ellipse of half-widths a (x) and b (y).
double elliptic_volume(double c, double cc, double thickness, double a, double b) {
  return volume_over(a, b, [&](double x, double y) { return thickness - sag(c, cc, std::hypot(x, y)); });
}

// The height over (x, y) of the front face's frame of a conic back face whose vertex lies at
// (0, dy, th) and whose axis is turned by the angle t about x there: where the line parallel
// to the axis meets it, by secant steps. Turned either way it gives the same volume over a
// region symmetric in y.
double turned_sag(double c, double cc, double th, double dy, double t, double x, double y) {
  const auto miss = [&](double z) {
    const double v = std::cos(t) * (y - dy) + std::sin(t) * (z - th),
                 w = -std::sin(t) * (y - dy) + std::cos(t) * (z - th);
    return w - sag(c, cc, std::hypot(x, v));
  };
  double z0 = th + sag(c, cc, std::hypot(x, y - dy)), z1 = z0 + 1e-3, f0 = miss(z0);
  for (int k = 0; k < 50 && z1 != z0; ++k) {
    const double f1 = miss(z1);
    if (f1 == f0) break;
    const double z2 = z1 - f1 * (z1 - z0) / (f1 - f0);
    z0 = z1, f0 = f1, z1 = z2;
  }
  return z1;
}

TEST_F(readback_test, step_solids_are_valid_and_hold_the_volume_of_their_elements) {
  const std::string glass = "GLA N15 1.5 1.5 1.5", other = "GLA N16 1.6 1.6 1.6";
  struct aperture {
    int surface;
    double half_x, half_y;
    int shape, action;
  };
  struct step_case {
    const char* name;
    std::vector<std::string> lens;
    std::vector<aperture> apertures;
    std::vector<double> volumes;  // mm^3; 0 where only validity is checked
    double tolerance;
    int table = 0;  // surface 1 as a spline table: 1 the parabola's table, 2 the other
  };
  // Singlet R +-50, TH 5, AP 10: two spherical caps of height h on a cylinder of the edge
  // thickness.
  const double h = 50 - std::sqrt(2400.0);
  const double singlet = M_PI * 100 * (5 - 2 * h) + 2 * M_PI * h * h * (150 - h) / 3;
  const step_case cases[] = {
      {"singlet",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 40", "AP 10", "END 3"},
       {},
       {singlet},
       volume_tolerance},
      {"inches",
       {"UNI 25.4", "NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 40", "AP 10", "END 3"},
       {},
       {singlet * 25.4 * 25.4 * 25.4},
       volume_tolerance},
      {"apertures 10 and 8",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 40", "AP 8", "END 3"},
       {},
       {turned_volume(0.02, 0, -0.02, 5, 10, 8)},
       volume_tolerance},
      {"parabola",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 40", "AP 10", "END 3"},
       {},
       {turned_volume(0.02, -1, -0.02, 5, 10, 10)},
       volume_tolerance},
      {"hyperbola",
       {"NXT", "RD 25", "CC -2.3", "TH 8", glass, "AP 12", "NXT", "RD -50", "TH 40", "AP 12", "END 3"},
       {},
       {turned_volume(0.04, -2.3, -0.02, 8, 12, 12)},
       volume_tolerance},
      // The parabola's table ends at the rim, where its sag stops: the face must follow the
      // parabola up to the rim all the same (it came out 0.08 % short).
      {"parabola's table",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 40", "AP 10", "END 3"},
       {},
       {turned_volume(0.02, -1, -0.02, 5, 10, 10)},
       volume_tolerance,
       1},
      {"doublet",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TH 2", other, "AP 10", "NXT", "RD -200", "TH 40",
        "AP 10", "END 4"},
       {},
       {0, 0},
       0},
      {"triplet",
       {"NXT", "RD 50",  "TH 5", glass, "AP 10", "NXT", "RD -50",  "TH 2",  other,   "AP 10",
        "NXT", "RD 100", "TH 3", glass, "AP 10", "NXT", "RD -200", "TH 40", "AP 10", "END 5"},
       {},
       {0, 0, 0},
       0},
      {"mirror", {"NXT", "RD -200", "TH -100", "RFL", "AP 10", "NXT", "TH 0", "END 3"}, {}, {0}, 0},
      {"mirrored back",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -100", "TH -5", "RFL", "AP 10", "NXT", "RD 50", "TH -40",
        "AP 10", "END 4"},
       {},
       {0},
       0},
      {"rectangular plate",
       {"NXT", "TH 5", glass, "AP 20", "NXT", "TH 40", "AP 20", "END 3"},
       {{1, 10, 5, 2, 4}},
       {1000},
       1e-9},
      {"elliptical plate",
       {"NXT", "TH 5", glass, "AP 20", "NXT", "TH 40", "AP 20", "END 3"},
       {{1, 10, 5, 1, 4}},
       {M_PI * 50 * 5},
       1e-9},
      {"plate with a hole",
       {"NXT", "TH 5", glass, "AP 10", "NXT", "TH 40", "AP 10", "END 3"},
       {{1, 3, 3, 1, 1}},
       {M_PI * (100 - 9) * 5},
       1e-9},
      {"sphere with a rectangle",
       {"NXT", "RD 50", "TH 5", glass, "AP 20", "NXT", "TH 40", "AP 20", "END 3"},
       {{1, 10, 5, 2, 4}},
       {0},
       0},
      // Its outline is a curve on the paraboloid over the ellipse, which the rim's elliptic
      // cylinder must meet all round.
      {"conic with an ellipse",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 20", "NXT", "TH 40", "AP 20", "END 3"},
       {{1, 10, 6, 1, 4}},
       {elliptic_volume(0.02, -1, 5, 10, 6)},
       volume_tolerance},
      {"conic with a rectangle",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 20", "NXT", "TH 40", "AP 20", "END 3"},
       {{1, 10, 5, 2, 4}},
       {0},
       0},
      // The back face's ellipse bounds the plane in front too, whose own aperture is smaller:
      // no ring out to a circle around the ellipse.
      {"ellipse behind a smaller aperture",
       {"NXT", "TH 6", glass, "AP 10", "NXT", "RD -25.84", "CC -2.3", "TH 50", "AP 13.1", "END 3"},
       {{2, 13.1, 10, 1, 4}},
       {elliptic_volume(1 / 25.84, -2.3, 6, 13.1, 10)},
       volume_tolerance},
      // Back faces turned or moved off the front face's axis: each meets the rim cylinder,
      // which stands on the front face, along its own curve.
      {"turned conic behind",
       {"NXT", "TH 6", glass, "AP 13.1", "NXT", "RD -25.84", "CC -2.3", "TLA 0.5", "TH 50", "AP 13.1", "END 3"},
       {},
       {volume_over(13.1, 13.1,
                    [](double x, double y) { return turned_sag(-1 / 25.84, -2.3, 6, 0, 0.5 * M_PI / 180, x, y); })},
       volume_tolerance},
      {"turned sphere behind",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TLA 0.5", "TH 40", "AP 10", "END 3"},
       {},
       {volume_over(10, 10,
                    [](double x, double y) {
                      return turned_sag(-0.02, 0, 5, 0, 0.5 * M_PI / 180, x, y) - sag(0.02, 0, std::hypot(x, y));
                    })},
       volume_tolerance},
      {"moved sphere behind",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "DCY 0.005", "TH 40", "AP 10", "END 3"},
       {},
       {volume_over(10, 10,
                    [](double x, double y) {
                      return turned_sag(-0.02, 0, 5, 0.005, 0, x, y) - sag(0.02, 0, std::hypot(x, y));
                    })},
       volume_tolerance},
      {"Cooke's first element, its back turned",
       {"NXT", "RD 21.48", "TH 2", glass, "AP 7.3", "NXT", "RD -124.1", "TLA 0.5", "TH 5.26", "AP 7.3", "END 3"},
       {},
       {volume_over(7.3, 7.3,
                    [](double x, double y) {
                      return turned_sag(-1 / 124.1, 0, 2, 0, 0.5 * M_PI / 180, x, y) -
                             sag(1 / 21.48, 0, std::hypot(x, y));
                    })},
       volume_tolerance},
      // The ring of the smaller, turned back face meets the rim cylinder along an ellipse.
      {"turned sphere behind a larger aperture",
       {"NXT", "RD 50", "TH 5", glass, "AP 10", "NXT", "RD -50", "TLA 0.5", "TH 40", "AP 8", "END 3"},
       {},
       {0},
       0},
      // The front face's ellipse and rectangle carried along its axis onto a turned back face.
      {"ellipse before a turned sphere",
       {"NXT", "TH 5", glass, "AP 10", "NXT", "RD -50", "TLA 0.5", "TH 40", "AP 10", "END 3"},
       {{1, 10, 6, 1, 4}},
       {volume_over(10, 6, [](double x, double y) { return turned_sag(-0.02, 0, 5, 0, 0.5 * M_PI / 180, x, y); })},
       volume_tolerance},
      {"rectangle before a turned sphere",
       {"NXT", "TH 5", glass, "AP 10", "NXT", "RD -50", "TLA 0.5", "TH 40", "AP 10", "END 3"},
       {{1, 7, 5, 2, 4}},
       {0},
       0},
      // The parabola's table ends at 10, inside the aperture of 12: beyond it the face stays
      // at the table's last sag, 1, a flat ring out to the rim.
      {"table short of its aperture",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 12", "NXT", "RD -50", "TH 40", "AP 12", "END 3"},
       {},
       {volume_over(12, 12,
                    [](double x, double y) {
                      const double r = std::hypot(x, y);
                      return 5 + sag(-0.02, 0, r) - 0.01 * std::min(r, 10.0) * std::min(r, 10.0);
                    })},
       volume_tolerance,
       1},
      // The same table behind a back face of aperture 9: the rim stands at the table's
      // aperture, on its flat part, and both faces carry a flat ring out to it (the rim lay
      // 4e-4 off the table's patch there).
      {"table short of its aperture before a smaller one",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 12", "NXT", "RD -50", "TH 40", "AP 9", "END 3"},
       {},
       {volume_over(12, 12,
                    [](double x, double y) {
                      const double r = std::hypot(x, y);
                      return 5 + sag(-0.02, 0, std::min(r, 9.0)) - 0.01 * std::min(r, 10.0) * std::min(r, 10.0);
                    })},
       volume_tolerance,
       1},
      {"table short of its aperture behind a larger one",
       {"NXT", "RD 50", "CC -1", "TH 5", glass, "AP 12", "NXT", "RD -50", "TH 40", "AP 14", "END 3"},
       {},
       {volume_over(14, 14,
                    [](double x, double y) {
                      const double r = std::hypot(x, y);
                      return 5 + sag(-0.02, 0, r) - 0.01 * std::min(r, 10.0) * std::min(r, 10.0);
                    })},
       volume_tolerance,
       1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"solids\"", "EBR 5"};
    lines.insert(lines.end(), c.lens.begin(), c.lens.end());
    type(lines);
    for (const aperture& a : c.apertures) give_aperture(a.surface, a.half_x, a.half_y, a.shape, a.action);
    if (c.table) spline_table(c.table == 1);
    const std::string file = std::string(c.name) + ".stp";
    ASSERT_EQ(run("export_step 0, \"" + file + "\""), 0) << c.name;
    const step_reading r = read_step(folder_ / file);
    ASSERT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.load_failures, 0) << c.name;
    EXPECT_EQ(r.transfer_failures, 0) << c.name;
    EXPECT_LE(r.tolerance, 1e-5) << c.name;
    EXPECT_LT(r.gap, 1e-6) << c.name;
    ASSERT_EQ(r.volumes.size(), c.volumes.size()) << c.name;
    for (std::size_t k = 0; k < c.volumes.size(); ++k) {
      EXPECT_TRUE(r.valid[k]) << c.name << " solid " << k;
      EXPECT_GT(r.volumes[k], 0) << c.name << " solid " << k;
      if (c.volumes[k] > 0) {
        EXPECT_NEAR(r.volumes[k], c.volumes[k], c.tolerance * c.volumes[k]) << c.name;
      }
    }
  }
}

}  // namespace

namespace {

double nearest_distance(const std::vector<gp_Pnt>& points, const gp_Pnt& p) {
  double nearest = 1e300;
  for (const gp_Pnt& v : points) nearest = std::min(nearest, v.Distance(p));
  return nearest;
}

// Plates with polygonal apertures: the corners of the polygon on both faces are vertices of
// the solid, and its volume is the polygon's area times the thickness (by the shoelace
// formula). On a sphere the corners lie at the sphere's sag.
TEST_F(readback_test, step_polygon_apertures_put_their_corners_on_both_faces) {
  struct polygon_case {
    const char* name;
    const char* radius;
    int shape;
    std::vector<std::array<double, 2>> corners;
  };
  const polygon_case cases[] = {
      {"triangle", "", 3, {{-6, -4}, {6, -4}, {0, 8}}},
      {"quadrangle", "", 4, {{-5, -5}, {5, -5}, {7, 5}, {-3, 5}}},
      {"quadrangle on a sphere", "RD 50", 4, {{-5, -5}, {5, -5}, {7, 5}, {-3, 5}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"polygons\"", "EBR 5", "NXT"};
    if (*c.radius) lines.push_back(c.radius);
    lines.insert(lines.end(), {"TH 5", "GLA N15 1.5 1.5 1.5", "AP 20", "NXT", "TH 40", "AP 20", "END 3"});
    type(lines);
    give_aperture(1, 0, 0, c.shape, 4);
    special_aperture& a = surface(1).special_apertures[0];
    for (std::size_t k = 0; k < c.corners.size(); ++k) a.sa_x[k] = c.corners[k][0], a.sa_y[k] = c.corners[k][1];
    const std::string file = std::string(c.name) + ".stp";
    ASSERT_EQ(run("export_step 0, \"" + file + "\""), 0) << c.name;
    const step_reading r = read_step(folder_ / file);
    ASSERT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.load_failures, 0) << c.name;
    EXPECT_EQ(r.transfer_failures, 0) << c.name;
    ASSERT_EQ(r.volumes.size(), 1u) << c.name;
    EXPECT_TRUE(r.valid[0]) << c.name;
    const double curvature = *c.radius ? 0.02 : 0;
    double area = 0;
    for (std::size_t k = 0; k < c.corners.size(); ++k) {
      const auto& p = c.corners[k];
      const auto& q = c.corners[(k + 1) % c.corners.size()];
      area += (p[0] * q[1] - q[0] * p[1]) / 2;
      const double z = sag(curvature, 0, std::hypot(p[0], p[1]));
      EXPECT_LT(nearest_distance(r.vertices, gp_Pnt(p[0], p[1], z)), 1e-9) << c.name << " front corner " << k;
      EXPECT_LT(nearest_distance(r.vertices, gp_Pnt(p[0], p[1], 5)), 1e-9) << c.name << " back corner " << k;
    }
    if (curvature == 0) {
      EXPECT_NEAR(r.volumes[0], 5 * area, 1e-9 * 5 * area) << c.name;
    }
  }
}

// An asphere's face is a cubic B-spline patch through the surface's sags on a grid 0.53 apart.
// Between the grid points it must lie on the sag formula to a micrometre's thousandth: a cubic
// through samples h apart is off by about h^4 / 77 times the fourth derivative (2.5e-7 for the
// asphere's 24 A4), where control points taken on the surface would lift it by about 2
// micrometres, h^2 / 6 times the sag's Laplacian.
TEST_F(readback_test, step_asphere_patches_lie_on_the_sag_formula) {
  struct asphere_case {
    const char* name;
    std::vector<std::string> front;
    double c, cc, a4;
  };
  const asphere_case cases[] = {
      {"conic", {"RD 50", "CC -1"}, 0.02, -1, 0},
      {"even asphere", {"RD 50", "AD 1e-5"}, 0.02, 0, 1e-5},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"asphere\"", "EBR 5", "NXT"};
    lines.insert(lines.end(), c.front.begin(), c.front.end());
    lines.insert(lines.end(), {"TH 5", "GLA N15 1.5 1.5 1.5", "AP 10", "NXT", "RD -50", "TH 40", "AP 10", "END 3"});
    type(lines);
    const std::string file = std::string(c.name) + ".stp";
    ASSERT_EQ(run("export_step 0, \"" + file + "\""), 0) << c.name;
    const step_reading r = read_step(folder_ / file);
    ASSERT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.transfer_failures, 0) << c.name;
    ASSERT_EQ(r.valid.size(), 1u) << c.name;
    EXPECT_TRUE(r.valid[0]) << c.name;
    ASSERT_EQ(r.patches.size(), 1u) << c.name;
    const auto formula = [&](double x, double y) {
      const double h2 = x * x + y * y;
      return sag(c.c, c.cc, std::sqrt(h2)) + c.a4 * h2 * h2;
    };
    // Points on the grid lines, between them and out to the rim.
    for (const auto& [u, v] :
         {std::array<double, 2>{0, 0}, {3, 4}, {-6, 2}, {5.5, -5.5}, {0, -7.5}, {-9.9, 0.3}, {7.05, 7.05}}) {
      const gp_Pnt p = r.patches[0]->Value(u, v);
      EXPECT_NEAR(p.X(), u, 1e-9) << c.name;
      EXPECT_NEAR(p.Y(), v, 1e-9) << c.name;
      EXPECT_NEAR(p.Z(), formula(u, v), 1e-6) << c.name << " at " << u << ", " << v;
    }
  }
}

}  // namespace

namespace {

// Every sample lens of the public folder, as a user opens it: each element has a positive
// edge at the apertures its drawings give it; every ray of the drawing's default fans stays
// inside each drawn aperture it meets or stops there; the STEP solids are valid and hold the
// volume between their surfaces' sags over the aperture, integrated here from the surfaces'
// own equations (Simpson's rule in the radius).
struct sample_surface {
  double c, k, th, ap;  // curvature, conic, thickness, the aperture the drawings give it
  double outer, hole;   // the edge and hole radii of its special apertures, 0 for none
};

double conic_sag(const sample_surface& s, double r) { return sag(s.c, s.k, r); }

double ring_integral(double from, double to, const std::function<double(double)>& height) {
  const int n = 20000;
  double sum = 0;
  for (int k = 0; k <= n; ++k) {
    const double r = from + (to - from) * k / n;
    sum += height(r) * r * (k == 0 || k == n ? 1 : k % 2 ? 4 : 2);
  }
  return 2 * M_PI * sum * ((to - from) / n) / 3;
}

bool mirror_medium(int s) { return std::strncmp(surface_array[s].glass_name, "REFL", 4) == 0; }
bool air_medium(int s) { return std::strncmp(surface_array[s].glass_name, "AIR", 3) == 0; }

sample_surface sample_surface_of(int s) {
  const surface_record& r = surface_array[s];
  sample_surface out{r.CV, r.CC, r.TH, beam_aperture(s), beam_aperture(s), 0};
  for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) {
    const special_aperture& a = r.special_apertures[k];
    (a.sa_option >= 3 ? out.outer : out.hole) = (a.sa_x[1] - a.sa_x[0]) / 2;
  }
  return out;
}

// The back of a mirror blank: a sixth of its width behind the mirror's rim on the side away
// from the light (behind its vertex when the rim lies in front of it).
double blank_volume(int s) {
  const sample_surface m = sample_surface_of(s);
  int mirrors_before = 0;
  for (int k = 1; k < s; ++k) mirrors_before += mirror_medium(k) ? 1 : 0;
  const double width = 2 * m.outer;
  if (mirrors_before % 2 == 0) {
    const double back = (m.c > 0 ? conic_sag(m, m.outer) : 0) + width / 6;
    return ring_integral(m.hole, m.outer, [&](double r) { return back - conic_sag(m, r); });
  }
  const double back = (m.c < 0 ? conic_sag(m, m.outer) : 0) - width / 6;
  return ring_integral(m.hole, m.outer, [&](double r) { return conic_sag(m, r) - back; });
}

// The fans of the drawing conditions traced as the drawing traces them; the first fault.
std::string ray_outside_an_aperture() {
  const drawing_conditions_record* dc = drawing_conditions;
  if (!dc) return "no drawing conditions";
  double saved[5];
  std::memcpy(saved, ref_ray_settings, sizeof saved);
  std::string fault;
  for (int set = 0; set < dc->values[6] && set < dc->ray_sets_allocated && fault.empty(); ++set) {
    const drawing_ray_set& b = dc->ray_sets[set];
    const bool in_x = b.y_fan == 0;
    ref_ray_settings[0] = b.field_x;
    ref_ray_settings[1] = b.field_y;
    ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
    trace_chief_ray();
    const double across =
        b.pupil_offset + (ray_aim_mode != 0 ? (in_x ? chief_ray.pupil_eff[1] : chief_ray.pupil_eff[0]) : 0);
    const int wavelength = b.wavelength >= 1 && b.wavelength <= num_wavelengths ? b.wavelength - 1 : 0;
    for (int k = 0; k < b.rays; ++k) {
      const double t = b.pupil_first + (b.rays > 1 ? k * (b.pupil_last - b.pupil_first) / (b.rays - 1) : 0);
      ray_record ray{};
      ray.fby = b.field_y;
      ray.fbx = b.field_x;
      ray.fxrf = in_x ? t : across;
      ray.fyrf = in_x ? across : t;
      ray.wavelength = wavelength;
      ray.mode = 3;
      start_ray(ray, &chief_ray);
      while (ray.error == 0 && ray.surface < image_surface) {
        step_ray_surface(ray);
        const int s = ray.surface;
        if (ray.error != 0) break;  // drawn to where it failed, and no farther
        const double ap = beam_aperture(s);
        // Within the aiming's precision of the rim is on it.
        if (s >= 1 && s < image_surface && std::hypot(ray.pos[0], ray.pos[1]) > ap * (1 + 1e-6)) {
          fault = "fan " + std::to_string(set) + " ray " + std::to_string(k) + " lands " +
                  std::to_string(std::hypot(ray.pos[0], ray.pos[1])) + " from surface " + std::to_string(s) +
                  "'s axis, aperture " + std::to_string(ap);
          break;
        }
      }
      if (!fault.empty()) break;
    }
  }
  std::memcpy(ref_ray_settings, saved, sizeof saved);
  trace_chief_ray();
  return fault;
}

TEST_F(readback_test, sample_lenses_are_makeable_their_rays_stay_inside_and_their_solids_hold_their_volumes) {
  std::vector<fs::path> samples;
  for (const auto& entry : fs::directory_iterator(KERU_SOURCE_DIR "/public/len"))
    if (entry.path().extension() == ".len") samples.push_back(entry.path());
  std::sort(samples.begin(), samples.end());
  ASSERT_GE(samples.size(), 12u);
  for (const fs::path& sample : samples) {
    const std::string name = sample.stem().string();
    ASSERT_EQ(open_lens_input(sample.string()), 0) << name;
    ASSERT_EQ(read_lens_file(), 0) << name;
    ASSERT_EQ(lens_setup(), 0) << name;
    draw_dxf("2, 0, 0, 0, 0", true);
    EXPECT_EQ(ray_outside_an_aperture(), "") << name;
    // The elements in the order the STEP file writes them, with the volume each must hold.
    std::vector<double> volumes;
    for (int i = 1; i < image_surface; ++i) {
      if (mirror_medium(i)) {
        volumes.push_back(blank_volume(i));
        continue;
      }
      if (air_medium(i - 1) || mirror_medium(i - 1) ||
          std::strncmp(surface_array[i - 1].glass_name, surface_array[i].glass_name, 10) == 0)
        continue;
      const sample_surface front = sample_surface_of(i - 1), back = sample_surface_of(i);
      const double rim = std::max(front.ap, back.ap);
      const auto edge = [&](double r) {
        return front.th + conic_sag(back, std::min(r, back.ap)) - conic_sag(front, std::min(r, front.ap));
      };
      double thinnest = 1e300;
      for (int k = 0; k <= 1000; ++k) thinnest = std::min(thinnest, edge(rim * k / 1000));
      EXPECT_GT(thinnest, 0) << name << ": the element of surfaces " << i - 1 << " and " << i << " at radius up to "
                             << rim;
      volumes.push_back(ring_integral(0, rim, edge));
    }
    const std::string file = name + ".stp";
    ASSERT_EQ(run("export_step 0, \"" + file + "\""), 0) << name;
    const step_reading r = read_step(folder_ / file);
    ASSERT_TRUE(r.read) << name;
    EXPECT_EQ(r.load_failures, 0) << name;
    EXPECT_EQ(r.transfer_failures, 0) << name;
    ASSERT_EQ(r.volumes.size(), volumes.size()) << name;
    for (std::size_t k = 0; k < volumes.size(); ++k) {
      EXPECT_TRUE(r.valid[k]) << name << " solid " << k;
      EXPECT_NEAR(r.volumes[k], volumes[k], volume_tolerance * volumes[k]) << name << " solid " << k;
    }
  }
}

}  // namespace
