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
// character (a surrogate or a value above U+10FFFF).
std::optional<std::string> QevWideToUtf8(std::wstring_view text);

// Lenient forms for reports and console output, which must show something rather than
// fail: they keep what converts and stop at the first invalid sequence.
std::wstring QevUtf8ToWideLenient(std::string_view text);
std::string QevWideToUtf8Lenient(std::wstring_view text);
