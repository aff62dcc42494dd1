#include "lens_files_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lens/lens_constants.h"
#include "../recording_sink.h"
#include "base/report_sink.h"
#include "lens/preferences.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_writer.h"
#include "textout/textout.h"

void lens_files_test::SetUp() {
  lens_entry_test::SetUp();
  register_lensfiles_builtins();
  answer_no_before_new_lens();
  reset_lens_channel();
  set_pref_int(pref_version_major, 22);
  set_pref_int(pref_version_minor, 2);
  set_pref_int(pref_version_build, 0);
  set_pref_int(pref_version_release, 5);
  char pattern[] = "/tmp/keru_lensfiles_XXXXXX";
  folder_ = mkdtemp(pattern);
  set_pref_string(pref_current_directory, folder_.c_str());
  // Rows carry numbers in the program's own long form.
  report_sink numbers = current_report_sink();
  numbers.number_text = [](double x, int style, int kind) { return std::string(format_number(x, style, kind)); };
  set_report_sink(numbers);
  set_pref_string(pref_lens_file, "");
  take_new_lens_checksums();
  reset_lens_channel();
}

void lens_files_test::TearDown() {
  std::error_code ignored;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(folder_, ignored);
  reset_lens_channel();
  lens_entry_test::TearDown();
}

std::string lens_files_test::lens_text() { return lens_file_text(nullptr); }

std::vector<std::string> lens_files_test::rows() {
  std::istringstream in(lens_text());
  std::vector<std::string> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string lens_files_test::write_file(const std::string& name, const std::string& text) const {
  const std::string path = folder_ + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

int lens_files_test::read_path(const std::string& path) {
  if (const int status = open_lens_input(path)) return status;
  return read_lens_file();
}

void lens_files_test::expect_failed_save_kept_everything(const std::string& lens_file) {
  recorded_output.clear();
  EXPECT_EQ(run("file_save"), -9998);
  EXPECT_TRUE(reported("formatted", -1502)) << recorded_output;
  EXPECT_FALSE(reported("box", -1489));
  EXPECT_EQ(std::string(pref_string(pref_lens_file)), lens_file);
  EXPECT_TRUE(lens_modified());
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  for (const auto& e : std::filesystem::directory_iterator(folder_))
    EXPECT_NE(e.path().filename().string().rfind(".keru", 0), 0u) << e.path();
}
