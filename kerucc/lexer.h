#pragma once
// The message sources' lexer with its preprocessor: identifiers, level keywords,
// numbers, character constants, string literals and single-character operators, with
// #define, #undef, #ifdef, #ifndef, #endif, #include and #pragma. Errors come back as
// negative token codes; the caller reports them and calls again.
#include <string>

enum cp_token_code : int {
  CP_KEYWORD = 353,
  CP_IDENTIFIER = 901,
  CP_INTEGER = 902,
  CP_FLOAT = 903,
  CP_STRING = 904,
  CP_OPEN = 124,
  CP_CLOSE = 125,
  CP_ARITHMETIC = 305,
  CP_COMMA = 106,
  CP_COLON = 108,
  CP_SEMICOLON = 109,
};

// Values of CP_ARITHMETIC tokens.
inline constexpr int CP_MULTIPLY = 110;
inline constexpr int CP_PLUS = 113;
inline constexpr int CP_MINUS = 114;

// Lexical error codes beyond the end of input (-1) and the read error (-2).
inline constexpr int CP_END_OF_INPUT = -1;
inline constexpr int CP_UNMATCHED_ENDIF = -24;
inline constexpr int CP_RECURSIVE_MACRO = -26;
inline constexpr int CP_MACRO_TOO_LARGE = -44;

// Limits of the token text.
inline constexpr std::size_t CP_MAXIDENSIZ = 48;  // identifiers keep 47 characters

int CPnext_token(int* value);
const std::string& CPtoken_text();
void CPset_token_text(const std::string& text);
void CPset_string_escapes(int on);
void CPset_case_folding(int on);
// Defines the names given with -D and the platform names for the next source.
void CPpredefine();

// Used by the source stack when a top-level source is pushed.
void CPbuild_token_tables();
void CPreset_conditionals();
// Back to the state of a fresh process.
void CPreset_lexer();
