#pragma once
// What the token reader and the directive processor share inside the lexer.
#include <cstdint>
#include <string>

inline constexpr int CP_READ_AGAIN = 999;
inline constexpr std::size_t CP_MAX_IDENTIFIER = 47;
inline constexpr std::size_t CP_MAX_NUMBER = 380;
inline constexpr std::size_t CP_MAX_STRING = 381;
inline constexpr std::size_t CP_MAX_WORD = 383;

extern std::string cp_token_buffer;
// The open conditional levels, and the outermost of them that is false (counted from 1;
// 0 while none is): tokens are discarded while one is. Everything inside a false level is
// skipped whatever the levels within it say, so one number keeps the state of every level,
// however deep the nesting.
extern int32_t cp_if_depth;
extern int32_t cp_false_level;
inline bool cp_skipping() { return cp_false_level != 0; }
extern bool cp_in_directive;
extern bool cp_fold_case;
extern bool cp_keep_escapes;

inline bool cp_is_ident_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool cp_is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool cp_is_ident_char(int c) { return cp_is_ident_start(c) || cp_is_digit(c); }

// Reads the rest of an identifier whose first character c was read; the result is the
// identifier, folded when folding is on. The character after it is pushed back.
std::string cp_read_ident_text(int c);
// Reads a string literal's contents into out after the opening quote: 904, or -2, -4, -5.
int cp_read_string(std::string& out);
// Row level of a keyword, or -1.
int cp_keyword_level(const std::string& word);
int CPdirective();
