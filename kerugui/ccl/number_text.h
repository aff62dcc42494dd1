#pragma once
// Texts of the command language read and decoded the same in every locale: numbers at the
// start of a text (as the C library's atof and atol read them, but always with a decimal
// point) and the backslash escapes of formats.

#include <string>

// The number at the start of text after blanks; 0 when there is none.
double leading_number(const std::string& text);
// The integer at the start of text after blanks, held within 32 bits; 0 when there is none.
int leading_integer(const std::string& text);
// Replaces the escapes \b \f \n \r \t \v by their control characters; a backslash before
// any other character is kept.
std::string decode_escapes(const std::string& text);
