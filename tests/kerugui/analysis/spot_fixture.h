// A lens-entry test with the spot-ray store allocated and the analysis built-ins installed,
// and the perfect mirror most analysis tests measure against.
#pragma once

#include <string>

#include "analysis/analysis_builtins.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl_flags.h"
#include "lens_entry_fixture.h"
#include "raytrace/ray_batch.h"

class spot_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    ASSERT_EQ(alloc_spot_store(), 0);
    register_analysis_builtins();
  }

  // A concave paraboloid mirror of focal length 100 at F/10, object on the axis at
  // infinity: every ray meets the focus, so the wavefront is perfect. The image lies
  // `defocus` towards the mirror from the focus.
  void paraboloid(double defocus = 0) {
    type({"LEN NEW \"paraboloid\"", "EBR 5", "NXT", "RD -200", "CC -1", "RFL", "TH " + std::to_string(-100 + defocus),
          "END 2"});
  }

  static int compute(double divisions, bool half = false) {
    set_analysis_defaults();
    spot_settings->grid_divisions = divisions;
    pupil_symmetry = half ? 1 : 0;
    ccl_flag_clear(flag_chief_ray_valid);
    ccl_flag_clear(flag_spot_diagram_valid);
    return compute_spot_diagram();
  }

  static double wavelength_mm() { return wavelength_table[0].wavelength * 1e-3; }

  // The body once with each build of the batch kernels that this processor runs, pinned.
  template <class Body>
  static void for_each_batch_kernel(Body body) {
    for (const batch_kernel_choice choice : {batch_kernel_choice::avx2, batch_kernel_choice::baseline}) {
      if (!choose_batch_kernel(choice)) continue;  // no AVX2 here: the baseline still runs
      SCOPED_TRACE(choice == batch_kernel_choice::avx2 ? "AVX2 kernels" : "baseline kernels");
      body();
    }
    choose_batch_kernel(batch_kernel_choice::automatic);
  }
};
