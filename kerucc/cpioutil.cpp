#include "cpioutil.h"

#include "CpArgValues.h"
#include "lexer.h"
#include "msgfile/amo_message_file.h"
#include "source_stack.h"
#include "SysUtilities/QevProductVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <iostream>

namespace {

struct repeat_memory {
  std::string name;
  int line = 0;
  int code = 0;
};

amo_messages::message_file message_file;
bool message_file_open = false;
// Why the texts are missing, named after every bare number printed in their place.
std::string message_file_problem;
repeat_memory last_message;

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string error_text(int number) {
  return "Error " + std::to_string(number) + " (no message text: " + message_file_problem + ")";
}

// A message text is data, never a format: its first "%s" receives the token text.
std::string with_token_text(const std::string& text) {
  const std::size_t at = text.find("%s");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + CPtoken_text() + text.substr(at + 2);
}

}  // namespace

int CPfind_sources(const std::string& folder, const std::string& prefix, const std::string& extension,
                   std::vector<std::string>& names) {
  names.clear();
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return -1;
  const std::string wanted_prefix = lower(prefix);
  const std::string wanted_suffix = "." + lower(extension);
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    const std::string folded = lower(name);
    if (name.size() < 256 && folded.size() >= wanted_prefix.size() + wanted_suffix.size() &&
        folded.compare(0, wanted_prefix.size(), wanted_prefix) == 0 &&
        folded.compare(folded.size() - wanted_suffix.size(), wanted_suffix.size(), wanted_suffix) == 0)
      names.push_back(name);
  }
  const bool failed = errno != 0;
  ::closedir(directory);
  if (failed) return -1;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
  });
  return 0;
}

std::string CPbuild_path(const std::string* root, const char* sub, const char* folder, const std::string& name) {
  std::string path;
  if (root) {
    path = *root;
    if (sub) path += sub;
    path += '/';
  }
  if (folder) path += folder;
  return path + name;
}

void CPverbose_print(const std::string& text) {
  if (IsVerbose()) std::cout << text << std::endl;
}

void CPopen_msgfile(const std::string& path) {
  std::string detail;
  message_file_open = amo_messages::read_file(path, GetProductVersion()->GetVersionBuild(), message_file, detail) ==
                      amo_messages::read_status::ok;
  message_file_problem = message_file_open ? std::string()
                                           : "the compiler message file " + path + " cannot be read" +
                                                 (detail.empty() ? std::string() : ": " + detail);
}

void CPclose_msgfile() {
  message_file = {};
  message_file_open = false;
  message_file_problem = "the compiler message file is not open";
}

std::string CPmsg_text(int code, int& level) {
  level = CP_MSG_FATAL;
  if (!message_file_open) return error_text(code);
  const int index = code + amo_messages::compiler_entry_base;
  level = message_file.level(index);
  return message_file.text(index);
}

int CPgen_errmsg(int code) {
  int level = 0;
  const std::string text = CPmsg_text(code, level);
  int line = 0;
  bool name_changed = false;
  std::string prefix = " ";
  if (level & CP_MSG_POSITION) {
    const std::string name = CPsource_name();
    line = CPsource_line();
    name_changed = name != last_message.name;
    last_message.name = name;
    prefix = " " + name + " " + std::to_string(line) + ": ";
  } else {
    last_message.name.clear();
  }
  const std::string message = level & CP_MSG_TOKEN ? with_token_text(text) : text;
  int result = 1;
  if (line != 0 && line == last_message.line && code == last_message.code && !name_changed) result = 0;
  else std::cerr << prefix << message << std::endl;
  last_message.line = line;
  last_message.code = code;
  return level & CP_MSG_FATAL ? -1 : result;
}

void CPreset_ioutil() {
  CPclose_msgfile();
  last_message = {};
}
