#include "lens_fixture.h"

#include <unistd.h>

#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "lens/lens_services.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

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
  lens_services.public_directory = [] { return KERU_SOURCE_PUBLIC; };
  ASSERT_EQ(pref_store_layout(), 0);
  read_preferences(ini.c_str());
  ASSERT_EQ(alloc_lens(), 0);
  ASSERT_EQ(alloc_work_matrices(), 0);
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
}

std::string LensDatabaseTest::ini_path(const std::string& name) { return (folder_ / name).string(); }
