#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/program_flags.h"
#include "base/status_codes.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "base/program_folders.h"
#include "../recording_sink.h"
#include "ccl/ccl_flags.h"
#include "ccl/builtin_arguments.h"
#include "lens/test_glass_list.h"
#include "lens/preference_effects.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_fixture.h"

using Preferences = LensDatabaseTest;

namespace {

struct switch_call {
  int index, number, value;
};
std::vector<switch_call> switch_calls;
void record_switch(int index, int number, int value) { switch_calls.push_back({index, number, value}); }

std::vector<std::int32_t> colour_cycle;
void record_cycle(const std::int32_t pens[256]) { colour_cycle.assign(pens, pens + 256); }

int spot_resizes = 0;
int failing_spot_store(std::int32_t) {
  ++spot_resizes;
  return -10;
}

}  // namespace

TEST_F(Preferences, StoreLayoutAlignsEveryRowAndFitsSixteenBits) {
  int previous_end = 0;
  for (int k = 0; k < pref_count; ++k) {
    const pref_descriptor& d = pref_descriptors[k];
    const int size = d.kind == pref_kind_real ? 8 : d.kind == pref_kind_int ? 4 : 1;
    const int count = d.dim1 == 0 ? 1 : d.dim2 == 0 ? d.dim1 : d.dim1 * d.dim2;
    SCOPED_TRACE(k);
    EXPECT_EQ(d.offset % size, 0);
    EXPECT_GE(d.offset, previous_end);
    EXPECT_LT(d.offset - previous_end, size);  // only alignment padding between rows
    previous_end = d.offset + count * size;
  }
  EXPECT_EQ(pref_store_size, previous_end);
  EXPECT_LE(pref_store_size, 32767);
}

TEST_F(Preferences, GettersAddressTwoDimensionalRowsRowMajor) {
  ASSERT_EQ(set_pref_int(pref_window_geometry, 77, 3, 4), 0);
  const auto* row = reinterpret_cast<const std::int32_t*>(pref_store + pref_descriptors[15].offset);
  EXPECT_EQ(row[3 * 7 + 4], 77);
  EXPECT_EQ(pref_int(pref_window_geometry, 3, 4), 77);
}

TEST_F(Preferences, IndexesAndElementsOutsideTheTableAreRefused) {
  struct refused {
    int index, i, j;
  };
  for (const refused& r :
       std::vector<refused>{{-1, 0, 0}, {130, 0, 0}, {24, 3, 0}, {15, 41, 0}, {15, 0, 7}, {9, 1, 0}, {24, -1, 0}}) {
    SCOPED_TRACE(std::to_string(r.index) + "[" + std::to_string(r.i) + "][" + std::to_string(r.j) + "]");
    EXPECT_EQ(set_pref_int(r.index, 5, r.i, r.j), -1);
    EXPECT_EQ(pref_int(r.index, r.i, r.j), 0);
  }
  EXPECT_EQ(set_pref_real(2, 1.0, 3), -1);
  EXPECT_EQ(set_pref_bool(130, 1), -1);
  EXPECT_EQ(set_pref_string(-1, "x"), -1);
  EXPECT_EQ(pref_string(130), nullptr);
  EXPECT_EQ(pref_int(pref_matrix_sizes, 0), 100);  // untouched by the refused writes
}

TEST_F(Preferences, TextsMustBeShorterThanTheirCapacity) {
  const std::string fits(10, 'A');
  ASSERT_EQ(set_pref_string(pref_designer, fits.c_str()), 0);
  EXPECT_EQ(std::string(pref_string(pref_designer)), fits);
  EXPECT_EQ(set_pref_string(pref_designer, std::string(11, 'B').c_str()), -1);
  EXPECT_EQ(std::string(pref_string(pref_designer)), fits);
  EXPECT_EQ(pref_string(pref_output_echo), nullptr);
  EXPECT_EQ(set_pref_string(pref_output_echo, "On"), -1);
  EXPECT_EQ(set_pref_int(pref_designer, 1), -1);
}

TEST_F(Preferences, SwitchesReachTheShellWithTheirNumbers) {
  preference_effects.apply_switch_preference = record_switch;
  switch_calls.clear();
  set_pref_bool(pref_output_echo, 5);
  set_pref_bool(pref_show_menubar, 0);
  set_pref_bool(pref_graphics_axes, 1);
  set_pref_bool(pref_highlight_text_links, 1);
  ASSERT_EQ(switch_calls.size(), 4u);
  EXPECT_EQ(pref_bool(pref_output_echo), 1);
  const int expected[][3] = {{33, 3, 1}, {47, 6, 0}, {41, 0, 1}, {126, 26, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(switch_calls[k].index, expected[k][0]);
    EXPECT_EQ(switch_calls[k].number, expected[k][1]);
    EXPECT_EQ(switch_calls[k].value, expected[k][2]);
  }
}

TEST_F(Preferences, CapacitiesChangedWhileALensIsOpenWaitForTheNextStart) {
  lens_open = 1;
  recorded_output.clear();
  EXPECT_EQ(set_pref_int(pref_max_surfaces, 300), 0);
  EXPECT_EQ(pref_int(pref_max_surfaces), 150);
  EXPECT_EQ(pending_max_counts[0], 300);
  EXPECT_EQ(set_pref_int(pref_max_wavelengths, 40), 0);
  EXPECT_EQ(pref_int(pref_max_wavelengths), 25);
  EXPECT_EQ(pending_max_counts[1], 40);
  EXPECT_NE(recorded_output.find("<box -154>"), std::string::npos);
}

TEST_F(Preferences, AFailedSpotStoreResizeKeepsThePreference) {
  lens_open = 1;
  preference_effects.resize_spot_store = failing_spot_store;
  EXPECT_EQ(set_pref_int(pref_max_spd_rays, 64000), status_prepared);
  EXPECT_EQ(pref_int(pref_max_spd_rays), 32000);
  EXPECT_EQ(spot_resizes, 1);
  lens_open = 0;
  EXPECT_EQ(set_pref_int(pref_max_spd_rays, 64000), 0);  // no lens: only stored
  EXPECT_EQ(spot_resizes, 1);
  EXPECT_EQ(pref_int(pref_max_spd_rays), 64000);
}

TEST_F(Preferences, MatrixSizeChangedWhileALensIsOpenRemakesTheMatrix) {
  lens_open = 1;
  ASSERT_EQ(set_pref_int(pref_matrix_sizes, 20, 1), 0);
  EXPECT_EQ(work_matrix_sizes[1], 20);
  EXPECT_EQ(ccl_app_variables[item_work_matrix_1].dim1, 20);
  EXPECT_EQ(set_pref_int(pref_matrix_sizes, 0, 1), status_prepared);
  EXPECT_EQ(pref_int(pref_matrix_sizes, 1), 20);
  EXPECT_EQ(work_matrix_sizes[1], 20);
}

TEST_F(Preferences, PenSequenceGoesToTheGraphicsCycle) {
  preference_effects.gfx_set_colour_cycle = record_cycle;
  ASSERT_EQ(set_pref_int(pref_graphics_pen_sequence, 7, 2), 0);
  ASSERT_EQ(colour_cycle.size(), 256u);
  EXPECT_EQ(colour_cycle[0], 1);
  EXPECT_EQ(colour_cycle[2], 7);
}

TEST_F(Preferences, CompilerOptionsGainTheReleaseDefines) {
  ASSERT_EQ(set_pref_string(pref_ccl_compiler_options, "-w"), 0);
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_ccl_compile_options].address),
               "-w -D _KERU_RELEASE_PREFERENCE_ -D OPENGL_GRAPHICS");
}

namespace {
std::string recent_text;
int recent_slot = -1;
void record_recent(const char* name, int slot) {
  recent_text = name;
  recent_slot = slot;
}
}  // namespace

TEST_F(Preferences, TestGlassFileIsLoadedBeforeItIsStored) {
  public_directory = folder_.string();
  std::filesystem::create_directories(folder_ / "bin" / "lmo");
  std::ofstream(folder_ / "bin" / "lmo" / "lab.tgl") << "2\n10\n20\n";
  ASSERT_EQ(set_pref_string(pref_test_glass_file, "lab"), 0);
  EXPECT_STREQ(pref_string(pref_test_glass_file), "lab.tgl");
  EXPECT_EQ(test_glass_count, 2);
  recorded_output.clear();
  EXPECT_EQ(set_pref_string(pref_test_glass_file, "bad"), status_prepared);
  EXPECT_STREQ(pref_string(pref_test_glass_file), "lab.tgl");
  EXPECT_EQ(test_glass_count, 2);  // the previous list read again
  EXPECT_NE(recorded_output.find("<formatted -477>"), std::string::npos);
}

TEST_F(Preferences, RecentFilesShowTheTailAfterTheLensFolder) {
  preference_effects.update_recent_file_menu = record_recent;
  ASSERT_EQ(set_pref_string(pref_mru_file_1 + 4, "/home/u/private/len/tele/a.len"), 0);
  EXPECT_EQ(recent_text, "tele/a.len");
  EXPECT_EQ(recent_slot, 4);
}

TEST_F(Preferences, ValueAddressesCarryTheirKind) {
  std::int32_t kind = 0;
  EXPECT_EQ(pref_value_address(pref_designer, &kind), pref_string(pref_designer));
  EXPECT_EQ(kind, pref_kind_text);
  EXPECT_EQ(*static_cast<double*>(pref_value_address(pref_ray_arrow_length, &kind)), 0.5);
  EXPECT_EQ(kind, pref_kind_real);
  EXPECT_NE(pref_value_address(pref_output_echo, &kind), nullptr);
  EXPECT_EQ(kind, pref_kind_byte);
  EXPECT_EQ(pref_value_address(200, &kind), nullptr);
}

namespace {
std::string queued_title;
void record_title(const char* main_title, const char*) { queued_title = main_title ? main_title : "(null)"; }
}  // namespace

TEST_F(Preferences, CommandArgumentsChooseTheElement) {
  std::int32_t kind = 0;
  set_call_argument_int(0, pref_window_geometry);
  EXPECT_EQ(*static_cast<std::int32_t*>(pref_value_address(pref_code_first_dimension, &kind)), 40);
  EXPECT_EQ(kind, pref_kind_int);
  EXPECT_EQ(*static_cast<std::int32_t*>(pref_value_address(pref_code_second_dimension, &kind)), 6);
  set_call_argument_int(1, 2);
  set_call_argument_int(2, 3);
  set_pref_int(pref_window_geometry, 99, 2, 3);
  EXPECT_EQ(*static_cast<std::int32_t*>(pref_value_address(pref_code_argument_element, &kind)), 99);
  set_call_argument_int(1, 41);
  EXPECT_EQ(pref_arg_element(), nullptr);
  set_call_argument_int(0, pref_wavelength_default);
  set_call_argument_int(3, 1);
  EXPECT_EQ(*static_cast<double*>(pref_arg_element()), 0.48613);
  set_call_argument_int(3, 3);
  EXPECT_EQ(pref_arg_element(), nullptr);
  set_call_argument_int(0, pref_designer);
  EXPECT_EQ(pref_value_address(pref_code_argument_element, &kind), pref_string(pref_designer));
  EXPECT_EQ(kind, pref_kind_text);
  set_call_argument_int(0, 130);
  EXPECT_EQ(pref_arg_element(), nullptr);
}

TEST_F(Preferences, LensFileNamesTheMainWindow) {
  preference_effects.queue_window_titles = record_title;
  std::snprintf(lens_title, sizeof lens_title, "%s", "Triplet");
  ASSERT_EQ(set_pref_string(pref_lens_file, "/home/u/len/triplet.len"), 0);
  EXPECT_EQ(queued_title, "Triplet [triplet.len]");
  EXPECT_EQ(ccl_flag_test(flag_lens_file_named), 1);
  ASSERT_EQ(set_pref_string(pref_lens_file, ""), 0);
  EXPECT_EQ(queued_title, "message -420");
  EXPECT_EQ(ccl_flag_test(flag_lens_file_named), 0);
}
