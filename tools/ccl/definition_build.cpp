#include "definition_build.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "ccl/ccl_runtime.h"
#include "ccl/ccl_scanner.h"
#include "ccl/messages.h"
#include "lens/lens_items.h"
#include "base/program_folders.h"
#include "base/report_sink.h"

namespace {

constexpr long max_command = 0x1FFF;
constexpr long max_descriptor = 0x3FFF;
constexpr int first_real_descriptor = 2;

struct type_spec {
  int type = 0;  // 1 int, 2 double, 3 char
  int dim1 = 0;  // 0 scalar
  int dim2 = 0;
};

bool parse_type(const std::string& text, type_spec& t) {
  const auto open = text.find('[');
  const std::string base = text.substr(0, open);
  if (base == "int") t.type = 1;
  else if (base == "double") t.type = 2;
  else if (base == "char") t.type = 3;
  else return false;
  if (open == std::string::npos) return true;
  if (text.back() != ']') return false;
  const std::string dims = text.substr(open + 1, text.size() - open - 2);
  const auto x = dims.find('x');
  long d1 = 0;
  long d2 = 0;
  if (!parse_int(dims.substr(0, x), 1, 32000, d1)) return false;
  if (x != std::string::npos && !parse_int(dims.substr(x + 1), 1, 32000, d2)) return false;
  t.dim1 = static_cast<int>(d1);
  t.dim2 = static_cast<int>(d2);
  return true;
}

// A value-source word: kind:index.
bool parse_source(const std::string& text, uint16_t& word) {
  static const std::map<std::string, int> kinds = {{"constant", 0x2000}, {"usermsg", 0x4000}, {"msg", 0x6000},
                                                   {"pvar", 0x8000},     {"appvar", 0xA000},  {"choice", 0xC000},
                                                   {"pref", 0xE000}};
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const auto kind = kinds.find(text.substr(0, colon));
  long index = 0;
  if (kind == kinds.end() || !parse_int(text.substr(colon + 1), 0, 0x1FFF, index)) return false;
  word = static_cast<uint16_t>(kind->second | index);
  return true;
}

int result_type(const std::string& text) {
  if (text.empty() || text == "none") return 0;
  if (text == "int") return 1;
  if (text == "double") return 2;
  if (text == "char") return 3;
  return -1;
}

// The global-name table of the definition file: u16le count, offsets, sorted texts.
std::vector<unsigned char> debug_name_table(const std::vector<std::pair<std::string, int32_t>>& names,
                                            std::vector<int32_t>& values) {
  auto sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::vector<unsigned char> table(2 + 2 * sorted.size());
  table[0] = static_cast<unsigned char>(sorted.size());
  table[1] = static_cast<unsigned char>(sorted.size() >> 8);
  values.clear();
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::size_t offset = table.size();
    table[2 + 2 * k] = static_cast<unsigned char>(offset);
    table[3 + 2 * k] = static_cast<unsigned char>(offset >> 8);
    table.insert(table.end(), sorted[k].first.begin(), sorted[k].first.end());
    table.push_back(0);
    values.push_back(sorted[k].second);
  }
  return table;
}

int32_t variable_value(int index, int kind, const type_spec& t) {
  const int dim_byte = t.dim1 == 0 ? 0 : (t.dim2 == 0 ? 16 : 32);
  return index | kind << 16 | dim_byte << 24;
}

struct procedure_source {
  source_line head;
  int row = 0;
  std::vector<source_line> body;
  std::vector<std::pair<std::string, int32_t>> locals;  // arguments first
  std::vector<unsigned char> preamble;                  // declarations of the other locals
};

class definition_reader {
 public:
  definition_reader(built_definitions& out, tool_errors& errors) : out_(out), errors_(errors) {}

  // Lines of one file; procedures of private files live in the private code file.
  void read(const std::vector<source_line>& lines, bool private_file);
  void finish();
  std::vector<procedure_source>& procedures() { return procedures_; }

 private:
  void command(const source_line& l);
  void descriptor(const source_line& l);
  void constant(const source_line& l);
  void variable(const source_line& l);
  void app_variable(const source_line& l);
  void name(const source_line& l);
  void table(const source_line& l);
  void rule(const source_line& l);
  void procedure(const source_line& l, const std::vector<source_line>& lines, std::size_t& k);
  bool argument_words(const source_line& l, const std::string& text, std::vector<uint16_t>& words);
  uint16_t first_descriptor(const std::vector<uint16_t>& words, bool free_count);
  void add_name(const source_line& l, const std::string& name, int id);
  // A rule number named by a declaration; checked against the declared rules at the end.
  bool parse_rule(const source_line& l, const std::string& text, long& value) {
    if (!parse_int(text, 0, 254, value)) return false;
    rule_uses_.emplace_back(l, value);
    return true;
  }

  built_definitions& out_;
  tool_errors& errors_;
  bool private_file_ = false;
  amo_string_block strings_;
  std::map<long, ccl_command_row> commands_;
  std::map<long, ccl_arg_descriptor> descriptors_;
  std::map<long, double> constants_;
  std::map<long, std::pair<std::string, type_spec>> variables_;
  std::map<long, source_line> variable_lines_;
  std::vector<std::pair<std::string, int32_t>> app_variable_names_;
  std::map<std::string, int> names_;
  std::map<long, ccl_function_row> functions_;
  std::map<long, amo_ctable_record> tables_;
  std::map<long, std::pair<source_line, amo_bytes>> rules_;
  std::vector<std::pair<source_line, long>> rule_uses_;
  std::vector<procedure_source> procedures_;
  std::vector<std::pair<source_line, std::vector<uint16_t>>> pending_args_;
};

void definition_reader::add_name(const source_line& l, const std::string& name, int id) {
  std::string lower = name;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower.size() > ccl_max_name_length) {
    errors_.add(l, "name '" + name + "' is empty or longer than 47 characters");
    return;
  }
  if (!names_.emplace(lower, id).second) errors_.add(l, "name '" + name + "' is declared twice");
}

bool definition_reader::argument_words(const source_line& l, const std::string& text, std::vector<uint16_t>& words) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(start, comma - start);
    uint16_t flags = 0;
    if (!item.empty() && item.back() == '&') {
      flags = 0x4000;
      item.pop_back();
    }
    long index = 0;
    if (!parse_int(item, 1, max_descriptor, index)) {
      errors_.add(l, "argument descriptor '" + item + "' is not a descriptor number");
      return false;
    }
    words.push_back(static_cast<uint16_t>(index | flags));
    start = comma + 1;
  }
  if (words.size() > ccl_max_arguments) {
    errors_.add(l, "more than 24 arguments");
    return false;
  }
  pending_args_.emplace_back(l, words);
  return true;
}

uint16_t definition_reader::first_descriptor(const std::vector<uint16_t>& words, bool free_count) {
  if (free_count || words.empty()) return 0;
  if (words.size() == 1) return words[0];
  const auto at = static_cast<uint16_t>(out_.content.arg_lists.size());
  out_.content.arg_lists.insert(out_.content.arg_lists.end(), words.begin(), words.end());
  return at;
}

void definition_reader::command(const source_line& l) {
  long number = 0;
  if (l.words.size() < 3 || !parse_int(l.words[1], 0, max_command, number)) {
    errors_.add(l, "command needs a number from 0 to 8191 and a name");
    return;
  }
  if (commands_.count(number)) {
    errors_.add(l, "command " + l.words[1] + " is declared twice");
    return;
  }
  auto options = line_options(l, 3, errors_);
  ccl_command_row row;
  long value = 0;
  for (const auto& [key, text] : options) {
    if (key == "slot" || key == "dialog") {
      if (!parse_int(text, 0, 281, value)) {
        errors_.add(l, key + " must be a built-in slot from 0 to 281");
        continue;
      }
      (key == "slot" ? row.builtin_slot : row.dialog_slot) = static_cast<int16_t>(value);
    } else if (key == "args") {
      const bool free_count = text == "free";
      std::vector<uint16_t> words;
      if (!free_count && !argument_words(l, text, words)) continue;
      row.arg_count = static_cast<uint8_t>(free_count ? 1 : words.size());
      row.first_descriptor = first_descriptor(words, free_count);
    } else if (key == "result") {
      const int type = result_type(text);
      if (type < 0) errors_.add(l, "result must be none, int, double or char");
      else row.kind = static_cast<uint8_t>((row.kind & ~3) | type);
    } else if (key == "hidden") {
      row.kind |= 0x40;
    } else if (key == "rule") {
      if (!parse_rule(l, text, value)) errors_.add(l, "rule must be from 0 to 254");
      else row.rule = static_cast<uint8_t>(value);
    } else if (key == "context") {
      if (text.size() != 1) errors_.add(l, "context must be one letter or !");
      else row.context = static_cast<uint8_t>(text[0]);
    } else if (key == "change") {
      if (!parse_int(text, 0, 0xFFFF, value)) errors_.add(l, "change must be a 16-bit mask");
      else row.change_bits = static_cast<uint16_t>(value);
    } else {
      errors_.add(l, "unknown command option " + key);
    }
  }
  commands_[number] = row;
  add_name(l, l.words[2], static_cast<int>(number));
}

void definition_reader::descriptor(const source_line& l) {
  long index = 0;
  if (l.words.size() < 3 || !parse_int(l.words[1], first_real_descriptor, max_descriptor, index)) {
    errors_.add(l, "descriptor needs a number from 2 to 16383 and a name");
    return;
  }
  if (descriptors_.count(index)) {
    errors_.add(l, "descriptor " + l.words[1] + " is declared twice");
    return;
  }
  ccl_arg_descriptor d;
  d.name = strings_.add(l.words[2]);
  auto options = line_options(l, 3, errors_);
  long value = 0;
  for (const auto& [key, text] : options) {
    if (key == "type") {
      static const std::map<std::string, uint8_t> types = {{"int", 1},      {"double", 2},   {"char", 3},
                                                           {"text", 0x13},  {"int1", 0x21},  {"double1", 0x22},
                                                           {"char1", 0x23}, {"int[]", 0x11}, {"double[]", 0x12}};
      const auto t = types.find(text);
      if (t == types.end())
        errors_.add(l, "type must be int, double, char, text, int1, double1, char1, int[] or double[]");
      else d.value_type = t->second;
    } else if (key == "style") {
      if (!parse_int(text, 0, 8, value)) errors_.add(l, "style must be from 0 to 8");
      else d.prompt_style = static_cast<uint8_t>(value);
    } else if (key == "default" || key == "lower" || key == "upper" || key == "prompt") {
      uint16_t word = 0;
      if (!parse_source(text, word)) {
        errors_.add(l, key + " must be a source such as constant:3");
        continue;
      }
      if (key == "default") d.selection = word;
      else if (key == "lower") d.lower_limit = word;
      else if (key == "upper") d.upper_limit = word;
      else d.label = word;
    } else if (key == "choices") {
      const auto colon = text.find(':');
      const std::string kind = text.substr(0, colon);
      if (colon == std::string::npos || (kind != "list" && kind != "slot") ||
          !parse_int(text.substr(colon + 1), 0, kind == "slot" ? 281 : 0x1FFF, value)) {
        errors_.add(l, "choices must be list:N or slot:N");
        continue;
      }
      d.choice_source = static_cast<uint16_t>((kind == "slot" ? 0x2000 : 0x4000) | value);
    } else if (key == "second") {
      if (!parse_int(text, 0, 0x1FFF, value)) errors_.add(l, "second must be a list number");
      else d.second_list = static_cast<uint16_t>(value);
    } else if (key == "rule") {
      if (!parse_rule(l, text, value)) errors_.add(l, "rule must be from 0 to 254");
      else d.rule = static_cast<uint8_t>(value);
    } else if (key == "required") {
      d.flags |= 2;
    } else if (key == "carry") {
      d.flags |= 4;
    } else if (key == "quote") {
      d.flags |= 8;
    } else if (key == "rest") {
      d.flags |= 16;
    } else {
      errors_.add(l, "unknown descriptor option " + key);
    }
  }
  descriptors_[index] = d;
}

void definition_reader::constant(const source_line& l) {
  long index = 0;
  double value = 0;
  if (l.words.size() != 3 || !parse_int(l.words[1], 0, 0x1FFF, index) || !parse_double(l.words[2], value)) {
    errors_.add(l, "constant needs an index and a number");
    return;
  }
  if (!constants_.emplace(index, value).second) errors_.add(l, "constant " + l.words[1] + " is declared twice");
}

void definition_reader::variable(const source_line& l) {
  long index = 0;
  type_spec t;
  if (l.words.size() < 4 || !parse_int(l.words[1], 0, 0xFFFF, index) || !parse_type(l.words[3], t)) {
    errors_.add(l, "variable needs an index, a name and a type such as int, double[3] or char[20]");
    return;
  }
  if (variables_.count(index)) {
    errors_.add(l, "variable " + l.words[1] + " is declared twice");
    return;
  }
  variables_[index] = {l.words[2], t};
  variable_lines_[index] = l;
  add_name(l, "$var$" + l.words[2], static_cast<int>(index));
}

void definition_reader::app_variable(const source_line& l) {
  long index = 0;
  type_spec t;
  if (l.words.size() != 4 || !parse_int(l.words[1], 0, ccl_app_variable_count - 1, index) ||
      !parse_type(l.words[3], t)) {
    errors_.add(l, "appvariable needs an application variable number, a name and a type");
    return;
  }
  add_name(l, "$var$" + l.words[2], static_cast<int>(index));
  const int kind = ccl_var_application | t.type | (t.dim1 ? ccl_var_subscripted : 0);
  app_variable_names_.emplace_back(l.words[2], variable_value(static_cast<int>(index), kind, t));
}

void definition_reader::name(const source_line& l) {
  long number = 0;
  if (l.words.size() != 3 || !parse_int(l.words[2], 0, max_command, number)) {
    errors_.add(l, "name needs a name and a command number");
    return;
  }
  add_name(l, l.words[1], static_cast<int>(number));
  pending_args_.emplace_back(l, std::vector<uint16_t>{static_cast<uint16_t>(0x8000 | number)});
}

// A command-table key: two characters, each a character as it stands or \xHH (an argument
// index or a choice position is a byte, not a digit).
static std::string key_bytes(const std::string& key) {
  std::string bytes;
  for (std::size_t k = 0; k < key.size();) {
    if (key.compare(k, 2, "\\x") == 0 && k + 3 < key.size() && std::isxdigit(static_cast<unsigned char>(key[k + 2])) &&
        std::isxdigit(static_cast<unsigned char>(key[k + 3]))) {
      bytes += static_cast<char>(std::stoi(key.substr(k + 2, 2), nullptr, 16));
      k += 4;
    } else {
      bytes += key[k++];
    }
  }
  return bytes;
}

void definition_reader::table(const source_line& l) {
  // The run time reads the command table of the public folder only; a private record would
  // be dropped without a word.
  if (private_file_) {
    errors_.add(l, "table records belong in the public sources: a private build writes no command table");
    return;
  }
  long number = 0;
  if (l.words.size() < 2 || !parse_int(l.words[1], 0, max_command, number)) {
    errors_.add(l, "table needs a command number");
    return;
  }
  if (tables_.count(number)) {
    errors_.add(l, "table of command " + l.words[1] + " is declared twice");
    return;
  }
  amo_ctable_record r;
  long value = 0;
  for (const auto& [key, text] : line_options(l, 2, errors_)) {
    if (key == "count") {
      if (!parse_int(text, 0, 127, value)) errors_.add(l, "count must be from 0 to 127");
      else r.count = static_cast<int>(value);
    } else if (key == "flag") {
      r.flag = true;
    } else if (const std::string bytes = key_bytes(key); bytes.size() == 2) {
      r.texts.emplace_back(bytes, text);
    } else {
      errors_.add(l, "table entries are count=N, flag or two-letter keys");
    }
  }
  tables_[number] = r;
}

// rule <n> [message=M] <expression over flags>: "flagN", "!", "&&", "||" and parentheses.
void definition_reader::rule(const source_line& l) {
  long number = 0;
  if (l.words.size() < 3 || !parse_int(l.words[1], 0, 254, number)) {
    errors_.add(l, "rule needs a number from 0 to 254 and an expression");
    return;
  }
  if (rules_.count(number)) {
    errors_.add(l, "rule " + l.words[1] + " is declared twice");
    return;
  }
  long message = 1;
  std::size_t first = 2;
  if (l.words[2].rfind("message=", 0) == 0) {
    if (!parse_int(l.words[2].substr(8), 0, 16000, message)) errors_.add(l, "message must be a message number");
    first = 3;
  }
  std::string text;
  for (std::size_t k = first; k < l.words.size(); ++k) text += l.words[k] + " ";
  amo_bytes expression;
  int depth = 0;
  bool operand_next = true;
  std::size_t k = 0;
  auto fail = [&](const std::string& what) {
    errors_.add(l, "rule expression: " + what);
    return;
  };
  while (k < text.size()) {
    const char c = text[k];
    if (c == ' ') {
      ++k;
    } else if (operand_next && c == '!') {
      expression.push_back('~');
      ++k;
    } else if (operand_next && c == '(') {
      expression.push_back('|');
      ++depth;
      ++k;
    } else if (operand_next && text.compare(k, 4, "flag") == 0) {
      std::size_t e = k + 4;
      while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
      long flag = 0;
      if (!parse_int(text.substr(k + 4, e - k - 4), 0, 103, flag)) return fail("flags are flag0 to flag103");
      expression.push_back(static_cast<unsigned char>(flag + 1));
      operand_next = false;
      k = e;
    } else if (!operand_next && c == ')') {
      if (--depth < 0) return fail("unbalanced parentheses");
      expression.push_back('|');
      ++k;
    } else if (!operand_next && (text.compare(k, 2, "&&") == 0 || text.compare(k, 2, "||") == 0)) {
      expression.push_back(c == '&' ? 'y' : 'z');
      operand_next = true;
      k += 2;
    } else {
      return fail("unexpected '" + text.substr(k, 1) + "'");
    }
  }
  if (operand_next || depth != 0) return fail("incomplete");
  expression.push_back(0);
  rules_[number] = {l, amo_rule_bytes(static_cast<int>(message), expression)};
}

void definition_reader::procedure(const source_line& l, const std::vector<source_line>& lines, std::size_t& k) {
  procedure_source p;
  p.head = l;
  long row = 0;
  bool good = l.words.size() >= 3 && parse_int(l.words[1], 0, 0x1FFF, row);
  if (!good) errors_.add(l, "procedure needs a row number from 0 to 8191 and a name");
  if (good && functions_.count(row)) {
    errors_.add(l, "procedure " + l.words[1] + " is declared twice");
    good = false;
  }
  ccl_function_row f;
  f.is_private = private_file_ ? 1 : 0;
  std::vector<uint16_t> words;
  std::vector<std::string> arg_names;
  long value = 0;
  if (good) {
    for (const auto& [key, text] : line_options(l, 3, errors_)) {
      if (key == "args") {
        argument_words(l, text, words);
      } else if (key == "names") {
        std::size_t s = 0;
        while (s <= text.size()) {
          auto c = text.find(',', s);
          if (c == std::string::npos) c = text.size();
          arg_names.push_back(text.substr(s, c - s));
          s = c + 1;
        }
      } else if (key == "result") {
        const int type = result_type(text);
        if (type < 0) errors_.add(l, "result must be none, int, double or char");
        else f.kind = static_cast<uint8_t>((f.kind & ~3) | type);
      } else if (key == "hidden") {
        f.kind |= 0x40;
      } else if (key == "rule") {
        if (!parse_rule(l, text, value)) errors_.add(l, "rule must be from 0 to 254");
        else f.rule = static_cast<uint8_t>(value);
      } else {
        errors_.add(l, "unknown procedure option " + key);
      }
    }
    if (arg_names.size() != words.size()) errors_.add(l, "names must give one local name per argument");
  }
  // The body runs to a line that holds only "end".
  ++k;
  for (; k < lines.size(); ++k) {
    if (lines[k].words.size() == 1 && lines[k].words[0] == "end" && !lines[k].quoted[0]) break;
    p.body.push_back(lines[k]);
  }
  if (k == lines.size()) errors_.add(l, "procedure without a closing end line");
  if (!good) return;
  p.row = static_cast<int>(row);
  f.arg_count = static_cast<uint8_t>(words.size());
  f.first_descriptor = first_descriptor(words, false);
  functions_[row] = f;
  add_name(l, l.words[2], ccl_function_id + static_cast<int>(row));
  for (std::size_t a = 0; a < arg_names.size() && a < words.size(); ++a) {
    const int index = words[a] & 0x3FFF;
    // Argument locals take the shape of their descriptor (checked once all are read).
    p.locals.emplace_back(arg_names[a], index);
  }
  procedures_.push_back(std::move(p));
}

void definition_reader::read(const std::vector<source_line>& lines, bool private_file) {
  private_file_ = private_file;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const source_line& l = lines[k];
    if (l.words.empty()) continue;
    const std::string& what = l.words[0];
    if (what == "command") command(l);
    else if (what == "descriptor") descriptor(l);
    else if (what == "constant") constant(l);
    else if (what == "variable") variable(l);
    else if (what == "appvariable") app_variable(l);
    else if (what == "name") name(l);
    else if (what == "table") table(l);
    else if (what == "rule") rule(l);
    else if (what == "procedure") procedure(l, lines, k);
    else errors_.add(l, "unknown declaration '" + what + "'");
  }
}

void definition_reader::finish() {
  auto& c = out_.content;
  c.strings = strings_.bytes();
  for (const auto& [line, words] : pending_args_) {
    for (uint16_t w : words) {
      if (w & 0x8000) {
        if (!commands_.count(w & 0x1FFF)) errors_.add(line, "name of an undeclared command");
      } else if (!descriptors_.count(w & 0x3FFF) && (w & 0x3FFF) >= first_real_descriptor) {
        errors_.add(line, "argument descriptor " + std::to_string(w & 0x3FFF) + " is not declared");
      }
    }
  }
  if (!commands_.empty()) c.commands.resize(commands_.rbegin()->first + 1, ccl_command_row{});
  for (const auto& [n, row] : commands_) c.commands[n] = row;
  c.descriptors.assign(descriptors_.empty() ? first_real_descriptor : descriptors_.rbegin()->first + 1,
                       ccl_arg_descriptor{});
  for (const auto& [n, d] : descriptors_) c.descriptors[n] = d;
  c.constants.assign(constants_.empty() ? 0 : constants_.rbegin()->first + 1, 0.0);
  for (const auto& [n, v] : constants_) c.constants[n] = v;
  c.functions.assign(functions_.empty() ? 0 : functions_.rbegin()->first + 1, ccl_function_row{});
  for (const auto& [n, f] : functions_) c.functions[n] = f;
  for (const auto& [name, id] : names_) {
    if (name.rfind("$var$", 0) != 0) c.names.push_back({name, id});
  }

  c.globals.insert(c.globals.end(), app_variable_names_.begin(), app_variable_names_.end());
  // Permanent variables: consecutive indexes, laid out with the alignment of their type.
  long expected = 0;
  for (const auto& [index, v] : variables_) {
    const source_line& l = variable_lines_[index];
    if (index != expected++) {
      errors_.add(l, "variable indexes must run from 0 without gaps");
      break;
    }
    const type_spec& t = v.second;
    const int size = ccl_element_size(t.type);
    long start = static_cast<long>(c.variable_area.size());
    const bool array = t.dim1 > 0;
    if (size > 1) {
      while ((start + (array ? 4 : 0)) % size != 0) ++start;
    }
    const long elements = array ? static_cast<long>(t.dim1) * (t.dim2 ? t.dim2 : 1) : 1;
    c.variable_area.resize(start + (array ? 4 : 0) + elements * size, 0);
    if (array) {
      c.variable_area[start] = static_cast<unsigned char>(t.dim1 >> 8);
      c.variable_area[start + 1] = static_cast<unsigned char>(t.dim1);
      c.variable_area[start + 2] = static_cast<unsigned char>(t.dim2 >> 8);
      c.variable_area[start + 3] = static_cast<unsigned char>(t.dim2);
    }
    c.variable_offsets.push_back(static_cast<int32_t>(start));
    const int kind = 0x10 | t.type | (array ? 4 : 0);
    c.globals.emplace_back(v.first, variable_value(static_cast<int>(index), kind, t));
    // An initial value: "= number" for a scalar, "= text" for a character array.
    if (l.words.size() >= 6 && l.words[4] == "=") {
      unsigned char* at = c.variable_area.data() + start + (array ? 4 : 0);
      double x = 0;
      if (t.type == 3 && array && l.quoted[5]) {
        if (static_cast<long>(l.words[5].size()) >= elements) errors_.add(l, "initial text longer than the variable");
        else std::memcpy(at, l.words[5].c_str(), l.words[5].size() + 1);
      } else if (!array && parse_double(l.words[5], x)) {
        if (t.type == 2) std::memcpy(at, &x, 8);
        else if (t.type == 3) *at = static_cast<unsigned char>(x);
        else {
          const int32_t n = static_cast<int32_t>(x);
          std::memcpy(at, &n, 4);
        }
      } else {
        errors_.add(l, "initial value does not fit the type");
      }
    }
  }
  long next_rule = 0;
  for (const auto& [n, r] : rules_) {
    if (n != next_rule++) {
      errors_.add(r.first, "rule numbers must run from 0 without gaps");
      break;
    }
    c.rules.push_back(r.second);
  }
  for (const auto& [line, n] : rule_uses_) {
    if (!rules_.count(n)) errors_.add(line, "rule " + std::to_string(n) + " is not declared");
  }
  if (!commands_.empty()) {
    out_.table.assign(commands_.rbegin()->first + 1, std::nullopt);
    for (const auto& [n, r] : tables_) {
      if (n >= static_cast<long>(out_.table.size())) out_.table.resize(n + 1);
      out_.table[n] = r;
    }
  }
  // Argument locals: the shape of their descriptor.
  for (auto& p : procedures_) {
    for (std::size_t a = 0; a < p.locals.size(); ++a) {
      const int index = p.locals[a].second & 0x3FFF;
      const ccl_arg_descriptor d = descriptors_.count(index) ? descriptors_[index] : ccl_arg_descriptor{};
      type_spec t;
      t.type = d.value_type & 3;
      if (t.type == 0) t.type = 1;
      if (d.value_type & 0x30) {
        t.dim1 = 1;
        if ((d.value_type & 0x30) == 0x20) t.dim2 = 1;
      }
      p.locals[a].second = variable_value(static_cast<int>(a), t.type | (t.dim1 ? 4 : 0), t);
    }
  }
}

// Bytes a local takes on the run time's local stack: an array's 4-byte header and its elements.
long local_bytes(const type_spec& t) {
  const long element = t.type == 2 ? 8 : t.type == 1 ? 4 : 1;
  if (!t.dim1) return element;
  return 4 + element * t.dim1 * std::max(t.dim2, 1);
}

// The locals declared at the head of a body ("local name type"), written as declarations.
// Each must fit the local stack of the build, or no call of the procedure could run.
void declare_locals(procedure_source& p, long local_stack, tool_errors& errors) {
  std::vector<source_line> rest;
  for (const auto& l : p.body) {
    if (!l.words.empty() && l.words[0] == "local" && rest.empty()) {
      type_spec t;
      if (l.words.size() != 3) {
        errors.add(l, "local needs a name and a type such as int or double[3]");
        continue;
      }
      if (!parse_type(l.words[2], t)) {
        errors.add(l, "local " + l.words[1] + ": " + l.words[2] +
                          " is no type such as int or double[3] (dimensions 1 to 32000)");
        continue;
      }
      if (local_bytes(t) > local_stack) {
        errors.add(l, "local " + l.words[1] + " takes " + std::to_string(local_bytes(t)) +
                          " bytes, more than the local stack of " + std::to_string(local_stack));
        continue;
      }
      const int n = static_cast<int>(p.locals.size());
      if (n > 255) {
        errors.add(l, "more than 256 locals");
        continue;
      }
      const int kind = t.type | (t.dim1 ? 4 : 0);
      p.locals.emplace_back(l.words[1], variable_value(n, kind, t));
      p.preamble.push_back(ccl_st_declare);
      p.preamble.push_back(static_cast<unsigned char>(kind));
      p.preamble.push_back(static_cast<unsigned char>(n));
      if (t.dim1) {
        for (int dim : {t.dim1, t.dim2}) {
          if (dim == 0) {
            p.preamble.push_back(ccl_pc_end_expression);
            break;
          }
          p.preamble.push_back(ccl_pc_constant);
          p.preamble.push_back(ccl_type_int);
          for (int b = 0; b < 4; ++b) p.preamble.push_back(static_cast<unsigned char>(dim >> (8 * b)));
          p.preamble.push_back(ccl_pc_end_expression);
        }
      }
      continue;
    }
    rest.push_back(l);
  }
  p.body = std::move(rest);
}

// A message the compiler prepares (status_prepared: a text too long, a byte it refuses) goes
// into the run time's message buffer, as the program keeps it for its report. Messages here
// name one subject, a text or a number.
int prepare_message(int number, message_args args) {
  const char* text = msg_text(number);
  const auto subject = std::find_if(args.begin(), args.end(), [](const message_arg& a) {
    return a.kind == message_arg::text || a.kind == message_arg::integer;
  });
  if (subject == args.end()) msg_buffer = text;
  else if (subject->kind == message_arg::text) msg_buffer = msg_format_text(text, subject->s);
  else msg_buffer = msg_format_number(text, static_cast<int>(subject->i));
  return status_prepared;
}

// Whether the program's message file is at hand, opened at the first asking (the first
// public build has none yet).
bool messages_at_hand() {
  static const bool loaded = [] {
    const quiet_reports quiet;
    return amo_load_messages() == 0;
  }();
  return loaded;
}

// ": " and the text of message status with the token as its subject, as the program would
// report it (a prepared one as it was prepared); nothing when no message file is at hand.
std::string status_text(int status, const std::string& token) {
  if (!messages_at_hand()) return "";
  if (status == status_prepared) {
    const std::string prepared = prepared_report_text();
    return prepared.empty() ? "" : ": " + prepared;
  }
  const char* text = msg_text(status);
  if (text == msg_fallback_text) return "";
  return ": " + msg_format_text(text, token);
}

bool compile_procedure(procedure_source& p, long local_stack, amo_code_procedure& out, tool_errors& errors) {
  declare_locals(p, local_stack, errors);
  std::vector<int32_t> values;
  std::vector<std::pair<std::string, int32_t>> lowered = p.locals;
  for (auto& [name, v] : lowered) {
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  ccl_local_names = debug_name_table(lowered, values);
  ccl_local_values.clear();
  for (int32_t v : values) {
    for (int b = 0; b < 4; ++b) ccl_local_values.push_back(static_cast<unsigned char>(v >> (8 * b)));
  }
  ccl_compile_locals = true;
  ccl_compile_body = true;
  std::string text;
  for (const auto& l : p.body) text += l.text + "\n";
  ccl_reset_interpreter();
  ccl_begin_compile(text.c_str(), 0, ccl_compile_area);
  for (unsigned char b : p.preamble) ccl_emit(b);
  ccl_source_line = 1;
  ccl_error_subject.clear();
  // The texts a compile prepares are looked up as it runs.
  messages_at_hand();
  msg_buffer.clear();
  int status = ccl_compile_text(false);
  if (status == 0 && ccl_code_overflow) status = -10;
  if (status == 0) {
    ccl_resolve_fixups();
    if (ccl_code_overflow) status = -10;
  }
  ccl_compile_locals = false;
  ccl_compile_body = false;
  if (status != 0) {
    source_line at = p.head;
    if (!p.body.empty()) {
      const int index = std::clamp(ccl_source_line - 1, 0, static_cast<int>(p.body.size()) - 1);
      at = p.body[index];
    }
    const std::string token = ccl_token_class == ccl_tok_name ? ccl_name_copy : ccl_token;
    // The compiler names what the error is about where the token is not it (the call given
    // too many values, not the value after the last it takes).
    const std::string subject = ccl_error_subject.empty() ? token : ccl_error_subject;
    ccl_error_subject.clear();
    // The end of the text is near no token.
    const std::string near = token.empty() ? "" : " near '" + token + "'";
    // A prepared text is its own reason: the marker number that carries it means nothing to
    // the reader of the log.
    const std::string number = status == status_prepared ? "" : std::to_string(status) + " ";
    errors.add(at, "error " + number + "in procedure " + p.head.words[2] + near + status_text(status, subject));
    return false;
  }
  out.code.assign(ccl_code_buffer.begin(), ccl_code_buffer.begin() + ccl_emit_pc);
  out.locals = p.locals;
  return true;
}

// The code file of the public or the private procedures, with their rows pointed into it.
// The others stay empty in it, as rows without a procedure do, so a public procedure has
// the same offset whether or not private ones are built beside it.
amo_bytes code_file_bytes(built_definitions& built, bool private_file, int stamp) {
  std::vector<amo_code_procedure> procedures = built.procedures;
  auto& rows = built.content.functions;
  for (std::size_t k = 0; k < procedures.size(); ++k) {
    if ((rows[k].is_private != 0) != private_file) procedures[k] = amo_code_procedure{};
  }
  std::vector<int32_t> offsets;
  const amo_bytes code = amo_code_file_bytes(procedures, true, stamp, offsets);
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    if ((rows[k].is_private != 0) != private_file) continue;
    rows[k].file_offset = offsets[k];
    rows[k].length = static_cast<uint16_t>(procedures[k].code.size());
  }
  return code;
}

}  // namespace

void install_definitions(const amo_definition_content& content) {
  ccl_name_index = amo_name_index_bytes(content.names);
  ccl_command_rows = content.commands;
  ccl_arg_descriptors = content.descriptors;
  ccl_arg_descriptor_count = static_cast<int>(content.descriptors.size());
  ccl_constants = content.constants;
  ccl_arg_lists = content.arg_lists;
  ccl_string_block = content.strings;
  ccl_function_rows = content.functions;
  ccl_function_count = static_cast<int>(content.functions.size());
  std::vector<std::pair<std::string, int32_t>> globals = content.globals;
  ccl_global_names = debug_name_table(globals, ccl_global_values);
  ccl_code_size = content.code_size;
  ccl_code_buffer.assign(static_cast<std::size_t>(content.code_size), 0);
}

bool build_definitions(const std::vector<std::string>& public_paths, const std::vector<std::string>& private_paths,
                       long code_buffer, long local_stack, built_definitions& out, tool_errors& errors) {
  definition_reader reader(out, errors);
  for (const auto* paths : {&public_paths, &private_paths}) {
    for (const auto& path : *paths) {
      std::vector<source_line> lines;
      read_source_lines(path, lines, errors);
      reader.read(lines, paths == &private_paths);
    }
  }
  out.content.code_size = static_cast<int32_t>(std::max<long>(code_buffer, ccl_compile_area));
  out.content.local_stack_size = static_cast<int32_t>(local_stack);
  reader.finish();
  if (!errors.empty()) return false;
  install_definitions(out.content);
  out.procedures.assign(out.content.functions.size(), amo_code_procedure{});
  for (auto& p : reader.procedures()) compile_procedure(p, local_stack, out.procedures[p.row], errors);
  return errors.empty();
}

int run_ccl_tool(int argc, const char* const* argv) {
  constexpr int exit_errors = 8;
  report_sink reports = current_report_sink();
  reports.prepared_message = prepare_message;
  set_report_sink(reports);
  tool_options options;
  std::string problem;
  if (!parse_tool_options(argc, argv, options, problem)) {
    std::cout << "ccl: " << problem << "\n";
    return exit_errors;
  }
  if (options.public_root.empty()) {
    std::cout << "ccl: a private build needs the public root (-r): its sources use the public commands\n";
    return exit_errors;
  }
  // A private build holds the public definitions too: its sources use the public commands,
  // and its definition file, opened before the public one, must not hide them. A build
  // from nothing would replace good outputs with empty ones: the public sources must be
  // there, and a private build needs its private folder.
  const std::string public_folder = options.public_root + "/ccl";
  std::vector<std::string> public_paths;
  if (!find_sources(public_folder, {""}, true, public_paths, problem)) {
    std::cout << "ccl: " << problem << "; nothing is written\n";
    return exit_errors;
  }
  if (public_paths.empty()) {
    std::cout << "ccl: the source folder " << public_folder << " holds no command sources; nothing is written\n";
    return exit_errors;
  }
  std::vector<std::string> private_paths;
  if (options.private_build) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.private_root, ec)) {
      std::cout << "ccl: the private folder " << options.private_root << " does not exist; nothing is written\n";
      return exit_errors;
    }
    for (const auto& name : sources_in(options.private_root + "/ccl", "", true)) {
      private_paths.push_back(options.private_root + "/ccl/" + name);
    }
  }
  if (options.verbose) {
    std::cout << "ccl: compiling " << public_paths.size() << " public and " << private_paths.size()
              << " private source files\n";
  }
  // Arguments chosen from numbered lists are resolved while procedures compile: the list
  // file that cli wrote is read as the run time would read it.
  ccl_host.app_prefix = options.prefix;
  public_directory = options.public_root;
  private_directory = options.private_root;
  drop_text_boxes();
  ccl_open_lists(0);
  built_definitions built;
  tool_errors errors;
  const bool good =
      build_definitions(public_paths, private_paths, options.code_buffer, options.local_stack, built, errors);
  for (const auto& m : errors.messages) std::cout << m << "\n";
  if (!good) return exit_errors;
  try {
    // Every procedure carries the names of its locals, for the debugger's prompt.
    built.content.debug_info = 1;
    // One stamp for the whole set, taken once.
    const int stamp = ccl_product_build_number();
    const amo_bytes public_code = code_file_bytes(built, false, stamp);
    const amo_bytes private_code = code_file_bytes(built, true, stamp);
    const amo_bytes definitions = amo_definition_bytes(built.content, stamp, ccl_product_version_text());
    // The code file's offsets are in the definitions: the files are replaced together or
    // not at all.
    std::vector<output_file> outputs = {{tool_amo_path(options, options.private_build ? "pvcode.amo" : "macode.amo"),
                                         options.private_build ? private_code : public_code},
                                        {tool_amo_path(options, "rtdefs.amo"), definitions}};
    if (!options.private_build)
      outputs.push_back({tool_amo_path(options, "ctable.amo"), amo_command_table_bytes(built.table, stamp)});
    std::string error;
    if (!write_file_set(outputs, error)) {
      std::cout << "ccl: cannot write " << error << "; no output file is replaced\n";
      return exit_errors;
    }
  } catch (const std::length_error& e) {
    std::cout << "ccl: " << e.what() << "\n";
    return exit_errors;
  }
  if (options.verbose) std::cout << "ccl: wrote " << tool_amo_path(options, "rtdefs.amo") << "\n";
  return 0;
}
