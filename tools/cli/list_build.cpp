#include "list_build.h"

#include <filesystem>
#include <iterator>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Platform/RegularFile.h"
#include "ccl/ccl_runtime.h"

namespace {

constexpr long max_list = 0x1FFF;
constexpr int list_items_max = 1500;

struct list_source {
  source_line head;
  amo_list list;
};

// A palette data file: "#" starts a comment, "list N" starts the colours of list N, and
// each line "index R G B" of the wanted list becomes an item named by the index with the
// colour as its text.
bool read_palette(const source_line& at, const std::string& path, long number, amo_list& list, tool_errors& errors) {
  std::string text;
  platform::ReadRefusal refusal = platform::ReadRefusal::none;
  if (!platform::read_regular_file(path, text, &refusal)) {
    const char* why = refusal == platform::ReadRefusal::not_regular ? " is not a regular file" : " cannot be read";
    errors.add(at, "palette file " + path + why);
    return false;
  }
  std::istringstream in(text);
  const std::string file = path.substr(path.find_last_of('/') + 1);
  std::map<long, std::string> colours;
  long section = -1;
  std::string raw;
  for (int line_number = 1; std::getline(in, raw); ++line_number) {
    raw = raw.substr(0, raw.find('#'));
    std::istringstream words(raw);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (w.empty()) continue;
    const std::string where = file + ":" + std::to_string(line_number);
    if (w[0] == "list") {
      if (w.size() != 2 || !parse_int(w[1], 0, max_list, section)) errors.add(where, "list needs a list number");
      continue;
    }
    long index = 0;
    long rgb[3] = {0, 0, 0};
    bool good = w.size() == 4 && parse_int(w[0], 0, 65535, index);
    for (int k = 0; good && k < 3; ++k) good = parse_int(w[k + 1], 0, 255, rgb[k]);
    if (!good) {
      errors.add(where, "palette lines are: index red green blue (0 to 255)");
      continue;
    }
    if (section != number) continue;
    if (!colours.emplace(index, w[1] + " " + w[2] + " " + w[3]).second) {
      errors.add(where, "palette index " + w[0] + " given twice");
    }
  }
  if (colours.empty()) errors.add(at, "palette file " + path + " holds no colours of list " + std::to_string(number));
  for (const auto& [index, text] : colours) list.items.emplace_back(std::to_string(index), text);
  return true;
}

}  // namespace

bool build_lists(const std::vector<std::string>& paths, const std::string& folder, built_lists& out,
                 tool_errors& errors) {
  std::map<long, list_source> lists;
  std::map<std::string, long> names;
  for (const auto& path : paths) {
    // A palette file lies beside the source that names it.
    const std::string source_folder = path.substr(0, path.find_last_of('/'));
    std::vector<source_line> lines;
    read_source_lines(path, lines, errors);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const source_line& l = lines[k];
      if (l.words.empty()) continue;
      const std::string& what = l.words[0];
      long number = 0;
      const bool known = what == "list" || what == "menu" || what == "palette";
      if (!known) {
        errors.add(l, "unknown declaration '" + what + "'");
        continue;
      }
      if (l.words.size() < 3 || !parse_int(l.words[1], 0, max_list, number)) {
        errors.add(l, what + " needs a number from 0 to 8191 and a name (- for none)");
        continue;
      }
      list_source s;
      s.head = l;
      s.list.menu = what == "menu";
      s.list.name = l.words[2] == "-" ? "" : l.words[2];
      if (what == "palette") {
        if (l.words.size() != 4) errors.add(l, "palette needs a number, a name and a data file");
        else read_palette(l, source_folder + "/" + l.words[3], number, s.list, errors);
      } else {
        for (++k; k < lines.size(); ++k) {
          const source_line& item = lines[k];
          if (item.words.size() == 1 && item.words[0] == "end" && !item.quoted[0]) break;
          if (item.words.empty()) continue;
          if (item.words[0] != "item" || item.words.size() < 2 || item.words.size() > 3) {
            errors.add(item, "list items are: item \"name\" [\"text\"]");
            continue;
          }
          s.list.items.emplace_back(item.words[1], item.words.size() == 3 ? item.words[2] : "");
        }
        if (k == lines.size()) errors.add(l, what + " without a closing end line");
      }
      if (static_cast<int>(s.list.items.size()) > list_items_max) errors.add(l, "more than 1500 items");
      if (!s.list.name.empty() && !names.emplace(s.list.name, number).second) {
        errors.add(l, "list name " + s.list.name + " is declared twice");
      }
      if (!lists.emplace(number, std::move(s)).second) errors.add(l, "list " + l.words[1] + " is declared twice");
    }
  }
  if (lists.empty() && errors.empty()) errors.add(folder, "no lists or menus in the sources");
  if (!errors.empty()) return false;
  out.lists.assign(lists.rbegin()->first + 1, amo_list{"", false, false, {}});
  out.menu_text_size = 0;
  for (auto& [number, s] : lists) {
    try {
      amo_list_record_bytes(s.list);
    } catch (const std::length_error& e) {
      errors.add(s.head, e.what());
      continue;
    }
    if (s.list.menu) {
      for (const auto& item : s.list.items) out.menu_text_size += static_cast<int>(item.first.size()) + 1;
    }
    out.lists[number] = s.list;
  }
  return errors.empty();
}

int run_cli_tool(int argc, const char* const* argv) {
  constexpr int exit_errors = 8;
  tool_options options;
  std::string problem;
  if (!parse_tool_options(argc, argv, options, problem)) {
    std::cout << "cli: " << problem << "\n";
    return exit_errors;
  }
  const std::string folder = tool_source_folder(options);
  std::vector<std::string> paths;
  if (!find_sources(folder, {"a_list", "a_menu"}, false, paths, problem)) {
    std::cout << "cli: " << problem << "; nothing is written\n";
    return exit_errors;
  }
  if (options.private_build && paths.empty()) {
    // The user's folder has no lists of its own: the public ones answer, and a private list
    // file left from earlier sources must not go on shadowing them.
    std::error_code ignored;
    std::filesystem::remove(tool_amo_path(options, "ulists.amo"), ignored);
    if (options.verbose) std::cout << "cli: no list or menu sources in " << folder << "\n";
    return 0;
  }
  if (options.private_build && !options.public_root.empty()) {
    // The run time reads a private list file in place of the public one, so a private build
    // holds the public lists too, the private sources after them.
    std::vector<std::string> own = std::move(paths);
    paths.clear();
    if (!find_sources(options.public_root + "/ccl", {"a_list", "a_menu"}, false, paths, problem)) {
      std::cout << "cli: " << problem << "; nothing is written\n";
      return exit_errors;
    }
    paths.insert(paths.end(), own.begin(), own.end());
  }
  if (options.verbose) std::cout << "cli: compiling " << paths.size() << " list and menu sources of " << folder << "\n";
  built_lists built;
  tool_errors errors;
  const bool good = build_lists(paths, folder, built, errors);
  for (const auto& m : errors.messages) std::cout << m << "\n";
  if (!good) return exit_errors;
  try {
    const amo_bytes bytes = amo_list_file_bytes(built.lists, built.menu_text_size, ccl_product_build_number());
    const std::string path = tool_amo_path(options, options.private_build ? "ulists.amo" : "alists.amo");
    std::string error;
    if (!write_file_set({{path, bytes}}, error)) {
      std::cout << "cli: cannot write " << error << "\n";
      return exit_errors;
    }
  } catch (const std::length_error& e) {
    std::cout << "cli: " << e.what() << "\n";
    return exit_errors;
  }
  return 0;
}
