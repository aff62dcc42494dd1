#include "ccl/recompile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "Platform/UserFolder.h"
#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/build_tool_run.h"
#include "ccl/ccl_runtime.h"
#include "numerics/numerics.h"

int ccl_recompile_kind = recompile_none;
int ccl_recompile_private = 0;
bool ccl_compile_verbose = false;
std::string ccl_compile_args;
std::string ccl_tool_folder;
int ccl_tool_time_limit = 60;

namespace {

constexpr int message_private_build_failed = -69;
constexpr int message_build_failed = -164;
constexpr int message_log_follows = -50;
constexpr int message_tool_exit_code = -355;
constexpr int message_private_log = -359;
constexpr int message_public_log = -360;
constexpr int message_nothing_logged = -94;
constexpr int list_reload = 102;
constexpr int list_open_only = 100;

const char* const tool_names[] = {"cst", "cli", "ccl"};

bool starts_with_no_case(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool same_folder(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string file_text(const std::string& path) {
  std::string text;
  read_user_file(path, text);
  return text;
}

// A message of the build on a line of its own: what prints next (the log, a command's
// output) starts below it.
template <class... A>
void print_line(int number, const A&... args) {
  sink::msg_print(number, args...);
  sink::print_newline();
}

void print_log(const std::string& log) {
  const std::string text = file_text(log);
  if (!text.empty()) sink::print_formatted("%s", text.c_str());
}

std::string command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) line += (line.empty() ? "" : " ") + a;
  return line;
}

void report_failure(bool private_build, const ccl_tool_result& result, const std::string& line,
                    const std::string& log) {
  sink::msg_box(private_build ? message_private_build_failed : message_build_failed);
  print_line(message_log_follows);
  if (result.status == 1) print_line(msg_tool_timeout, ccl_tool_time_limit, line.c_str());
  else if (result.status == 2) print_line(msg_tool_not_started, line.c_str());
  else if (result.exit_code != 8 && result.exit_code != 2048) {
    print_line(message_tool_exit_code, result.exit_code, line.c_str());
  }
  print_log(log);
}

bool show_log(bool private_build, const std::string& log) {
  if (file_text(log).empty()) return false;
  sink::msg_box(private_build ? message_private_log : message_public_log);
  print_line(message_log_follows);
  print_log(log);
  return true;
}

}  // namespace

std::string ccl_compile_options() {
  const ccl_app_variable& row = ccl_app_variables[item_ccl_compile_options];
  return row.address ? std::string(static_cast<const char*>(row.address)) : std::string();
}

std::string ccl_compile_log_path() { return private_directory + "/bin/amo/CompilerLog"; }

void ccl_classify_source(const char* path) {
  const std::string text = path ? path : "";
  const auto slash = text.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  const std::string name = text.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || strcasecmp(name.c_str() + dot + 1, "ccl") != 0) return;
  int kind = recompile_code;
  if (starts_with_no_case(name, "a_menu")) kind = recompile_menus;
  else if (starts_with_no_case(name, "a_list")) kind = recompile_lists;
  else if (starts_with_no_case(name, "a_string")) kind = recompile_strings;
  ccl_recompile_private = 1;
  if (same_folder(folder, public_directory + "/ccl/")) {
    ccl_recompile_private = 0;
  } else if (!same_folder(folder, private_directory + "/ccl/")) {
    ccl_recompile_private = 0;
    kind = recompile_none;
  }
  ccl_recompile_kind = kind;
  ccl_compile_args = ccl_compile_options();
}

int ccl_recompile() {
  // Every build empties its log there and the private build writes its code there: a link
  // planted in its place or a folder others may write would send both where the user did not
  // choose.
  if (std::string problem; !platform::writable_user_folder(private_directory + "/bin/amo", "compile folder", problem)) {
    sink::text_box(problem.c_str());
    return -1;
  }
  const std::string log = ccl_compile_log_path();
  std::ofstream(log, std::ios::trunc).close();
  int kind = ccl_recompile_kind;
  int all = 0;
  bool lists_rebuilt = false;
  ccl_recompile_flag = false;
  const int remembered_private = ccl_recompile_private;
  amo_close_messages();
  if (kind != recompile_strings) {
    solver_free();
    close_file(&list_file);
    if (kind == recompile_everything) {
      all = 1;
      kind = recompile_strings;
    }
    if (kind == recompile_code) close_public_code();
  }
  const char* tool = nullptr;
  ccl_tool_result result;
  std::string line;
  for (;;) {
    tool = tool_names[kind == recompile_strings ? 0 : kind == recompile_code ? 2 : 1];
    ccl_tool_request request;
    request.tool_folder = ccl_tool_folder;
    request.root = public_directory;
    request.private_folder = private_directory;
    request.tool = tool;
    request.prefix = ccl_host.app_prefix;
    request.private_build = ccl_recompile_private == 1;
    request.verbose = ccl_compile_verbose;
    request.options = ccl_compile_args.empty() ? ccl_compile_options() : ccl_compile_args;
    const std::vector<std::string> arguments = ccl_build_tool_arguments(request);
    line = command_line(arguments);
    result = ccl_run_build_tool(arguments, log, ccl_tool_time_limit);
    if (result.status != 0 || result.exit_code != 0) {
      ccl_recompile_flag = true;
      break;
    }
    if (std::strcmp(tool, "cli") == 0) lists_rebuilt = true;
    if (ccl_recompile_private == 0) {
      ccl_recompile_private = 1;
    } else if (all > 0) {
      ccl_recompile_private = remembered_private;
      if (kind == recompile_strings) {
        kind = recompile_lists;
      } else {
        kind = recompile_code;
        all = -1;
      }
    } else {
      break;
    }
  }
  amo_load_messages();
  if (lists_rebuilt) ccl_reopen_lists(list_reload);
  else if (!list_file) ccl_open_lists(list_open_only);
  if (ccl_recompile_flag) {
    if (!ccl_code_file && amo_definitions_source >= 0) ccl_reopen_public_code();
    report_failure(ccl_recompile_private != 0, result, line, log);
    ccl_recompile_flag = false;
    return -1;
  }
  if (kind == recompile_code) {
    auto* const saved = ccl_host.main_loop_running;
    ccl_host.main_loop_running = nullptr;
    ccl_reload_definitions();
    ccl_host.main_loop_running = saved;
  } else if (!ccl_code_file && amo_definitions_source >= 0) {
    ccl_reopen_public_code();
  }
  if (lists_rebuilt && ccl_host.rebuild_menu_bar) ccl_host.rebuild_menu_bar();
  if (ccl_host.main_loop_running && ccl_host.main_loop_running() && std::strcmp(tool, "cli") != 0 &&
      !show_log(ccl_recompile_private != 0, log)) {
    print_line(message_nothing_logged);
  }
  return 0;
}

void set_compiler_verbose(std::uint8_t on) { ccl_compile_verbose = on != 0; }

void ccl_reset_recompile() {
  ccl_recompile_kind = recompile_none;
  ccl_recompile_private = 0;
  ccl_compile_verbose = false;
  ccl_compile_args.clear();
  ccl_tool_folder.clear();
  ccl_tool_time_limit = 60;
}
