#pragma once
// Typed command lines run against the definition files the build compiled, with the
// general built-ins installed as at start-up. Results come back through the permanent
// work variables and the application variables the lines name.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ccl/builtin_registry.h"
#include "ccl/ccl_runtime.h"
#include "ccl/messages.h"
#include "lens/lens_items.h"
#include "../recording_sink.h"
#include "base/program_folders.h"
#include "../sink_answers.h"

class general_builtins : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    install_recording_sink();
    init_item_table();
    char pattern[] = "/tmp/keru_general_XXXXXX";
    private_ = mkdtemp(pattern);
    load();
  }

  // The definitions the build made (and a private build's, when there is one), the
  // general built-ins installed as at start-up.
  void load() {
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = private_;
    reports().clear();
    record_text_boxes([](const char* text) {
      reports().emplace_back(text);
      return 0;
    });
    // A prepared report's text is the message buffer, as the program's shell hands it over.
    ccl_host.prepared_message = [] { return msg_buffer.c_str(); };
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ASSERT_EQ(amo_load_messages(), 0);
    register_general_builtins();
  }
  void TearDown() override {
    ccl_reset_subsystem();
    install_recording_sink();
    init_item_table();
    std::filesystem::remove_all(private_);
  }

  static std::vector<std::string>& reports() {
    static std::vector<std::string> shown;
    return shown;
  }
  int run(const std::string& line) { return ccl_compile_line(line.c_str()); }
  static bool reported(const std::string& piece) {
    for (const auto& r : reports()) {
      if (r.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  // The storage of a named work variable (its elements, after an array's header) or of a
  // named application variable.
  static unsigned char* storage(const std::string& name) {
    ccl_variable_ref v;
    if (!ccl_find_variable(name, false, v)) {
      ADD_FAILURE() << "no variable " << name;
      static unsigned char none[64];
      return none;
    }
    if (v.kind & ccl_var_application) return static_cast<unsigned char*>(ccl_app_variables[v.index].address);
    return ccl_variables[static_cast<std::size_t>(v.index)] + (v.dims > 0 ? 4 : 0);
  }
  static double* doubles(const std::string& name) { return reinterpret_cast<double*>(storage(name)); }
  static std::int32_t* ints(const std::string& name) { return reinterpret_cast<std::int32_t*>(storage(name)); }
  static char* text(const std::string& name) { return reinterpret_cast<char*>(storage(name)); }
  static double result_double() { return doubles("result_double")[0]; }
  static std::int32_t result_int() { return ints("result_int")[0]; }

  std::string file_path(const std::string& name) const { return private_ + "/" + name; }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(file_path(name), std::ios::binary) << bytes;
  }

  std::string private_;
};
