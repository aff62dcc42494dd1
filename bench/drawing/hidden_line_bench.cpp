// The hidden-line drawing of ten biconvex elements at the default subdivision (three rings,
// four sectors a quarter, 0 to 270 degrees): the mesh is built once, and each run turns a
// fresh copy into the view and draws every visible piece of every edge. Under 100 ms a
// drawing keeps the view responsive.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "element_row.h"
#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/surface_geometry.h"

namespace {

class ten_elements : public element_row {
 public:
  ten_elements() : element_row(20, {0.02, -0.02, 4, 2, 8, 10}) {
    conditions.values[3] = 3;  // rings
    conditions.values[4] = 4;  // sectors a quarter
    update_global_coordinates(-1);
  }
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
