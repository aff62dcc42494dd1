#pragma once
// UTF-8 <-> wide text. Every deliverable keeps paths and messages in wide strings and
// talks to the system in UTF-8; one codec keeps the two views of a text identical.
#include <optional>
#include <string>
#include <string_view>

// The byte length of the well-formed UTF-8 character at text[pos], with its value; 0 when
// there is none (overlong forms, surrogates, values past U+10FFFF, a character cut off).
size_t QevUtf8Decode(std::string_view text, size_t pos, char32_t& value);

// The wide text of UTF-8 bytes, or nothing when the bytes are not valid UTF-8.
std::optional<std::wstring> QevUtf8ToWide(std::string_view text);

// The UTF-8 bytes of a wide text, or nothing when it holds a value that is no Unicode
// character (a surrogate or a value above U+10FFFF) other than a byte a name kept (below).
std::optional<std::string> QevWideToUtf8(std::wstring_view text);

// The wide form of a name the system hands over (a program argument, an environment folder,
// a path): names are bytes, not always UTF-8, and a program that cannot start for a file's
// name is no use. Each byte that starts no UTF-8 character is kept as U+DC80..U+DCFF, a lone
// surrogate half no text holds, so that QevWideToUtf8 gives the name back byte for byte.
std::wstring QevNameToWide(std::string_view bytes);

// Lenient forms for reports and console output, which must show something rather than
// fail: they keep what converts and stop at the first invalid sequence.
std::wstring QevUtf8ToWideLenient(std::string_view text);
std::string QevWideToUtf8Lenient(std::wstring_view text);
