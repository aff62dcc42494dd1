// The bytes of texts a user types: which are blanks, and where a text may be cut to the room
// of a field. Texts are UTF-8: the bytes of a character beyond ASCII (0x80 and up) are text,
// never blanks, and a cut does not take a character's last bytes from it.
#pragma once

#include <cstddef>
#include <string_view>

// A blank or a control byte (0 to 32).
inline bool blank_byte(char c) { return static_cast<unsigned char>(c) <= 32; }

// The length of text's first n bytes (n at most the text's length) less a UTF-8 character at
// their end whose bytes do not all fit, which is left out whole.
std::size_t whole_characters(std::string_view text, std::size_t n);
