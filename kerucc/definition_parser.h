#pragma once
// The parser of message definitions: number expression, "," or ":", level, optional
// ",", string literal, ";". Definitions go into the message table.

// Which numbers a source may define and where they land: number n is entry
// n + entry_base. User strings are 1..500 at 4000 + n.
struct message_numbering {
  int lowest;
  int highest;
  int entry_base;
};

inline constexpr message_numbering user_string_numbering{1, 500, 4000};

extern int error_count;

// Parses the source pushed last to its end.
void parse_definitions(const message_numbering& numbering = user_string_numbering);
// 0 and the value, or -1 when the expression is malformed; the current token is the
// first after the expression.
int parse_expression(int* value, int min_precedence);
// Reports a compiler error; returns only when it is not fatal.
void MSprc_error(int code);

void reset_definition_parser();
