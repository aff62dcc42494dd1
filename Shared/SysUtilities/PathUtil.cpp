#include "SysUtilities/PathUtil.h"

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "QevGlobals/QevErrors.h"
#include "SysUtilities/StringUtil.h"

namespace {

template <typename String>
String FixSeparators(const String& path) {
  String fixed = path;
  for (auto& c : fixed)
    if (c == '\\') c = '/';
  return fixed;
}

template <typename String>
size_t LastSeparator(const String& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i - 1;
  return String::npos;
}

template <typename String>
String Combine(const String& folder, const String& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (IsPathSeparator(folder.back()) || IsPathSeparator(name.front())) return folder + name;
  return folder + typename String::value_type('/') + name;
}

}  // namespace

std::wstring QevGetCanoicalPath(const std::wstring& path) {
  const std::wstring fixed = FixPathSeparators(path);
  if (fixed.empty()) return fixed;
  const bool absolute = fixed.front() == L'/';
  const bool trailingSeparator = fixed.back() == L'/';

  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= fixed.size()) {
    size_t end = fixed.find(L'/', start);
    if (end == std::wstring::npos) end = fixed.size();
    const std::wstring part = fixed.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (!parts.empty() && parts.back() != L"..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }

  std::wstring canonical = absolute ? L"/" : L"";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) canonical += L'/';
    canonical += parts[i];
  }
  if (canonical.empty()) canonical = L".";
  else if (trailingSeparator && !parts.empty()) canonical += L'/';

  // No system call accepts a longer path.
  if (canonical.size() >= PATH_MAX)
    QevReportAssertion(L"PathUtil", 107, L"PathCanonicalize( Buffer, FixSeparators.c_str() )",
                       L"QevGetCanoicalPath: PathCanonicalize failed!", false);
  return canonical;
}

std::wstring FixPathSeparators(const std::wstring& path) { return FixSeparators(path); }
std::string FixPathSeparators(const std::string& path) { return FixSeparators(path); }

bool IsPathSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const std::wstring& path) { return !path.empty() && path.front() == L'/'; }
bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::wstring CombinePath(const std::wstring& folder, const std::wstring& name) { return Combine(folder, name); }
std::string CombinePath(const std::string& folder, const std::string& name) { return Combine(folder, name); }

std::wstring GetDirectoryPart(const std::wstring& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::string GetDirectoryPartNarrow(const std::string& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(0, separator);
}

std::wstring GetFileNamePart(const std::wstring& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::string GetFileNamePartNarrow(const std::string& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string() : path.substr(separator + 1);
}

std::wstring AppendSlashIfMissing(const std::wstring& text) {
  if (!text.empty() && IsPathSeparator(text.back())) return text;
  return text + L'/';
}

std::wstring GetCWD() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) throw std::runtime_error("GetCWD: _wgetcwd failed to find current directory");
  return ConvertNameToW(current.native());
}

std::wstring GetModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("GetModulePath: cannot read /proc/self/exe");
  return ConvertNameToW(executable.native());
}

std::wstring GetModuleDirectory() { return GetDirectoryPart(GetModulePath()); }
