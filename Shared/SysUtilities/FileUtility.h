#pragma once
// Extensions, existence tests and copies of files.
#include <string>

// The path up to and including the "." of its file name's extension, then extension
// (given without a dot); path, "." and extension when the file name has no extension.
// A "." in a folder name is no extension.
std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension);

// The path without the extension of its file name. A file name without extension is
// reported as an assertion failure, which ends in CQevReportedException.
std::wstring GetBasename(const std::wstring& path);

// True when a file or folder of that name exists. A test that fails for another reason
// than a missing name shows a warning through the message handler and gives false.
bool FileExists(const std::wstring& path);

// Copies source to target. An existing target without overwrite, or a failed copy, is
// reported as an assertion the user may continue; cancelling throws CQevReportedException.
void QevCopyFile(const std::wstring& source, const std::wstring& target, bool overwrite);
