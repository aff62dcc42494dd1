// Texts cut to the room of a field: a UTF-8 character does not lose its last bytes to a cut.
#pragma once

#include <cstddef>
#include <string_view>

// The length of text's first n bytes (n at most the text's length) less a UTF-8 character at
// their end whose bytes do not all fit, which is left out whole.
std::size_t whole_characters(std::string_view text, std::size_t n);
