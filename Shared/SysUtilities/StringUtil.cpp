#include "SysUtilities/StringUtil.h"

#include <algorithm>
#include <stdexcept>

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevText.h"

std::wstring ConvertMultibytetoW(const std::string& text) {
  auto wide = QevUtf8ToWide(text);
  if (!wide) throw std::runtime_error("ConvertMultibytetoW: Conversion failed.");
  return std::move(*wide);
}

std::wstring ConvertNameToW(const std::string& name) { return QevNameToWide(name); }

std::string ConvertToMultibyte(const std::wstring& text) {
  auto narrow = QevWideToUtf8(text);
  if (!narrow)
    throw std::runtime_error(
        "ConvertToMultibyte: Error using wcstombs_s to determine the number of multibyte "
        "characters in conversion.");
  return std::move(*narrow);
}

std::vector<char> CopyToCharBuffer(const std::string& text, size_t n) {
  std::vector<char> buffer(n, '\0');
  if (n > 0) std::copy_n(text.begin(), std::min(text.size(), n - 1), buffer.begin());
  return buffer;
}

namespace {

template <typename Char>
Char AsciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename String>
bool EqualsNoCaseImpl(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace

std::string ToUpperCopy(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return EqualsNoCaseImpl(a, b); }

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) { return EqualsNoCaseImpl(a, b); }

std::wstring IntToWString(int value) { return std::to_wstring(value); }

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& what, const std::wstring& with) {
  std::wstring result = text;
  if (with.find(what) != std::wstring::npos) return result;
  // A replacement can only make a new occurrence that overlaps it, so searching again
  // from just before it finds what a search from the start would.
  size_t from = 0;
  for (size_t at; (at = result.find(what, from)) != std::wstring::npos;) {
    result.replace(at, what.size(), with);
    from = at >= what.size() - 1 ? at - (what.size() - 1) : 0;
  }
  return result;
}

std::wstring UnescapeText(const std::wstring& text) {
  return ReplaceAll(ReplaceAll(text, L"\\n", L"\n"), L"\\t", L"\t");
}

void ReportFromWStringFailure() {
  QevReportAssertion(L"StringUtil", 50, L"pbSuccess", L"FromWString: Conversion failed", false);
  throw CQevReportedException();
}
