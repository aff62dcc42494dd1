// LEN ... NXT ... END, groups entered on the way, the at-surface forms and the system data,
// typed as a user types them.
#include <cmath>
#include <cstring>
#include <string>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "raytrace/ray_trace.h"
#include "lensentry/lens_sub_sheets.h"
#include "lens_entry_fixture.h"
#include "lensentry/lens_entry.h"

namespace {

constexpr double bk7_d = 1.5168;  // N-BK7 at 0.5876 micrometres (catalog nd)

// Power of a thick lens in air: (n - 1)(c1 - c2) + (n - 1)^2 t c1 c2 / n.
double thick_lens_power(double n, double r1, double r2, double t) {
  const double c1 = 1 / r1, c2 = 1 / r2;
  return (n - 1) * (c1 - c2) + (n - 1) * (n - 1) * t * c1 * c2 / n;
}

using entry_commands = lens_entry_test;

TEST_F(entry_commands, NewLensHasTheDefaultsOfANewLens) {
  // An object point and wavelength the previous lens was left with.
  const double previous_point[5] = {0.75, 1.5, 0.25, 0.1, -0.2};
  std::memcpy(ref_ray_settings, previous_point, sizeof previous_point);
  current_wavelength = 1;
  type({"LEN NEW \"a title of forty characters, too long for it\"", "END 2"});
  EXPECT_EQ(image_surface, 2);
  EXPECT_EQ(surface(0).TH, 1e20);
  EXPECT_EQ(field_angle, 9.999999999462034e-07);
  // The set-up keeps the object height in step with the angle: 1e20 tan(1e-6).
  EXPECT_NEAR(object_height, -1e20 * std::tan(field_angle), 1e2);
  EXPECT_EQ(surface(0).TCE, 0.0);
  EXPECT_EQ(surface(1).TCE, 236.0);
  for (double v : ref_ray_settings) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(current_wavelength, 0);
  EXPECT_EQ(stop_surface, 1);
  EXPECT_EQ(reference_surface, 1);
  ASSERT_EQ(num_wavelengths, 3);
  EXPECT_EQ(wavelength_table[0].wavelength, 0.58756);
  EXPECT_EQ(wavelength_table[1].wavelength, 0.48613);
  EXPECT_EQ(wavelength_table[2].wavelength, 0.65627);
  // The title keeps 32 characters and its terminator.
  EXPECT_EQ(std::string(lens_title), "a title of forty characters, too");
  EXPECT_EQ(std::string(lens_title_copy), std::string(lens_title));
  EXPECT_FALSE(ccl_flag_test(flag_lens_entry_open));
  EXPECT_TRUE(ccl_flag_test(flag_new_lens));
}

TEST_F(entry_commands, TypedSingletFocusesWhereTheThickLensFormulaSays) {
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N-BK7", "NXT", "RD -50", "TH 47.5", "END 3"});
  EXPECT_EQ(image_surface, 3);
  EXPECT_EQ(surface(1).CV, 1 / 50.0);
  EXPECT_EQ(surface(2).CV, -1 / 50.0);
  EXPECT_EQ(surface(1).medium_kind, 2);
  EXPECT_EQ(std::string(surface(1).glass_name), "N-BK7     ");
  EXPECT_EQ(std::string(surface(2).glass_name), "AIR       ");
  ASSERT_NE(surface(1).index_after, nullptr);
  const double n = surface(1).index_after[0];
  EXPECT_NEAR(n, bk7_d, 2e-4);
  // The axial ray from the edge of the 5-unit beam leaves with slope -5 * power.
  EXPECT_NEAR(axial_ray_slope, -5 * thick_lens_power(n, 50, -50, 5), 1e-9);
  const std::string out = printed();
  EXPECT_NE(out.find("RD   50\n"), std::string::npos) << out;
  EXPECT_NE(out.find("TH   5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("END            3\n"), std::string::npos) << out;
}

TEST_F(entry_commands, CementedDoubletAndEditsAtASurfaceAfterwards) {
  type({"LEN NEW \"doublet\"", "NXT", "RD 61.07", "TH 4", "GLA N-BK7", "AST", "NXT", "RD -44.2", "TH 2.5", "GLA N-SF5",
        "NXT", "RD -129.2", "TH 95", "END 4"});
  ASSERT_EQ(image_surface, 4);
  EXPECT_EQ(std::string(surface(2).glass_name), "N-SF5     ");
  // Outside LEN ... END the at-surface forms take the surface first.
  type({"RD 3 -130", "TH 3 96", "GLA 2 N-SF6"});
  EXPECT_EQ(surface(3).CV, -1 / 130.0);
  EXPECT_EQ(surface(3).TH, 96.0);
  EXPECT_EQ(std::string(surface(2).glass_name), "N-SF6     ");
  EXPECT_FALSE(ccl_flag_test(flag_lens_entry_open));
  EXPECT_EQ(current_surface, 2);
  // Inside entry the plain forms act on the current surface.
  type({"LEN", "NXT", "RD 70", "END"});
  EXPECT_EQ(surface(1).CV, 1 / 70.0);
}

TEST_F(entry_commands, AtSurfaceBeyondTheImageExtendsTheLens) {
  type({"LEN NEW \"\"", "END"});
  type({"TH 5 2.5"});
  EXPECT_EQ(image_surface, 5);
  EXPECT_EQ(surface(5).TH, 2.5);
  // A text longer than the composed command allows is refused before anything changes.
  EXPECT_NE(run("TH 7 1" + std::string(260, ' ') + "1"), 0);
}

TEST_F(entry_commands, EndOnAGroupAndGroupRolesEnteredWithNxt) {
  type({"LEN NEW \"\"", "NXT", "LMO ELE", "NXT", "NXT", "LME", "END"});
  EXPECT_EQ(surface(1).group_role, 1);
  EXPECT_EQ(surface(2).group_role, 2);
  EXPECT_EQ(surface(3).group_role, 3);
  EXPECT_EQ(surface(3).group_kind, 2);

  // Surfaces 3 to 5 one group, image 8: END 3 ends at the first surface after the group.
  type({"LEN NEW \"\"", "END 8", "LEN", "NXT", "NXT", "NXT", "LMO ELE", "NXT", "NXT", "LME", "END 3"});
  EXPECT_EQ(image_surface, 6);
  // A group left on its first surface is no group.
  type({"LEN", "NXT", "LMO ELE", "END"});
  EXPECT_EQ(surface(1).group_kind, 0);
}

// A non-sequential group's members are placed by decentres from its entrance: END moves the
// first member's thickness into the last member's DCZ, once.
TEST_F(entry_commands, EndPlacesANonSequentialGroupByDecentres) {
  type({"LEN NEW \"\"", "NXT", "TH 2", "NXT", "LMO NSS", "TH 10", "NXT", "TH 4", "NXT", "LME", "NXT", "END"});
  ASSERT_EQ(surface(4).group_role, 3);
  EXPECT_EQ(surface(2).TH, 0.0);
  ASSERT_NE(surface(4).coordinate_record, nullptr);
  EXPECT_EQ(surface(4).coordinate_record->DCZ, 10.0);
  ASSERT_NE(surface(3).coordinate_record, nullptr);
  EXPECT_EQ(surface(3).coordinate_record->DCZ, 0.0);
  EXPECT_EQ(surface(3).TH, 4.0);
  EXPECT_EQ(surface(1).coordinate_record, nullptr);
  type({"LEN", "END"});
  EXPECT_EQ(surface(4).coordinate_record->DCZ, 10.0);
}

TEST_F(entry_commands, GroupBoundsFollowTheRolesOfTheMembers) {
  struct bounds_case {
    const char* what;
    int roles[9];  // group role per surface 0..8; 0 is no member, any other a member of kind 2
    int surface, start, end;
  };
  const bounds_case cases[] = {
      {"element 3-6, inner", {0, 0, 0, 1, 2, 2, 3, 0, 0}, 5, 3, 6},
      {"element 3-6, first", {0, 0, 0, 1, 2, 2, 3, 0, 0}, 3, 3, 6},
      {"element 3-6, last", {0, 0, 0, 1, 2, 2, 3, 0, 0}, 6, 3, 6},
      {"first member lost", {0, 0, 0, 0, 2, 2, 3, 0, 0}, 5, 4, 6},
      {"last member missing", {0, 0, 0, 1, 2, 2, 0, 0, 0}, 3, 3, 5},
      {"next group starts at once", {0, 0, 1, 2, 1, 3, 0, 0, 0}, 2, 2, 3},
      {"second of two groups", {0, 0, 1, 2, 1, 3, 0, 0, 0}, 5, 4, 5},
      {"no member", {0, 0, 0, 1, 2, 2, 3, 0, 0}, 2, 0, 0},
  };
  for (const bounds_case& c : cases) {
    type({"LEN NEW \"\"", "END 8"});
    for (int s = 0; s <= 8; ++s) {
      surface(s).group_kind = static_cast<byte_t>(c.roles[s] != 0 ? 2 : 0);
      surface(s).group_role = static_cast<byte_t>(c.roles[s]);
    }
    EXPECT_EQ(group_start_surface(c.surface), c.start) << c.what;
    EXPECT_EQ(group_end_surface(c.surface), c.end) << c.what;
  }
}

TEST_F(entry_commands, NxtAndEndRefuseWhatTheSurfaceArrayCannotHold) {
  const int limit = surface_capacity - 1;
  type({"LEN NEW \"\"", "END " + std::to_string(limit)});
  EXPECT_EQ(image_surface, limit);
  type({"LEN"});
  for (int k = 0; k < limit; ++k) ASSERT_EQ(run("NXT"), 0);
  EXPECT_EQ(run("NXT"), -9998);
  EXPECT_TRUE(reported("formatted", -474));
  EXPECT_EQ(current_surface, limit);
  EXPECT_NE(run("END " + std::to_string(limit + 1)), 0);
  EXPECT_TRUE(ccl_flag_test(flag_lens_entry_open));  // refused: entry still open
  type({"END"});
  EXPECT_EQ(image_surface, limit);
}

TEST_F(entry_commands, SystemDataRefusalsAndEchoes) {
  type({"LEN NEW \"\"", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 40", "END 3"});
  printed();
  // Bounds of the aperture: the index in image and object space, none while entering.
  const double f_before = f_number;
  EXPECT_EQ(run("FNO 0.3"), 0);
  EXPECT_TRUE(reported("box", -1370));
  EXPECT_EQ(f_number, f_before);
  EXPECT_EQ(aperture_spec, 0);
  EXPECT_EQ(run("NAO 1.2"), 0);
  EXPECT_TRUE(reported("box", -664));
  EXPECT_EQ(aperture_spec, 0);
  printed();
  type({"LEN", "NAO 1.2"});
  EXPECT_FALSE(reported("box", -664));
  EXPECT_EQ(object_na, 1.2);
  EXPECT_EQ(aperture_spec, 1);
  type({"EBR 2", "END"});
  printed();
  type({"ANG 0"});
  EXPECT_EQ(field_angle, 9.999999999462034e-07);
  EXPECT_NE(printed().find("ANG  5.729577951e-05\n"), std::string::npos);
  type({"ANG 10"});
  EXPECT_NEAR(field_angle, 10 * M_PI / 180, 1e-15);
  type({"GIH 0"});
  EXPECT_EQ(gaussian_image_height, 1);
  EXPECT_EQ(field_spec, 2);
  type({"OBH 0"});
  EXPECT_EQ(object_height, -1e14);
  EXPECT_EQ(field_spec, 0);
  // The stop takes the reference surface along only while they agree.
  type({"AST 2"});
  EXPECT_EQ(stop_surface, 2);
  EXPECT_EQ(reference_surface, 2);
  type({"RFS 1", "AST 1"});
  EXPECT_EQ(stop_surface, 1);
  EXPECT_EQ(reference_surface, 1);
  // Notes and the designer are held to their fields; a note number outside 1..10 is refused.
  type({"SNO3 \"" + std::string(100, 'n') + "\"", "DES \"somebody with a long name\""});
  EXPECT_EQ(std::strlen(system_notes[2]), 80u);
  EXPECT_EQ(std::string(lens_designer), "somebody w");
  EXPECT_NE(run("SNO11 \"x\""), 0);
  EXPECT_NE(run("SNO0 \"x\""), 0);
  printed();
  type({"UNI 25.4"});
  EXPECT_NE(printed().find("UNI \\10in\n"), std::string::npos);
}

TEST_F(entry_commands, WavelengthsReplaceSetAndGrow) {
  type({"LEN NEW \"\"", "END"});
  type({"WV 0.5876 0.48 0.6563"});
  // A value no wavelength can have takes the default wavelength, with a word; the rest stand.
  type({"WV 0.5 0 0.6 0.7"});
  ASSERT_EQ(num_wavelengths, 4);
  EXPECT_EQ(wavelength_table[0].wavelength, 0.5);
  EXPECT_EQ(wavelength_table[1].wavelength, default_wavelength());
  EXPECT_EQ(wavelength_table[2].wavelength, 0.6);
  EXPECT_TRUE(reported("box", -519));
  type({"WV 0.5876 0.48 0.6563"});
  type({"WV5 0.55"});
  ASSERT_EQ(num_wavelengths, 5);
  EXPECT_EQ(wavelength_table[3].wavelength, 0.5876);
  EXPECT_EQ(wavelength_table[3].weight, 0.0);
  EXPECT_EQ(wavelength_table[4].wavelength, 0.55);
  EXPECT_EQ(wavelength_table[4].weight, 1.0);
  // A negative weight is left as it was; the weights beside it are set.
  type({"WW 0.5 -1 2"});
  EXPECT_EQ(wavelength_table[0].weight, 0.5);
  EXPECT_EQ(wavelength_table[1].weight, 1.0);
  EXPECT_EQ(wavelength_table[2].weight, 2.0);
  EXPECT_TRUE(reported("box", -520));
  type({"WW 0.5 0"});
  EXPECT_EQ(wavelength_table[0].weight, 0.5);
  EXPECT_EQ(wavelength_table[1].weight, 0.0);
  EXPECT_NE(run("WV0 0.5"), 0);
  EXPECT_NE(run("WV" + std::to_string(wavelength_capacity + 1) + " 0.5"), 0);
  EXPECT_EQ(num_wavelengths, 5);
}

TEST_F(entry_commands, AKeptWavelengthCopyComesBackWhole) {
  type({"LEN NEW \"\"", "WV 0.45 0.55 0.65", "WW 1 2 3", "END"});
  ASSERT_EQ(save_restore_wavelengths(0), 0);
  type({"WV 0.4 0.5 0.6 0.7 0.8", "WW 5 5 5 5 5"});
  ASSERT_EQ(num_wavelengths, 5);
  ASSERT_EQ(save_restore_wavelengths(1), 0);
  ASSERT_EQ(num_wavelengths, 3);
  const wavelength_entry kept[] = {{0.45, 1}, {0.55, 2}, {0.65, 3}};
  for (int w = 0; w < 3; ++w) {
    EXPECT_EQ(wavelength_table[w].wavelength, kept[w].wavelength);
    EXPECT_EQ(wavelength_table[w].weight, kept[w].weight);
  }
  // The copy went with the restore: a second one changes nothing.
  type({"WV 0.5"});
  EXPECT_EQ(save_restore_wavelengths(1), 0);
  EXPECT_EQ(num_wavelengths, 1);
}

TEST_F(entry_commands, TableGlassHoldsTheWavelengthSet) {
  type({"LEN NEW \"\"", "NXT", "TH 2", "GLA MYGLASS 1.5 1.51 1.49", "END"});
  EXPECT_NE(surface(1).medium_kind, 2);
  printed();
  EXPECT_EQ(run("WV 0.5"), 0);
  EXPECT_TRUE(reported("box", -573));
  EXPECT_EQ(wavelength_table[0].wavelength, 0.58756);
  ASSERT_NE(surface(1).index_after, nullptr);
  EXPECT_EQ(surface(1).index_after[1], 1.51);
}

}  // namespace
