#pragma once
// Paths as the system writes them: parts separated by "/"; a backslash, as written in
// files that come from Windows, is read as a separator too.
#include <string>

// The path with backslashes made slashes and "." and ".." parts resolved, without the
// path having to exist. A trailing separator is kept.
std::wstring QevGetCanoicalPath(const std::wstring& path);

// A copy with every backslash replaced by a slash.
std::wstring FixPathSeparators(const std::wstring& path);
std::string FixPathSeparators(const std::string& path);

bool IsPathSeparator(wchar_t c);
bool IsPathSeparator(char c);

// True when the path begins with "/".
bool IsAbsolutePath(const std::wstring& path);
bool IsAbsolutePath(const std::string& path);

// name when folder is empty, folder when name is empty, else the two joined by one "/"
// unless folder ends with a separator or name begins with one.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& name);
std::string CombinePath(const std::string& folder, const std::string& name);

// What precedes the last separator; empty when there is none.
std::wstring GetDirectoryPart(const std::wstring& path);
// What precedes the last separator; the whole path when there is none.
std::string GetDirectoryPartNarrow(const std::string& path);
// What follows the last separator; the whole path when there is none.
std::wstring GetFileNamePart(const std::wstring& path);
// What follows the last separator; empty when there is none.
std::string GetFileNamePartNarrow(const std::string& path);

// Appends "/" unless the text already ends with a separator (also when it is empty).
std::wstring AppendSlashIfMissing(const std::wstring& text);

// The current folder; throws std::runtime_error when it cannot be read.
std::wstring GetCWD();
// The running executable's full path, and its folder.
std::wstring GetModulePath();
std::wstring GetModuleDirectory();
