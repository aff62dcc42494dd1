#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lens/current_folder.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "base/start_tip.h"
#include "lens/preferences.h"
#include "lens_fixture.h"
#include "../recording_sink.h"

using PreferenceFile = LensDatabaseTest;

namespace {

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct composite_case {
  const char* ini;
  int index;
  std::vector<std::int32_t> expected;  // leading elements of the row
  std::vector<int> second;             // element j for two-dimensional rows (row i = second[0])
};

struct switch_case {
  const char* text;
  bool on;
};

struct text_case {
  const char* ini;
  int index;
  const char* expected;
};

}  // namespace

TEST_F(PreferenceFile, MissingFileGivesEveryDefault) {
  EXPECT_EQ(pref_int(pref_max_wavelengths), 25);
  EXPECT_EQ(pref_int(pref_max_spd_rays), 32000);
  EXPECT_EQ(pref_int(pref_max_surfaces), 150);
  EXPECT_EQ(pref_int(pref_max_variables), 50);
  EXPECT_EQ(pref_int(pref_max_operands), 300);
  EXPECT_EQ(pref_int(pref_oprd_maxconops), 50);
  EXPECT_EQ(pref_int(pref_graphics_pen_width), 100);
  EXPECT_EQ(pref_real(pref_graphics_minimum_scale), 1e-10);
  EXPECT_EQ(pref_real(pref_wavelength_default, 1), 0.48613);
  EXPECT_EQ(pref_real(pref_weight_default, 2), 1);
  for (int e = 0; e < 8; ++e) EXPECT_EQ(pref_int(pref_graphics_pen_sequence, e), e + 1);
  EXPECT_EQ(pref_int(pref_graphics_pen_sequence, 8), 0);
  EXPECT_EQ(pref_int(pref_status_bar_field, 2), 6);
  for (int e = 0; e < 3; ++e) EXPECT_EQ(pref_int(pref_matrix_sizes, e), 100);
  EXPECT_EQ(pref_int(pref_window_geometry, 0, 4), 2561);
  EXPECT_EQ(pref_int(pref_window_geometry, 20, 4), 7686);
  EXPECT_EQ(pref_int(pref_window_geometry, 40, 4), 0);
  EXPECT_STREQ(pref_string(pref_designer), "KERU");
  EXPECT_STREQ(pref_string(pref_print_file), "keru.txt");
  EXPECT_STREQ(pref_string(pref_test_glass_file), "mg.tgl");
  EXPECT_STREQ(pref_string(pref_version_number), "22.2");
  EXPECT_EQ(pref_bool(pref_output_page_mode), 1);
  EXPECT_EQ(pref_bool(pref_output_log), 0);
  EXPECT_EQ(pref_bool(pref_element_drawing_commas), 0);
}

TEST_F(PreferenceFile, CompositeKeysFallBackWhenShort) {
  const composite_case cases[] = {
      {"[Program]\nMatrix_Sizes=50 60\n", pref_matrix_sizes, {100, 100, 100}, {}},
      {"[Program]\nMatrix_Sizes=50 60 70\n", pref_matrix_sizes, {50, 60, 70}, {}},
      {"[Program]\nMatrix_Sizes=0 60 99999\n", pref_matrix_sizes, {100, 60, 100}, {}},
      {"[Program]\nMatrix_Sizes=x 1 2\n", pref_matrix_sizes, {100, 100, 100}, {}},
      {"[Graphics]\nGraphics_pen_sequence=3 1 0 5\n", pref_graphics_pen_sequence, {3, 1, 0, 0, 0}, {}},
      {"[Graphics]\nGraphics_pen_sequence=\n", pref_graphics_pen_sequence, {0, 0}, {}},
      {"[Program]\nStatus_bar_field=4 5\n", pref_status_bar_field, {4, 5, 0, 0}, {}},
      {"[Program]\nWindow_geometry_3=1 2 3 4 5 6\n", pref_window_geometry, {0, 0, 0, 0, 16514051, 0, 0}, {3}},
      {"[Program]\nWindow_geometry_3=1 2 3 4 5 6 7\n", pref_window_geometry, {1, 2, 3, 4, 5, 6, 7}, {3}},
      {"[Program]\nWindow_geometry_1=\n", pref_window_geometry, {0, 0, 0, 0, 12802, 0, 0}, {1}},
      {"[program]\nmax_spd_rays=1000\n", pref_max_spd_rays, {1000}, {}},
      {"[Program]\nMax_spd_rays=-5\n", pref_max_spd_rays, {32000}, {}},
      {"[Program]\nMax_spd_rays=99999999999\n", pref_max_spd_rays, {32000}, {}},
      {"[Lens]\nMax_wavelengths=0\n", pref_max_wavelengths, {25}, {}},
      {"[Lens]\nMax_surfaces=500\n", pref_max_surfaces, {500}, {}},
      {"[Lens]\nMax_surfaces=40000\n", pref_max_surfaces, {150}, {}},
      {"[Lens]\nMax_wavelengths=40\n", pref_max_wavelengths, {40}, {}},
  };
  for (const composite_case& c : cases) {
    SCOPED_TRACE(c.ini);
    write_file(ini_path(), c.ini);
    start_from(ini_path());
    for (std::size_t e = 0; e < c.expected.size(); ++e) {
      const std::int32_t value = c.second.empty() ? pref_int(c.index, static_cast<int>(e))
                                                  : pref_int(c.index, c.second[0], static_cast<int>(e));
      EXPECT_EQ(value, c.expected[e]) << "element " << e;
    }
  }
}

TEST_F(PreferenceFile, SwitchesAreOnOnlyWhenTheTextStartsWithOn) {
  const switch_case cases[] = {{"On", true},   {"ON", true}, {"on", true},   {"oN", true}, {"Onward", true},
                               {"Off", false}, {"1", false}, {"yes", false}, {"", false},  {" o", false}};
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(ini_path(), std::string("[Program]\nOutput_echo=") + c.text + "\nShow_toolbar=" + c.text + "\n");
    start_from(ini_path());
    EXPECT_EQ(pref_bool(pref_output_echo), c.on);
    EXPECT_EQ(pref_bool(pref_show_toolbar), c.on);
  }
}

TEST_F(PreferenceFile, TextsAreKeptUpToTheirCapacity) {
  const std::string designer_10(10, 'D');
  const std::string address_36(36, 'a');
  const text_case cases[] = {
      {"[Lens]\nDesigner=ABCDEFGHIJ\n", pref_designer, "ABCDEFGHIJ"},
      {"[Lens]\nDesigner=ABCDEFGHIJK\n", pref_designer, ""},  // too long: the row stays empty
      {"[Lens]\nAddress1=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", pref_address1,
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"[Lens]\nAddress1=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", pref_address1, ""},
      {"[Program]\nVersion_number=9.9\n", pref_version_number, "22.2"},
      {"[Program]\nPrint_file=out.txt\n", pref_print_file, "out.txt"},
      {"[PROGRAM]\nPRINT_FILE=upper.txt\n", pref_print_file, "upper.txt"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.ini);
    write_file(ini_path(), c.ini);
    start_from(ini_path());
    EXPECT_STREQ(pref_string(c.index), c.expected);
  }
  // A current folder that is gone gives way to the private folder's, which is then kept.
  write_file(ini_path(), "[Program]\nCurrent_directory=/no/such/folder/anywhere\n");
  start_from(ini_path());
  EXPECT_EQ(std::string(pref_string(pref_current_directory)), default_folder(folder_kind::lens));
}

TEST_F(PreferenceFile, MalformedNumbersTakeTheirDefaults) {
  write_file(ini_path(),
             "[Graphics]\nGraphics_minimum_scale=abc\nRay_arrow_length=2.5e-3\n"
             "Graphics_pen_width=wide\n[Lens]\nWavelength_default_0=0.5461\n");
  start_from(ini_path());
  EXPECT_EQ(pref_real(pref_graphics_minimum_scale), 1e-10);
  EXPECT_EQ(pref_real(pref_ray_arrow_length), 0.0025);
  EXPECT_EQ(pref_int(pref_graphics_pen_width), 100);
  EXPECT_EQ(pref_real(pref_wavelength_default, 0), 0.5461);
}

// A value the program cannot start with, whatever its form, gives way to the default and is
// said; a value within is taken silently, and an empty one is the default unsaid.
TEST_F(PreferenceFile, ValuesTheProgramCannotStartWithAreSaidAndTakeTheDefault) {
  struct value_case {
    const char* ini;
    int index;
    int element;
    double expected;
    bool said;
  };
  const value_case cases[] = {
      {"[Lens]\nMax_surfaces=1\n", pref_max_surfaces, 0, 150, true},
      {"[Lens]\nMax_surfaces=1e5\n", pref_max_surfaces, 0, 150, true},
      {"[Lens]\nMax_surfaces=1.5\n", pref_max_surfaces, 0, 150, true},
      {"[Lens]\nMax_surfaces=1e308\n", pref_max_surfaces, 0, 150, true},
      {"[Lens]\nMax_surfaces=-5\n", pref_max_surfaces, 0, 150, true},
      {"[Lens]\nMax_surfaces= 2 \n", pref_max_surfaces, 0, 2, false},
      {"[Lens]\nMax_surfaces=+32766\n", pref_max_surfaces, 0, 32766, false},
      {"[Lens]\nMax_surfaces=\n", pref_max_surfaces, 0, 150, false},
      {"[Program]\nMax_spd_rays=0\n", pref_max_spd_rays, 0, 32000, true},
      {"[Optimization]\nOprd_maxconops=100000000\n", pref_oprd_maxconops, 0, 50, true},
      {"[Lens]\nWavelength_default_2=0\n", pref_wavelength_default, 2, 0.65627, true},
      {"[Lens]\nWavelength_default_2=inf\n", pref_wavelength_default, 2, 0.65627, true},
      {"[Lens]\nWavelength_default_2=10.6\n", pref_wavelength_default, 2, 10.6, false},
      {"[Lens]\nWeight_default_0=-1\n", pref_weight_default, 0, 1, true},
      {"[Graphics]\nRay_arrow_length=1e400\n", pref_ray_arrow_length, 0, 0.5, true},
      {"[Program]\nMatrix_Sizes=0 60 99999\n", pref_matrix_sizes, 1, 60, true},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.ini);
    write_file(ini_path(), c.ini);
    recorded_output.clear();
    start_from(ini_path());
    const double value =
        pref_descriptors[c.index].kind == pref_kind_real ? pref_real(c.index, c.element) : pref_int(c.index, c.element);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(recorded_message("box", -3904), c.said);
  }
}

TEST_F(PreferenceFile, ATestGlassListThatCannotBeReadIsSaidAndKeptByName) {
  // A name of its own rather than one in the test's folder, which a long TMPDIR would take
  // past the settings' 259 characters.
  const std::string absent = "/nonexistent-keru-folder/absent.tgl";
  write_file(ini_path(), "[Program]\nTest_glass_file=" + absent + "\n");
  recorded_output.clear();
  start_from(ini_path());
  EXPECT_TRUE(recorded_message("box", -477));
  EXPECT_EQ(test_glass_count, 0);
  EXPECT_EQ(pref_string(pref_test_glass_file), absent);
  write_preferences(ini_path().c_str());
  EXPECT_NE(read_file(ini_path()).find("Test_glass_file=" + absent), std::string::npos);
}

TEST_F(PreferenceFile, WrittenFileReadsBackToTheSameTable) {
  write_file(ini_path("in.ini"),
             "; a user's file\n[Program]\nFixedFont=Courier\nMatrix_Sizes=10 20 30\nOutput_echo=on\n"
             "Window_geometry_5=1 -2 3 -4 5 6 7\nStatus_bar_field=9 8 7 6 5 4 3 2 1 0 1 2 3 4 5 6\n"
             "Text_editor=vi -n\nMRU_file_3=/data/len/x.len\nStartup_tip_number=17\n"
             "[Graphics]\nGraphics_scale=0.125\nGraphics_pen_sequence=3 1 0\nGraphics_axes=Off\n"
             "[Lens]\nWeight_default_1=2.5\nAddress2=Street 1\n[Optimization]\nOprd_maxconops=75\n");
  start_from(ini_path("in.ini"));
  EXPECT_EQ(start_tip_number, 17);
  std::vector<unsigned char> first(pref_store, pref_store + pref_store_size);

  write_preferences(ini_path("out.ini").c_str());
  const std::string written = read_file(ini_path("out.ini"));
  EXPECT_EQ(written.find("FixedFont"), std::string::npos);
  // Each pen is followed by a blank; the quotes keep the last one, which a reading trims.
  EXPECT_NE(written.find("Graphics_pen_sequence=\"3 1 \"\n"), std::string::npos);
  EXPECT_NE(written.find("Matrix_Sizes=10 20 30\n"), std::string::npos);
  EXPECT_NE(written.find("Output_echo=On\n"), std::string::npos);

  start_from(ini_path("out.ini"));
  // Rows written from the live state of other subsystems are left out of the comparison.
  const int live_rows[] = {pref_print_destination, pref_plot_destination, pref_print_file,
                           pref_plot_file,         pref_public_directory, pref_private_directory};
  for (int k = 0; k < pref_count; ++k) {
    bool live = false;
    for (int r : live_rows) live = live || r == k;
    if (live) continue;
    const pref_descriptor& d = pref_descriptors[k];
    const int size = d.kind == pref_kind_real ? 8 : d.kind == pref_kind_int ? 4 : 1;
    const int count = d.dim1 == 0 ? 1 : d.dim2 == 0 ? d.dim1 : d.dim1 * d.dim2;
    const int length = pref_is_text(k) ? static_cast<int>(std::strlen(pref_string(k))) + 1 : count * size;
    EXPECT_EQ(std::memcmp(first.data() + d.offset, pref_store + d.offset, length), 0) << "preference " << k;
  }
  EXPECT_EQ(pref_int(pref_window_geometry, 5, 3), -4);
  EXPECT_EQ(pref_real(pref_graphics_scale), 0.125);
  EXPECT_STREQ(pref_string(pref_text_editor), "vi -n");
}

TEST_F(PreferenceFile, PendingCapacitiesStartAsTheValuesRead) {
  write_file(ini_path(), "[Lens]\nMax_wavelengths=12\n[Program]\nMax_spd_rays=5000\n");
  start_from(ini_path());
  EXPECT_EQ(pending_max_counts[0], 150);
  EXPECT_EQ(pending_max_counts[1], 12);
  EXPECT_EQ(pending_max_counts[2], 5000);
  EXPECT_EQ(wavelength_capacity, 12);
}

namespace {
struct comma_numpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST_F(PreferenceFile, NumbersStayInTheCFormUnderACommaLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
  const bool c_comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  set_pref_real(pref_graphics_scale, 1234.5);
  set_pref_int(pref_max_spd_rays, 123456);
  write_preferences(ini_path("comma.ini").c_str());
  const std::string written = read_file(ini_path("comma.ini"));
  start_from(ini_path("comma.ini"));
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(previous);
  EXPECT_NE(written.find("Graphics_scale=1234.5\n"), std::string::npos) << (c_comma_locale ? "de_DE" : "C");
  EXPECT_NE(written.find("Max_spd_rays=123456\n"), std::string::npos);
  EXPECT_EQ(pref_real(pref_graphics_scale), 1234.5);
  EXPECT_EQ(pref_int(pref_max_spd_rays), 123456);
}
