#include "lensentry/row_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "ccl/ccl.h"

namespace {

// Built-in slots of the commands a lens file may hold: lens entry and its conditions
// (134-177 less the sheets and catalogs), operands and variables (186-195).
bool lens_row_slot(int slot) {
  if (slot >= 134 && slot <= 177)
    return slot != 146 && slot != 152 && (slot < 153 || slot > 157) && slot != 165 && slot != 167;
  return slot == 186 || slot == 187 || slot == 188 || slot == 191 || slot == 192 || slot == 195;
}

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// Characters of a keyword argument: glass names (N-BK7), switch words (Off), numbers.
bool word_char(char c) { return name_char(c) || c == '.' || c == '-' || c == '+'; }
// The compiler's blanks: every control character and the space.
bool blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// A name with a running index (GNZ3, AVX1) names the command "GNZ_" when no command is
// called GNZ3 itself: the index is its first argument.
int numbered_base(std::string_view name) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  if (digits == 0 || digits == name.size() || name.size() - digits > 4) return -1;
  return ccl_find_command((std::string(name.substr(0, digits)) + "_").c_str());
}

int row_command(std::string_view name) {
  const int id = ccl_find_command(std::string(name).c_str());
  return id >= 0 ? id : numbered_base(name);
}

// A name the compiler would call inside an argument: any procedure, or a command that gives
// a value (a bare name of such a command in a text argument is its call).
bool names_call(std::string_view name) {
  int type = 0;
  int id = ccl_resolve_callee(std::string(name), type);
  if (id < 0) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits == 0 || digits == name.size() || name.size() - digits > 4) return false;
    id = ccl_resolve_callee(std::string(name.substr(0, digits)) + "_", type);
    if (id < 0) return false;
  }
  return (id & ccl_function_id) != 0 || type != 0;
}

// A keyword argument: its names (split at points and signs) call nothing, and no sign is
// doubled (an increment of a variable).
bool plain_word(std::string_view word) {
  if (word.find("++") != std::string_view::npos || word.find("--") != std::string_view::npos) return false;
  std::size_t i = 0;
  while (i < word.size()) {
    if (!name_start(word[i])) {
      // A number, or the digits after a point: skip to the next name.
      while (i < word.size() && !name_start(word[i])) {
        if (std::isdigit(static_cast<unsigned char>(word[i]))) {
          while (i < word.size() && name_char(word[i])) ++i;
        } else {
          ++i;
        }
      }
      continue;
    }
    const std::size_t start = i;
    while (i < word.size() && name_char(word[i])) ++i;
    if (names_call(word.substr(start, i - start))) return false;
  }
  return true;
}

// One command of a row: a lens row's name, then numbers, quoted texts and keywords apart by
// blanks or commas, up to the end or a "//" comment.
bool plain_command(std::string_view piece) {
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < piece.size() && (blank(piece[i]) || piece[i] == ',')) ++i;
  };
  const auto at_end = [&] { return i >= piece.size() || piece.substr(i, 2) == "//"; };
  while (i < piece.size() && blank(piece[i])) ++i;
  if (at_end()) return true;
  const std::size_t start = i;
  while (i < piece.size() && name_char(piece[i])) ++i;
  if (i == start || !name_start(piece[start])) return false;
  if (!lens_row_command(row_command(piece.substr(start, i - start)))) return false;
  while (true) {
    if (i < piece.size() && !blank(piece[i]) && piece[i] != ',' && !at_end()) return false;
    skip();
    if (at_end()) return true;
    if (piece[i] == '"') {
      for (++i; i < piece.size() && piece[i] != '"'; ++i)
        if (piece[i] == '\\') ++i;
      if (i >= piece.size()) return false;
      ++i;
      continue;
    }
    const std::size_t word = i;
    while (i < piece.size() && word_char(piece[i])) ++i;
    if (i == word || !plain_word(piece.substr(word, i - word))) return false;
  }
}

}  // namespace

std::vector<std::string> split_lens_row(const std::string& text, std::string* rest) {
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      piece += c;
      piece += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      pieces.push_back(piece);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (rest) *rest = piece;
  return pieces;
}

bool lens_row_command(int id) {
  if (id < 0 || id >= int(ccl_command_rows.size())) return false;
  return lens_row_slot(ccl_command_rows[id].builtin_slot);
}

bool lens_file_line_allowed(const std::string& line) {
  // A NUL ends the text the compiler runs but not the line checked here: "RD 4\0" + "0"
  // would run as RD 4, and a line of NULs runs the empty command.
  if (line.find('\0') != std::string::npos) return false;
  std::string rest;
  // An empty statement before a ';' runs the command line's empty command.
  const auto empty = [](const std::string& piece) { return std::all_of(piece.begin(), piece.end(), blank); };
  for (const std::string& piece : split_lens_row(line, &rest))
    if (empty(piece) || !plain_command(piece)) return false;
  return plain_command(rest);
}
