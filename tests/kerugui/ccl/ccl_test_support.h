#pragma once
// Shared pieces of the run-time tests: a fixture with its own public and private folders,
// reports captured instead of shown, and a tiny p-code assembler.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "msgfile/amo_message_file.h"
#include "ccl/amo_writers.h"
#include "ccl/ccl_runtime.h"
#include "lens/lens_items.h"
#include "base/program_folders.h"
#include "../sink_answers.h"

using code = std::vector<unsigned char>;

inline code operator+(code a, const code& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Constants: 'b', type, little-endian value bytes.
inline code I(int32_t v) {
  code c = {'b', 1};
  for (int k = 0; k < 4; ++k) c.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
  return c;
}
inline code D(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  code c = {'b', 2};
  for (int k = 0; k < 8; ++k) c.push_back(static_cast<unsigned char>(bits >> (8 * k)));
  return c;
}
inline code repeated(const code& piece, int times) {
  code c;
  for (int k = 0; k < times; ++k) c.insert(c.end(), piece.begin(), piece.end());
  return c;
}
inline code op(char letter) { return {static_cast<unsigned char>(letter)}; }
inline code group(const code& inner) { return code{'|'} + inner + code{125}; }
inline code be16(int v) { return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }
// Local variable n of a type (1 int, 2 double, 3 char), optionally subscripted.
inline code local(int type, int n, bool subscripted = false) {
  return {static_cast<unsigned char>(type | (subscripted ? 4 : 0)), static_cast<unsigned char>(n)};
}
inline code app_var(int type, int index, bool subscripted = false) {
  return code{static_cast<unsigned char>(type | 8 | (subscripted ? 4 : 0))} + be16(index);
}
inline code statement(const code& expression) { return code{129} + expression + code{109}; }
inline code declare(int type, int n) { return {130, static_cast<unsigned char>(type), static_cast<unsigned char>(n)}; }
inline code declare_array(int type, int n, int d1) {
  return code{130, static_cast<unsigned char>(type | 4), static_cast<unsigned char>(n)} + I(d1) + code{109, 109};
}
inline code assign(const code& variable, const code& value) { return variable + code{0xFB} + value; }
inline code end_code() { return {136}; }

class ccl_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    init_item_table();
    char pattern[] = "/tmp/keru_ccl_XXXXXX";
    folder_ = mkdtemp(pattern);
    public_directory = folder_ + "/public";
    private_directory = folder_ + "/private";
    record_text_boxes([](const char* text) {
      reports().push_back(text);
      return 0;
    });
    reports().clear();
  }
  void TearDown() override {
    ccl_reset_subsystem();
    init_item_table();
    std::filesystem::remove_all(folder_);
  }

  static std::vector<std::string>& reports() {
    static std::vector<std::string> shown;
    return shown;
  }

  std::string amo_file_path(bool is_public, const std::string& name) const {
    return (is_public ? public_directory : private_directory) + "/bin/amo/" + ccl_host.app_prefix + name;
  }
  void write_amo(bool is_public, const std::string& name, const amo_bytes& bytes) const {
    ASSERT_TRUE(amo_write_file(amo_file_path(is_public, name), bytes));
  }

  // A message file with the given messages (number, level, text); other numbers read entry 0.
  struct message {
    int number;
    int level;
    std::string text;
  };
  void write_messages(bool is_public, const std::string& name, const std::vector<message>& messages,
                      int build = 22257) const {
    std::map<int, amo_messages::message_text> by_entry;
    by_entry[0] = {2, "No such message"};
    for (const auto& m : messages) by_entry[m.number + amo_messages::runtime_entry_base] = {m.level, m.text};
    std::string error;
    const auto bytes = amo_messages::build_file(build, by_entry, error);
    ASSERT_TRUE(error.empty()) << error;
    write_amo(is_public, name, amo_bytes(bytes.begin(), bytes.end()));
  }
  // The file-loading messages with their subject, as the shipped texts quote it.
  void load_file_messages() {
    write_messages(
        true, "rtmsgs.amo",
        {{-6, 2, "Wrong file: %s"}, {-7, 2, "Cannot open %s"}, {-8, 2, "Short file: %s"}, {-83, 2, "Argument %d"}});
    ASSERT_EQ(amo_load_messages(), 0);
  }
  static bool reported(const std::string& piece) {
    for (const auto& r : reports()) {
      if (r.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  // Writes the public definition file and a small public list file.
  void write_definitions(const amo_definition_content& content, bool is_public = true, int build = 22257,
                         const std::string& version = "22.2") const {
    write_amo(is_public, "rtdefs.amo", amo_definition_bytes(content, build, version));
  }
  void write_small_lists() const {
    std::vector<amo_list> lists(2);
    lists[0] = {"colours", false, true, {{"red", "Red"}, {"{g}green", "Green"}}};
    lists[1] = {"main_menu", true, true, {{"file", "&File"}}};
    write_amo(true, "alists.amo", amo_list_file_bytes(lists, 400, 22257));
  }
  int load_definitions(const amo_definition_content& content) {
    write_definitions(content);
    write_small_lists();
    return ccl_load_definitions(0);
  }

  // Gives the interpreter a code buffer and a local stack as a definition load would.
  static void give_work_areas(int local_stack = 4000, int code_size = 0x10000) {
    ccl_local_stack_size = local_stack;
    ccl_local_slot_count = local_stack < ccl_max_local_slots ? local_stack : ccl_max_local_slots;
    ccl_local_stack.assign(local_stack, 0);
    ccl_locals.assign(ccl_local_slot_count, nullptr);
    ccl_code_size = code_size;
    ccl_code_buffer.assign(code_size, 0);
  }

  // Runs statements (ended by 136) as the top-level text.
  static int run(const code& statements, ccl_operand& result) {
    static code buffer;
    buffer = statements;
    return ccl_run_code(buffer.data(), buffer.size(), result);
  }
  // Evaluates one expression statement.
  static int eval(const code& expression, ccl_operand& result) {
    return run(statement(expression) + end_code(), result);
  }

  std::string folder_;
};
