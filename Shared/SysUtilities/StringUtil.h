#pragma once
// Conversions between the wide strings of the class-based code and the UTF-8 text of
// the rest of the system, and a few small string operations.
#include <locale>
#include <sstream>
#include <string>
#include <vector>

// Both throw std::runtime_error when the text is not valid UTF-8 / not valid Unicode; a
// byte a name kept (ConvertNameToW) converts back to itself.
std::wstring ConvertMultibytetoW(const std::string& text);
std::string ConvertToMultibyte(const std::wstring& text);
// A name from the system (argument, environment folder, path), whatever its bytes: the one
// decoding of such names, which never fails (QevNameToWide).
std::wstring ConvertNameToW(const std::string& name);

// n zero-filled bytes holding the first min(length, n - 1) characters of text, so that
// the buffer always ends with a zero byte.
std::vector<char> CopyToCharBuffer(const std::string& text, size_t n);

// Case operations of the C locale: only the letters a-z and A-Z change case, so that
// UTF-8 sequences pass through untouched whatever locale the process runs in.
std::string ToUpperCopy(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// Decimal text, never grouped, whatever the locale.
std::wstring IntToWString(int value);

// Every occurrence of what replaced by with, searching again after each replacement until
// none is left. When with contains what (an empty what counts as contained), the text is
// returned unchanged, so the search always ends.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& what, const std::wstring& with);

// Backslash-n becomes a line feed and backslash-t a tab.
std::wstring UnescapeText(const std::wstring& text);

// A failed FromWString without a success flag: an assertion failure the user cannot
// continue, which ends in CQevReportedException.
[[noreturn]] void ReportFromWStringFailure();

// The number at the start of text, read as a wide input stream reads it: leading white
// space is skipped and reading stops at the first character that cannot continue the
// number. No digits, or a value out of range, is a failure: with success given, it is
// set to false and the result is 0; without it, the failure is reported.
template <typename T>
T FromWString(const std::wstring& text, bool* success = nullptr) {
  if (success) *success = false;
  std::wistringstream stream(text);
  stream.imbue(std::locale::classic());
  T value{};
  stream >> value;
  if (stream.fail() || stream.bad()) {
    if (!success) ReportFromWStringFailure();
    return T{};
  }
  if (success) *success = true;
  return value;
}
