// Values put into command lines: the quoting that every caller shares reads back as the one
// text it was given, and the sources run command text only where it is known what the text
// holds. A stored value that went into a command line unquoted ended the program: a table
// glass named F2";QUIT// made the glass cell's choice run GLA "F2";QUIT//" ....
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ccl/ccl.h"

namespace fs = std::filesystem;

namespace {

// Texts a user or a file may store: quotes, backslashes (alone, doubled, at the end, before
// a quote), statement ends, comments, blanks, non-ASCII, and the longest token.
const std::vector<std::string>& hostile_texts() {
  static const std::vector<std::string> texts = {
      "",
      "F2\";QUIT//",
      "\"",
      "\\",
      "\\\\",
      "a\\\"b",
      "end\\",
      "x; file_remove(\"/tmp/victim\")//",
      "/* not a comment */",
      "  two  blanks  ",
      "Glas \xc3\x84\xc3\x96 \xc2\xb5m",
      "AB 1.7",
      "'c' ? {x} (y) [z], $1",
      std::string(ccl_max_token_length, '"'),
      std::string(ccl_max_token_length - 1, 'x') + "\\",
  };
  return texts;
}

TEST(command_text, QuotedTextReadsBackAsOneString) {
  for (const std::string& text : hostile_texts()) {
    SCOPED_TRACE(text);
    const std::string line = ccl_quoted_text(text) + " after";
    ccl_scan_start(line.c_str());
    ASSERT_EQ(ccl_next_token(), ccl_tok_string);
    EXPECT_EQ(ccl_token, text);
    // Nothing of the text is left for the compiler to read as code.
    ASSERT_EQ(ccl_next_token(), ccl_tok_name);
    EXPECT_EQ(ccl_token, "after");
  }
}

TEST(command_text, OnlyNamesStandAtTheHeadOfALine) {
  const struct {
    const char* text;
    bool name;
  } cases[] = {{"Lse_callback", true}, {"_x1", true},       {"a", true},       {"", false},
               {"1abc", false},        {"a b", false},      {"quit;x", false}, {"x(1)", false},
               {"x//", false},         {"\xc3\xa4", false}, {"x\"", false},    {"a-b", false}};
  for (const auto& c : cases) EXPECT_EQ(ccl_is_name(c.text), c.name) << c.text;
}

// ---- the sources

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first argument of the call whose '(' ends at `open`, blanks folded to one.
std::string first_argument(const std::string& s, std::size_t open) {
  std::string argument;
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      argument += s.substr(i, j + 1 - i);
      i = j;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
    argument += c;
  }
  std::string folded;
  for (const char c : argument) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (folded.empty() || folded.back() == ' ')) continue;
    folded += blank ? ' ' : c;
  }
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// Every run of command text in the program that is not one written-out literal, with what
// makes it safe. A new call fails here until it is listed, after its text was made of
// numbers, constant words, names checked with ccl_is_name and texts quoted with
// ccl_quoted_text, or it is a line the user gave as a command.
const std::multimap<std::string, std::string>& listed_runs() {
  static const std::multimap<std::string, std::string> runs = {
      // A line the user typed into a sheet's command line: a command as such.
      {"kerugui/anagraphics/beam_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/analysis/object_point_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/analysis/spot_settings_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/drawing/conditions_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/drawing/element_sheet_events.cpp", "static_cast<const char*>(e.value.p)"},
      {"kerugui/lensentry/setup_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/lensentry/system_data_sheet.cpp", "text.c_str()"},
      {"kerugui/lensentry/system_notes_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/lensentry/wavelength_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/lensfiles/catalog_dialog.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/optimize/operands_sheet.cpp", "static_cast<const char*>(e.value.p)"},
      {"kerugui/optimize/opt_conditions_sheet.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/optimize/slider_set_sheet.cpp", "static_cast<const char*>(e.value.p)"},
      {"kerugui/optimize/tolerance_sheets.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/optimize/variables_sheet.cpp", "static_cast<const char*>(e.value.p)"},
      {"kerugui/textout/database/cdb_sheet_events.cpp", "static_cast<const char*>(event.value.p)"},
      {"kerugui/lensentry/lens_sheet_typed.cpp", "t"},
      {"kerugui/shell/ray_command_dialog.cpp", "static_cast<const char*>(event.value.p)"},
      // What the user typed into a sheet of lens entry (the lens sheet, its glass cell, the
      // special-data editors, the glass and aperture sheets), run by run_typed_line.
      {"kerugui/lensentry/lens_sheet_context.cpp", "text"},
      // A command the user gave as such: a movie's frame command, the line that drew a
      // window, the execute built-in's text, the start-up command of the command line.
      {"kerugui/graphics/movies.cpp", "(command + tail).c_str()"},
      {"kerugui/shell/window_update_commands.cpp", "line.c_str()"},
      {"kerugui/lensfiles/file_commands.cpp", "text.c_str()"},
      {"kerugui/lensfiles/file_commands.cpp", "text.c_str()"},
      {"kerugui/shell/shell_builtins.cpp", "command_line_options.startup_command.c_str()"},
      // The program's own texts: its messages, menus, dialog buttons and procedures.
      {"kerugui/shell/tip_window.cpp", "command"},
      {"kerugui/shell/shell_builtins.cpp", "procedure.c_str()"},
      {"kerugui/shell/menu_commands.cpp", "part.c_str()"},
      {"kerugui/shell/menu_commands.cpp", "text"},
      {"kerugui/shell/dialog_extra_buttons.cpp", "line.c_str()"},
      {"kerugui/lensentry/new_lens.cpp", "site_defaults"},
      {"kerugui/lensentry/lens_sheet_buttons.cpp", "sheet"},
      {"kerugui/lensentry/lens_sheet_buttons.cpp", "popup"},
      {"kerugui/textout/database/cdb_file_commands.cpp", "name"},
      {"kerugui/lensentry/lens_sheet_events.cpp", "command"},
      // A value the user typed on a cell, after the keyword of the command the cell stands
      // for: the line the user would type for the command.
      {"kerugui/lensentry/system_data_sheet.cpp", "line.c_str()"},
      // Numbers and constant words.
      {"kerugui/lensentry/lens_sheet_events.cpp", "text"},
      {"kerugui/lensentry/glass_sheets.cpp",
       "(\"table_glass_index \" + std::to_string(event.row) + \" \" + round_trip_number(v)).c_str()"},
      {"kerugui/lensentry/nearest_glass.cpp",
       "(\"Add_variable_in_spreadsheet \" + std::to_string(j + 1) + \" del\").c_str()"},
      {"kerugui/lensentry/lens_sheet_rows.cpp", "text.c_str()"},
      {"kerugui/lensfiles/catalog_insertion.cpp", "solve"},
      {"kerugui/lensfiles/catalog_insertion.cpp", "aperture_row"},
      {"kerugui/lensfiles/catalog_insertion.cpp", "aperture_row"},
      {"kerugui/lensfiles/catalog_insertion.cpp", "e.lens_type > 2 ? \"LMO EGR\" : \"LMO ELE\""},
      {"kerugui/lensfiles/save_question.cpp", "pref_string(pref_lens_file)[0] ? \"file_save\" : \"file_save_as\""},
      // Wrappers whose callers compose numbers, constant words and quoted texts (the check of
      // hand-made quotes below holds them to the quoting).
      {"kerugui/anagraphics/report_frame.cpp", "text.c_str()"},
      {"kerugui/lensentry/at_surface.cpp", "text.c_str()"},
      {"kerugui/lensentry/cell_options.cpp", "text.c_str()"},
      {"kerugui/lensentry/special_editor.cpp", "text.c_str()"},
      {"kerugui/optimize/opt_conditions_sheet.cpp", "text.c_str()"},
      {"kerugui/optimize/slider_sets.cpp", "line.c_str()"},
      // Texts quoted with ccl_quoted_text.
      {"kerugui/lensentry/glass_sheets.cpp", "text.c_str()"},
      {"kerugui/lensfiles/catalog_insertion.cpp",
       "(\"NOT \" + ccl_quoted_text(std::string(\"Glass in catalog: \") + upper)).c_str()"},
      {"kerugui/lensfiles/catalog_insertion.cpp", "(\"GLA \" + ccl_quoted_text(g.new_name)).c_str()"},
      {"kerugui/lensfiles/new_file.cpp", "command.c_str()"},
      {"kerugui/shell/command_dialog.cpp", "line.c_str()"},
      {"kerugui/anagraphics/report_graphics.cpp", "line.c_str()"},
      // A procedure named by the user or a file, checked to be a name first (ccl_is_name,
      // ccl_refuse_unless_name), with numbers after it.
      {"kerugui/optimize/operand_evaluation.cpp", "procedure"},
      {"kerugui/textout/database/cdb_sheet_events.cpp", "text"},
      {"kerugui/graphics/slider_procedures.cpp", "line"},
      {"kerugui/graphics/window_controls.cpp", "line"},
  };
  return runs;
}

TEST(command_text_sources, EveryRunOfComposedTextIsListed) {
  const std::string call = "ccl_execute_string(";
  const std::regex literal(R"re(^"([^"\\]|\\.)*"$)re");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KERU_SOURCE_DIR) / "kerugui")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string relative = fs::relative(entry.path(), KERU_SOURCE_DIR).string();
    // The run time's own machinery.
    if (relative.rfind("kerugui/ccl/", 0) == 0) continue;
    const std::string text = read_text(entry.path());
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
      const std::string argument = first_argument(text, at + call.size());
      if (!std::regex_match(argument, literal)) found.push_back(relative + ": " + argument);
    }
  }
  std::vector<std::string> listed;
  for (const auto& [file, argument] : listed_runs()) listed.push_back(file + ": " + argument);
  std::sort(found.begin(), found.end());
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> unlisted, gone;
  std::set_difference(found.begin(), found.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
  std::set_difference(listed.begin(), listed.end(), found.begin(), found.end(), std::back_inserter(gone));
  EXPECT_TRUE(unlisted.empty()) << "runs of command text not listed: " << ::testing::PrintToString(unlisted);
  EXPECT_TRUE(gone.empty()) << "listed runs no longer in the sources: " << ::testing::PrintToString(gone);
}

// A quote put around a value by hand leaves its quotes and backslashes unescaped: every
// quoted value of a command line or a lens row goes through ccl_quoted_text. Texts that only
// describe windows to the session log and diagnostics on stderr quote for the eye.
TEST(command_text_sources, NoValueIsQuotedByHand) {
  const std::regex by_hand(R"re("\\""\s*\+|\+\s*"\\""|"[^"]*\\"%s\\"[^"]*")re");
  const std::vector<std::string> described = {"kerugui/shell/slot_showing.cpp", "kerugui/shell/list_window.cpp"};
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KERU_SOURCE_DIR) / "kerugui")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string relative = fs::relative(entry.path(), KERU_SOURCE_DIR).string();
    if (relative.rfind("kerugui/ccl/", 0) == 0) continue;
    if (std::find(described.begin(), described.end(), relative) != described.end()) continue;
    std::ifstream in(entry.path());
    std::string line;
    bool diagnostic = false;  // inside a statement that writes to stderr
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.find("stderr") != std::string::npos) diagnostic = true;
      const bool quoted = !diagnostic && line.find("\\\"") != std::string::npos;
      if (quoted && std::regex_search(line, by_hand))
        found.push_back(relative + ":" + std::to_string(number) + ": " + line);
      if (line.find(';') != std::string::npos) diagnostic = false;
    }
  }
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
