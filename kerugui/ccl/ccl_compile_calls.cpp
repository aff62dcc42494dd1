// Calls of commands and functions: the name resolved with the command context, the call
// header, and each argument in the form its descriptor asks for.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/argument_choices.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_scanner.h"
#include "ccl/choice_lists.h"
#include "ccl/code_files.h"
#include "ccl/definitions.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/pcode_eval.h"

std::array<std::array<char, 3>, 6> ccl_compile_contexts{};
int ccl_compile_context_depth = 0;
int prompted_argument_count = 0;
bool ccl_compile_locals = false;
bool ccl_compile_body = false;

namespace {

constexpr int status_unknown_name = -13;
constexpr int status_value_of_command = -49;
// The context of lens entry, where the plain names of the entry commands act on the current
// surface (stored lower-cased on the stack).
constexpr char lens_entry_context = 'l';
constexpr int status_cannot_default = -53;
constexpr int status_after_call = -67;
constexpr int status_too_many_values = -54;
// A text argument with this descriptor flag ("rest" in the definitions), typed without
// quotes, runs to the end of its statement although arguments follow it: those are given
// after a quoted text only.
constexpr int flag_text_to_end = 16;

struct callee {
  int id = -1;
  int type = 0;
  int arg_count = 0;
  int first_descriptor = 0;
  int context = 0;
  int dialog_slot = -1;
  bool hidden = false;
};

bool describe(int id, callee& c) {
  if (id < 0) return false;
  c.id = id;
  if (id & ccl_function_id) {
    const int row = id & 0x1FFF;
    if (row >= static_cast<int>(ccl_function_rows.size())) return false;
    const auto& f = ccl_function_rows[row];
    c.type = f.kind & 3;
    c.hidden = f.kind & 0x40;
    c.arg_count = f.arg_count;
    c.first_descriptor = f.first_descriptor;
    return true;
  }
  if (id >= static_cast<int>(ccl_command_rows.size())) return false;
  const auto& r = ccl_command_rows[id];
  c.type = r.kind & 3;
  c.hidden = r.kind & 0x40;
  c.arg_count = r.arg_count;
  c.first_descriptor = r.first_descriptor;
  c.context = r.context;
  c.dialog_slot = r.dialog_slot;
  return true;
}

bool resolve(const std::string& name, callee& c) {
  // Outside lens entry the at-surface variants of the lens-entry commands (rd_x) stand for
  // their plain names: at the base of the stack ("_x"), and in the blocks of variables and
  // operands too, whose rows are no surface's, so that a line typed there reads as it reads
  // at the command line.
  const std::array<char, 3>& context = ccl_compile_contexts[ccl_compile_context_depth];
  int id = find_name_id(ccl_name_index, (name + context.data()).c_str());
  if (id < 0 && context[1] != lens_entry_context) id = find_name_id(ccl_name_index, (name + "_x").c_str());
  if (id < 0) id = find_name_id(ccl_name_index, name.c_str());
  return describe(id, c) && !c.hidden;
}

void emit_text_constant(const std::string& text) {
  const int length = static_cast<int>(text.size());
  if (ccl_emit_pc - ccl_emit_base + length + 8 >= ccl_code_limit) {
    ccl_compile_fail(status_no_room);
    return;
  }
  ccl_emit(ccl_pc_reference);
  ccl_emit(ccl_pc_text_kind);
  ccl_emit_be16(length + 1);
  ccl_emit(0);
  ccl_emit(0);
  for (char ch : text) ccl_emit(static_cast<unsigned char>(ch));
  ccl_emit(0);
  ccl_emit(ccl_pc_end_expression);
}

int compile_str_pref() {
  const int list = ccl_find_list("string_preferences", 0);
  ccl_load_list(list);
  ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  if (ccl_token_class != ccl_tok_open_paren) return ccl_compile_fail(status_unopened);
  ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  if (ccl_token_class == ccl_tok_close_paren) return ccl_compile_fail(status_cannot_default);
  if (ccl_token_class != ccl_tok_name && ccl_token_class != ccl_tok_string) return ccl_compile_fail(status_syntax);
  int index = -1;
  const char* text = list >= 0 && ccl_list_count > 0 ? resolve_list_choice(ccl_token.c_str(), &index) : nullptr;
  if (index < 0) return ccl_compile_fail(status_no_choice);
  const int number = text ? std::atoi(text) : index;
  ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  if (ccl_token_class != ccl_tok_close_paren) return ccl_compile_fail(status_syntax);
  ccl_emit(ccl_pc_reference);
  ccl_emit(ccl_pc_text_kind);
  ccl_emit_be16(0);
  ccl_emit_be16(number);
  ccl_emit(ccl_pc_end_expression);
  return ccl_compile_advance() < 0 ? ccl_error : 0;
}

bool descriptor_is_text(const ccl_arg_descriptor& d) {
  return (d.value_type & 3) == 3 && (d.value_type & 0x30) == 0x10;
}
int descriptor_dims(const ccl_arg_descriptor& d) {
  if (d.value_type & 0x20) return 2;
  return (d.value_type & 0x10) ? 1 : 0;
}

// A name that is a variable of the descriptor's type and shape, written as a reference.
bool compile_reference(const ccl_arg_descriptor* d) {
  if (ccl_token_class != ccl_tok_name) return false;
  ccl_variable_ref v;
  if (!ccl_find_variable(ccl_token, ccl_compile_locals && !ccl_formula_mode, v)) return false;
  if (d && ((v.kind & 3) != (d->value_type & 3) || v.dims != descriptor_dims(*d))) return false;
  ccl_emit(ccl_pc_reference);
  ccl_emit(v.kind);
  if (v.kind & (ccl_var_application | ccl_var_permanent)) ccl_emit_be16(v.index);
  else ccl_emit(v.index);
  ccl_emit(ccl_pc_end_expression);
  ccl_compile_advance();
  return true;
}

int compile_value() {
  ccl_compile_expression(1);
  if (ccl_error == 0) ccl_emit(ccl_pc_end_expression);
  return ccl_error;
}

bool names_valued_callee(const std::string& name) {
  callee c;
  return resolve(name, c) && c.type != 0;
}

// A name that is a variable, or a call that gives a value.
bool names_value() {
  ccl_variable_ref v;
  return ccl_token_class == ccl_tok_name &&
         (ccl_find_variable(ccl_token, ccl_compile_locals && !ccl_formula_mode, v) || names_valued_callee(ccl_token));
}

bool is_number(const std::string& word) {
  char* stop = nullptr;
  std::strtod(word.c_str(), &stop);
  return !word.empty() && stop == word.c_str() + word.size();
}

// Whether raw text is nothing but numbers and quoted texts, a quoted one among them: values
// the line gives one after another, which no one means as one text. Read whole, the quotes
// would stay inside it (a file named 1 "f.dxf" when a number too many stands before the name).
bool separate_values_with_quoted(const std::string& text) {
  bool quoted_seen = false;
  int values = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    if (i == text.size()) break;
    ++values;
    if (text[i] == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      if (j >= text.size()) return false;
      quoted_seen = true;
      i = j + 1;
    } else {
      const std::size_t end = text.find_first_of(" \t,", i);
      const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
      if (!is_number(word)) return false;
      i = end == std::string::npos ? text.size() : end;
    }
    if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',') return false;
  }
  return quoted_seen && values > 1;
}

// Set when the rest of a statement is refused as separate values; the call whose argument it
// was names the refusal, not a call around it.
bool separate_values_refused = false;
// Set when a text argument short of the last was taken as an unquoted number: a quoted text
// after it that the next argument cannot take shows the number was a value too many before
// the name (open lens current . 1 "f.len" yes), not a folder named 1.
bool number_word_taken = false;

// Raw text up to the next separator, or for the last argument the rest of the statement.
int compile_raw_text(bool last) {
  if (last) {
    ccl_unread_token();
    ccl_scan_rest(false);
  } else {
    ccl_scan_word();
  }
  if (ccl_compile_error != 0) return ccl_compile_fail(ccl_compile_error);
  const std::string text = ccl_token;
  if (last && separate_values_with_quoted(text)) {
    separate_values_refused = true;
    return ccl_compile_fail(status_too_many_values);
  }
  number_word_taken = !last && is_number(text);
  if (text.empty()) ccl_emit(ccl_pc_end_expression);
  else emit_text_constant(text);
  ccl_compile_advance();
  return ccl_error;
}

// A word from which no value can be read: a quoted text, or a name that is no variable and
// no call (a glass name such as N-SF5 begins with one).
bool names_no_value() {
  if (ccl_token_class == ccl_tok_string) return true;
  if (ccl_token_class != ccl_tok_name) return false;
  ccl_variable_ref v;
  callee c;
  return !ccl_find_variable(ccl_token, ccl_compile_locals && !ccl_formula_mode, v) && !resolve(ccl_token, c) &&
         ccl_numbered_command(true) < 0;
}

// An integer argument that carries: a real number in its place (a pickup's offset after a
// second source left out), or a word no value can be read from (a glass name where the
// at-surface GLA wants its surface), is not this argument but the next one, so this one is
// left to its default, or asked for, and the word moves on. An integer, signed or not, is
// this argument.
int compile_integer_or_carry() {
  std::string sign;
  if (ccl_token_class == ccl_tok_binary && ccl_token_value == 'r') {
    sign = "-";
    if (ccl_compile_advance() < 0) return ccl_error;
  }
  const bool carried = (sign.empty() && names_no_value()) || ccl_token_class == ccl_tok_real;
  if (!sign.empty() || carried) {
    ccl_unread_token();
    if (ccl_push_text((carried ? "," : "") + sign) != 0) return ccl_compile_fail(status_no_room);
    if (ccl_compile_advance() < 0) return ccl_error;
    if (carried) {
      ccl_emit(ccl_pc_end_expression);
      return ccl_error;
    }
  }
  return compile_value();
}

int compile_argument(int descriptor_index, bool by_reference, bool last, int& mask) {
  if (descriptor_index < 2 || descriptor_index >= static_cast<int>(ccl_arg_descriptors.size())) {
    if (ccl_token_class == ccl_tok_str_pref) return compile_str_pref();
    if (ccl_token_class == ccl_tok_string) {
      emit_text_constant(ccl_token);
      return ccl_compile_advance() < 0 ? ccl_error : 0;
    }
    if (by_reference) {
      if (!compile_reference(nullptr)) return ccl_compile_fail(status_not_reference);
      return ccl_error;
    }
    return compile_value();
  }
  const ccl_arg_descriptor& d = ccl_arg_descriptors[descriptor_index];
  const bool text = descriptor_is_text(d);
  const bool required = d.flags & 2;
  const int source_kind = d.choice_source & 0xE000;
  if (source_kind == 0x2000) {
    if (ccl_token_class == ccl_tok_str_pref) return compile_str_pref();
    if (ccl_token_class == ccl_tok_string) {
      emit_text_constant(ccl_token);
      return ccl_compile_advance() < 0 ? ccl_error : 0;
    }
    if (text && compile_reference(&d)) return ccl_error;
    ccl_scan_word();
    if (ccl_compile_error != 0) return ccl_compile_fail(ccl_compile_error);
    std::string word = ccl_token;
    if ((d.second_list & 0x1FFF) != 0) {
      ccl_load_list(d.second_list & 0x1FFF);
      int index = -1;
      if (resolve_list_choice(word.c_str(), &index) && index >= 0) mask |= ccl_given_mask;
    }
    emit_text_constant(word);
    ccl_compile_advance();
    return ccl_error;
  }
  if (source_kind == 0x4000) {
    const int status = ccl_load_descriptor_list(&d);
    if (status != 0) return ccl_compile_fail(status);
    if (by_reference) return ccl_compile_fail(status_not_reference);
    // A required integer whose selected choice stands for the usual case: a word that
    // names no choice, or a number (a condition row's "DLID 1.5"), is not this argument but
    // the next one, so the selected choice fills this one and the word moves on.
    const int selected = d.selection & 0x1FFF;
    const bool insert_selected = required && (d.value_type & 3) == 1 && !last &&
                                 (d.prompt_style == 2 || d.prompt_style == 8) && (d.selection & 0xE000) == 0xC000 &&
                                 selected < ccl_list_count;
    const auto fill_with_selected = [&]() {
      const ccl_list_item& item = ccl_list[selected];
      const std::string choice = ccl_read_given_mask(item.text ? item.text : skip_item_key(item.name));
      mask |= ccl_given_mask;
      ccl_unread_token();
      if (ccl_push_text(choice + ",") != 0) return ccl_compile_fail(status_no_room);
      ccl_compile_advance();
      if (ccl_error != 0) return ccl_error;
      return compile_value();
    };
    // A lone point and the keyword "default" are looked up like names: lists offer them as
    // choices (the file commands' "the file as named", the conditions' default).
    if (ccl_token_class == ccl_tok_name || ccl_token_class == ccl_tok_string || ccl_token_class == ccl_tok_point ||
        ccl_token_class == ccl_tok_default) {
      int index = -1;
      const char* chosen = resolve_list_choice(ccl_token.c_str(), &index);
      // A beginning stands for a choice only where nothing else can be meant: a quoted text,
      // or any text where the choices are only offers, is the user's own; a variable or a
      // function gives its value; and a word that names no choice may be the next argument.
      const bool plain_word =
          ccl_token_class == ccl_tok_name && (required || !text) && !insert_selected && !names_value();
      if (ccl_choice_by_beginning && !plain_word) index = -1;
      if (index >= 0) {
        mask |= ccl_given_mask;
        const std::string result = chosen ? chosen : std::to_string(index);
        if (text) {
          emit_text_constant(result);
          return ccl_compile_advance() < 0 ? ccl_error : 0;
        }
        if (ccl_push_text(result) != 0) return ccl_compile_fail(status_no_room);
        ccl_compile_advance();
        if (ccl_error != 0) return ccl_error;
        return compile_value();
      }
      if (plain_word && ccl_ambiguous_choice(ccl_name_copy.c_str()) != 0) return ccl_compile_fail(status_prepared);
      if (required) {
        if (insert_selected) return fill_with_selected();
        ccl_error_subject = ccl_name_copy;
        return ccl_compile_fail(status_no_choice);
      }
    } else if (required) {
      if (insert_selected && (ccl_token_class == ccl_tok_integer || ccl_token_class == ccl_tok_real ||
                              (ccl_token_class == ccl_tok_binary && ccl_token_value == 'r')))
        return fill_with_selected();
      return ccl_compile_fail(status_syntax);
    }
    ccl_list_count = 0;
  }
  if (text) {
    if (ccl_token_class == ccl_tok_str_pref) return compile_str_pref();
    if (ccl_token_class == ccl_tok_string) {
      emit_text_constant(ccl_token);
      return ccl_compile_advance() < 0 ? ccl_error : 0;
    }
    if (ccl_token_class == ccl_tok_name) {
      if (compile_reference(&d)) return ccl_error;
      if (names_valued_callee(ccl_token)) return compile_value();
    }
    return compile_raw_text(last || (d.flags & flag_text_to_end));
  }
  if (by_reference || descriptor_dims(d) > 0) {
    if (!compile_reference(&d)) return ccl_compile_fail(status_not_reference);
    return ccl_error;
  }
  if ((d.flags & 4) && (d.value_type & 3) == 1 && !last) return compile_integer_or_carry();
  return compile_value();
}

bool list_has_ended(bool parenthesised, int end_class) {
  if (parenthesised) return ccl_token_class == ccl_tok_close_paren || ccl_token_class == ccl_tok_end;
  return ccl_token_class == ccl_tok_semicolon || ccl_token_class == ccl_tok_end || ccl_token_class == end_class ||
         ccl_token_class == ccl_tok_close_paren || ccl_token_class == ccl_tok_close_brace;
}

// A token that begins a value of its own (a signed number is one token in an argument list).
bool starts_value() {
  return ccl_token_class == ccl_tok_integer || ccl_token_class == ccl_tok_real || ccl_token_class == ccl_tok_string ||
         ccl_token_class == ccl_tok_name || ccl_token_class == ccl_tok_open_paren;
}

int compile_arguments(const callee& c, const std::string& call_name) {
  ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  bool parenthesised = false;
  const int saved_arg_mode = ccl_arg_mode;
  int end_class = ccl_expr_end == ccl_tok_semicolon ? ccl_tok_semicolon : ccl_expr_end;
  if (ccl_token_class == ccl_tok_open_paren) {
    parenthesised = true;
    ccl_arg_mode = 0;
    end_class = ccl_tok_close_paren;
    ccl_compile_advance();
    if (ccl_error != 0) return ccl_error;
  } else if (c.type != 0) {
    return c.arg_count > 0 ? ccl_compile_fail(status_unopened) : 0;
  } else {
    ccl_arg_mode = 1;
  }
  const bool free_count = ccl_free_arguments(c.arg_count, c.first_descriptor);
  const int count = free_count ? ccl_max_arguments : c.arg_count;
  int mask = 0;
  bool query = false;
  bool need_separator = false;
  int given = 0;
  for (int i = 0; i < count && ccl_error == 0; ++i) {
    const int word = c.arg_count < 2 ? c.first_descriptor : ccl_descriptor_word(c.first_descriptor, c.arg_count, i);
    const int descriptor_index = word & 0x3FFF;
    bool by_reference = word & 0x4000;
    ccl_descriptor_index = descriptor_index;
    if (mask & (1 << i)) {
      ccl_emit(ccl_pc_arg_omitted);
      continue;
    }
    if (need_separator && !list_has_ended(parenthesised, end_class)) {
      if (ccl_token_class != ccl_tok_comma) return ccl_compile_fail(status_syntax);
      ccl_compile_advance();
      if (ccl_error != 0) break;
    }
    need_separator = true;
    const bool ended = list_has_ended(parenthesised, end_class);
    if (free_count && ended) break;
    given = i + 1;
    if (ended || ccl_token_class == ccl_tok_query || (ccl_token_class == ccl_tok_binary && ccl_token_value == 'n')) {
      // The "?" argument is asked for too: its answer goes into the history with the rest.
      if (!ended && ccl_token_class == ccl_tok_query) {
        query = true;
        if (prompted_argument_count >= 0) ++prompted_argument_count;
      }
      const ccl_arg_descriptor* d =
          descriptor_index >= 2 && descriptor_index < static_cast<int>(ccl_arg_descriptors.size())
              ? &ccl_arg_descriptors[descriptor_index]
              : nullptr;
      // Among free arguments an empty entry ends the list, so none can be skipped.
      const bool skipped_free = free_count && !ended && ccl_token_class != ccl_tok_query;
      if (by_reference || (d && descriptor_dims(*d) > 0 && !descriptor_is_text(*d)) || ccl_formula_mode ||
          skipped_free) {
        ccl_error_subject = call_name;
        return ccl_compile_fail(status_cannot_default);
      }
      ccl_emit(query ? ccl_pc_arg_prompt : ccl_pc_end_expression);
      if (ended) {
        if (ccl_token_class == ccl_tok_end && prompted_argument_count >= 0) ++prompted_argument_count;
        else if (ccl_token_class != ccl_tok_end) prompted_argument_count = -1;
      } else {
        ccl_compile_advance();
      }
      continue;
    }
    if (ccl_token_class == ccl_tok_binary && ccl_token_value == ']') {
      by_reference = true;
      ccl_compile_advance();
      if (ccl_error != 0) break;
    }
    const bool quoted_after_number = std::exchange(number_word_taken, false) && ccl_token_class == ccl_tok_string;
    compile_argument(descriptor_index, by_reference, i == count - 1, mask);
    if (quoted_after_number && ccl_error == status_syntax) {
      ccl_error = status_too_many_values;
      separate_values_refused = true;
    }
    if (std::exchange(separate_values_refused, false)) ccl_error_subject = call_name;
  }
  number_word_taken = false;
  if (ccl_error != 0) return ccl_error;
  // The run time stops reading after 24 free arguments: only a shorter list gets the marker.
  if (free_count && given < count) ccl_emit(ccl_pc_end_expression);
  if (ccl_token_class == ccl_tok_comma || ccl_token_class == ccl_tok_query) ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  if (!list_has_ended(parenthesised, end_class) || (parenthesised && ccl_token_class != ccl_tok_close_paren)) {
    // Every argument taken and a value still following: the line gives more than the call takes.
    if (starts_value()) {
      ccl_error_subject = call_name;
      return ccl_compile_fail(status_too_many_values);
    }
    return ccl_compile_fail(status_syntax);
  }
  ccl_arg_mode = saved_arg_mode;
  if (parenthesised) {
    ccl_compile_advance();
    if (ccl_error != 0) return ccl_error;
    if (c.type == 0) {
      const bool fine = ccl_token_class == ccl_tok_semicolon || ccl_token_class == ccl_tok_comma ||
                        ccl_token_class == ccl_tok_close_paren || ccl_token_class == ccl_tok_end ||
                        ccl_token_class == ccl_expr_end;
      if (!fine) {
        ccl_error_subject = call_name;
        return ccl_compile_fail(status_after_call);
      }
    }
  }
  return 0;
}

void adjust_dialog_mode(const callee& c, bool value_wanted) {
  if (c.id & ccl_function_id) {
    if (ccl_dialog_mode > 0) {
      if (value_wanted) ccl_dialog_mode = 0;
      else --ccl_dialog_mode;
    } else if (ccl_dialog_mode != -1) {
      ccl_dialog_mode = 0;
    }
    return;
  }
  if (ccl_dialog_mode > 0 && !value_wanted) {
    if (c.dialog_slot >= 0 && c.type == 0) --ccl_dialog_mode;
    else ccl_dialog_mode = 0;
  }
}

int change_context(int letter) {
  if (letter == '!') {
    if (ccl_compile_context_depth > 0) --ccl_compile_context_depth;
    return 0;
  }
  const char c = static_cast<char>(std::tolower(letter));
  if (ccl_compile_context_depth > 0 && ccl_compile_contexts[ccl_compile_context_depth][1] == c) return 0;
  if (ccl_compile_context_depth >= 5) return ccl_compile_fail(status_no_room);
  ++ccl_compile_context_depth;
  ccl_compile_contexts[ccl_compile_context_depth] = {'_', c, '\0'};
  return 0;
}

// Splits a name such as s12 into "s_" and "12"; false when it is not of that form.
bool split_numbered(const std::string& name, std::string& base, std::string& digits) {
  if (name.empty() || name[0] == '_') return false;
  std::size_t k = name.size();
  while (k > 0 && std::isdigit(static_cast<unsigned char>(name[k - 1]))) --k;
  const std::size_t n = name.size() - k;
  if (n < 1 || n > 4 || k < 1) return false;
  base = name.substr(0, k) + "_";
  digits = name.substr(k);
  return true;
}

}  // namespace

int ccl_resolve_callee(const std::string& name, int& type) {
  callee c;
  if (!resolve(name, c)) return -1;
  type = c.type;
  return c.id;
}

int ccl_numbered_command(bool test_only) {
  std::string base;
  std::string digits;
  if (ccl_token_class != ccl_tok_name || !split_numbered(ccl_token, base, digits)) return -1;
  callee c;
  if (!resolve(base, c) || c.arg_count < 1) return -1;
  if (test_only) return c.type;
  ccl_compile_advance();
  if (ccl_error != 0) return -1;
  if (ccl_token_class == ccl_tok_open_paren) {
    ccl_push_text("(" + digits + ",");
  } else {
    ccl_unread_token();
    if ((c.id & ccl_function_id) && c.type != 0 && c.arg_count == 1) ccl_push_text("(" + digits + ")");
    else ccl_push_text(digits + " ");
  }
  if (ccl_compile_error != 0) {
    ccl_compile_fail(ccl_compile_error);
    return -1;
  }
  ccl_token = base;
  ccl_name_copy = base;
  ccl_token_class = ccl_tok_name;
  ccl_token_value = static_cast<int>(base.size());
  return c.type;
}

int ccl_compile_call(bool value_wanted, bool increment_pending) {
  const std::string call_name = ccl_name_copy;
  callee c;
  if (!resolve(ccl_token, c)) {
    if (ccl_numbered_command(false) < 0 || !resolve(ccl_token, c)) {
      if (ccl_error != 0) return ccl_error;
      ccl_error_subject = call_name;
      return ccl_compile_fail(status_unknown_name);
    }
  }
  if (increment_pending) return ccl_compile_fail(status_not_variable);
  ccl_remember_call_name(c.id, call_name);
  const bool function = c.id & ccl_function_id;
  ccl_emit((function ? ccl_pc_function_call : ccl_pc_command_call) + c.type);
  ccl_emit_be16(function ? (c.id & 0x1FFF) : c.id);
  adjust_dialog_mode(c, value_wanted);
  if (!function && c.context != 0 && change_context(c.context) != 0) return ccl_error;
  if (c.type == 0) {
    // A formula (a cell's, a field's, an argument's) is a value: a procedure that declares
    // none is a command line there, as a command is everywhere a value is wanted. In the
    // statements of a text a procedure may still give the value its body computes.
    if (value_wanted && (!function || ccl_formula_mode)) {
      // Named as written: a numbered form's base ("avx_") is no name the user typed.
      ccl_error_subject = call_name;
      return ccl_compile_fail(status_value_of_command);
    }
    ccl_stmt_command = true;
  }
  return compile_arguments(c, call_name);
}

bool ccl_find_variable(const std::string& name, bool with_locals, ccl_variable_ref& out) {
  auto search = [&](const std::vector<unsigned char>& table, auto value_at) {
    if (table.size() < 2) return false;
    const int count = amo_get_u16le(table.data());
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const std::size_t at = 2 + 2 * static_cast<std::size_t>(mid);
      if (at + 2 > table.size()) return false;
      const int offset = amo_get_u16le(table.data() + at);
      if (offset >= static_cast<int>(table.size())) return false;
      const int cmp = std::strcmp(name.c_str(), reinterpret_cast<const char*>(table.data() + offset));
      if (cmp == 0) {
        const int32_t v = value_at(mid);
        out.index = v & 0xFFFF;
        out.kind = (v >> 16) & 0xFF;
        const int dim_byte = (v >> 24) & 0xFF;
        out.dims = dim_byte == 32 ? 2 : (dim_byte == 16 ? 1 : 0);
        return true;
      }
      if (cmp < 0) hi = mid - 1;
      else lo = mid + 1;
    }
    return false;
  };
  if (with_locals && !ccl_local_names.empty()) {
    const bool found = search(ccl_local_names, [](int k) {
      const std::size_t at = 4 * static_cast<std::size_t>(k);
      return at + 4 <= ccl_local_values.size() ? amo_get_i32le(ccl_local_values.data() + at) : 0;
    });
    if (found) return true;
  }
  return search(ccl_global_names,
                [](int k) { return k < static_cast<int>(ccl_global_values.size()) ? ccl_global_values[k] : 0; });
}
