#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/program_flags.h"
#include "lens/entry_echo.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "../recording_sink.h"
#include "ccl/ccl_flags.h"
#include "ccl/builtin_arguments.h"
#include "lens/lens_text_items.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_fixture.h"

using ComputedVariables = LensDatabaseTest;
using EntryEcho = LensDatabaseTest;
using TextItems = LensDatabaseTest;

namespace {

double computed(int n) { return *static_cast<double*>(ccl_computed_variable(n)); }

}  // namespace

TEST_F(ComputedVariables, DefaultStepFollowsTheLensUnit) {
  struct unit_case {
    double unit_mm, step;
  };
  const unit_case cases[] = {{1, 0.5},  {10, 0.05}, {25.4, 0.02}, {0.001, 500}, {1000, 0.0005},
                             {2, 0.25}, {3, 0.167}, {7, 0.0714},  {0.3, 1.67}};
  for (const unit_case& c : cases) {
    lens_unit_mm = c.unit_mm;
    EXPECT_DOUBLE_EQ(computed(computed_default_step), c.step) << c.unit_mm;
  }
}

TEST_F(ComputedVariables, IndicesAndAbbeNumberOfTheCurrentSurface) {
  current_surface = 1;
  EXPECT_EQ(computed(computed_first_index), 1.62004);
  EXPECT_EQ(computed(computed_second_index), 1.63208);
  EXPECT_EQ(computed(computed_abbe_number), 36.37);
  // A borosilicate crown at the d, F and C lines: Abbe number 64.17 in the catalogs.
  double crown[3] = {1.516800, 1.522376, 1.514322};
  surface_array[1].index_after = crown;
  EXPECT_EQ(computed(computed_first_index), 1.5168);
  EXPECT_NEAR(computed(computed_abbe_number), 64.17, 0.01);
  double flat[3] = {1.5, 1.51, 1.51};
  surface_array[1].index_after = flat;
  EXPECT_EQ(computed(computed_abbe_number), 0);
  num_wavelengths = 1;
  EXPECT_EQ(computed(computed_second_index), 1);
  EXPECT_EQ(computed(computed_abbe_number), 0);
  EXPECT_STREQ(static_cast<char*>(ccl_computed_variable(computed_glass_name)), "GLASS1");
}

TEST_F(ComputedVariables, ApertureIsShownOnlyWhenGivenAndAsked) {
  current_surface = 2;
  surface_array[2].AP = 7.5;
  surface_array[2].aperture_kind = 1;
  EXPECT_EQ(computed(computed_aperture), 0);
  ccl_flag_set(flag_lens_entry_open);
  EXPECT_EQ(computed(computed_aperture), 7.5);
  surface_array[2].aperture_kind = 0;
  EXPECT_EQ(computed(computed_aperture), 0);
}

TEST_F(ComputedVariables, PenLettersDirectionCosineAndStatusFields) {
  set_pref_int(pref_graphics_pen_sequence, 3, 0);
  set_pref_int(pref_graphics_pen_sequence, 1, 1);
  set_pref_int(pref_graphics_pen_sequence, 0, 2);
  EXPECT_STREQ(static_cast<char*>(ccl_computed_variable(computed_pen_sequence)), "ca");
  set_call_argument(5, 0.6);
  set_call_argument(6, 0);
  EXPECT_NEAR(computed(computed_direction_cosine), 0.8, 1e-15);  // 3-4-5 triangle
  set_call_argument(5, 1);
  EXPECT_EQ(computed(computed_direction_cosine), 0);
  set_call_argument(6, 0.5);
  EXPECT_EQ(computed(computed_direction_cosine), 1);
  set_pref_int(pref_status_bar_field, 9, 15);
  EXPECT_EQ(*static_cast<std::int32_t*>(ccl_computed_variable(39)), 9);
  EXPECT_EQ(*static_cast<std::int32_t*>(ccl_computed_variable(24)), 1);
  for (int n : {0, 5, 18, 21, 41}) EXPECT_EQ(ccl_computed_variable(n), nullptr) << n;
}

// An analysis offers all the wavelengths when the lens has more than one.
TEST_F(ComputedVariables, AllWavelengthsChoiceFollowsTheWavelengthCount) {
  const int kept = num_wavelengths;
  for (const auto& [count, choice] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 1}}) {
    num_wavelengths = count;
    EXPECT_EQ(*static_cast<std::int32_t*>(ccl_computed_variable(computed_all_wavelengths)), choice) << count;
  }
  num_wavelengths = kept;
}

// Without loaded definitions the run time names every command "?".
TEST_F(EntryEcho, EchoPrintsNameAndValueUnlessSuppressed) {
  recorded_output.clear();
  echo_entry_real("%s", 12, 2.5);
  echo_entry_int("%-4s", 7, 42);
  EXPECT_EQ(recorded_output,
            "? 2.5\n?"
            "            "
            " 42\n");
  recorded_output.clear();
  ccl_flag_set(flag_lens_echo_off);
  echo_entry_real("%s", 12, 2.5);
  echo_entry_int("%s", 7, 42);
  EXPECT_EQ(recorded_output, "");
  print_entry_label("[%s]", 3);
  EXPECT_EQ(recorded_output, "[?]");
}

TEST_F(EntryEcho, FieldsAndNotes) {
  recorded_output.clear();
  print_real_field(1.25);
  print_real_field_nl(1500, 1);
  print_real_line(-3);
  EXPECT_EQ(recorded_output, " 1.25 1.5e+03\n -3\n");
  recorded_output.clear();
  print_config_note();
  EXPECT_EQ(recorded_output, "");
  current_configuration = 2;
  print_config_note();
  print_int_note(3);
  EXPECT_EQ(recorded_output, "<message -415><message -416>");
}

TEST_F(TextItems, CopiesAreCutToTheItemCapacity) {
  std::string long_note(120, 'n');
  surface_array[1].note = long_note.data();
  set_call_argument_int(0, 1);
  surface_note_cmd();
  EXPECT_EQ(std::string(static_cast<char*>(ccl_app_variables[item_surface_note_text].address)), std::string(80, 'n'));
  surface_array[1].note = nullptr;
  surface_note_cmd();
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_surface_note_text].address), "");
  glass_name_cmd();
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_glass_name_text].address), "AIR       ");

  std::snprintf(system_notes[9], system_note_capacity, "%s", std::string(80, 's').c_str());
  set_call_argument_int(0, 10);
  system_note_cmd();
  EXPECT_EQ(std::string(static_cast<char*>(ccl_app_variables[item_system_note_text].address)).size(), 80u);
  set_call_argument_int(0, 11);
  system_note_cmd();
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_system_note_text].address), "");

  variable_record vars[1] = {};
  vars[0].type = 1;
  vars[0].surface = 2;
  std::strcpy(vars[0].name, "CURV2");
  variables = vars;
  last_variable_index = 0;
  set_call_argument_int(0, 1);
  variable_name_cmd();
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_variable_name].address), "CURV2");
  set_call_argument_int(0, 0);
  variable_name_cmd();
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_variable_name].address), "");
  EXPECT_FALSE(set_item_text(item_CV, "x"));
  EXPECT_TRUE(set_item_text(item_variable_name, "TOOLONGNAME"));
  EXPECT_STREQ(static_cast<char*>(ccl_app_variables[item_variable_name].address), "TOOLONGN");
}

TEST(IndexLetter, LettersCountFromAAndNumbersReadAsDecimal) {
  struct letter_case {
    const char* text;
    int expected;
    const char* after;
  };
  const letter_case cases[] = {{"a", 0, "A"},   {"C", 2, "C"},   {"z", 25, "Z"}, {"12", 12, "12"},
                               {"ab", 0, "ab"}, {" 7", 7, " 7"}, {"", 0, ""}};
  for (const letter_case& c : cases) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    EXPECT_EQ(parse_index_letter(buffer), c.expected) << c.text;
    EXPECT_STREQ(buffer, c.after);
  }
}
