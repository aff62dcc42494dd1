#include "SysUtilities/FileUtility.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"

namespace {

// Position of the extension's dot, npos when the file name has none.
size_t ExtensionDot(const std::wstring& path) {
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos) return dot;
  for (size_t i = dot + 1; i < path.size(); ++i)
    if (IsPathSeparator(path[i])) return std::wstring::npos;
  return dot;
}

}  // namespace

std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension) {
  const size_t dot = ExtensionDot(path);
  if (dot == std::wstring::npos) return path + L"." + extension;
  return path.substr(0, dot + 1) + extension;
}

std::wstring GetBasename(const std::wstring& path) {
  const size_t index = ExtensionDot(path);
  if (index == std::wstring::npos)
    QevReportAssertion(L"FileUtility", 40, L"index != std::wstring::npos", L"GetBasename: Path must have extension.",
                       false);
  return path.substr(0, index);
}

bool FileExists(const std::wstring& path) {
  if (access(ConvertToMultibyte(path).c_str(), F_OK) == 0) return true;
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR) return false;
  const std::wstring warning =
      L"WARNING: _waccess failed for file (" + path + L"), errno = " + IntToWString(error) + L"\n";
  CQevMessages::GetMessageHandler()->DisplayMessage(warning.c_str(), CQevErrors::GetProductName(),
                                                    CQevMessages::eQevWarning);
  return false;
}

void QevCopyFile(const std::wstring& source, const std::wstring& target, bool overwrite) {
  if (!overwrite && FileExists(target)) {
    QevReportAssertion(L"FileUtility", 162, nullptr,
                       L"QevCopyFile: Precondition failure: Destination file exists but bOverwrite is false.", true);
    return;
  }
  std::error_code error;
  const auto options =
      overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
  if (!std::filesystem::copy_file(ConvertToMultibyte(source), ConvertToMultibyte(target), options, error))
    QevReportAssertion(L"FileUtility", 167, nullptr, L"QevCopyFile: Failed to copy file.", true);
}
