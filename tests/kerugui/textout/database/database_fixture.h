#pragma once
// A fresh database for each test: a temporary folder, scripted answers to the prompts and
// questions, and helpers that write and read small files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "textout/database/cdb_table.h"
#include "textout_fixture.h"

// Answers the prompts and questions take, in order; an empty queue cancels.
inline std::deque<int>& scripted_answers() {
  static std::deque<int> answers;
  return answers;
}
inline std::deque<std::string>& scripted_texts() {
  static std::deque<std::string> texts;
  return texts;
}

class database_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    start_print_layer();
    char pattern[] = "/tmp/keru_cdb_XXXXXX";
    folder_ = mkdtemp(pattern);
    scripted_answers().clear();
    scripted_texts().clear();
    cdb_ask.prompt_int = [](int, int& answer) {
      if (scripted_answers().empty()) return -9999;
      answer = scripted_answers().front();
      scripted_answers().pop_front();
      return 0;
    };
    cdb_ask.prompt_text = [](int, std::string& answer) {
      if (scripted_texts().empty()) return -9999;
      answer = scripted_texts().front();
      scripted_texts().pop_front();
      return 0;
    };
    cdb_ask.yes_no_cancel = [](const std::string&) {
      if (scripted_answers().empty()) return -9999;
      const int answer = scripted_answers().front();
      scripted_answers().pop_front();
      return answer;
    };
  }
  void TearDown() override {
    stop_print_layer();
    ccl_reset_subsystem();
    std::filesystem::remove_all(folder_);
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string fixture(const std::string& name) {
    return read(std::string(KERU_TEST_DATA) + "/database/" + name);
  }
  // Loads a table from text as the open command does.
  int load(const std::string& text, const std::string& name = "t.cdb") {
    cdb.file_name = write(name, text);
    return cdb_read_file();
  }
  std::string folder_;
};
