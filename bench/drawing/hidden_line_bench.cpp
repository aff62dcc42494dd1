// The hidden-line drawing of ten biconvex elements at the default subdivision (three rings,
// four sectors a quarter, 0 to 270 degrees): the mesh is built once, and each run turns a
// fresh copy into the view and draws every visible piece of every edge. Under 100 ms a
// drawing keeps the view responsive.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/surface_geometry.h"

namespace {

class ten_elements {
 public:
  ten_elements() : surfaces_(22), media_(22) {
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
      surface_record& s = surfaces_[i];
      std::memset(&s, 0, sizeof s);
      s.medium_kind = s.medium_kind_before = medium_air;
      const bool glass = i % 2 == 1 && i <= 20;
      media_[i].assign(4, glass ? 1.5 : 1.0);
      s.index_after = media_[i].data();
      if (i >= 1 && i <= 20) {
        s.CV = glass ? 0.02 : -0.02;
        s.TH = glass ? 4 : 2;
        s.AP = 8;
        s.surface_type = 1;
      }
    }
    surfaces_[0].TH = 10;
    surface_array = surfaces_.data();
    image_surface = 21;
    num_wavelengths = 1;
    current_wavelength = 0;
    std::memset(&conditions_, 0, sizeof conditions_);
    conditions_.values[0] = 30;   // elevation
    conditions_.values[1] = 240;  // azimuth
    conditions_.values[3] = 3;    // rings
    conditions_.values[4] = 4;    // sectors a quarter
    drawing_conditions = &conditions_;
    update_global_coordinates(-1);
  }
  ~ten_elements() {
    drawing_conditions = nullptr;
    surface_array = nullptr;
  }

 private:
  std::vector<surface_record> surfaces_;
  std::vector<std::vector<double>> media_;
  drawing_conditions_record conditions_;
};

void hidden_line_ten_elements(benchmark::State& state) {
  const ten_elements lens;
  drawing = lens_drawing_state{};
  drawing.first_surface = 1;
  drawing.last_surface = 20;
  drawing.view_kind = 5;
  drawing.arc_first_step = 0;
  drawing.arc_last_step = 27;
  drawing.view_elevation = 30;
  drawing.view_azimuth = 240;
  build_lens_view_matrix();
  double view[9];
  std::memcpy(view, lens_view_matrix, sizeof view);
  if (size_solid_mesh(false) != 0) state.SkipWithError("no mesh");
  cad_output_mode = cad_iges;
  build_solid_model();
  const std::vector<point3> built = solid_mesh.vertices;
  cad_output_mode = cad_dxf;  // strokes go nowhere: no file is open
  int edges = 0;
  for (auto _ : state) {
    state.PauseTiming();
    solid_mesh.vertices = built;
    std::memcpy(lens_view_matrix, view, sizeof view);
    state.ResumeTiming();
    edges = draw_hidden_line_view();
  }
  cad_output_mode = cad_screen;
  state.counters["faces"] = solid_mesh.faces_in_use;
  state.counters["edges"] = edges;
}
BENCHMARK(hidden_line_ten_elements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
