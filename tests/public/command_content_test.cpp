// The command-language content: every command number and built-in slot that the program
// relies on is defined with its slot, every name is unique and can be typed, the content
// loads through the run time's start-up load, and the names and lists that start-up and
// the shell look up by message text exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ccl/amo_access.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_runtime.h"
#include "ccl/choice_lists.h"
#include "ccl/definitions.h"
#include "ccl/name_lookup.h"
#include "command_draft.h"
#include "msgfile/amo_message_file.h"

namespace {

namespace fs = std::filesystem;

const std::string sources = std::string(KERU_SOURCE_DIR) + "/public/ccl";

const command_draft& draft() {
  static const command_draft d = read_command_draft(sources);
  return d;
}

std::vector<std::vector<std::string>> read_tsv(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // headings
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, '\t')) fields.push_back(f);
    fields.resize(8);
    rows.push_back(fields);
  }
  return rows;
}

const draft_command* command_numbered(int n) {
  for (const auto& c : draft().commands)
    if (c.number == n) return &c;
  return nullptr;
}

TEST(command_content, EveryIndexedCommandExistsWithItsSlot) {
  const fs::path index = fs::path(KERU_REGISTRY_DIR) / "commands.tsv";
  if (!fs::exists(index)) GTEST_SKIP() << "no index at " << index;
  int checked = 0;
  for (const auto& row : read_tsv(index)) {
    if (row[1].empty()) continue;  // described without a number
    const int number = std::stoi(row[1]);
    const draft_command* c = command_numbered(number);
    ASSERT_NE(c, nullptr) << "command " << number << " (" << row[6] << ")";
    if (!row[3].empty()) {
      EXPECT_EQ(c->slot, std::stoi(row[3])) << "command " << number;
    }
    if (!row[2].empty()) {
      std::string name = row[2];
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // Either the name itself or its variant for the context the command belongs to.
      const bool named = std::any_of(c->names.begin(), c->names.end(), [&](const std::string& n) {
        return n == name || (n.size() == name.size() + 2 && n.compare(0, name.size(), name) == 0 && n[name.size()] == '_');
      });
      EXPECT_TRUE(named) << "command " << number << " is typed as " << row[2];
    }
    ++checked;
  }
  EXPECT_GT(checked, 600);
}

TEST(command_content, EveryBuiltinThatRunsAsACommandIsReachable) {
  const fs::path index = fs::path(KERU_REGISTRY_DIR) / "slots.tsv";
  if (!fs::exists(index)) GTEST_SKIP() << "no index at " << index;
  std::set<int> served;
  for (const auto& c : draft().commands) {
    served.insert(c.slot);
    served.insert(c.dialog_slot);
  }
  std::set<int> choice_sources;
  for (const auto& d : draft().descriptors) {
    const auto c = d.options.find("choices");
    if (c != d.options.end() && c->second.rfind("builtin:", 0) == 0) choice_sources.insert(std::stoi(c->second.substr(8)));
  }
  // Every row of a slot: the pieces describe one built-in in several places.
  std::map<int, std::string> described;
  for (const auto& row : read_tsv(index)) {
    if (!row[1].empty()) described[std::stoi(row[1])] += row[2] + " " + row[5] + "\n";
  }
  for (const auto& [slot, text] : described) {
    // Slot 57 is reserved; list callbacks are reached through descriptors, not names.
    const bool list_callback = text.find("list callback") != std::string::npos ||
                               text.find("choice-list source") != std::string::npos ||
                               text.find("list-source") != std::string::npos ||
                               text.find("choice list of") != std::string::npos ||
                               text.find("_list ") != std::string::npos || text.find("_choices ") != std::string::npos;
    if (slot == 57 || list_callback) continue;
    EXPECT_TRUE(served.count(slot) || choice_sources.count(slot)) << "slot " << slot << ": " << text;
  }
}

TEST(command_content, NamesAreUniqueAndTypable) {
  // What the name scanner accepts: a letter or "_", then letters, digits and "_", at most
  // 47 characters, lower case as the index stores it.
  const std::regex typable("[a-z_][a-z0-9_]{0,46}");
  std::map<std::string, int> owner;
  for (const auto& c : draft().commands) {
    ASSERT_FALSE(c.names.empty()) << "command " << c.number << " has no name";
    for (const auto& name : c.names) {
      EXPECT_TRUE(std::regex_match(name, typable)) << "\"" << name << "\" of command " << c.number;
      const auto [it, fresh] = owner.emplace(name, c.number);
      EXPECT_TRUE(fresh) << "\"" << name << "\" names commands " << it->second << " and " << c.number;
    }
  }
  // A context variant is found only through its plain name.
  for (const auto& [name, number] : owner) {
    if (name.size() > 2 && name[name.size() - 2] == '_' && std::isalpha(static_cast<unsigned char>(name.back())) &&
        (name.back() == 'l' || name.back() == 'v' || name.back() == 'o')) {
      EXPECT_TRUE(owner.count(name.substr(0, name.size() - 2))) << name << " has no plain form";
    }
  }
}

TEST(command_content, RowsReferOnlyToWhatExists) {
  std::set<std::string> rules;
  for (const auto& r : draft().rules) rules.insert(r.name);
  std::set<int> lists;
  for (const auto& l : draft().lists)
    if (l.number >= 0) lists.insert(l.number);
  std::set<int> numbers;
  for (const auto& c : draft().commands) {
    EXPECT_TRUE(numbers.insert(c.number).second) << "command " << c.number << " twice";
    EXPECT_TRUE(c.slot == -1 || (c.slot >= 0 && c.slot <= 280 && c.slot != 57)) << "command " << c.number;
    EXPECT_TRUE(c.rule.empty() || rules.count(c.rule)) << "command " << c.number << " rule " << c.rule;
    EXPECT_TRUE(c.context.empty() || c.context == "!" || std::isalpha(static_cast<unsigned char>(c.context[0])));
  }
  // The lists that start-up and the shell load by number.
  for (int n : {90, 91, 92, 93, 339, 1067}) EXPECT_TRUE(lists.count(n)) << "list " << n;
}

class command_load : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    char pattern[] = "/tmp/keru_commands_XXXXXX";
    folder_ = mkdtemp(pattern);
    ccl_host.root_directory = folder_ + "/public";
    ccl_host.private_directory = folder_ + "/private";
    ccl_host.load_stroke_font = nullptr;
    encoded_ = encode_command_draft(draft());
    const std::string amo = ccl_host.root_directory + "/bin/amo/" + ccl_host.app_prefix;
    ASSERT_TRUE(amo_write_file(amo + "rtdefs.amo", amo_definition_bytes(encoded_.definitions, 22257, "22.2")));
    ASSERT_TRUE(amo_write_file(amo + "alists.amo", amo_list_file_bytes(encoded_.lists, 0, 22257)));
  }
  void TearDown() override {
    ccl_reset_subsystem();
    fs::remove_all(folder_);
  }
  std::string folder_;
  encoded_draft encoded_;
};

TEST_F(command_load, StartUpLoadFindsCommandsByTheirTypedNames) {
  ASSERT_EQ(ccl_load_definitions(0), 0);
  const struct {
    const char* name;
    int number;
  } cases[] = {{"quit", 99}, {"exit", 100}, {"  TRR 0 1", 747}, {"ref_ray_trace", 747}, {"stp gsca 0", 396},
               {"draw_lens x", 853}, {"spd", 776}, {"plm", 809}, {"file_save", 303}, {"file_save_as", 304},
               {"open . str_pref(lfil) no", 305}, {"AST", 471}, {"DLID", 506}, {"var", 763}, {"ope", 761}};
  for (const auto& c : cases) EXPECT_EQ(ccl_find_command(c.name), c.number) << c.name;
  for (const char* required : {"_", "xeq", "help", "len", "nxt", "end", "editwin_close", "draw_default_rays"})
    EXPECT_GE(find_name_id(ccl_name_index, required), 0) << required;
  // Lens entry resolves its own AST; the blocks their own END.
  EXPECT_EQ(ccl_find_command_in_context("ast", 'L'), 607);
  EXPECT_EQ(ccl_find_command_in_context("END", 'v'), 770);
  EXPECT_EQ(ccl_find_command_in_context("END", 'O'), 759);
  EXPECT_EQ(ccl_find_command_in_context("END", 'L'), ccl_find_command("end"));
  // LEN opens the lens context, END closes it.
  EXPECT_EQ(ccl_command_rows[ccl_find_command("len")].context, 'L');
  EXPECT_EQ(ccl_command_rows[ccl_find_command("end")].context, '!');
}

TEST_F(command_load, InputPromptDescriptorsHaveTheirTypes) {
  ASSERT_EQ(ccl_load_definitions(0), 0);
  ASSERT_GT(ccl_arg_descriptor_count, 93);
  EXPECT_EQ(ccl_arg_descriptors[52].value_type, 1);
  EXPECT_EQ(ccl_arg_descriptors[53].value_type, 2);
  EXPECT_EQ(ccl_arg_descriptors[54].value_type, 3);
  EXPECT_EQ(ccl_arg_descriptors[55].value_type, 0x13);
  EXPECT_EQ(ccl_arg_descriptors[55].upper_limit, 0xA000 | 69);  // buffer size - 1
  EXPECT_EQ(ccl_arg_descriptors[90].choice_source, 0x2000 | 1);
  EXPECT_EQ(ccl_arg_descriptors[92].choice_source, 0x2000 | 2);
  EXPECT_EQ(ccl_arg_descriptors[91].choice_source, 0x4000 | 91);
}

TEST_F(command_load, StringPreferencesAndSwitchStatesAreListed) {
  ASSERT_EQ(ccl_load_definitions(0), 0);
  const int prefs = ccl_find_list("string_preferences", 0);
  ASSERT_GE(prefs, 0);
  ccl_load_list(prefs);
  std::map<std::string, std::string> items;
  for (int i = 0; i < ccl_list_count; ++i) items[ccl_list[i].name] = ccl_list[i].text;
  EXPECT_EQ(items["lfil"], "36");  // Lens_file, as the start-up lens command names it
  ccl_load_list(339);
  ASSERT_EQ(ccl_list_count, 2);
  EXPECT_STREQ(ccl_list[0].name, "On");
  ccl_load_list(1067);
  ASSERT_EQ(ccl_list_count, 130);
  EXPECT_STREQ(ccl_list[0].name, "gsca");  // "stp gsca" sets the graphics scale, preference 0
}

TEST_F(command_load, MenuAndButtonItemsRunExistingCommands) {
  ASSERT_EQ(ccl_load_definitions(0), 0);
  int items = 0;
  for (const auto& l : draft().lists) {
    if (!l.menu && l.name != "shortcuts" && l.name.rfind("buttons", 0) != 0) continue;
    for (const auto& [name, text] : l.items) {
      if (text[0] == '$') {
        EXPECT_TRUE(encoded_.list_numbers.count(text.substr(1))) << l.name << ": " << name << " opens " << text;
      } else {
        EXPECT_GE(ccl_find_command(text.c_str()), 0) << l.name << ": " << name << " runs " << text;
      }
      ++items;
    }
  }
  EXPECT_GT(items, 20);
}

TEST_F(command_load, RulesEvaluateOverTheirFlags) {
  ASSERT_EQ(ccl_load_definitions(0), 0);
  ccl_eval_all_rules();
  const int undo = ccl_command_rows[15].rule;
  ASSERT_NE(undo, 255);
  EXPECT_EQ(ccl_rules[amo_get_i16le(&ccl_rules[2 * undo])], 0);
  ccl_flag_set(11);  // the editor can undo
  EXPECT_EQ(ccl_rules[amo_get_i16le(&ccl_rules[2 * undo])], 1);
  ccl_flag_clear(11);
}

// The keyword messages name commands and lists by text; the texts and the content must
// agree. Runs against the message file the build made.
TEST_F(command_load, KeywordMessagesNameExistingCommandsAndLists) {
  const std::string path = std::string(KERU_BIN_DIR) + "/public/bin/amo/kertmsgs.amo";
  amo_messages::message_file messages;
  std::string detail;
  ASSERT_EQ(amo_messages::read_file(path, 22257, messages, detail), amo_messages::read_status::ok) << detail;
  const std::string none = messages.text(0);
  const auto text = [&](int n) { return messages.runtime_message(n); };
  if (text(-68) == none) GTEST_SKIP() << "the message file has no keyword texts yet";
  ASSERT_EQ(ccl_load_definitions(0), 0);
  for (int n : {-68, -72, -244}) EXPECT_GE(find_name_id(ccl_name_index, text(n).c_str()), 0) << "message " << n;
  for (int n : {-71, -97, -170, -225, -227, -235, -236, -237})
    EXPECT_TRUE(encoded_.list_numbers.count(text(n))) << "message " << n << " names list " << text(n);
  EXPECT_TRUE(encoded_.list_numbers.count(text(-128) + "1")) << "button set 1";
}

}  // namespace
