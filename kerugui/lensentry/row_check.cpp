#include "lensentry/row_check.h"

#include "ccl/ccl.h"

namespace {

// Built-in slots of the commands a lens file may hold: lens entry and its conditions
// (134-177 less the sheets, the catalogs and the cell choices, which open sheets, ask
// questions and compose commands of their own), operands and variables (186-195).
bool lens_row_slot(int slot) {
  if (slot >= 134 && slot <= 177)
    return slot != 146 && slot != 152 && (slot < 153 || slot > 157) && (slot < 165 || slot > 167);
  return slot == 186 || slot == 187 || slot == 188 || slot == 191 || slot == 192 || slot == 195;
}

// Code that does nothing: a comment or blanks.
bool no_statement(const unsigned char* code, const unsigned char* end) {
  return end - code == 1 && *code == ccl_st_end;
}

constexpr int not_a_lens_row = -2;

// What a lens row may do, decided from its code: the lens-row command it calls, -1 for code
// that does nothing, not_a_lens_row for anything else.
int lens_row_call(const unsigned char* code, const unsigned char* end) {
  if (no_statement(code, end)) return -1;
  const int command = ccl_constant_command(code, end);
  return lens_row_command(command) ? command : not_a_lens_row;
}

bool lens_row_code(const unsigned char* code, const unsigned char* end) {
  return lens_row_call(code, end) != not_a_lens_row;
}

// The compiler would read a row holding a NUL only up to there.
bool holds_nul(const std::string& row) { return row.find('\0') != std::string::npos; }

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

bool lens_row_reading::refused() const { return status == ccl_status_refused; }

bool next_surface_row(const lens_row_reading& row) {
  return row.status == 0 && row.command >= 0 && ccl_command_rows[std::size_t(row.command)].builtin_slot == 158;
}

lens_row_reading read_lens_row(const std::string& row) {
  if (holds_nul(row)) return {ccl_status_refused};
  std::vector<unsigned char> code;
  if (const int status = ccl_compile_only(row.c_str(), code); status != 0) return {status};
  const int command = lens_row_call(code.data(), code.data() + code.size());
  if (command == not_a_lens_row) return {ccl_status_refused};
  return {0, command};
}

int run_lens_row(const std::string& row) {
  if (holds_nul(row)) return ccl_status_refused;
  return ccl_execute_string(row.c_str(), 0, lens_row_code);
}
