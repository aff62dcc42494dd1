#pragma once
// Reading the plain-text sources of the build tools: one declaration per line, words
// separated by blanks, texts in double quotes, "//" comments, and key=value options.
// Errors name the file and the line.

#include <map>
#include <string>
#include <vector>

struct source_line {
  std::string file;
  int number = 0;
  std::vector<std::string> words;  // quoted texts keep no quotes
  std::vector<bool> quoted;
  std::string text;  // the whole line as written, for procedure bodies
};

struct tool_errors {
  std::vector<std::string> messages;
  void add(const source_line& at, const std::string& what);
  void add(const std::string& file, const std::string& what);
  bool empty() const { return messages.empty(); }
};

// The lines of a file; false (with an error) when it cannot be read or a text is open.
bool read_source_lines(const std::string& path, std::vector<source_line>& lines, tool_errors& errors);

// Options written as key=value after the fixed words; bare words are flags with value "".
std::map<std::string, std::string> line_options(const source_line& line, std::size_t first, tool_errors& errors);

// Whole numbers in the C locale; false when the text is not one or is out of range.
bool parse_int(const std::string& text, long low, long high, long& out);
bool parse_double(const std::string& text, double& out);

// The .ccl files of a folder whose names begin with prefix (case ignored), sorted.
std::vector<std::string> sources_in(const std::string& folder, const std::string& prefix, bool exclude_prefixed);

// Saves each file of a set through the one save routine, replacing the old files only once
// all new ones are complete: a failure before that leaves every old file as it was and no
// temporary file behind. False names the failing file and the reason in error.
struct output_file {
  std::string path;
  std::vector<unsigned char> bytes;
};
bool write_file_set(const std::vector<output_file>& files, std::string& error);

// The sources of a build: the .ccl files of the folder chosen by the prefix rule (see
// sources_in), as full paths. False with the reason in error when the folder does not
// exist: a build from nothing would replace good outputs with empty ones.
bool find_sources(const std::string& folder, const std::vector<std::string>& prefixes, bool exclude_prefixed,
                  std::vector<std::string>& paths, std::string& error);

// The command line shared by the tools: -a prefix, -p, -v, -r public root, -u private
// root, -D name[=def] and the size options -c, -g, -l; each a separate argument.
struct tool_options {
  std::string prefix;
  bool private_build = false;
  bool verbose = false;
  std::string public_root;
  std::string private_root;
  std::vector<std::string> defines;
  long code_buffer = 98304;
  long local_stack = 8000;
};
bool parse_tool_options(int argc, const char* const* argv, tool_options& options, std::string& error);
std::string tool_source_folder(const tool_options& options);
std::string tool_amo_path(const tool_options& options, const std::string& name);
