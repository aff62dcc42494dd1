// Exports read back by an independent CAD kernel: the files must load and transfer without a
// failure, and the geometry it builds must be the lens's (profile end points on the spheres).
#include <filesystem>
#include <cmath>

#include <BRep_Tool.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_Check.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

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
};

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
  return out;
}

double sag(double c, double cc, double h) { return c * h * h / (1 + std::sqrt(1 - (1 + cc) * c * c * h * h)); }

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

TEST_F(readback_test, iges_drawings_load_without_failure_and_keep_the_profile_end_points) {
  struct iges_case {
    const char* name;
    std::vector<std::string> lens;
    const char* kind;
  };
  const iges_case cases[] = {
      {"sphere", {"RD 50", "TH 5"}, "1"},
      {"parabola", {"RD 50", "CC -1", "TH 5"}, "1"},
      {"hyperbola", {"RD 50", "CC -1.5", "TH 5"}, "1"},
      {"ellipse", {"RD 50", "CC -0.5", "TH 5"}, "1"},
      {"plan", {"RD 50", "TH 5"}, "2"},
      {"solid", {"RD 50", "TH 5"}, "4"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"readback\"", "EBR 5", "ANG 5", "NXT"};
    lines.insert(lines.end(), c.lens.begin(), c.lens.end());
    lines.insert(lines.end(), {"GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "PY 0", "END 3"});
    type(lines);
    const std::string file = std::string(c.name) + ".igs";
    ASSERT_EQ(run(std::string("export_iges ") + c.kind + ", 0, 0, 0, 0, \"" + file + "\""), 0) << c.name;
    const iges_reading r = read_iges(folder_ / file);
    ASSERT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.load_failures, 0) << c.name;
    EXPECT_EQ(r.transfer_failures, 0) << c.name;
    EXPECT_GT(r.roots, 0) << c.name;
    if (std::string(c.kind) != "1") continue;
    // The vertex and the edge points of the first surface's profile, from its own equation
    // (the file keeps seven significant digits).
    const surface_record& s1 = surface_array[1];
    const double h = s1.AP, z = sag(s1.CV, s1.CC, h);
    for (const gp_Pnt expected : {gp_Pnt(0, 0, 0), gp_Pnt(0, h, z), gp_Pnt(0, -h, z)}) {
      double nearest = 1e300;
      for (const gp_Pnt& v : r.vertices) nearest = std::min(nearest, v.Distance(expected));
      EXPECT_LT(nearest, 2e-6) << c.name << " at y " << expected.Y();
    }
  }
}

}  // namespace
