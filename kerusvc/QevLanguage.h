#pragma once
// The languages the workbench ships texts for and the user's choice among them (key
// "Language" of section "General" in the product INI file).
#include <string>
#include <vector>

struct LanguageEntry {
  std::wstring code;          // three upper-case letters
  std::wstring resourceFile;  // the language resource library beside the program
};

// Position in the table is the language number; English (2) is the default.
const std::vector<LanguageEntry>& GetLanguageTable();

// The chosen language's number. A code outside the table is an assertion failure the
// user may continue, giving English; ending the command throws CQevReportedException.
int GetQevLanguage();
std::wstring GetResourceDllName();

// Loads the chosen language's library: 1, or 0 after a box naming the missing file.
int LoadLanguageResources();
