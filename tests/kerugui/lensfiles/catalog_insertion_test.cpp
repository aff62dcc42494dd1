// Catalog lenses inserted into the lens: our own catalog's focal lengths and colour
// correction seen through the program's paraxial trace, and the frozen element, units,
// capacity and old glass names of an insertion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_record.h"
#include "paraxial/paraxial.h"
#include "base/program_folders.h"
#include "row_entries_fixture.h"

namespace {

std::string synthetic_root;

class catalog_insertion : public row_entries_test {
 protected:
  // A lens of object, count - 1 air surfaces and image, surface at made current.
  static void air_lens(int image, int at) {
    type({"LEN NEW"});
    for (int s = 1; s <= image; ++s) type({"NXT"});
    type({"END"});
    current_surface = at;
  }
  static double efl_at(int wavelength) {
    current_wavelength = wavelength;
    lens_setup();
    paraxial_constants_record constants{};
    paraxial_constants(false, false, &constants);
    current_wavelength = 0;
    return constants.value[0];
  }
  static int entry_named(const char* part) {
    const int entry = find_catalog_part(part);
    EXPECT_GE(entry, 0) << part;
    return entry;
  }
};

// The default lens carries the d, F and C lines in this order.
constexpr int d_line = 0, f_line = 1, c_line = 2;

TEST_F(catalog_insertion, OurCatalogHoldsItsFocalLengths) {
  ASSERT_EQ(open_lens_catalog(default_lens_catalog), 0);
  ASSERT_GE(lens_catalog.entries.size(), 20u);
  for (std::size_t i = 0; i < lens_catalog.entries.size(); ++i) {
    const catalog_lens_entry e = lens_catalog.entries[i];
    air_lens(2, 1);
    ASSERT_EQ(insert_catalog_lens(static_cast<int>(i), true), 0) << e.part_name << recorded_output;
    ASSERT_DOUBLE_EQ(wavelength_table[d_line].wavelength, 0.58756);
    const double stated = e.focal_length / 1000.0;
    EXPECT_NEAR(efl_at(d_line), stated, 1e-3 * std::fabs(stated)) << e.part_name;
    // The catalog's own radii hold the diameter: no surface's sag runs past its edge.
    for (int s = 1; s < image_surface; ++s)
      EXPECT_LT(std::fabs(surface(s).CV) * e.diameter / 2000.0, 1.0) << e.part_name << " " << s;
  }
}

TEST_F(catalog_insertion, AchromatsCorrectWhatTheSingletCannot) {
  ASSERT_EQ(open_lens_catalog(default_lens_catalog), 0);
  for (std::size_t i = 0; i < lens_catalog.entries.size(); ++i) {
    const catalog_lens_entry e = lens_catalog.entries[i];
    if (e.lens_type != 2) continue;
    const double f = e.focal_length / 1000.0;
    air_lens(2, 1);
    ASSERT_EQ(insert_catalog_lens(static_cast<int>(i), true), 0);
    const double achromat_shift = std::fabs(efl_at(f_line) - efl_at(c_line));
    // The thin equiconvex N-BK7 singlet of the same focal length, from its own d-line index.
    type({"LEN NEW", "NXT", "GLA N-BK7", "TH 3", "NXT", "NXT", "END"});
    const double n = surface(1).index_after[d_line];
    const double radius = 2 * (n - 1) * f;
    surface(1).CV = 1 / radius;
    surface(2).CV = -1 / radius;
    const double singlet_shift = std::fabs(efl_at(f_line) - efl_at(c_line));
    // About f / V for the crown alone (V = 64).
    EXPECT_NEAR(singlet_shift, f / 64.17, 0.05 * f / 64.17) << e.part_name;
    EXPECT_LT(achromat_shift, singlet_shift / 10) << e.part_name;
  }
}

TEST_F(catalog_insertion, DoubletBecomesAFrozenElement) {
  ASSERT_EQ(open_lens_catalog(default_lens_catalog), 0);
  air_lens(6, 4);
  surface(4).TH = 7.5;
  ASSERT_EQ(insert_catalog_lens(entry_named("KSAC25-100"), true), 0) << recorded_output;
  EXPECT_EQ(image_surface, 9);
  EXPECT_EQ(surface(7).TH, 7.5);  // the old surface 4 follows the inserted lens
  struct expected_t {
    int s, curvature, aperture, thickness_frozen, medium, group_role;
  } expected[] = {
      {4, 6, 7, 1, medium_catalog_fixed, 1},
      {5, 6, 7, 1, medium_catalog_fixed, 2},
      {6, 6, 7, 0, medium_air, 3},
  };
  for (const auto& x : expected) {
    const surface_record& r = surface(x.s);
    EXPECT_EQ(r.curvature_kind, x.curvature) << x.s;
    EXPECT_EQ(r.aperture_kind, x.aperture) << x.s;
    EXPECT_EQ(r.thickness_kind == 8, x.thickness_frozen != 0) << x.s;
    EXPECT_EQ(r.medium_kind, x.medium) << x.s;
    EXPECT_EQ(r.group_kind, 2) << x.s;
    EXPECT_EQ(r.group_role, x.group_role) << x.s;
    EXPECT_DOUBLE_EQ(r.AP, 12.7) << x.s;
  }
  EXPECT_DOUBLE_EQ(surface(4).TH, 4.8);
  EXPECT_DOUBLE_EQ(surface(5).TH, 1.5);
  // Frozen data refuse a change.
  const double curvature = surface(4).CV;
  current_surface = 4;
  EXPECT_NE(run("RD 40"), 0);
  EXPECT_EQ(surface(4).CV, curvature);
}

TEST_F(catalog_insertion, InchLensTakesMillimetresDividedBy25_4) {
  ASSERT_EQ(open_lens_catalog(default_lens_catalog), 0);
  type({"LEN NEW", "UNI 25.4", "NXT", "NXT", "END"});
  current_surface = 1;
  ASSERT_EQ(insert_catalog_lens(entry_named("KSPX13-025"), true), 0) << recorded_output;
  EXPECT_NEAR(surface(1).TH, 3.2 / 25.4, 1e-12);
  EXPECT_NEAR(surface(1).AP, 6.35 / 25.4, 1e-12);
  EXPECT_NEAR(surface(1).CV, 25.4 / 12.92, 1e-9);
  // The same lens, now in inches: its focal length is 25 mm.
  EXPECT_NEAR(efl_at(d_line), 25.0 / 25.4, 1e-3 * 25.0 / 25.4);
}

TEST_F(catalog_insertion, FullLensRefusesTheInsertion) {
  ASSERT_EQ(open_lens_catalog(default_lens_catalog), 0);
  air_lens(3, 1);
  const int capacity = pref_int(pref_max_surfaces);
  set_pref_int(pref_max_surfaces, 5);
  recorded_output.clear();
  EXPECT_EQ(insert_catalog_lens(entry_named("KSAC13-030"), true), -9998);
  EXPECT_TRUE(reported("formatted", -474)) << recorded_output;
  EXPECT_EQ(image_surface, 3);
  set_pref_int(pref_max_surfaces, capacity);
}

TEST_F(catalog_insertion, OldPartsGetPresentGlassNames) {
  synthetic_root = folder_;
  public_directory = synthetic_root;
  std::filesystem::create_directories(folder_ + "/bin/lmo");
  const std::string record = "RD 20;TH 3;GLA FD5;NXT;RD -20";
  write_file("bin/lmo/old.dat", record);
  write_file("bin/lmo/old.dir", "2\n0," + std::to_string(record.size()) + ",1,e-old,20,10,0\n0," +
                                    std::to_string(record.size()) + ",1,new,20,10,0\n");
  ASSERT_EQ(open_lens_catalog("old"), 0);
  struct case_t {
    const char* part;
    bool replaced;
  } cases[] = {{"E-OLD", true}, {"NEW", false}};
  for (const auto& c : cases) {
    air_lens(2, 1);
    const std::string before = lens_text();
    recorded_output.clear();
    insert_catalog_lens(find_catalog_part(c.part), false);
    EXPECT_EQ(reported("message", -471), c.replaced) << c.part;
    // A newer part names a glass no catalog holds: its record is damaged and inserts nothing.
    EXPECT_EQ(reported("box", -431), c.replaced) << c.part;
    EXPECT_EQ(reported("formatted", -3787), !c.replaced) << c.part;
    if (!c.replaced) {
      EXPECT_EQ(lens_text(), before);
      continue;
    }
    const char* note = surface(1).note;
    EXPECT_NE(note ? std::string(note).find("Glass in catalog: FD5") : std::string::npos, std::string::npos);
    EXPECT_EQ(surface(1).medium_kind, medium_catalog_fixed);
  }
}

// The part's name becomes the element's name as the catalog gives it (blanks dropped, capitals,
// eleven places): a quote, a backslash or a semicolon in it is the name's own, not a damaged
// record, and runs nothing.
TEST_F(catalog_insertion, PartNamesWithQuotesAreInsertedAsTheirOwnText) {
  const struct {
    const char* part;
    const char* element_name;
  } cases[] = {
      {"kq\"1", "KQ\"1"},
      {"K\"A B\"", "K\"AB\""},
      {"K\\Q;3", "K\\Q;3"},
      {"K\";QUIT//", "K\";QUIT//"},
      {"LONG\"NAME\"OF-15", "LONG\"NAME\"O"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    ASSERT_EQ(open_one_lens_catalog("names", c.part, "RD 20;TH 3;GLA N-BK7;NXT;RD -20"), 0);
    air_lens(2, 1);
    recorded_output.clear();
    ASSERT_EQ(insert_catalog_lens(0, false), 0) << recorded_output;
    const surface_record& first = surface(1);
    std::string name(first.group_name, strnlen(first.group_name, 11));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, c.element_name);
  }
}

// A damaged record inserts nothing: an item the compiler does not read as one lens row
// with written-out values, or one that fails, refuses the record before the lens changes
// (or puts the lens back), naming the catalog file, the part and the item, and the
// compiler's reason for an item it does not read. What the record could have run never runs.
TEST_F(catalog_insertion, DamagedRecordsInsertNothing) {
  const std::string victim = write_file("victim.txt", "precious\n");
  constexpr int damaged = -3787, unread = -3985;
  const struct {
    const char* what;
    std::string record;
    int message;
  } cases[] = {
      {"a command after a quoted semicolon", "RD 20;TH 3;DES 5 \"x;file_remove(\"" + victim + "\");NXT;RD -20",
       damaged},
      {"a call in a value", "RD 20;TH file_remove(\"" + victim + "\");NXT;RD -20", damaged},
      {"a command of no lens row", "RD 20;TH 3;quit;NXT;RD -20", damaged},
      {"a value the compiler cannot read", "RD 20;TH 3..2;NXT;RD -20", unread},
      {"a glass no catalog holds", "RD 20;TH 3;GLA NO-SUCH-GLASS;NXT;RD -20", damaged},
      {"a record read off its place", "RD 20;TH -1223.9 x;NXT;RD -20", unread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(open_one_lens_catalog("bad", "KBAD-1", c.record), 0);
    air_lens(2, 1);
    const std::string before = lens_text();
    recorded_output.clear();
    EXPECT_EQ(insert_catalog_lens(0, false), -9998);
    EXPECT_TRUE(reported("formatted", c.message)) << recorded_output;
    EXPECT_FALSE(reported("box", -431)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
    EXPECT_TRUE(std::filesystem::exists(victim));
  }
}

}  // namespace
