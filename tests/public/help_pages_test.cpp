// Every command's help page lists its arguments as the command's record in the built
// definitions holds them, the record the prompts and the argument sheets read: as many, in
// order, under the names the prompts show; a keyword argument is described as a keyword,
// with the words of its list, and a table of values its meaning gives for a keyword holds
// only values the list yields; no argument is left with a numbered placeholder for a name;
// an example gives no more arguments than the record takes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ccl/argument_choices.h"
#include "ccl/ccl_runtime.h"
#include "ccl/choice_lists.h"
#include "ccl/definitions.h"
#include "built_definitions.h"

namespace {

namespace fs = std::filesystem;

struct page_row {
  std::string name, meaning, kind, choices;
  int count = 1;  // "(up to n of them)": n arguments of one descriptor name in a row
};

std::string unescaped(std::string s) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&#x27;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, std::strlen(from), to);
  }
  return s;
}

// The rows of a page's argument table; a page without arguments has none.
std::vector<page_row> page_rows(const std::string& page) {
  std::vector<page_row> rows;
  static const std::regex row_pattern("<tr>(<td class=\"name\">.*?)</tr>");
  static const std::regex cell_pattern("<td class=\"(\\w+)\">(.*?)</td>");
  static const std::regex up_to(" \\(up to (\\d+) of them\\)$");
  static const std::regex kind_pattern(" \\(([^()]*)\\)$");
  for (auto r = std::sregex_iterator(page.begin(), page.end(), row_pattern); r != std::sregex_iterator(); ++r) {
    const std::string row = (*r)[1];
    page_row out;
    for (auto c = std::sregex_iterator(row.begin(), row.end(), cell_pattern); c != std::sregex_iterator(); ++c) {
      const std::string cls = (*c)[1], text = unescaped((*c)[2]);
      if (cls == "name") out.name = text;
      if (cls == "meaning") out.meaning = text;
      if (cls == "choices") out.choices = text;
    }
    std::smatch m;
    if (std::regex_search(out.name, m, up_to)) {
      out.count = std::stoi(m[1]);
      out.name = m.prefix();
    }
    if (std::regex_search(out.meaning, m, kind_pattern)) {
      out.kind = m[1];
      out.meaning = m.prefix();
    }
    rows.push_back(out);
  }
  return rows;
}

std::string read_page(const std::string& name) {
  const fs::path path = fs::path(KERU_BIN_DIR) / "public" / "hlp" / ("cmd" + std::string(1, name[0])) / (name + ".htm");
  std::ifstream in(path);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A descriptor's name as prompts show it: after "__", underscores as blanks.
std::string shown_name(std::string name) {
  const auto cut = name.find("__");
  if (cut != std::string::npos) name = name.substr(cut + 2);
  for (char& c : name)
    if (c == '_') c = ' ';
  return name;
}

// A list item as the page names it: "{key} rest" is the key, with the rest after it in
// brackets when it says more.
std::string item_shown(const std::string& item) {
  static const std::regex keyed("\\{([^}]*)\\}\\s*(.*)");
  std::smatch m;
  if (!std::regex_match(item, m, keyed)) return item;
  std::string key = m[1], rest = m[2], lower_rest = rest, lower_key = key;
  for (char& c : lower_rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : lower_key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return rest.empty() || lower_rest == lower_key ? key : key + " (" + rest + ")";
}

struct expected_argument {
  std::string name;
  bool keyword = false;
  std::string words;           // the list's items, as the page shows them
  std::set<int> item_numbers;  // what a chosen item yields: its text's number, else its place
};

std::vector<expected_argument> record_arguments(int first_descriptor, int count) {
  std::vector<expected_argument> out;
  for (int i = 0; i < count; ++i) {
    const int index = ccl_descriptor_word(first_descriptor, count, i) & 0x3FFF;
    expected_argument a;
    if (index < 2 || index >= ccl_arg_descriptor_count) {
      a.name = "?";  // a variable of any type, named by the procedure's own names
      out.push_back(a);
      continue;
    }
    const ccl_arg_descriptor& d = ccl_arg_descriptors[static_cast<std::size_t>(index)];
    a.name = shown_name(ccl_string_at(d.name));
    if ((d.choice_source & 0xE000) == 0x4000) {
      a.keyword = true;
      ccl_load_list(d.choice_source & 0x1FFF);
      for (int k = 0; k < ccl_list_count; ++k) {
        const ccl_list_item& item = ccl_list[static_cast<std::size_t>(k)];
        const std::string name = item.name ? item.name : "";
        if (name.find_first_not_of(' ') == std::string::npos) continue;
        a.words += (a.words.empty() ? "" : ", ") + item_shown(name);
        const char* text = item.text;
        a.item_numbers.insert(text && std::isdigit(static_cast<unsigned char>(text[text[0] == '-' ? 1 : 0]))
                                  ? std::atoi(text)
                                  : k);
      }
    }
    out.push_back(a);
  }
  return out;
}

// The numbers a meaning gives values for: "0 none", "1 adds ...; 2 deletes ...".
std::set<int> enumerated_numbers(const std::string& meaning) {
  std::set<int> out;
  static const std::regex clause("(?:^|[;,:] )(-?\\d+) [a-zA-Z]");
  for (auto m = std::sregex_iterator(meaning.begin(), meaning.end(), clause); m != std::sregex_iterator(); ++m)
    out.insert(std::stoi((*m)[1]));
  return out;
}

// How many arguments each statement of a page's example gives the command: the words after
// its name, apart by blanks or commas outside quotes and brackets.
std::vector<int> example_argument_counts(const std::string& page, const std::string& name) {
  std::vector<int> counts;
  static const std::regex example_pattern("<pre class=\"example\">([^<]*)</pre>");
  std::smatch m;
  if (!std::regex_search(page, m, example_pattern)) return counts;
  const std::string text = unescaped(m[1]);
  std::vector<std::string> statements(1);
  int depth = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '[')) ++depth;
    if (!quoted && (c == ')' || c == ']')) --depth;
    if (!quoted && depth == 0 && (c == ';' || c == '\n')) statements.emplace_back();
    else statements.back() += c;
  }
  for (const std::string& statement : statements) {
    std::istringstream words(statement);
    std::string first;
    if (!(words >> first)) continue;
    std::string lower = first;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != name) continue;
    std::string rest;
    std::getline(words, rest);
    int count = 0;
    bool in_word = false;
    depth = 0;
    quoted = false;
    for (const char c : rest) {
      const bool apart = !quoted && depth == 0 && (c == ' ' || c == ',' || c == '\t');
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == '(' || c == '[')) ++depth;
      if (!quoted && (c == ')' || c == ']')) --depth;
      if (!apart && !in_word) ++count;
      in_word = !apart;
    }
    counts.push_back(count);
  }
  return counts;
}

using help_pages = built_definitions;

TEST_F(help_pages, ArgumentListsAgreeWithTheCommandRecords) {
  // Every named command and procedure, with all its names.
  std::map<int, std::vector<std::string>> names;
  for (const auto& [name, id] : name_index_entries()) names[id].push_back(name);
  // "value 2", "listing arg 2", "arg 1 mode": names that count instead of saying.
  static const std::regex placeholder("(.* )?(value|arg|args) \\d+( .*)?");
  int pages = 0;
  for (const auto& [id, own_names] : names) {
    const bool procedure = id >= ccl_function_id;
    const std::size_t row = static_cast<std::size_t>(id & 0x1FFF);
    if (procedure ? row >= ccl_function_rows.size() : row >= ccl_command_rows.size()) continue;
    const int kind = procedure ? ccl_function_rows[row].kind : ccl_command_rows[row].kind;
    if (kind & 0x40) continue;  // hidden: no page
    const int first = procedure ? ccl_function_rows[row].first_descriptor : ccl_command_rows[row].first_descriptor;
    const int count = procedure ? ccl_function_rows[row].arg_count : ccl_command_rows[row].arg_count;
    const bool free_form = count == 1 && (first & 0x3FFF) == 0;
    const std::vector<expected_argument> wanted = free_form ? std::vector<expected_argument>{}
                                                            : record_arguments(first, count);
    for (const std::string& name : own_names) {
      const std::string page = read_page(name);
      ASSERT_FALSE(page.empty()) << name << ": no page";
      ++pages;
      const std::vector<page_row> rows = page_rows(page);
      // The example gives no more arguments than the command takes: a page that tells of fewer
      // arguments than the record holds shows its example against the wrong ones.
      if (!free_form) {
        for (const int given : example_argument_counts(page, name))
          EXPECT_LE(given, count) << name << ": its example gives " << given << " arguments, the record takes "
                                  << count;
      }
      if (free_form) {
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0].name, "values") << name;
        continue;
      }
      std::size_t a = 0;
      for (const page_row& r : rows) {
        for (int k = 0; k < r.count; ++k, ++a) {
          ASSERT_LT(a, wanted.size()) << name << ": more arguments on the page than in the record";
          const expected_argument& w = wanted[a];
          if (w.name != "?") {
            EXPECT_EQ(r.name, w.name) << name << " argument " << a + 1;
          }
          EXPECT_FALSE(std::regex_match(r.name, placeholder)) << name << " argument " << a + 1 << " is named " << r.name;
          if (!w.keyword) continue;
          EXPECT_EQ(r.kind, "keyword") << name << " argument " << a + 1;
          EXPECT_EQ(r.choices, w.words) << name << " argument " << a + 1;
          // A table of values restated in the meaning ("1 adds; 2 deletes") must be the list's;
          // a single number may stand for something typed in a keyword's place ("-1 lists").
          const std::set<int> numbers = enumerated_numbers(r.meaning);
          if (numbers.size() < 2) continue;
          for (int number : numbers) {
            EXPECT_TRUE(w.item_numbers.count(number))
                << name << " argument " << a + 1 << ": its meaning gives " << number
                << ", which no keyword of its list yields: " << r.meaning;
          }
        }
      }
      EXPECT_EQ(a, wanted.size()) << name << ": the page lists " << a << " arguments, the record " << wanted.size();
    }
  }
  EXPECT_GT(pages, 700);
}

TEST(help_page_reading, RowsKindsAndNumbers) {
  const std::string page =
      "<tr><td class=\"name\">mode</td><td class=\"meaning\">0 adds; 1 deletes the glass&#x27;s row (keyword)</td>"
      "<td class=\"unit\">none</td><td class=\"default\">0</td><td class=\"choices\">add, delete</td></tr>"
      "<tr><td class=\"name\">t (up to 6 of them)</td><td class=\"meaning\">a coefficient (number)</td>"
      "<td class=\"unit\">none</td><td class=\"default\">0</td><td class=\"choices\">any number</td></tr>";
  const std::vector<page_row> rows = page_rows(page);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].meaning, "0 adds; 1 deletes the glass's row");
  EXPECT_EQ(rows[0].kind, "keyword");
  EXPECT_EQ(rows[1].name, "t");
  EXPECT_EQ(rows[1].count, 6);
  EXPECT_EQ(enumerated_numbers(rows[0].meaning), (std::set<int>{0, 1}));
  EXPECT_EQ(enumerated_numbers("the surface; 0 is the object, 2 the second"), (std::set<int>{0, 2}));
  EXPECT_EQ(item_shown("{MOD} model glass"), "MOD (model glass)");
  EXPECT_EQ(item_shown("{On}on"), "On");
}

}  // namespace
