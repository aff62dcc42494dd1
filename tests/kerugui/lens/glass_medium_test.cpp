#include "glass_test_support.h"

#include "lens/air_index.h"
#include "lens/glass_catalog.h"
#include "lens/glass_commands.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"
#include "lens/glass_lens_link.h"
#include "lens/medium_indices.h"
#include "raytrace/lens_setup.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const catalog_a =
    "1.0 3 A\n"
    "BAD        1.500000 60.00 0.00 0.0 70.0 0.000 0.00 0     0 ? S 1 6 0.5 0 0 0 0 0 0 0 0 0 0 0\n"
    "N-BK7      1.516800 64.17 2.51 1.4 71.0 0.000 0.00 0     0 ? S 2 6 1.03961212 0.231792344 1.01046945 "
    "0.00600069867 0.0200179144 103.560653 0 0 0 0 0 0\n"
    "TWICE      1.500000 60.00 0.00 0.0 70.0 0.000 0.00 0     0 ? S 3 3 1.5 0 0 0 0 0 0 0 0\n";
const char* const catalog_b =
    "1.0 1 B\n"
    "TWICE      1.700000 60.00 0.00 0.0 70.0 0.000 0.00 0     0 ? S 3 3 1.7 0 0 0 0 0 0 0 0\n";

void set_medium(int s, int kind, const char* name) {
  surface_array[s].medium_kind = static_cast<byte_t>(kind);
  std::snprintf(surface_array[s].glass_name, sizeof surface_array[s].glass_name, "%-10s", name);
}

int add_model(const char* name, std::vector<double> wavelengths, std::vector<double> values) {
  glass_table_entry e;
  std::snprintf(e.name, sizeof e.name, "%-10s", name);
  e.dispersion_kind = dispersion_model;
  const int k = add_glass_entry(e);
  wavelengths.resize(25, 0.0);
  values.resize(25, 0.0);
  glass_table[static_cast<size_t>(k)].dispersion_kind = dispersion_model;
  glass_table[static_cast<size_t>(k)].model_wavelengths = wavelengths;
  glass_table[static_cast<size_t>(k)].model_values = values;
  return k;
}

}  // namespace

class medium_suite : public glass_test {
 protected:
  void SetUp() override {
    glass_test::SetUp();
    write_file(public_glc() / "a.glc", catalog_a);
    write_file(public_glc() / "b.glc", catalog_b);
    load_glass_catalogs();
    create_glass_table();
    image_surface = 6;
    for (int s = 0; s <= image_surface; ++s) set_medium(s, medium_air, "AIR");
  }
};

TEST_F(medium_suite, new_lens_is_all_air) {
  ASSERT_EQ(compute_indices(), 0);
  for (int s = 0; s <= image_surface; ++s) {
    ASSERT_EQ(surface_array[s].index_after, glass_table[0].indices.data());
    EXPECT_EQ(surface_array[s].index_after[2], 1.0);
  }
}

TEST_F(medium_suite, catalog_glass_mirror_and_pickup) {
  set_medium(1, medium_catalog_glass, "N-BK7");
  set_medium(2, medium_reflect, "");
  set_medium(3, medium_catalog_glass, "n-bk7");  // not a catalog key: never found
  set_medium(3, medium_catalog_glass, "N-BK7");
  set_medium(4, medium_glass_pickup, "");
  surface_array[4].glass_source = 2;
  surface_array[1].TCE = 71.0;
  ASSERT_EQ(compute_indices(), 0);
  const double* bk7 = surface_array[1].index_after;
  EXPECT_NEAR(bk7[0], 1.51680, 1e-5);
  EXPECT_EQ(surface_array[2].index_after, bk7);  // the mirror has the glass in front of it
  EXPECT_EQ(surface_array[3].index_after, bk7);  // one table entry, one array
  EXPECT_EQ(surface_array[4].index_after, bk7);  // a pickup of a mirror takes the medium before it
  EXPECT_EQ(surface_array[4].TCE, 71.0);
  EXPECT_STREQ(surface_array[4].glass_name, "          ");
  EXPECT_EQ(glass_table_count, 2);

  // Inside a non-sequential group a mirror takes the medium of the group's first surface.
  set_medium(5, medium_reflect, "");
  surface_array[3].group_kind = surface_array[4].group_kind = surface_array[5].group_kind = 1;
  surface_array[3].group_role = 1;
  surface_array[4].group_role = 2;
  surface_array[5].group_role = 3;
  set_medium(4, medium_air, "AIR");
  set_medium(3, medium_catalog_glass, "TWICE");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_EQ(surface_array[5].index_after, surface_array[3].index_after);
  // The later catalog holds the name the earlier one also has.
  EXPECT_DOUBLE_EQ(surface_array[3].index_after[0], 1.7);
}

TEST_F(medium_suite, failures_stop_the_walk_and_leave_no_stale_indices) {
  ASSERT_EQ(compute_indices(), 0);
  set_medium(2, medium_catalog_glass, "NOWHERE");
  thermal_pending = 1;
  reset_glass_output();
  EXPECT_EQ(compute_indices(), -402);
  EXPECT_TRUE(glass_output_has(-1416));
  EXPECT_TRUE(glass_output_has(-402));
  EXPECT_NE(surface_array[1].index_after, nullptr);
  for (int s = 2; s <= image_surface; ++s) EXPECT_EQ(surface_array[s].index_after, nullptr) << s;
  EXPECT_EQ(thermal_pending, 1);  // the expansion waits for a run that succeeds

  // A formula whose n^2 falls below 1 fails the medium instead of lending 1e20.
  set_medium(2, medium_catalog_glass, "BAD");
  reset_glass_output();
  EXPECT_EQ(compute_indices(), -402);
  EXPECT_NE(glass_output_text().find("BAD"), std::string::npos);
  EXPECT_EQ(surface_array[2].index_after, nullptr);

  // A catalog line of an unsupported kind, taken into a record that held N-BK7 for
  // an earlier lens, fails the medium instead of lending N-BK7's indices.
  write_file(public_glc() / "c.glc",
             "1.0 1 C\n"
             "ODD        1.800000 30.00 0.00 0.0 70.0 0.000 0.00 0     0 ? S 8 2 1.8 0 0 0 0 0 0\n");
  load_glass_catalogs();
  create_glass_table();
  set_medium(2, medium_catalog_glass, "N-BK7");
  ASSERT_EQ(compute_indices(), 0);
  create_glass_table();
  set_medium(2, medium_catalog_glass, "ODD");
  reset_glass_output();
  EXPECT_EQ(compute_indices(), -402);
  EXPECT_NE(glass_output_text().find("ODD"), std::string::npos);
  EXPECT_EQ(surface_array[2].index_after, nullptr);

  for (int kind : {medium_model_glass, medium_table_unresolved}) {
    set_medium(2, kind, "NOMODEL");
    reset_glass_output();
    EXPECT_EQ(compute_indices(), -402);
    EXPECT_TRUE(glass_output_has(kind == medium_model_glass ? -1420 : -1418));
  }
}

TEST_F(medium_suite, a_glass_whose_record_is_damaged_is_refused_and_others_are_not) {
  // N-BK7's own data, damaged as a user's edit or a cut file would damage it.
  const std::string head = "1.516800 64.17 2.51 1.4 71.0 0.000 0.00 0     0 ? S 2 6 1.03961212 ";
  const struct {
    const char* name;
    const char* rest;
    const char* message;
  } damaged[] = {
      {"CUT-COEF", "0.231792344 1.01046945 0.0060006", "Sellmeier dispersion coefficient(5)"},
      {"CUT-NUMBER", "0.231792344 1.01046945 0.00600069867 0.0200179144 1.", "dndt variation type"},
      {"HUGE-COEF", "0.231792344 1e999 0.00600069867 0.0200179144 103.560653 0 0 0 0", "not a finite number"},
      {"NAN-COEF", "nan 1.01046945 0.00600069867 0.0200179144 103.560653 0 0 0 0", "not a finite number"},
      {"TEXT-COEF", "0.231792344 x1.01 0.00600069867 0.0200179144 103.560653 0 0 0 0", "coefficient(3)"},
      {"WRONG-CNT", "0.231792344 1.01046945 0.00600069867 0.0200179144 103.560653 1 6 1e-6 0 0", "Schott dndt"},
  };
  std::string catalog = "1.0 6 D\n";
  for (const auto& d : damaged) {
    char name[16];
    std::snprintf(name, sizeof name, "%-10s ", d.name);
    catalog += name + head + d.rest + "\n";
  }
  write_file(public_glc() / "d.glc", catalog);
  load_glass_catalogs();
  create_glass_table();
  for (const auto& d : damaged) {
    set_medium(2, medium_catalog_glass, d.name);
    reset_glass_output();
    EXPECT_EQ(compute_indices(), -402) << d.name;
    EXPECT_TRUE(glass_output_has(-402)) << d.name;
    EXPECT_NE(glass_output_text().find(d.message), std::string::npos) << d.name << "\n" << glass_output_text();
    char padded[16];
    std::snprintf(padded, sizeof padded, "%-10s", d.name);
    EXPECT_NE(glass_output_text().find(std::string(padded) + " is not used"), std::string::npos) << d.name;
    EXPECT_EQ(surface_array[2].index_after, nullptr) << d.name;
  }
  // The intact glasses of the same and of other catalogs are served as before.
  set_medium(2, medium_catalog_glass, "N-BK7");
  set_medium(3, medium_catalog_glass, "TWICE");
  reset_glass_output();
  ASSERT_EQ(compute_indices(), 0) << glass_output_text();
  EXPECT_DOUBLE_EQ(surface_array[3].index_after[0], 1.7);
  EXPECT_TRUE(std::isfinite(surface_array[2].index_after[0]));
}

TEST_F(medium_suite, a_wavelength_that_is_not_a_number_gives_no_index) {
  // N-BK7 carries no wavelength range here, so only the wavelength itself can refuse.
  set_medium(2, medium_catalog_glass, "N-BK7");
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -0.5, 0.0}) {
    set_wavelengths({0.58756, bad, 0.65627});
    create_glass_table();
    reset_glass_output();
    EXPECT_EQ(compute_indices(), -402) << bad;
    EXPECT_TRUE(glass_output_has(-402)) << bad;
    EXPECT_NE(glass_output_text().find("wavelength 2 is"), std::string::npos) << bad << glass_output_text();
    EXPECT_EQ(surface_array[2].index_after, nullptr) << bad;
  }
  set_wavelengths({0.58756, 0.48613, 0.65627});
  create_glass_table();
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_NEAR(surface_array[2].index_after[0], 1.5168, 1e-4);  // the maker's nd
}

TEST_F(medium_suite, model_glasses) {
  // N = 1.5, V = 50 at the d, F and C lines.
  add_model("MG", {0.58756, 0.48613, 0.65627}, {1.5, 50.0, 0.0});
  set_medium(1, medium_model_glass, "MG");
  ASSERT_EQ(compute_indices(), 0);
  const double second = 1.5 + 0.01 * (0.724006757580147 - 0.000478971605446 * 50);
  EXPECT_NEAR(surface_array[1].index_after[0], 1.5, 1e-12);
  EXPECT_NEAR(surface_array[1].index_after[1], second, 1e-12);
  EXPECT_NEAR(surface_array[1].index_after[2], second - 0.01, 1e-12);
  EXPECT_EQ(surface_array[1].model_coefficients, glass_table[1].model_values.data());

  // A tabulated medium is marked resolved.
  add_model("TAB", {0.5, 0.6, 0.7}, {1.61, 1.6, 1.595});
  set_medium(2, medium_table_unresolved, "TAB");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_EQ(surface_array[2].medium_kind, medium_table_resolved);

  // A refused model glass keeps working on its defining values, and repeated runs do
  // not add a table entry each time.
  add_model("REFUSED", {0.1}, {1.7});
  set_medium(3, medium_model_glass, "REFUSED");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_TRUE(glass_output_has(-1417));
  EXPECT_EQ(surface_array[3].index_after[0], 1.7);
  const int count = glass_table_count;
  ASSERT_EQ(compute_indices(), 0);
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_EQ(glass_table_count, count);
  EXPECT_EQ(surface_array[3].medium_kind, medium_model_glass);
}

TEST_F(medium_suite, a_refused_model_glass_is_corrected_once_however_often_the_table_updates) {
  add_model("REFUSED", {0.1}, {1.7});
  set_medium(1, medium_model_glass, "REFUSED");
  ASSERT_EQ(compute_indices(), 0);
  lens_temperature = 30.0;
  // Warmer air is thinner, so an index relative to it is higher by the ratio of the
  // two air indices, about 1e-5 relative, whatever number of updates precede a trace.
  const double w = lens_wavelength(0);
  const double corrected = 1.7 * air_index_reference(w) / air_index_at(w, 30.0, 1.0);
  for (int update = 0; update < 4; ++update) {
    update_glass_table();
    EXPECT_NEAR(surface_array[1].index_after[0], corrected, 1e-13) << "update " << update;
  }
  EXPECT_GT(corrected - 1.7, 5e-6);
  lens_temperature = 20.0;
  update_glass_table();
  EXPECT_EQ(surface_array[1].index_after[0], 1.7);
}

TEST_F(medium_suite, aliases_and_warnings) {
  set_glass_aliases({{"O_OLD", "N-BK7"}});
  set_medium(1, medium_catalog_glass, "O_OLD");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_STREQ(surface_array[1].glass_name, "N-BK7     ");
  EXPECT_FALSE(glass_output_has(-1430));

  set_pref_bool(pref_glass_warning_messages, 1);
  create_glass_table();
  set_medium(1, medium_catalog_glass, "O_OLD");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_TRUE(glass_output_has(-1430));

  // A name not beginning with O_ is never replaced.
  set_glass_aliases({{"OLD", "N-BK7"}});
  set_medium(1, medium_catalog_glass, "OLD");
  EXPECT_EQ(compute_indices(), -402);

  // A glass of an obsolete catalog draws its warning.
  write_file(public_glc() / "obsolete001.glc", catalog_b);
  load_glass_catalogs();
  create_glass_table();
  set_medium(1, medium_catalog_glass, "TWICE");
  reset_glass_output();
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_TRUE(glass_output_has(-1429));
}

TEST_F(medium_suite, a_changed_private_glass_reaches_the_lens) {
  auto edit = [](const char* name, double c1) {
    glass_cmd_args args{0, 1, 0, std::string(name), c1, c1, c1};
    for (int i = 0; i < 13; ++i) args.emplace_back(0.0);
    return args;
  };
  // A biconvex singlet (radii 100 and -100, 5 thick) whose image distance is solved
  // for the paraxial focus: the setup that follows the edit moves the image.
  auto back_focus = [](double n) {
    const double y1 = 10.0, u1 = -y1 * (n - 1.0) / (100.0 * n), y2 = y1 + 5.0 * u1;
    const double u2 = n * u1 - y2 * (n - 1.0) / 100.0;
    return -y2 / u2;
  };
  // The set-up lies above the lens library, which reaches it as the program links it.
  set_lens_setup_routine(&lens_setup);
  image_surface = 3;
  stop_surface = reference_surface = 1;
  surface_array[0].TH = 1e20;
  surface_array[1].CV = 0.01;
  surface_array[1].TH = 5.0;
  surface_array[2].CV = -0.01;
  surface_array[2].thickness_kind = 5;
  surface_array[2].thickness_value = 0.0;
  aperture_spec = 0;
  ebr_setting = 10.0;

  ASSERT_EQ(private_glass_cmd(edit("MINE", 1.6)), 0);
  set_medium(1, medium_catalog_glass, "MINE");
  ASSERT_EQ(compute_indices(), 0);
  EXPECT_NEAR(surface_array[1].index_after[0], 1.6, 1e-12);
  glass_table_changed = 0;

  ASSERT_EQ(private_glass_cmd(edit("MINE", 1.65)), 0);
  EXPECT_EQ(glass_table_changed, 0);
  EXPECT_NEAR(surface_array[1].index_after[0], 1.65, 1e-12);
  EXPECT_NEAR(surface_array[2].TH, back_focus(1.65), 1e-9);

  // A private glass in the table but on no surface is refreshed there without a setup.
  set_medium(1, medium_air, "AIR");
  ASSERT_EQ(compute_indices(), 0);
  glass_table_changed = 0;
  ASSERT_EQ(private_glass_cmd(edit("MINE", 1.7)), 0);
  EXPECT_EQ(glass_table_changed, 0);
  EXPECT_NEAR(glass_table[static_cast<size_t>(find_glass_table_entry("MINE      "))].indices[0], 1.7, 1e-12);
}
