// Scaling typed as a user types it: the lens, a range of surfaces, the field and the
// aperture, and the refusals that leave the lens as it was.
#include <cmath>
#include <string>

#include "lens/lens_globals.h"
#include "lens_entry_fixture.h"
#include "paraxial/paraxial.h"

namespace {

class lens_scaling_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    type({"LEN NEW \"singlet\"", "EBR 5", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 6", "NXT",
          "RD -50", "TH 40", "PY 0", "END 3"});
  }

  // The number printed after the factor label.
  static double reported_factor() {
    const std::string out = printed();
    const std::string label = "<message -2027>";
    const std::size_t at = out.find(label);
    return at == std::string::npos ? NAN : std::stod(out.substr(at + label.size()));
  }

  static double focal_length() {
    paraxial_constants_record r{};
    paraxial_constants(false, false, &r);
    return r.value[0];
  }
};

TEST_F(lens_scaling_test, by_a_factor_multiplies_every_length_and_divides_every_curvature) {
  const double f = focal_length(), th = surface(1).TH, ap = surface(1).AP, cv = surface(2).CV;
  type({"scale_lens BY 2"});
  EXPECT_NEAR(focal_length(), 2 * f, 1e-9);
  EXPECT_DOUBLE_EQ(surface(1).TH, 2 * th);
  EXPECT_DOUBLE_EQ(surface(1).AP, 2 * ap);
  EXPECT_DOUBLE_EQ(surface(2).CV, cv / 2);
  EXPECT_DOUBLE_EQ(ebr_setting, 10);
}

TEST_F(lens_scaling_test, to_a_target_reports_the_factor_used_and_then_one) {
  const double f = focal_length();
  printed();
  type({"scale_lens TO 100"});
  EXPECT_NEAR(reported_factor(), 100 / f, 1e-12);
  EXPECT_NEAR(focal_length(), 100, 1e-9);
  type({"scale_lens TO 100"});
  EXPECT_NEAR(reported_factor(), 1, 1e-12);
}

// A factor below zero, typed or needed to reach a target of the other sign than the focal
// length, would turn the lens inside out and is refused like a zero one.
TEST_F(lens_scaling_test, refusals_leave_the_lens_unchanged) {
  grin_record grin{};
  grin.kind = 1;
  hologram_record hologram{};
  struct refusal {
    const char* line;
    int status;
    grin_record* grin_on_2;
    hologram_record* hologram_on_1;
  } cases[] = {
      {"scale_lens BY 0", status_prepared, nullptr, nullptr},
      {"scale_lens BY 1e-41", status_prepared, nullptr, nullptr},
      {"scale_lens TO 0", status_prepared, nullptr, nullptr},
      {"scale_lens BY -1", status_prepared, nullptr, nullptr},
      {"scale_lens TO -100", status_prepared, nullptr, nullptr},
      {"scale_lens_full SRF BY 1 1 -2", status_prepared, nullptr, nullptr},
      {"scale_lens BY 2", -2024, &grin, nullptr},
      {"scale_lens BY 2", -2024, nullptr, &hologram},
  };
  const double th = surface(1).TH, cv = surface(1).CV, ap = surface(1).AP, ebr = ebr_setting;
  for (const refusal& c : cases) {
    surface(2).grin_record = c.grin_on_2;
    surface(1).hologram_record = c.hologram_on_1;
    EXPECT_EQ(run(c.line), c.status) << c.line;
    EXPECT_EQ(surface(1).TH, th) << c.line;
    EXPECT_EQ(surface(1).CV, cv) << c.line;
    EXPECT_EQ(surface(1).AP, ap) << c.line;
    EXPECT_EQ(ebr_setting, ebr) << c.line;
  }
  surface(2).grin_record = nullptr;
  surface(1).hologram_record = nullptr;
}

TEST_F(lens_scaling_test, a_range_before_the_image_keeps_its_last_thickness) {
  const double th1 = surface(1).TH, cv1 = surface(1).CV, ap1 = surface(1).AP, cv2 = surface(2).CV;
  type({"scale_lens_full SRF BY 1 1 2"});
  EXPECT_DOUBLE_EQ(surface(1).TH, th1);
  EXPECT_DOUBLE_EQ(surface(1).CV, cv1 / 2);
  EXPECT_DOUBLE_EQ(surface(1).AP, 2 * ap1);
  EXPECT_DOUBLE_EQ(surface(2).CV, cv2);
  // The image-distance solve of surface 2 depends on surface 1: a range that leaves
  // surface 1 out cannot scale it.
  EXPECT_EQ(run("scale_lens_full SRF BY 2 2 2"), -2024);
}

TEST_F(lens_scaling_test, field_and_aperture_forms_change_only_their_values) {
  const double f = focal_length(), cv = surface(1).CV;
  type({"scale_lens_full FNB TO 10"});
  paraxial_constants_record r{};
  paraxial_constants(false, false, &r);
  EXPECT_NEAR(r.value[2], 10, 1e-9);
  EXPECT_NEAR(r.value[0], f, 1e-9);
  type({"scale_lens_full GIH TO 20"});
  paraxial_constants(false, false, &r);
  EXPECT_NEAR(r.value[4], 20, 1e-9);
  EXPECT_EQ(surface(1).CV, cv);
}

}  // namespace
