#include "lens_fixture.h"

#include <unistd.h>

#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "base/program_folders.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_values.h"

namespace {

ccl_value call_values[8];
ccl_value* call_slots[8];

ccl_value& call_argument(int i) {
  if (ccl_args != call_slots) {
    for (int k = 0; k < 8; ++k) {
      call_values[k] = {};
      call_values[k].type = ccl_type_int;
      call_slots[k] = &call_values[k];
    }
    ccl_args = call_slots;
    ccl_nargs = 8;
  }
  return call_values[i];
}

}  // namespace

void set_call_argument(int i, double value) {
  ccl_value& v = call_argument(i);
  v.type = ccl_type_double;
  v.value.d = value;
}

void set_call_argument_int(int i, int value) {
  ccl_value& v = call_argument(i);
  v.type = ccl_type_int;
  v.value.i = value;
}

void LensDatabaseTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = std::filesystem::temp_directory_path() /
            ("keru_lens_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  start_from(ini_path("absent.ini"));
}

void LensDatabaseTest::TearDown() {
  reset_lens_database();
  std::filesystem::remove_all(folder_);
}

void LensDatabaseTest::start_from(const std::string& ini) {
  reset_lens_database();
  ccl_reset_flags();
  ccl_args = nullptr;
  ccl_nargs = 0;
  public_directory = KERU_SOURCE_PUBLIC;
  ASSERT_EQ(pref_store_layout(), 0);
  read_preferences(ini.c_str());
  ASSERT_EQ(alloc_lens(), 0);
  ASSERT_EQ(alloc_work_matrices(), 0);
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
}

std::string LensDatabaseTest::ini_path(const std::string& name) { return (folder_ / name).string(); }
