#pragma once

#include "lens_fixture.h"

#include "lens/glass_lens_link.h"
#include "lens/glass_reset.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../comma_locale.h"
#include "base/program_folders.h"

inline std::string glass_test_public_root;
inline std::string glass_test_private_root;

// Every glass test starts from a lens database as the program brings it up, with
// public and private folders of its own.
class glass_test : public LensDatabaseTest {
 protected:
  void SetUp() override {
    LensDatabaseTest::SetUp();
    reset_glass_subsystem();
    std::filesystem::create_directories(public_glc());
    std::filesystem::create_directories(private_glc());
    set_public_root((folder_ / "public").string());
    glass_test_private_root = (folder_ / "private").string();
    private_directory = glass_test_private_root;
  }
  void TearDown() override {
    reset_glass_subsystem();
    LensDatabaseTest::TearDown();
  }
  static void set_public_root(const std::string& root) {
    glass_test_public_root = root;
    public_directory = glass_test_public_root;
  }
  std::filesystem::path public_glc() const { return folder_ / "public" / "bin" / "glc"; }
  std::filesystem::path private_glc() const { return folder_ / "private" / "bin" / "glc"; }
  static void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void set_wavelengths(const std::vector<double>& w) {
    for (size_t i = 0; i < w.size(); ++i) wavelength_table[i] = {w[i], 1.0};
    num_wavelengths = static_cast<std::int32_t>(w.size());
  }
  // Glass names of surfaces 0, 1, ...; the last one is the image surface.
  static void set_surface_glasses(const std::vector<std::string>& names) {
    image_surface = static_cast<std::int32_t>(names.size()) - 1;
    for (size_t s = 0; s < names.size(); ++s)
      std::snprintf(surface_array[s].glass_name, sizeof surface_array[s].glass_name, "%-10s", names[s].c_str());
  }
};
