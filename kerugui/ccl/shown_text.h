#pragma once
// A text the user gave (a name, a word, a line) as a message shows it: a byte that is no
// printable character of UTF-8 text becomes \xNN, so that a line end, a terminal's escape or
// a half character cannot break the message or the screen it stands on, and each byte of a
// character that shows nothing but changes how the text around it reads (a directional
// override, a zero-width one) does too; letters, UTF-8 ones too, stay as they are.

#include <cstddef>
#include <string>
#include <string_view>

// The shown form, whole.
std::string shown_text(std::string_view text);
// The same with its line ends kept: a text that may be a program's own lines put into a
// message ("%s" alone stands for several).
std::string shown_lines(std::string_view text);
// The shown form within limit bytes: when it is longer it ends with "..." after the whole
// characters and \xNN forms that fit before it, never within one.
std::string shown_text(std::string_view text, std::size_t limit);
