#pragma once
// The command-language definitions as the build compiled them, loaded the way start-up loads
// them (the built public folder, an empty private one), for the tests that check the built
// content; and the loaded name index read back entry by entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <stdlib.h>

#include "base/program_folders.h"
#include "ccl/amo_access.h"
#include "ccl/ccl_runtime.h"
#include "ccl/definitions.h"
#include "ccl/name_lookup.h"
#include "lens/preferences.h"
#include "../kerugui/sink_answers.h"

// Every (name, id) entry of the loaded name index, in index order.
inline std::vector<std::pair<std::string, int>> name_index_entries() {
  std::vector<std::pair<std::string, int>> out;
  const unsigned char* t = ccl_name_index.data();
  const int n = amo_get_u16be(t);
  for (int k = 1; k <= n; ++k)
    out.emplace_back(reinterpret_cast<const char*>(t + amo_get_u16be(t + 2 * k)), amo_get_u16be(t + 2 * n + 2 * k));
  return out;
}

class built_definitions : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    char pattern[] = "/tmp/keru_built_XXXXXX";
    private_ = mkdtemp(pattern);
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = private_;  // empty: the public files are the ones loaded
    record_text_boxes([](const char* text) {
      ADD_FAILURE() << "start-up reported: " << text;
      return 0;
    });
    ASSERT_EQ(ccl_load_definitions(0), 0);
  }
  void TearDown() override {
    ccl_reset_subsystem();
    free_pref_store();
    std::filesystem::remove_all(private_);
  }

  std::string private_;
};
