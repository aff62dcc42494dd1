#pragma once
// Running a build tool (cst, cli, ccl) for the recompile step: the tool's arguments as a
// list, the option text split into words, the child started without a shell, its output
// going to the compiler log and a time limit on the wait.

#include <string>
#include <vector>

struct ccl_tool_request {
  std::string tool_folder;     // where the tools are installed (beside the program)
  std::string root;            // public root: sources in its ccl, outputs in its bin/amo
  std::string private_folder;  // where private builds read and write
  std::string tool;            // "cst", "cli" or "ccl"
  std::string prefix;          // application prefix
  bool private_build = false;
  bool verbose = false;
  std::string options;  // extra option text, split at blanks; "..." keeps blanks
};

// The program path followed by its arguments.
std::vector<std::string> ccl_build_tool_arguments(const ccl_tool_request& request);

// Splits option text into words at blanks and tabs; a double-quoted part keeps its
// blanks and loses its quotes. Nothing else in the text has a meaning.
std::vector<std::string> ccl_split_options(const std::string& text);

struct ccl_tool_result {
  int status = 2;      // 0 finished, 1 still running at the time limit, 2 did not start
  int exit_code = -1;  // when finished
};

// Starts the program with the arguments, standard output and error appended to log_path,
// and waits at most limit_seconds; a tool still running then is stopped.
ccl_tool_result ccl_run_build_tool(const std::vector<std::string>& arguments, const std::string& log_path,
                                   int limit_seconds);
