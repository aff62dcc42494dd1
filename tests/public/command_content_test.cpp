// The command-language content as the build compiled it: every command number and
// built-in slot that the program relies on is defined with its slot, every name is unique
// and can be typed, the start-up load succeeds on the built files, and the names and lists
// that start-up, the menus and the shell look up by text exist.
#include <cctype>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "base/program_flags.h"
#include "ccl/amo_access.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_runtime.h"
#include "ccl/ccl_values.h"
#include "ccl/choice_lists.h"
#include "ccl/command_table.h"
#include "ccl/definitions.h"
#include "ccl/name_lookup.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "msgfile/amo_message_file.h"
#include "base/program_folders.h"
#include "../kerugui/sink_answers.h"
#include "built_definitions.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> read_index(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(fs::path(KERU_REGISTRY_DIR) / file);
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

bool have_index() { return fs::exists(fs::path(KERU_REGISTRY_DIR) / "commands.tsv"); }

class built_commands : public built_definitions {
 protected:
  void SetUp() override {
    built_definitions::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [name, id] : name_index_entries()) names_[id].push_back(name);
  }
  bool defined(int n) const { return names_.count(n) > 0; }

  std::map<int, std::vector<std::string>> names_;  // command id -> its names
};

TEST_F(built_commands, EveryIndexedCommandExistsWithItsSlotAndTypedName) {
  if (!have_index()) GTEST_SKIP() << "no index at " << KERU_REGISTRY_DIR;
  int checked = 0;
  for (const auto& row : read_index("commands.tsv")) {
    if (row[1].empty()) continue;  // described without a number
    const int number = std::stoi(row[1]);
    ASSERT_TRUE(defined(number)) << "command " << number << " (" << row[6] << ")";
    if (!row[3].empty()) {
      EXPECT_EQ(ccl_command_rows[number].builtin_slot, std::stoi(row[3])) << "command " << number;
    }
    if (!row[2].empty()) {
      // A typed keyword is the name itself, or its variant for the context of its block.
      std::string name = row[2];
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      const auto& own = names_[number];
      const bool named = std::any_of(own.begin(), own.end(), [&](const std::string& n) {
        return n == name ||
               (n.size() == name.size() + 2 && n.compare(0, name.size(), name) == 0 && n[name.size()] == '_');
      });
      EXPECT_TRUE(named) << "command " << number << " is typed as " << row[2];
    }
    ++checked;
  }
  EXPECT_GT(checked, 600);
}

TEST_F(built_commands, EveryBuiltinThatRunsAsACommandIsReachable) {
  if (!have_index()) GTEST_SKIP() << "no index at " << KERU_REGISTRY_DIR;
  std::set<int> served;
  for (const auto& [id, names] : names_) {
    if (id >= ccl_function_id) continue;
    served.insert(ccl_command_rows[id].builtin_slot);
    served.insert(ccl_command_rows[id].dialog_slot);
  }
  for (int d = 0; d < ccl_arg_descriptor_count; ++d) {
    const int source = ccl_arg_descriptors[d].choice_source;
    if ((source & 0xE000) == 0x2000) served.insert(source & 0x1FFF);
  }
  // Every row of a slot: one built-in is described in several places.
  std::map<int, std::string> described;
  for (const auto& row : read_index("slots.tsv")) {
    if (!row[1].empty()) described[std::stoi(row[1])] += row[2] + " " + row[5] + "\n";
  }
  for (const auto& [slot, text] : described) {
    // Slot 57 is reserved; list callbacks are reached through descriptors that name them.
    const bool list_callback =
        text.find("list callback") != std::string::npos || text.find("choice-list source") != std::string::npos ||
        text.find("list-source") != std::string::npos || text.find("choice list of") != std::string::npos ||
        text.find("_list ") != std::string::npos || text.find("_choices ") != std::string::npos;
    if (slot == 57 || list_callback) continue;
    EXPECT_TRUE(served.count(slot)) << "slot " << slot << ": " << text;
  }
}

TEST_F(built_commands, NamesAreUniqueAndTypable) {
  // What the name scanner accepts: a letter or "_", then letters, digits and "_", at most
  // 47 characters, lower case as the index stores it.
  const std::regex typable("[a-z_][a-z0-9_]{0,46}");
  const auto entries = name_index_entries();
  ASSERT_GT(entries.size(), 700u);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_TRUE(std::regex_match(entries[k].first, typable)) << "\"" << entries[k].first << "\"";
    if (k > 0) {
      EXPECT_LT(entries[k - 1].first, entries[k].first) << "\"" << entries[k].first << "\" names two things";
    }
  }
}

TEST_F(built_commands, TypedNamesFindTheirCommands) {
  const struct {
    const char* line;
    int number;
  } cases[] = {{"quit", 99},
               {"exit", 100},
               {"  TRR 0 1", 747},
               {"ref_ray_trace", 750},
               {"trace_ref_ray", 747},
               {"stp gsca 0", 396},
               {"draw_lens x", 853},
               {"spd", 776},
               {"spot_diagram", 776},
               {"plm", 809},
               {"file_save", 303},
               {"file_save_as", 304},
               {"open . str_pref(lfil) no", 305},
               {"AST", 471},
               {"DLID", 506},
               {"var", 763},
               {"ope", 761},
               {"plot_rad_energy_dist", 807}};
  for (const auto& c : cases) EXPECT_EQ(ccl_find_command(c.line), c.number) << c.line;
  for (const char* required : {"_", "xeq", "help", "len", "nxt", "end", "editwin_close", "draw_default_rays"})
    EXPECT_GE(find_name_id(ccl_name_index, required), 0) << required;
  // Lens entry finds its own AST, and each block its own END.
  EXPECT_EQ(ccl_find_command_in_context("ast", 'L'), 607);
  EXPECT_EQ(ccl_find_command_in_context("END", 'v'), 770);
  EXPECT_EQ(ccl_find_command_in_context("END", 'O'), 759);
  EXPECT_EQ(ccl_find_command_in_context("END", 'L'), ccl_find_command("end"));
  EXPECT_EQ(ccl_command_rows[ccl_find_command("len")].context, 'L');
  EXPECT_EQ(ccl_command_rows[ccl_find_command("end")].context, '!');
}

TEST_F(built_commands, InputPromptAndMenuDescriptorsHaveTheirShapes) {
  ASSERT_GT(ccl_arg_descriptor_count, 93);
  EXPECT_EQ(ccl_arg_descriptors[52].value_type, 1);
  EXPECT_EQ(ccl_arg_descriptors[53].value_type, 2);
  EXPECT_EQ(ccl_arg_descriptors[54].value_type, 3);
  EXPECT_EQ(ccl_arg_descriptors[55].value_type, 0x13);
  EXPECT_EQ(ccl_arg_descriptors[55].upper_limit, 0xA000 | 69);  // the text buffer's size - 1
  EXPECT_EQ(ccl_arg_descriptors[90].choice_source, 0x2000 | 1);
  EXPECT_EQ(ccl_arg_descriptors[91].choice_source, 0x4000 | 91);
  EXPECT_EQ(ccl_arg_descriptors[92].choice_source, 0x2000 | 2);
  EXPECT_EQ(ccl_arg_descriptors[93].choice_source, 0x4000 | 93);
  // The commands whose argument dialog is the ray-command dialog have a table record,
  // without which the dialog form never runs; its count is the sheet's rows, one for each
  // argument at least.
  for (int n : {816, 817, 856}) {
    EXPECT_EQ(ccl_command_rows[n].dialog_slot, 89) << n;
    EXPECT_GE(ccl_ctable_entry(n), ccl_command_rows[n].arg_count) << n;
  }
}

// The shapes of a command's arguments: t text, i int, d double, I int array, D double
// array, M double matrix, C rows of texts, * any variable; & marks an argument passed by
// reference; "free" is a format followed by values of any type.
std::string argument_shapes(const std::string& name) {
  const int id = find_name_id(ccl_name_index, name.c_str());
  if (id < 0 || id >= ccl_function_id) return "no such command";
  const ccl_command_row& row = ccl_command_rows[id];
  if (row.arg_count == 1 && (row.first_descriptor & 0x3FFF) == 0) return "free";
  static const std::map<int, char> letters = {{1, 'i'},    {2, 'd'},    {0x13, 't'}, {0x11, 'I'},
                                              {0x12, 'D'}, {0x22, 'M'}, {0x23, 'C'}};
  std::string out;
  for (int i = 0; i < row.arg_count; ++i) {
    const int word = ccl_descriptor_word(row.first_descriptor, row.arg_count, i);
    const int index = word & 0x3FFF;
    if (!out.empty()) out += ",";
    if (index < 2) {
      out += "*";
    } else {
      const auto letter = letters.find(ccl_arg_descriptors[index].value_type);
      out += letter == letters.end() ? '?' : letter->second;
    }
    if (word & 0x4000) out += "&";
  }
  return out;
}

TEST_F(built_commands, LanguageBuiltinsTakeTheArgumentsTheirBuiltinsRead) {
  const struct {
    const char* name;
    const char* shapes;
  } cases[] = {
      // texts
      {"strcpy", "t,t"},
      {"strncpy", "t,t,i"},
      {"strcat", "t,t"},
      {"strncat", "t,t,i"},
      {"strlen", "t"},
      {"strcmp", "t,t"},
      {"strncmp", "t,t,i"},
      {"stricmp", "t,t"},
      {"strnicmp", "t,t,i"},
      {"atol", "t"},
      {"atof", "t"},
      {"strpos", "t,t"},
      {"strtok", "t,t,t"},
      {"string_from_row", "t,C,i"},
      {"string_to_row", "C,t,i"},
      {"strupr", "t"},
      {"strlwr", "t"},
      {"list_item_text", "t,i"},
      {"date_time", "t,t"},
      // files
      {"fopen", "t,t"},
      {"fclose", "i"},
      {"fread", "i,*&,i"},
      {"fgets", "i,t"},
      {"fwrite", "i,*&,i"},
      {"fseek", "i,i,i"},
      {"ftell", "i"},
      {"file_remove", "t"},
      {"file_rename", "t,t"},
      {"fscanf", "free"},
      // formatted printing
      {"prt", "free"},
      {"print_values_quiet", "free"},
      {"printf", "free"},
      {"printf_quiet", "free"},
      {"message_line", "free"},
      {"message_line_kind", "free"},
      {"message_box", "free"},
      {"input", "free"},
      {"sprintf", "free"},
      {"fprintf", "free"},
      {"gfx_print", "free"},
      {"gfx_plot_text", "free"},
      // mathematics
      {"sin", "d"},
      {"cos", "d"},
      {"tan", "d"},
      {"asin", "d"},
      {"acos", "d"},
      {"atan2", "d,d"},
      {"min", "d,d"},
      {"max", "d,d"},
      {"sqrt", "d"},
      {"exp", "d"},
      {"log", "d"},
      {"log10", "d"},
      {"abs", "d"},
      {"pow", "d,d"},
      {"bessel_j0", "d"},
      {"bessel_j1", "d"},
      {"ceil", "d"},
      {"floor", "d"},
      {"round", "d"},
      {"nint", "d"},
      {"round_significant", "d,i"},
      {"interpolate", "D,D,i,d"},
      // arrays, linear algebra, splines, FFT, sorting
      {"array_fill", "D,d"},
      {"array_scale", "D,d"},
      {"array_max", "D,d&,i&"},
      {"array_min", "D,d&,i&"},
      {"array_copy", "D,D"},
      {"matrix_fill", "M,d"},
      {"matrix_scale", "M,d"},
      {"matrix_max", "M,d&,i&,i&"},
      {"matrix_min", "M,d&,i&,i&"},
      {"solve_linear", "M,D,D"},
      {"matrix_times_vector", "M,D,D"},
      {"transpose_times_vector", "M,D,D"},
      {"matrix_copy", "M,M"},
      {"transpose_times_matrix", "M,M"},
      {"matrix_times_transpose", "M,M"},
      {"matrix_multiply", "M,M,M"},
      {"spline_setup", "D,D,i"},
      {"spline_derivative", "d,d&,d&"},
      {"fft2", "*&,*&,i,i"},
      {"fft2_inverse", "*&,*&,i,i"},
      {"sort_index", "I,*&,i"},
      // the built-ins of the ray trace and the glass catalogs
      {"ray_trace_benchmark", "i"},
      {"glass_catalog", "i,i,i,i,t"},
  };
  for (const auto& c : cases) EXPECT_EQ(argument_shapes(c.name), c.shapes) << c.name;
}

std::vector<std::string> argument_types;

int record_argument_types() {
  std::string types;
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value& v = *ccl_args[i];
    types += v.type == ccl_type_char && v.dim1 > 0 ? 't' : v.type == ccl_type_double ? 'd' : 'i';
  }
  argument_types.push_back(types);
  const int result = ccl_command_rows[ccl_command].kind & 3;
  if (result == ccl_type_int) ccl_return_int(0);
  if (result == ccl_type_double) ccl_return_double(0.0);
  return 0;
}

TEST_F(built_commands, TextsAndNumbersReachTheBuiltinsAsTyped) {
  record_text_boxes([](const char*) { return 0; });  // the shown results
  for (int slot : {17, 34, 36, 48}) ccl_builtin_table[slot] = &record_argument_types;
  const struct {
    const char* line;
    const char* types;
  } cases[] = {
      {"printf(\"%d %s %f\\n\", 3, \"abc\", 2.5)", "titd"},
      {"printf \"no values\\n\"", "t"},
      {"strcmp(\"abc\", \"abd\")", "tt"},
      {"strncmp(\"abc\", \"abd\", 2)", "tti"},
      {"strlen(\"abc\")", "t"},
      {"fopen(\"data.txt\", \"r\")", "tt"},
      {"sqrt(2)", "d"},
  };
  for (const auto& c : cases) {
    argument_types.clear();
    EXPECT_EQ(ccl_compile_line(c.line), 0) << c.line;
    EXPECT_EQ(argument_types, std::vector<std::string>{c.types}) << c.line;
  }
}

TEST_F(built_commands, ListsTheProgramLoadsByNumberOrName) {
  ccl_load_list(339);
  ASSERT_EQ(ccl_list_count, 2);
  EXPECT_STREQ(ccl_list[0].name, "On");
  ccl_load_list(91);
  EXPECT_EQ(ccl_list_count, 28);  // the text-window menu acts on positions 0 to 27
  ccl_load_list(1067);
  ASSERT_EQ(ccl_list_count, 130);
  EXPECT_STREQ(ccl_list[0].name, "gsca");  // "stp gsca" sets the graphics scale, preference 0
  const int prefs = ccl_find_list("string_preferences", 0);
  ASSERT_GE(prefs, 0);
  ccl_load_list(prefs);
  std::map<std::string, std::string> items;
  for (int i = 0; i < ccl_list_count; ++i) items[ccl_list[i].name] = ccl_list[i].text;
  EXPECT_EQ(items["lfil"], "36");  // Lens_file, as the start-up lens command names it
}

// Menu, shortcut and button items run command texts; a text naming no command would fail
// only when the user picks the item.
TEST_F(built_commands, MenuAndButtonItemsRunExistingCommands) {
  std::vector<std::pair<std::string, int>> pending = {{"main_menu", 1}, {"editor_menu", 1}, {"shortcuts", 0},
                                                      {"buttons8", 0},  {"buttons7", 0},    {"buttons12", 0}};
  int items = 0;
  while (!pending.empty()) {
    const auto [name, menu] = pending.back();
    pending.pop_back();
    const int list = ccl_find_list(name.c_str(), menu);
    ASSERT_GE(list, 0) << name;
    ccl_load_list(list);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < ccl_list_count; ++i) entries.emplace_back(ccl_list[i].name, ccl_list[i].text);
    // A menu item's letter ("-x,Exit") is reached by Alt and that key only when the item's
    // text holds it and no other item of the same menu has it.
    std::string letters;
    for (const auto& [label, text] : entries) {
      if (!menu) break;
      const std::string item = label.substr(label[0] == '-' ? 1 : 0);
      if (item.size() < 2 || item[1] != ',') continue;
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
      std::string words = item.substr(2, item.find('[') - 2);
      for (char& c : words) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_NE(words.find(letter), std::string::npos) << name << ": " << label;
      EXPECT_EQ(letters.find(letter), std::string::npos) << name << ": " << label << " repeats its letter";
      letters += letter;
    }
    for (const auto& [label, text] : entries) {
      if (text[0] == '$') {
        pending.emplace_back(text.substr(1), 1);
      } else {
        // A preset part ("dialog_once = 3; draw") runs before the command it ends with.
        const std::size_t preset_end = text.rfind(';');
        const std::string command =
            preset_end == std::string::npos ? text : text.substr(text.find_first_not_of(' ', preset_end + 1));
        EXPECT_GE(ccl_find_command(command.c_str()), 0) << name << ": " << label << " runs " << text;
      }
      ++items;
    }
  }
  EXPECT_GT(items, 30);
}

TEST_F(built_commands, RulesFollowTheirFlags) {
  ccl_eval_all_rules();
  const int undo = ccl_command_rows[15].rule;  // editor undo: only while the editor can undo
  ASSERT_LT(undo, ccl_rule_count);
  EXPECT_NE(ccl_check_rule(undo), 0);
  EXPECT_EQ(ccl_rule_refusal(undo), 0);  // greys the menu item; the command itself still runs
  ccl_flag_set(flag_editor_can_undo);
  EXPECT_EQ(ccl_check_rule(undo), 0);
  ccl_flag_clear(flag_editor_can_undo);
  EXPECT_NE(ccl_check_rule(undo), 0);
}

// A dialog's extra button, a menu item or a button is usable while the command its line
// names may run: lines that name no command, or a command without a rule, always are.
TEST_F(built_commands, CommandTextsAreAvailableByTheirCommandsRules) {
  ccl_eval_all_rules();
  const struct {
    const char* line;
    bool with_undo;  // program-state flag 11: the editor can undo
    bool expected;
  } cases[] = {
      {"", false, true},           {"no_such_command 1", false, true},   {"editor_undo", false, false},
      {"editor_undo", true, true}, {"  editor_undo 1, 2", false, false}, {"prt 1", false, true},
  };
  for (const auto& c : cases) {
    if (c.with_undo) ccl_flag_set(flag_editor_can_undo);
    EXPECT_EQ(ccl_command_text_available(c.line), c.expected) << c.line << (c.with_undo ? " (can undo)" : "");
    ccl_flag_clear(flag_editor_can_undo);
  }
}

// What a built-in receives from a command line: its command number and its arguments as
// texts.
struct received {
  int command;
  std::vector<std::string> args;
};
std::vector<received> calls;
int record_call() {
  received r{ccl_command, {}};
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value& v = *ccl_args[i];
    if (v.type == ccl_type_char && v.dim1 > 0) r.args.emplace_back(static_cast<const char*>(v.value.p));
    else if (v.type == ccl_type_double) r.args.push_back(std::to_string(v.value.d));
    else r.args.push_back(std::to_string(v.value.i));
  }
  calls.push_back(r);
  return 0;
}

// Compiles and runs one line whose built-ins record their calls: exactly one call, with the
// expected command number and arguments.
void expect_line_reaches(const std::string& line, const received& expected) {
  calls.clear();
  EXPECT_EQ(ccl_compile_line(line.c_str()), 0) << line;
  ASSERT_EQ(calls.size(), 1u) << line;
  EXPECT_EQ(calls[0].command, expected.command) << line;
  EXPECT_EQ(calls[0].args, expected.args) << line;
}

// Command texts that the program itself runs: the graphics scale that redraw texts and the
// argument dialog put in front of a command, and a file command as a menu writes it. Their
// words reach the right arguments only through the choice lists of the descriptors.
TEST_F(built_commands, CommandTextsOfTheProgramReachTheirArguments) {
  calls.clear();
  ccl_builtin_table[110] = &record_call;                                              // file commands
  ccl_builtin_table[87] = &record_call;                                               // setting a preference
  for (int slot : {143, 148, 149, 151, 191}) ccl_builtin_table[slot] = &record_call;  // conditions, LEN, VAR
  ASSERT_EQ(pref_store_layout(), 0);
  ASSERT_EQ(set_pref_string(36, "/lenses/start.len"), 0);  // Lens_file
  const struct {
    const char* line;
    received expected;
  } cases[] = {
      // kind and folder by their names
      {"open lens private . sample.len no", {305, {"1", "1", ".", "sample.len", "0"}}},
      // start-up: "." settles folder and sub-folder (left out, so 0), the name comes from the preference
      {"open . str_pref(lfil) no", {305, {"1", "0", "", "/lenses/start.len", "0"}}},
      {"file_open_quiet . start.len yes", {306, {"1", "0", "", "start.len", "1"}}},
      {"stp gsca 0.5", {396, {"0", "0", "0", "0", "0.500000", "0", "", "0"}}},
      {"stp oech Off", {396, {"33", "0", "0", "0", "0.000000", "0", "", "0"}}},
      // lens files: a new lens and its blocks, and conditions given as values
      // (a lens file's LEN NEW row gives the focal length and the surface count after the title)
      {"LEN NEW", {360, {"1", "", "0.000000", "0"}}},
      {"LEN NEW \"Doublet 100 mm\" 100 3", {360, {"1", "Doublet 100 mm", "100.000000", "3"}}},
      // typed without quotes, the title runs to the row's end, blanks and digits included
      {"LEN NEW Doublet 100 mm", {360, {"1", "Doublet 100 mm", "0.000000", "0"}}},
      {"LEN NEW Doublet 100 mm // a note", {360, {"1", "Doublet 100 mm", "0.000000", "0"}}},
      {"VAR NEW", {763, {"1", "0"}}},
      {"TXYC On", {499, {"0", "1"}}},
      // condition rows with a number set that value: the first argument stays "given" (0)
      {"DLID 1.5", {506, {"0", "1.500000"}}},
      {"OPDF 0.002", {535, {"0", "0.002000"}}},
      {"SASD -0.25", {564, {"0", "-0.250000"}}},
      {"DLVA 45", {512, {"0", "45"}}},
      {"TTUN 1", {500, {"0", "1"}}},
      {"DLFP  1 0.7", {519, {"1", "0", "0.700000"}}},
      {"DLYF  2 Off", {525, {"2", "0", "0"}}},
      {"OPOC \"myops\"", {548, {"0", "myops"}}},
      {"DLID default", {506, {"1", "0.000000"}}},
  };
  for (const auto& c : cases) expect_line_reaches(c.line, c.expected);
}

// Rows of a saved lens, each as the lens-file writer puts it (keywords ending in a blank
// give two blanks before the value, numbered keywords carry their index in the name): every
// keyword must find its command and hand the row's values to the right arguments, or the
// lens does not read back.
TEST_F(built_commands, LensFileRowsReachTheirCommandsAndArguments) {
  calls.clear();
  // conditions, system data, wavelengths, surface data, media, pickups, gradient,
  // element drawings, tolerances, groups, drawing data, aspheric data, special apertures
  for (int slot : {139, 141, 142, 143, 148, 149, 150, 160, 161, 162, 163, 164, 168, 172, 173, 174, 175, 176})
    ccl_builtin_table[slot] = &record_call;
  // A command whose trailing values may be left out receives them as zeros.
  current_surface = 4;  // the surface that rows without a surface number stand in
  const auto padded = [](std::vector<std::string> given, std::size_t count) {
    given.resize(count, "0.000000");
    return given;
  };
  const struct {
    const char* line;
    received expected;
  } cases[] = {
      {"CSLV On", {910, {"0", "1"}}},
      // switches on in a new lens whose row names state 0 "On"; the others name state 1 so
      {"TANC On", {576, {"0", "0"}}},
      {"DLHR On", {528, {"0", "0"}}},
      {"TXYC Off", {499, {"0", "0"}}},
      {"DLAS On", {527, {"0", "1"}}},
      {"OPCT 2.0e-06", {911, {"0", "0.000002"}}},
      {"OPAC On", {912, {"0", "1"}}},
      {"OPZW On", {913, {"0", "1"}}},
      {"SKP 5", {914, {"5"}}},
      {"NOT \"doublet \\\"A\\\" cemented\"", {915, {"doublet \"A\" cemented"}}},
      {"GDS 3 2", {916, {"3", "2"}}},
      {"NR1 WV1  0.5", {688, {"WV1", "0.500000"}}},
      {"NR2 WV2  -0.0021", {917, {"WV2", "-0.002100"}}},
      {"NR3 WV3  0.25", {918, {"WV3", "0.250000"}}},
      {"NR4 WV12  1.5", {919, {"WV12", "1.500000"}}},
      {"NZ1 WV1  0.125", {920, {"WV1", "0.125000"}}},
      {"NZ2 WV2  -2.0", {921, {"WV2", "-2.000000"}}},
      {"NZ3 WV3  3.0", {922, {"WV3", "3.000000"}}},
      {"NZ4 WV25  0.0015", {923, {"WV25", "0.001500"}}},
      {"GNZ0  0.25", {924, {"0", "0.250000"}}},
      {"GNZ11  -1.0", {924, {"11", "-1.000000"}}},
      {"SKA1  0.5", {925, {"1", "0.500000"}}},
      {"SKB2  -0.5", {926, {"2", "-0.500000"}}},
      {"SKC3  1.0e-03", {927, {"3", "0.001000"}}},
      {"SLA1  2.0", {928, {"1", "2.000000"}}},
      {"SLB2  -2.0", {929, {"2", "-2.000000"}}},
      {"SLC10  4.0", {930, {"10", "4.000000"}}},
      {"GWV  0.5", {931, {"0.500000"}}},
      {"GMZ  2.0", {932, {"2.000000"}}},
      {"GOZ  -1.0", {933, {"-1.000000"}}},
      {"GRA1  0.5", {934, {"1", "0.500000"}}},
      {"GRB2  0.25", {935, {"2", "0.250000"}}},
      {"GRC3  -0.5", {936, {"3", "-0.500000"}}},
      {"GRD4  1.0e-03", {937, {"4", "0.001000"}}},
      // aspheric kinds with their numbers, the named coefficients and the cone values
      {"ASP ASR  6", {938, {"1", "6"}}},
      {"ASP AXA  3", {938, {"13", "3"}}},
      {"ASP 101  10007", {938, {"101", "10007"}}},
      {"AS0  0.001", {939, {"0", "0.001000"}}},
      {"ASA3  -2.0e-04", {940, {"3", "-0.000200"}}},
      {"ASB4  0.5", {941, {"4", "0.500000"}}},
      {"ASC3  1.5", {942, {"3", "1.500000"}}},
      {"ASD5  -1.5", {943, {"5", "-1.500000"}}},
      {"CNS 0.25", {944, {"0.250000"}}},
      {"CNY 0.5", {945, {"0.500000"}}},
      {"CNX -0.5", {946, {"-0.500000"}}},
      {"DOR  2", {690, {"2"}}},
      // media: catalog, table and model glasses, their indices beyond the first row
      {"GLA SF6       ", {608, padded({"0", "SF6"}, 24)}},
      {"GLF N-BK7     ", {609, padded({"0", "N-BK7"}, 24)}},
      {"GLA MYGLASS    1.5 1.6", {608, padded({"0", "MYGLASS", "1.500000", "1.600000"}, 24)}},
      {"GLA MOD MYMODEL    1.5", {608, padded({"1", "MYMODEL", "1.500000"}, 24)}},
      {"RN23 1.52", {610, {"23", "1.520000"}}},
      // wavelengths and weights, with the continuation rows of a long set
      {"WV 0.5875618 0.4861327 0.6562725", {494, padded({"0.587562", "0.486133", "0.656273"}, 24)}},
      {"WW 1.0 0.5 0.5", {495, padded({"1.000000", "0.500000", "0.500000"}, 24)}},
      {"WV13 0.9", {496, {"13", "0.900000"}}},
      {"WW13 0.25", {497, {"13", "0.250000"}}},
      // apertures with and without checking, and the aperture of a pickup that checks
      {"AP  12.5", {596, {"0", "12.500000"}}},
      {"AP CHK 12.5", {596, {"1", "12.500000"}}},
      {"AP CHK 0.0", {596, {"1", "0.000000"}}},
      {"APF  3.0", {597, {"0", "3.000000"}}},
      {"APF CHK 3.0", {597, {"1", "3.000000"}}},
      // pickups: kind, source, second source (LN and LNM only), offset, factor (1 when left out)
      {"PK CV   -2 0.0 ", {363, {"1", "-2", "0", "0.000000", "1.000000"}}},
      {"PK CVM  -1 0.5 -1.0", {363, {"2", "-1", "0", "0.500000", "-1.000000"}}},
      {"PK TH   -2 2.0 ", {363, {"3", "-2", "0", "2.000000", "1.000000"}}},
      {"PK THM  -3 0.0 0.5", {363, {"4", "-3", "0", "0.000000", "0.500000"}}},
      {"PK LN   -4 -2 0.0 ", {363, {"5", "-4", "-2", "0.000000", "1.000000"}}},
      {"PK LN   -4 0.0 ", {363, {"5", "-4", "0", "0.000000", "1.000000"}}},
      {"PK LN   -4 -1.5 0.5", {363, {"5", "-4", "0", "-1.500000", "0.500000"}}},
      {"PK LNM  -3 -1 -2.0 ", {363, {"6", "-3", "-1", "-2.000000", "1.000000"}}},
      {"PK LNM  -4 -2 1.0 2.0", {363, {"6", "-4", "-2", "1.000000", "2.000000"}}},
      {"PK  AP  -3", {363, {"7", "-3", "0", "0.000000", "1.000000"}}},
      {"PK  GLA  -4", {363, {"0", "-4", "0", "0.000000", "1.000000"}}},
      {"PK  TD  -1", {363, {"10", "-1", "0", "0.000000", "1.000000"}}},
      {"PK  TDM  -2", {363, {"11", "-2", "0", "0.000000", "1.000000"}}},
      {"PK  DFC  -1", {363, {"12", "-1", "0", "0.000000", "1.000000"}}},
      // the temperature row leaves the expansion switch to the command, which asks only when typed
      {"TEM 25.0", {478, {"25.000000", "0"}}},
      {"SNO3 \"second note\"", {493, {"3", "second note"}}},
      {"RFS ", {485, {"4"}}},
      // groups, drawing modes and surface switches written as words
      {"LMO NSS", {672, {"1"}}},
      {"LMO EGR", {672, {"3"}}},
      {"DRW OFF", {675, {"1"}}},
      {"DRW AP", {675, {"2"}}},
      {"DRW ON", {675, {"3"}}},
      {"FRN FRESNEL", {692, {"1"}}},
      {"ROD YES", {695, {"1"}}},
      {"ASI ALTERNATE", {696, {"1"}}},
      {"TIR YES", {697, {"1"}}},
      // tolerances, set or held
      {"SPT  0.5", {723, {"0", "0.500000"}}},
      {"SPT HLD  0.5", {723, {"1", "0.500000"}}},
      {"THT HLD  0.02", {721, {"1", "0.020000"}}},
      // gradient profiles, the UGR row with its profile number
      {"GDT ARG", {686, {"1", "0"}}},
      {"GDT UGR  3", {686, {"12", "3"}}},
      {"GDT GRM", {686, {"13", "0"}}},
      // special apertures: count, then per entry its values, codes, group and pickup
      {"APN  2", {698, {"2"}}},
      {"AY1 0 2.5", {699, {"0", "2.500000"}}},
      {"AY2 0 -2.5", {700, {"0", "-2.500000"}}},
      {"AX1 1 1.5", {701, {"1", "1.500000"}}},
      {"AX2 1 -4.0", {702, {"1", "-4.000000"}}},
      {"AAN 0 30.0", {703, {"0", "30.000000"}}},
      {"ATP 0 1", {704, {"0", "1"}}},
      {"AAC 0 4", {705, {"0", "4"}}},
      {"AGN 0 2", {718, {"0", "2"}}},
      {"APK 1 -2 1", {706, {"1", "-2", "1"}}},
      {"AVX1 0 2.5", {716, {"1", "0", "2.500000"}}},
      {"AVY4 1 -1.0", {717, {"4", "1", "-1.000000"}}},
      // drawing polygons: a quadrilateral, and a triangle that leaves out its fourth vertex
      {"BDI 4 2", {677, {"4", "2"}}},
      {"VX 1 0.5 -1.0 2.0 0", {679, {"1", "0.500000", "-1.000000", "2.000000", "0"}}},
      {"PF 1 1 2 3 4", {680, {"1", "1", "2", "3", "4"}}},
      {"PF 2 1 2 3", {680, {"2", "1", "2", "3", "0"}}},
      // element drawings: lens-wide defaults, then per surface title, material and sides
      {"ELMDF1 0.5 5.0 0.2 0.1 0.05 0.02",
       {598, {"0.500000", "5.000000", "0.200000", "0.100000", "0.050000", "0.020000"}}},
      {"ELMDF2 1 2 3 4 5 6 7 8 9", {599, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
      {"ELMTTL \"Lens 1\" \"P-100\" \"12 Dec 2026\" 1", {601, {"Lens 1", "P-100", "12 Dec 2026", "1"}}},
      {"ELMMED 25.0 0.1 1.0 2 3 4 5 6 7 8",
       {602, {"25.000000", "0.100000", "1.000000", "2", "3", "4", "5", "6", "7", "8", "-1.000000"}}},
      {"ELMMED 25.0 0.1 1.0 2 3 4 5 6 7 8 0.05",
       {602, {"25.000000", "0.100000", "1.000000", "2", "3", "4", "5", "6", "7", "8", "0.050000"}}},
      {"ELMSF1 1 0.5 0.6 0.25 3 1", {603, {"1", "0.500000", "0.600000", "0.250000", "3", "1"}}},
      {"ELMSF2 2 0.5 0.1 0.02 0.01 0.005", {604, {"2", "0.500000", "0.100000", "0.020000", "0.010000", "0.005000"}}},
      {"ELMSF3 1 0.5 0.25 1 2 3 4 5 6", {605, {"1", "0.500000", "0.250000", "1", "2", "3", "4", "5", "6"}}},
      // conditions written as the name of a state
      {"AMO UNC ", {488, {"2"}}},
      {"AMO ANG ", {488, {"1"}}},
      {"WRSP Inf", {550, {"0", "0"}}},
      {"WRSP Lsf", {550, {"0", "2"}}},
      {"RAIM Enp", {552, {"0", "0"}}},
      {"RAIM Tel", {552, {"0", "5"}}},
      {"TTUN Rad", {500, {"0", "1"}}},
      {"TTUN Sec", {500, {"0", "3"}}},
      {"EVZA Rnv", {566, {"0", "1"}}},
      {"OPVI Off", {545, {"0", "0"}}},
      {"SDAS Sps", {572, {"0", "1"}}},
      {"SDAS Nap", {572, {"0", "2"}}},
  };
  // The rows are read inside the lens block, whose context LEN pushes: there the surface
  // commands are the plain ones, not their at-surface forms, and "AST " is the lens-entry
  // stop at the surface the row stands in.
  ASSERT_EQ(ccl_push_context('L'), 0);
  for (const auto& c : cases) expect_line_reaches(c.line, c.expected);
  expect_line_reaches("AST ", {607, {"4"}});
  current_surface = 0;
}

// The keyword messages name commands and lists by their text; the two must agree.
TEST_F(built_commands, KeywordMessagesNameExistingCommandsAndLists) {
  amo_messages::message_file messages;
  std::string detail;
  ASSERT_EQ(
      amo_messages::read_file(std::string(KERU_BIN_DIR) + "/public/bin/amo/kertmsgs.amo", 22257, messages, detail),
      amo_messages::read_status::ok)
      << detail;
  const auto text = [&](int n) { return messages.runtime_message(n); };
  for (int n : {-68, -72, -244})
    EXPECT_GE(find_name_id(ccl_name_index, text(n).c_str()), 0) << "message " << n << " " << text(n);
  for (int n : {-71, -227, -235, -236, -237, -225})
    EXPECT_GE(ccl_find_list(text(n).c_str(), 0), 0) << "message " << n << " names list " << text(n);
  for (int n : {-97, -170})
    EXPECT_GE(ccl_find_list(text(n).c_str(), 1), 0) << "message " << n << " names menu " << text(n);
  EXPECT_GE(ccl_find_list((text(-128) + "8").c_str(), 0), 0) << "button set 8";
}

}  // namespace

namespace {

// The argument sheet (the dialog form of slot 89) shows each argument's row with the texts
// that the command's record keeps under the argument's index: without them a row is a bare
// number. A record that names a dialog title is shown as a dialog box, which labels its
// fields the same way.
TEST_F(built_commands, EveryArgumentSheetLabelsEachRow) {
  constexpr int slot_argument_sheet = 89;
  int sheets = 0;
  for (const auto& [id, names] : names_) {
    if (id >= ccl_function_id) continue;
    const ccl_command_row& row = ccl_command_rows[static_cast<std::size_t>(id)];
    if (row.dialog_slot != slot_argument_sheet || row.arg_count == 0) continue;
    ASSERT_GE(ccl_ctable_entry(id), 0) << names.front() << " has no command-table record";
    ++sheets;
    const bool free_form = row.arg_count == 1 && (row.first_descriptor & 0x3FFF) == 0;
    ASSERT_FALSE(free_form) << names.front();
    for (int i = 0; i < row.arg_count; ++i) {
      const char* before = command_text_by_key(static_cast<char>(i), '\\');
      const bool labelled = before && std::string(before).find_first_not_of(' ') != std::string::npos;
      EXPECT_TRUE(labelled) << names.front() << " (" << id << ") shows argument " << i + 1 << " without a label";
    }
  }
  EXPECT_GE(sheets, 16);
}

}  // namespace
