/*
 * Reading and encoding are two separate passes. The reader walks five draft files through a line
 * reader that skips comments and reports errors with path and line, and it keeps most fields as
 * text. The encoder then turns those records into number-indexed tables, resolving rule names and
 * packing types, choices and limits into tagged words. Its order matters: rules are encoded before
 * the descriptors and commands that name them, and numbered descriptors are placed before command
 * arguments are appended behind them. Either pass throws on input it rejects, so no partial result
 * comes back.
 */
#include "command_draft.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Keeps empty fields in the middle, so column positions hold. Empty text gives no fields at all,
// not one empty field.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) out.push_back(field);
  // getline yields nothing after a final separator, so the last empty field is added here:
  // "a\tb\t" gives three fields. Without it, a command row whose tenth field is empty would fail
  // the field count.
  if (!text.empty() && text.back() == separator) out.emplace_back();
  return out;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct line_reader {
  // Must stay declared before the stream: members are initialised in declaration order, and the
  // stream opens from this member after the parameter has been moved into it.
  std::string path;
  std::ifstream in;
  int number = 0;
  explicit line_reader(std::string p) : path(std::move(p)), in(path) {
    if (!in) throw std::runtime_error("cannot read " + path);
  }
  // Next line that is neither empty nor a comment.
  bool next(std::string& line) {
    while (std::getline(in, line)) {
      // Counts skipped lines too, so that fail() reports the line as an editor numbers it.
      ++number;
      // Runs before the emptiness test, so a blank line with a Windows ending is still skipped and
      // the last field never carries a carriage return.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
      return true;
    }
    return false;
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
  }
  // from_chars accepts neither leading blanks nor a plus sign, hence the trim. The whole text must
  // be consumed: "12a", an empty field and a value too large for int all fail.
  int integer(const std::string& text) const {
    int value = 0;
    const auto t = trim(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) fail("not a number: \"" + text + "\"");
    return value;
  }
  // A blank field means "none" and becomes -1, the default the records use; anything else must be
  // a valid number.
  int optional_integer(const std::string& text) const { return trim(text).empty() ? -1 : integer(text); }
};

std::vector<draft_argument> parse_arguments(const line_reader& r, const std::string& text) {
  std::vector<draft_argument> out;
  for (const auto& piece : split(text, ';')) {
    const auto a = trim(piece);
    // Tolerates a trailing or doubled semicolon.
    if (a.empty()) continue;
    const auto colon = a.find(':');
    if (colon == std::string::npos) r.fail("argument without type: " + a);
    // Splits at the first colon. Only the outside of the piece was trimmed, so blanks around the
    // colon stay in the name or type, and the type is compared exactly when encoding.
    out.push_back({a.substr(0, colon), a.substr(colon + 1)});
  }
  return out;
}

// Quoted texts of an item line: item "name" "text".
std::vector<std::string> quoted(const line_reader& r, const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = line.find('"', at)) != std::string::npos) {
    const auto end = line.find('"', at + 1);
    if (end == std::string::npos) r.fail("text without its closing quote");
    out.push_back(line.substr(at + 1, end - at - 1));
    // Continues behind the closing quote, so that quote is not taken as the next opening one.
    // There is no escape, so a text cannot contain a double quote.
    at = end + 1;
  }
  return out;
}

}  // namespace

command_draft read_command_draft(const std::string& folder) {
  command_draft d;
  std::string line;
  {
    // Each file gets its own reader and scope, so line numbers start afresh and the stream closes
    // before the next file opens.
    line_reader r(folder + "/commands.tsv");
    while (r.next(line)) {
      const auto f = split(line, '\t');
      if (f.size() < 10) r.fail("expected at least 10 fields");
      draft_command c;
      c.number = r.integer(f[0]);
      c.names = split(f[1], ',');
      c.slot = r.optional_integer(f[2]);
      c.dialog_slot = r.optional_integer(f[3]);
      c.result = f[4];
      c.changes = f[5].empty() ? 0 : r.integer(f[5]);
      c.rule = f[6];
      c.context = f[7];
      c.area = f[8];
      c.arguments = parse_arguments(r, f[9]);
      d.commands.push_back(std::move(c));
    }
  }
  {
    line_reader r(folder + "/descriptors.tsv");
    while (r.next(line)) {
      const auto f = split(line, '\t');
      if (f.size() < 4) r.fail("expected at least 4 fields");
      draft_descriptor x;
      x.number = r.integer(f[0]);
      x.name = f[1];
      x.type = f[2];
      for (const auto& word : split(f[3], ' ')) {
        if (word.empty()) continue;
        const auto eq = word.find('=');
        // A word without "=" is an option with an empty value, as "required" is; substr(0, npos)
        // then takes the whole word. If a key repeats, the last value wins.
        x.options[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
      }
      d.descriptors.push_back(std::move(x));
    }
  }
  {
    line_reader r(folder + "/rules.tsv");
    while (r.next(line)) {
      const auto f = split(line, '\t');
      if (f.size() < 4) r.fail("expected 4 fields");
      d.rules.push_back({r.integer(f[0]), f[1], r.integer(f[2]), f[3]});
    }
  }
  {
    line_reader r(folder + "/flags.tsv");
    while (r.next(line)) {
      const auto f = split(line, '\t');
      if (f.size() < 2) r.fail("expected a flag number and name");
      // Keyed by name because rule expressions look flags up that way; a repeated name keeps the
      // later number.
      d.flags[f[1]] = r.integer(f[0]);
    }
  }
  {
    line_reader r(folder + "/lists.txt");
    while (r.next(line)) {
      std::istringstream words(line);
      std::string keyword;
      words >> keyword;
      if (keyword == "list") {
        std::string number, name, menu;
        words >> number >> name >> menu;
        draft_list l;
        // "-" leaves the number open; the encoder assigns one.
        l.number = number == "-" ? -1 : r.integer(number);
        l.name = name;
        l.menu = menu == "menu";
        d.lists.push_back(std::move(l));
      } else if (keyword == "item") {
        if (d.lists.empty()) r.fail("item before any list");
        const auto texts = quoted(r, line);
        if (texts.size() != 2) r.fail("an item has a name and a text");
        // Items belong to the most recent list line, so their order in the file decides both owner
        // and place.
        d.lists.back().items.emplace_back(texts[0], texts[1]);
      } else {
        r.fail("unknown declaration " + keyword);
      }
    }
  }
  return d;
}

namespace {

uint8_t value_type_byte(const std::string& type) {
  if (type == "int") return 1;
  if (type == "double") return 2;
  if (type == "char") return 3;
  // Text is the char type with an extra bit, 0x13 in all; result_bits masks that bit off again, so
  // a text result encodes as 3, like char.
  if (type == "text") return 3 | 0x10;
  throw std::runtime_error("unknown argument type " + type);
}

uint8_t result_bits(const std::string& result) {
  if (result.empty()) return 0;
  return value_type_byte(result) & 3;
}

// A value-source word: a number becomes a constant, appvar:N an application variable,
// pref:N a preference.
uint16_t value_source(const std::string& text, std::vector<double>& constants) {
  // The top three bits tell the kind and the rest hold the number, which must stay below 0x2000 to
  // leave the tag intact. "appvar:5" gives 0xA005 and "pref:3" gives 0xE003. A plain number is
  // appended to the constants, without looking for an equal one, and its index is tagged: the
  // first becomes 0x2000.
  const auto colon = text.find(':');
  if (colon != std::string::npos) {
    const int n = std::stoi(text.substr(colon + 1));
    const auto kind = text.substr(0, colon);
    if (kind == "appvar") return static_cast<uint16_t>(0xA000 | n);
    if (kind == "pref") return static_cast<uint16_t>(0xE000 | n);
    throw std::runtime_error("unknown value source " + text);
  }
  constants.push_back(std::stod(text));
  return static_cast<uint16_t>(0x2000 | (constants.size() - 1));
}

// Rule expressions: flag names, "~" (not), "&" (and), "|" (or), parentheses.
class rule_encoder {
 public:
  // Holds the flag map by reference, so the map must outlive the encoder; the text is copied.
  rule_encoder(const std::map<std::string, int>& flags, const std::string& text) : flags_(flags), text_(text) {}
  // Recursive descent that emits bytes in reading order, giving "&" and "|" no precedence. With
  // flags a=0, b=4, c=7, "a & ~(b | c)" becomes 1 'y' '~' '|' 5 'z' 8 '|' 109. Position and output
  // are kept in the object, so call it once per encoder.
  amo_bytes encode() {
    expression();
    skip_blanks();
    // expression() stops at the first thing that is not an operator; leftovers such as a stray ")"
    // are caught here.
    if (at_ != text_.size()) throw std::runtime_error("rule \"" + text_ + "\": unexpected " + text_.substr(at_));
    out_.push_back(109);  // a byte without rank ends the expression
    return out_;
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  void expression() {
    operand();
    for (;;) {
      skip_blanks();
      if (at_ < text_.size() && (text_[at_] == '&' || text_[at_] == '|')) {
        out_.push_back(text_[at_] == '&' ? 'y' : 'z');
        ++at_;
        operand();
      } else {
        return;
      }
    }
  }
  void operand() {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == '~') {
      out_.push_back('~');
      ++at_;
      skip_blanks();
    }
    if (at_ < text_.size() && text_[at_] == '(') {
      ++at_;
      // The same byte opens and closes a group, which is why the "or" operator is written as 'z'.
      out_.push_back('|');
      expression();
      skip_blanks();
      if (at_ >= text_.size() || text_[at_] != ')') throw std::runtime_error("rule \"" + text_ + "\": missing )");
      ++at_;
      out_.push_back('|');
      return;
    }
    const auto start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    const auto name = text_.substr(start, at_ - start);
    const auto flag = flags_.find(name);
    if (flag == flags_.end()) throw std::runtime_error("rule \"" + text_ + "\": no flag named " + name);
    // Shifted by one, so flag 0 is written as byte 1 and not as a zero byte.
    out_.push_back(static_cast<unsigned char>(flag->second + 1));
  }

  const std::map<std::string, int>& flags_;
  std::string text_;
  std::size_t at_ = 0;
  amo_bytes out_;
};

}  // namespace

encoded_draft encode_command_draft(const command_draft& draft) {
  encoded_draft e;
  auto& c = e.definitions;
  amo_string_block strings;
  std::map<std::string, int> rule_numbers;
  std::vector<draft_rule> rules = draft.rules;
  std::sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A rule's place in the output is its number, so after sorting a gap or a duplicate is
    // refused: 0, 2 fails at the second rule.
    if (rules[i].number != static_cast<int>(i)) throw std::runtime_error("rules must be numbered 0, 1, 2 ...");
    rule_numbers[rules[i].name] = rules[i].number;
    c.rules.push_back(amo_rule_bytes(rules[i].message, rule_encoder(draft.flags, rules[i].expression).encode()));
  }
  const auto rule_of = [&](const std::string& name) -> uint8_t {
    // 255 stands for "no rule".
    if (name.empty()) return 255;
    const auto r = rule_numbers.find(name);
    if (r == rule_numbers.end()) throw std::runtime_error("no rule named " + name);
    return static_cast<uint8_t>(r->second);
  };

  // Lists first: descriptors name them by number.
  int next_list = 0;
  // Finds the highest given number first, so an unnumbered list cannot take one claimed further
  // down. Numbers 3, -, 5, - become 3, 6, 5, 7.
  for (const auto& l : draft.lists) next_list = std::max(next_list, l.number + 1);
  for (const auto& l : draft.lists) {
    const int n = l.number >= 0 ? l.number : next_list++;
    // Grows on demand; numbers that no list claims keep this blank entry, whose second bool stays
    // false.
    if (e.lists.size() <= static_cast<std::size_t>(n)) e.lists.resize(n + 1, amo_list{"", false, false, {}});
    e.lists[n] = amo_list{l.name, l.menu, true, l.items};
    e.list_numbers[l.name] = n;
  }

  // The numbered descriptors keep their numbers; command arguments follow them.
  int fixed = 0;
  for (const auto& x : draft.descriptors) fixed = std::max(fixed, x.number + 1);
  // Sized once before filling, so the reference taken in the loop stays valid and unused numbers
  // keep a default descriptor.
  c.descriptors.resize(fixed);
  for (const auto& x : draft.descriptors) {
    ccl_arg_descriptor& d = c.descriptors[x.number];
    d.name = strings.add(x.name);
    d.value_type = value_type_byte(x.type);
    // The map iterates in key order, so a constant for "lower" is stored before one for "upper".
    for (const auto& [key, value] : x.options) {
      if (key == "choices") {
        const auto colon = value.find(':');
        const int n = std::stoi(value.substr(colon + 1));
        // "builtin:3" gives 0x2003; any other prefix means a list, so "list:12" gives 0x400C.
        // Without a colon the whole value is read as a list number, since npos + 1 wraps to 0.
        d.choice_source = static_cast<uint16_t>((value.rfind("builtin", 0) == 0 ? 0x2000 : 0x4000) | n);
      } else if (key == "second_list") {
        d.second_list = static_cast<uint16_t>(std::stoi(value));
      } else if (key == "lower") {
        d.lower_limit = value_source(value, c.constants);
      } else if (key == "upper") {
        d.upper_limit = value_source(value, c.constants);
      } else if (key == "required") {
        d.flags |= 0x02;
      } else if (key == "rule") {
        d.rule = rule_of(value);
      } else {
        throw std::runtime_error("descriptor " + std::to_string(x.number) + ": unknown option " + key);
      }
    }
  }

  int rows = 0;
  for (const auto& cmd : draft.commands) rows = std::max(rows, cmd.number + 1);
  c.commands.resize(rows);
  for (const auto& cmd : draft.commands) {
    ccl_command_row& row = c.commands[cmd.number];
    row.change_bits = static_cast<uint16_t>(cmd.changes);
    row.builtin_slot = static_cast<int16_t>(cmd.slot);
    row.dialog_slot = static_cast<int16_t>(cmd.dialog_slot);
    row.kind = result_bits(cmd.result);
    row.rule = rule_of(cmd.rule);
    row.context = cmd.context.empty() ? 0 : static_cast<uint8_t>(cmd.context[0]);
    std::vector<uint16_t> args;
    for (const auto& a : cmd.arguments) {
      // Skipped arguments get no descriptor and are not counted in arg_count either.
      if (a.type == "any") continue;  // the built-in reads whatever it is given
      ccl_arg_descriptor d;
      d.name = strings.add(a.name);
      d.value_type = value_type_byte(a.type);
      args.push_back(static_cast<uint16_t>(c.descriptors.size()));
      c.descriptors.push_back(d);
    }
    row.arg_count = static_cast<uint8_t>(args.size());
    // The meaning of first_descriptor depends on arg_count. A single argument stores its
    // descriptor index directly; two or more store where their run starts in arg_lists. Three
    // arguments added when arg_lists holds five entries store 5, and the table grows to eight.
    if (args.size() < 2) {
      row.first_descriptor = args.empty() ? 0 : args[0];
    } else {
      row.first_descriptor = static_cast<uint16_t>(c.arg_lists.size());
      c.arg_lists.insert(c.arg_lists.end(), args.begin(), args.end());
    }
    for (const auto& name : cmd.names) c.names.push_back({name, cmd.number});
  }
  // Taken only now, because descriptors and command arguments both add strings above.
  c.strings = strings.bytes();
  c.code_size = 0x18000;
  c.local_stack_size = 8000;
  return e;
}
