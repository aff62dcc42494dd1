#include "kerusvc/LatestVersionInfo.h"

#include "SysUtilities/QevProductVersion.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/UpdateSettings.h"
#include "kerugui/ccl/shown_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

const std::string note_line_prefix = "INOTE";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first count words of the text, or fewer when the text ends first.
std::vector<std::string> LeadingWords(const std::string& text, size_t count) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < count) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<int32_t> WholeInteger(const std::string& word) {
  const char* begin = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
  const char* end = word.data() + word.size();
  int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Characters of the single-byte text, each widened as it stands.
std::wstring Widened(const std::string& word) {
  std::wstring wide;
  for (unsigned char c : word) wide += static_cast<wchar_t>(c);
  return wide;
}

std::string Sha256Field(const std::string& word) {
  if (word.size() != 64 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return {};
  std::string lower = word;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return lower;
}

void CollectNotes(const std::string& text, CLatestVersionInfo& info) {
  size_t lineStart = text.find('\n');
  while (lineStart != std::string::npos) {
    ++lineStart;
    const size_t lineEnd = text.find('\n', lineStart);
    std::string line = text.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > note_line_prefix.size() && line.compare(0, note_line_prefix.size(), note_line_prefix) == 0) {
      try {
        info.m_Notes += ParseNoteLine(ConvertMultibytetoW(line), info.m_Notes.empty());
      } catch (const std::runtime_error&) {
        // A line that is not text contributes nothing.
      }
    }
    lineStart = lineEnd;
  }
}

}  // namespace

bool CLatestVersionInfo::IsNewer() const {
  const auto current = GetProductVersion();
  if (!current->IsOfficialRelease()) return m_Build > current->GetVersionBuild();
  return std::tie(m_Major, m_Minor, m_Release, m_Build) >
         std::make_tuple(current->GetVersionMajor(), current->GetVersionMinor(), current->GetVersionRelease(),
                         current->GetVersionBuild());
}

bool CLatestVersionInfo::IsInstalled() const {
  const auto codes = GetInstalledProductCodes();
  return std::any_of(codes.begin(), codes.end(),
                     [this](const std::wstring& code) { return EqualsNoCase(code, m_ProductCode); });
}

bool IsSafeInstallerName(const std::wstring& name) {
  if (name.empty() || name.front() == L'.') return false;
  return std::all_of(name.begin(), name.end(), [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'_' ||
           c == L'-';
  });
}

std::wstring ParseNoteLine(const std::wstring& line, bool notesAreEmpty) {
  const size_t firstBlank = line.find(L' ');
  if (firstBlank == std::wstring::npos || firstBlank + 1 >= line.size()) return {};
  const size_t secondBlank = line.find(L' ', firstBlank + 1);
  if (secondBlank == std::wstring::npos || secondBlank + 1 >= line.size()) return {};
  bool converted = false;
  const CQevProductVersion release(line.substr(firstBlank + 1), L'.', &converted);
  if (!converted || !release.IsNewerThan(*GetProductVersion())) return {};
  // The server's text reaches a terminal and a message box: its control bytes (a terminal's
  // escapes, a carriage return) are shown as \xNN as every outside text is, and only then do
  // the note's own \n and \t become the line breaks and tabs it asks for.
  const std::string shown = shown_text(ConvertToMultibyte(line.substr(secondBlank + 1)));
  return (notesAreEmpty ? L"" : L"\n\n") + UnescapeText(ConvertMultibytetoW(shown));
}

VersionFileResult ReadVersionFile(const std::string& bytes, CLatestVersionInfo& info) {
  if (bytes.empty() || bytes.size() > max_version_file_bytes) return VersionFileResult::unreadable;
  const std::vector<std::string> words = LeadingWords(bytes, 8);
  if (words.size() < 8) return VersionFileResult::unreadable;
  std::optional<int32_t> numbers[4];
  for (int i = 0; i < 4; ++i) numbers[i] = WholeInteger(words[i]);
  constexpr size_t word_limits[4] = {511, 511, 39, 39};
  for (int i = 0; i < 4; ++i)
    if (!numbers[i] || words[4 + i].size() > word_limits[i]) return VersionFileResult::unreadable;

  CLatestVersionInfo read;
  read.m_Major = *numbers[0];
  read.m_Minor = *numbers[1];
  read.m_Release = *numbers[2];
  read.m_Build = *numbers[3];
  read.m_InstallerSha256 = Sha256Field(words[4]);
  read.m_InstallerFileName = Widened(words[5]);
  read.m_ProductCode = Widened(words[7]);
  if (EqualsNoCase(read.m_InstallerFileName, L"None")) return VersionFileResult::no_installer;
  if (!IsSafeInstallerName(read.m_InstallerFileName)) return VersionFileResult::unreadable;
  CollectNotes(bytes, read);
  info = read;
  return VersionFileResult::ok;
}
