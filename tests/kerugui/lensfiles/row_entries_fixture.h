// The entries that run lens rows from outside, for the tests that feed them the same rows: a
// stock catalog of the test's own holding one lens, the lens sheet's paste from the
// clipboard, and a count of the values the rows asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Application.h"
#include "Platform/Clipboard.h"
#include "base/program_folders.h"
#include "base/status_codes.h"
#include "ccl/ccl.h"
#include "lens_files_fixture.h"
#include "lensentry/lens_sheet.h"
#include "lensfiles/stock_lens_catalog.h"
#include "textout/sheets/sheet_levels.h"

// The clipboard is the desktop's, served by a running application.
class clipboard_application {
 public:
  clipboard_application() : application_(argc_, argv_) {}

 private:
  int argc_ = 1;
  char name_[16] = "lensfiles_tests";
  char* argv_[2] = {name_, nullptr};
  platform::Application application_;
};

class row_entries_test : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    unload_lens_catalog();
  }
  void TearDown() override {
    unload_lens_catalog();
    lens_files_test::TearDown();
  }

  // The catalog `name` in the test's folder, made the public one, with one lens of type 1
  // (20 mm focal length, 10 mm diameter) whose record is `record`: open_lens_catalog's status.
  int open_one_lens_catalog(const std::string& name, const std::string& part, const std::string& record) {
    unload_lens_catalog();
    public_directory = folder_;
    std::filesystem::create_directories(folder_ + "/bin/lmo");
    write_file("bin/lmo/" + name + ".dat", record);
    write_file("bin/lmo/" + name + ".dir", "1\n0," + std::to_string(record.size()) + ",1," + part + ",20,10,0\n");
    return open_lens_catalog(name);
  }

  // Surface rows pasted into the lens sheet at its first row: the sheet's status.
  static int paste(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    EXPECT_TRUE(platform::set_clipboard_data(
        platform::register_clipboard_format(platform::surface_clipboard_format_name), bytes));
    cell_event_record event{};
    event.kind = 15;
    event.row = 1;
    event.column = 1;
    return lens_sheet_callback(event);
  }

  // Runs `entry` with every question for a value cancelled: how many were asked.
  static int questions_asked(const std::function<void()>& entry) {
    static int asked;
    asked = 0;
    const auto prompt = ccl_prompt_function;
    ccl_prompt_function = [](const char*, const char*, std::string&, int) {
      ++asked;
      return status_cancelled;
    };
    entry();
    ccl_prompt_function = prompt;
    return asked;
  }
};
