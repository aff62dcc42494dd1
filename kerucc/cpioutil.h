#pragma once
// The compiler's services outside the lexer: finding the sources, paths, verbose
// output and the compiler's own messages, read from its message file (entry code + 100)
// and printed with the source position.
#include <string>
#include <vector>

// Names in folder that begin with prefix and have the extension, compared without
// regard to case as the sources were named on systems that ignore case; sorted by
// their lower-case form. 0, or -1 when the folder cannot be searched.
int CPfind_sources(const std::string& folder, const std::string& prefix, const std::string& extension,
                   std::vector<std::string>& names);

// root + sub + "/" + folder + name; an absent root leaves out root, sub and "/".
std::string CPbuild_path(const std::string* root, const char* sub, const char* folder, const std::string& name);

void CPverbose_print(const std::string& text);

// Opens the compiler's message file; without a usable one every message is
// "Error <code>" and fatal.
void CPopen_msgfile(const std::string& path);
void CPclose_msgfile();
// The text and level flags of a compiler message.
std::string CPmsg_text(int code, int& level);
// Prints the message of code on standard error: 1 printed, 0 a repeat for the same
// line of the same file, -1 fatal.
int CPgen_errmsg(int code);

inline constexpr int CP_MSG_FATAL = 1;
inline constexpr int CP_MSG_TOKEN = 2;
inline constexpr int CP_MSG_POSITION = 4;

// Back to the state of a fresh process.
void CPreset_ioutil();
