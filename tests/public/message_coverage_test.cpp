// Every message number that the program's code refers to has a text in the built message
// files, and each text's printf conversions are what its callers pass: a text that asks
// for more or other arguments than a caller gives reads garbage or crashes the print.
#include "msgfile/amo_message_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using amo_messages::message_file;

struct index_row {
  int number = 0;
  std::string part, meaning, args, use;
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::vector<index_row> read_index(const fs::path& path) {
  std::vector<index_row> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // headings
  while (std::getline(in, line)) {
    std::vector<std::string> f = split_tabs(line);
    if (f.size() < 7) f.resize(7);
    rows.push_back({std::stoi(f[1]), f[2], f[3], f[4], f[6]});
  }
  return rows;
}

// Numbered lines "number<TAB>value[<TAB>reason]" of a committed list; # starts a comment.
std::map<int, std::string> read_number_list(const fs::path& path) {
  std::map<int, std::string> list;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split_tabs(line);
    list[std::stoi(f[0])] = f.size() > 1 ? f[1] : "";
  }
  return list;
}

char kind_of(char conversion) {
  switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c': return 'i';
    case 's': return 's';
    case 'f':
    case 'g':
    case 'e':
    case 'G':
    case 'E': return 'f';
    default: return '?';
  }
}

// Kinds of a printf format's conversions, "?" for a "%" that starts no valid one.
std::string conversions_of_text(const std::string& text) {
  std::string kinds;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && std::string("-+ #0123456789.").find(text[j]) != std::string::npos) ++j;
    while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) ++j;
    kinds += j < text.size() ? kind_of(text[j]) : '?';
    i = j;
  }
  return kinds;
}

// Kinds the index gives for a row's arguments: one item per comma-separated argument,
// parenthesized remarks and quoted texts left out; "real" stands for a double whose
// conversion is not given.
std::string conversions_of_args(const std::string& args) {
  std::string plain;
  int depth = 0;
  bool quoted = false;
  for (char c : args) {
    if (c == '"' && depth == 0) quoted = !quoted;
    else if (quoted) continue;
    else if (c == '(') ++depth;
    else if (c == ')') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0) plain += c;
  }
  std::string kinds;
  std::stringstream in(plain);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    item = item.substr(start);
    if (item[0] == '%') {
      std::size_t j = 1;
      while (j < item.size() && std::string("-+ #0123456789.").find(item[j]) != std::string::npos) ++j;
      if (j < item.size()) kinds += kind_of(item[j]);
    } else if (item.rfind("real ", 0) == 0) {
      kinds += 'f';
    }
  }
  return kinds;
}

bool has_own_text(const message_file& file, int entry) {
  if (entry == 0) return file.entry(0).length > 0;
  return entry > 0 && entry <= file.last_entry() && file.entry(entry).offset != file.entry(0).offset;
}

bool read_built(const std::string& name, message_file& file) {
  const fs::path path = fs::path(KERU_BIN_DIR) / "public" / "bin" / "amo" / name;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < amo_messages::header_size) return false;
  std::string detail;
  return amo_messages::parse_file(bytes, amo_messages::get_i32_le(bytes.data() + 8), file, detail) ==
         amo_messages::read_status::ok;
}

class MessageCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path index = fs::path(KERU_REGISTRY_DIR) / "messages.tsv";
    if (!fs::exists(index)) GTEST_SKIP() << "no index of message numbers at " << index;
    rows = read_index(index);
    decisions = read_number_list(fs::path(KERU_TEST_DATA) / "message_conversion_decisions.tsv");
    without_text = read_number_list(fs::path(KERU_TEST_DATA) / "messages_without_text.tsv");
    ASSERT_TRUE(read_built("keusmsgs.amo", program)) << "user message file not built";
    ASSERT_TRUE(read_built("kemsmsgs.amo", compiler)) << "compiler message file not built";
  }

  static bool compiler_row(const index_row& row) { return row.use.find("compiler-msg") != std::string::npos; }

  std::vector<index_row> rows;
  std::map<int, std::string> decisions, without_text;
  message_file program, compiler;
};

TEST_F(MessageCoverage, EveryProgramMessageHasAText) {
  std::set<int> missing;
  for (const index_row& row : rows) {
    if (compiler_row(row) || without_text.count(row.number)) continue;
    if (!has_own_text(program, row.number + amo_messages::runtime_entry_base)) missing.insert(row.number);
  }
  std::string list;
  for (int n : missing) list += " " + std::to_string(n);
  EXPECT_TRUE(missing.empty()) << missing.size() << " numbers without a text:" << list;
}

TEST_F(MessageCoverage, EveryCompilerCodeHasAText) {
  for (const index_row& row : rows) {
    if (compiler_row(row)) {
      EXPECT_TRUE(has_own_text(compiler, row.number + amo_messages::compiler_entry_base))
          << "compiler code " << row.number;
    }
  }
}

TEST_F(MessageCoverage, ConversionsMatchWhatCallersPass) {
  std::map<int, std::set<std::string>> stated;
  for (const index_row& row : rows) {
    if (compiler_row(row) || without_text.count(row.number)) continue;
    const std::string kinds = conversions_of_args(row.args);
    if (!kinds.empty()) stated[row.number].insert(kinds);
    else stated[row.number];
  }
  for (const auto& [number, kinds] : stated) {
    std::string expected;
    if (auto d = decisions.find(number); d != decisions.end()) {
      expected = d->second == "-" ? "" : d->second;
    } else {
      ASSERT_LE(kinds.size(), 1u) << "message " << number << ": callers disagree; decide and record it";
      if (!kinds.empty()) expected = *kinds.begin();
    }
    const std::string text = program.runtime_message(number);
    EXPECT_EQ(conversions_of_text(text), expected) << "message " << number << ": \"" << text << "\"";
  }
}

TEST(MessageConversions, KindsOfTextsAndArguments) {
  EXPECT_EQ(conversions_of_text("Surface %d: %s at %.4g (100%%)"), "isf");
  EXPECT_EQ(conversions_of_text("50%)"), "?");
  EXPECT_EQ(conversions_of_args("%d surface, %s name"), "is");
  EXPECT_EQ(conversions_of_args("%s title (lens title, or \"%s - CFG %d\" text)"), "s");
  EXPECT_EQ(conversions_of_args("%s vendor, real diameter, real focal length"), "sff");
  EXPECT_EQ(conversions_of_args("(range rule: maybe %d afocal_mode)"), "");
}

}  // namespace
