// A lens edited step by step, as a user would, with a setup after each edit: every
// derived field must then be what the lens data define.
#include "base/program_flags.h"
#include "setup_test_support.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "lens/glass_catalog.h"
#include "base/program_folders.h"

namespace {

std::string public_root;

// Back focal distance of surfaces 1..k in air from the refraction matrix of each surface
// and the translation between them: [y, nu] for a ray parallel to the axis at height 1.
double back_focus(int last) {
  double y = 1, nu = 0, n = 1;
  for (int s = 1; s <= last; ++s) {
    const surface_record& r = surface_array[s];
    const double n_after = r.index_after[0];
    nu -= y * (n_after - n) * r.CV;
    n = n_after;
    if (s < last) y += r.TH * nu / n;
  }
  return -y / nu;
}

}  // namespace

class setup_edits : public setup_test {
 protected:
  void SetUp() override {
    setup_test::SetUp();
    add_constant_glass("N17", 1.7);
    const auto glc = folder_ / "public" / "bin" / "glc";
    std::filesystem::create_directories(glc);
    std::ofstream(glc / "t.glc")
        << "1.0 1 T\n"
           "CONST16    1.600000 60.00 0.00 0.0 70.0 0.000 0.00 0     0 ? S 3 3 1.6 0 0 0 0 0 0 0 0\n";
    public_root = (folder_ / "public").string();
    public_directory = public_root;
    load_glass_catalogs();
  }
};

TEST_F(setup_edits, each_edit_leaves_the_lens_as_its_data_define) {
  // Two equal singlets; the second takes its shape, thickness and glass from the first.
  image_surface = 5;
  stop_surface = 1;
  surf(0).TH = 1e20;
  surf(1).CV = 0.01;
  surf(1).TH = 5;
  surf(2).CV = -0.01;
  surf(2).TH = 10;
  surf(3).curvature_kind = 1;
  surf(3).curvature_source = 1;
  surf(3).thickness_kind = 1;
  surf(3).thickness_source = 1;
  surf(3).medium_kind = medium_glass_pickup;
  surf(3).glass_source = 1;
  surf(4).curvature_kind = 2;
  surf(4).curvature_source = 1;
  surf(4).thickness_kind = 5;
  set_glass(1, "N15");
  ebr_setting = 5;
  field_angle = 2 * degree;

  const auto check_lens = [](double n) {
    EXPECT_EQ(surf(3).CV, surf(1).CV);
    EXPECT_EQ(surf(4).CV, -surf(1).CV);
    EXPECT_EQ(surf(3).TH, surf(1).TH);
    EXPECT_NEAR(surf(1).index_after[0], n, 1e-12);
    EXPECT_EQ(surf(3).index_after, surf(1).index_after);
    EXPECT_NEAR(surf(4).TH, back_focus(4), 1e-9);
    EXPECT_NEAR(surf(5).axial_height, 0, 1e-12);
    EXPECT_DOUBLE_EQ(surf(5).vertex_z, surf(1).TH + 10 + surf(3).TH + surf(4).TH);
    EXPECT_TRUE(flag(flag_lens_has_element));
    EXPECT_FALSE(flag(flag_full_setup_running));
  };

  struct edit {
    const char* what;
    std::function<void()> change;
    double index;
    std::function<void()> more_checks;
  };
  const std::vector<edit> edits = {
      {"new lens", [] {}, 1.5, [] { EXPECT_EQ(rotational_symmetry, 1); }},
      {"first curvature", [] { surf(1).CV = 0.015; }, 1.5, [] { EXPECT_EQ(surf(3).CV, 0.015); }},
      {"first thickness", [] { surf(1).TH = 4; }, 1.5, [] { EXPECT_EQ(surf(3).TH, 4); }},
      {"decentred second singlet, coordinates returned after it",
       [] {
         decentre_tilt_record* c = surf(3).coordinate_record =
             static_cast<decentre_tilt_record*>(std::calloc(1, sizeof(decentre_tilt_record)));
         c->DCY = 0.2;
         decentre_tilt_record* r = surf(3).return_record =
             static_cast<decentre_tilt_record*>(std::calloc(1, sizeof(decentre_tilt_record)));
         r->ref_surface = 3;
       },
       1.5,
       [] {
         EXPECT_EQ(rotational_symmetry, 0);
         EXPECT_EQ(pupil_symmetry, 1);
         EXPECT_EQ(surf(3).coordinate_record->rotation_kind, 0);
         EXPECT_EQ(surf(3).coordinate_record->DT, 1);
         // The return undoes the decentre of its own surface.
         const decentre_tilt_record* r = surf(3).return_record;
         EXPECT_EQ(r->DT, 1);
         EXPECT_EQ(r->DCY, 0.2);
         EXPECT_EQ(r->rotation_kind, 0);
         EXPECT_EQ(r->rotation[0] * r->rotation[4] * r->rotation[8], 1);
         EXPECT_TRUE(boxes().empty());
       }},
      {"model glass", [] { set_glass(1, "N17"); }, 1.7, [] {}},
      {"catalog glass",
       [] {
         surf(1).medium_kind = medium_catalog_glass;
         std::snprintf(surf(1).glass_name, sizeof surf(1).glass_name, "%-10s", "CONST16");
         indices_changed = 1;
       },
       1.6, [] {}},
      {"aperture in image space",
       [] {
         aperture_spec = 4;
         f_number = 8;
       },
       1.6,
       [] {
         EXPECT_NEAR(image_axial_slope, -1.0 / 16, 1e-12);
         EXPECT_NEAR(surf(1).axial_height, ebr_setting, 0);
       }},
  };
  for (const edit& e : edits) {
    SCOPED_TRACE(e.what);
    e.change();
    ASSERT_EQ(lens_setup(), 0);
    check_lens(e.index);
    e.more_checks();
  }
}
