#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/Profile.h"
#include "lens/lens_constants.h"
#include "lens/lens_reset.h"
#include "../recording_sink.h"
#include "lens/preferences.h"
#include "shell/program_folders.h"
#include "shell/program_init.h"
#include "base/program_folders.h"

namespace {

class ProgramInit : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("keru_shell_init_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ini_file_path = (folder_ / "test.ini").string();
    std::ofstream(ini_file_path) << "[Program]\nMax_spd_rays=32000\n";
    private_directory = folder_.string();
    public_directory = folder_.string();
  }
  void TearDown() override {
    init_alloc_lens = saved_alloc_;
    init_alloc_spot_store = saved_spot_alloc_;
    reset_lens_database();
    install_recording_sink();
    reset_program_folders();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  int (*saved_alloc_)() = init_alloc_lens;
  int (*saved_spot_alloc_)() = init_alloc_spot_store;
};

TEST_F(ProgramInit, HalvingStopsAtTheLeastCapacity) {
  const std::pair<int, int> cases[] = {{150, 75}, {75, 37}, {3, 1}, {1, 1}};
  for (const auto& [value, halved] : cases) EXPECT_EQ(halved_capacity(value), halved) << value;
}

TEST_F(ProgramInit, AFailedLensAllocationHalvesTheSurfaceCount) {
  init_alloc_lens = [] { return -10; };
  EXPECT_EQ(init_program(true), -445);
  EXPECT_EQ(pref_int(pref_max_surfaces), 75);
  EXPECT_EQ(platform::read_profile_string(ini_file_path, "Lens", "Max_surfaces", ""), "75");
}

TEST_F(ProgramInit, AFailedSpotStoreHalvesItsCapacityInTheIniFile) {
  init_alloc_spot_store = [] { return -10; };
  EXPECT_EQ(init_program(true), -446);
  EXPECT_EQ(platform::read_profile_string(ini_file_path, "Program", "Max_spd_rays", ""), "16000");
}

TEST_F(ProgramInit, StartExportsTheFoldersAndFixesTheSwitches) {
  std::ofstream(ini_file_path, std::ios::app) << "Output_log=On\nRevert_enable=Off\n";
  ASSERT_EQ(init_program(true), 0);
  EXPECT_STREQ(std::getenv("KEROOT"), public_directory.c_str());
  EXPECT_STREQ(std::getenv("KEDATA"), private_directory.c_str());
  EXPECT_FALSE(pref_bool(pref_output_log));
  EXPECT_TRUE(pref_bool(pref_revert_enable));
  EXPECT_STREQ(pref_string(pref_version_number), "22.2");
}

}  // namespace
