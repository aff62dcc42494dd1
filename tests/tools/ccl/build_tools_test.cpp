// The build tools run as programs on test sources; the run time loads what they wrote.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_flags.h"
#include "ccl/build_tool_run.h"
#include "ccl/ccl_runtime.h"
#include "definition_build.h"
#include "lens/lens_items.h"
#include "base/program_folders.h"
#include "raytrace/raytrace_builtins.h"
#include "../../kerugui/sink_answers.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

struct tool_run {
  int exit_code = -1;
  std::string output;
};

// Runs a tool with its arguments as separate strings (no shell); standard output is kept.
tool_run run_tool(const std::string& tool, const std::vector<std::string>& args, const std::string& log) {
  const std::string path = std::string(KERU_BIN_DIR) + "/" + tool;
  std::vector<char*> argv;
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  tool_run r;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log);
  r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct seen {
  int command;
  std::vector<std::string> args;
};
std::vector<seen> recorded;

int record() {
  seen s{ccl_command, {}};
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value& v = *ccl_args[i];
    s.args.push_back(v.type == ccl_type_char && v.dim1 > 0 ? std::string(static_cast<const char*>(v.value.p))
                                                           : std::to_string(v.value.i));
  }
  recorded.push_back(s);
  return 0;
}

class build_tools : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    init_item_table();
    recorded.clear();
    char pattern[] = "/tmp/keru_tools_XXXXXX";
    root_ = mkdtemp(pattern);
    fs::copy(std::string(KERU_TEST_DATA) + "/sources", root_, fs::copy_options::recursive);
    log_ = root_ + "/log.txt";
  }
  void TearDown() override {
    ccl_reset_subsystem();
    init_item_table();
    fs::remove_all(root_);
  }
  tool_run build(const std::string& tool) { return run_tool(tool, {"-a", "ke", "-r", root_}, log_); }
  void add_source(const std::string& name, const std::string& text) { std::ofstream(root_ + "/ccl/" + name) << text; }

  std::string root_;
  std::string log_;
};

int32_t int_variable(int n) {
  int32_t v;
  std::memcpy(&v, ccl_variables[n], 4);
  return v;
}

TEST_F(build_tools, BuiltFilesRunInTheRunTime) {
  ASSERT_EQ(build("cli").exit_code, 0) << read_all(log_);
  ASSERT_EQ(build("ccl").exit_code, 0) << read_all(log_);
  public_directory = root_;
  private_directory = root_ + "/private";
  record_text_boxes([](const char*) { return 0; });
  ASSERT_EQ(ccl_load_definitions(0), 0);
  EXPECT_NE(ccl_debug_info, 0);
  ccl_builtin_table[10] = &record;

  EXPECT_EQ(ccl_compile_line("show 3; sh 4 5; paint green; _"), 0);
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].args, (std::vector<std::string>{"3", "7"}));
  EXPECT_EQ(recorded[1].args, (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(recorded[2].args, (std::vector<std::string>{"Green"}));
  EXPECT_EQ(recorded[3].command, 0);

  EXPECT_EQ(ccl_compile_line("a = twice(b)"), 0);
  EXPECT_EQ(int_variable(0), 10);
  EXPECT_EQ(ccl_compile_line("a = sum_to(4); paint_red"), 0);
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[4].args, (std::vector<std::string>{"Red"}));
  EXPECT_EQ(int_variable(0), 1 + 2 + 3 + 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ccl_variables[2] + 4)), "lens");

  // The rule is evaluated over the flags.
  ccl_eval_all_rules();
  EXPECT_EQ(ccl_compile_line("guarded"), -14);
  ccl_flag_set(flag_graphics_has_picture);
  EXPECT_EQ(ccl_compile_line("guarded"), 0);
  ccl_flag_set(flag_slider_window_shown);
  EXPECT_EQ(ccl_compile_line("guarded"), -14);

  ASSERT_GE(ccl_ctable_entry(1), 0);
  ASSERT_NE(command_text_by_key('T', 'I'), nullptr);
  EXPECT_STREQ(command_text_by_key('T', 'I'), "Show values");

  // The palette became list 205: one item per colour.
  ccl_load_list(205);
  ASSERT_EQ(ccl_list_count, 3);
  EXPECT_STREQ(ccl_list[1].name, "1");
  EXPECT_STREQ(ccl_list[1].text, "255 0 0");
}

// A list item names the arguments still to be typed after it in bytes, one of which (10) is
// a line feed: written \xHH it survives the line-based sources, and the choice settles
// every argument it leaves out.
TEST_F(build_tools, ByteEscapesInItemTextsSettleLaterArguments) {
  add_source("a_list_escape.ccl", "list 6 kinds\nitem \"{far}\" \"\\x01\\x0a4\"\nend\n");
  std::string args = "args=20";
  for (int i = 1; i < 11; ++i) args += ",21";
  add_source("escape.ccl",
             "descriptor 20 kind type=int choices=list:6\ndescriptor 21 value type=int\n"
             "command 10 eleven slot=10 " +
                 args + "\n");
  ASSERT_EQ(build("cli").exit_code, 0) << read_all(log_);
  ASSERT_EQ(build("ccl").exit_code, 0) << read_all(log_);
  public_directory = root_;
  private_directory = root_ + "/private";
  record_text_boxes([](const char*) { return 0; });
  ASSERT_EQ(ccl_load_definitions(0), 0);
  ccl_builtin_table[10] = &record;
  EXPECT_EQ(ccl_compile_line("eleven far 9"), 0);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].args, (std::vector<std::string>{"4", "0", "0", "0", "0", "0", "0", "0", "0", "0", "9"}));
}

TEST_F(build_tools, ErrorsNameFileAndLineAndExitWith8) {
  ASSERT_EQ(build("cli").exit_code, 0);
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"command x broken slot=10\n", "bad.ccl:1:"},
      {"\ncommand 0 again slot=10\n", "command 0 is declared twice"},
      {"command 7 show slot=10\n", "name 'show' is declared twice"},
      {"command 8 other slot=400\n", "bad.ccl:1: slot must be"},
      {"command 8 other args=99\n", "argument descriptor 99 is not declared"},
      {"procedure 5 broken result=int\na = 1;\nb = = 2\nend\n", "bad.ccl:3: error -11"},
      {"procedure 5 open\na = 1\n", "procedure without a closing end line"},
      {"rule 2 flag1 &&\n", "bad.ccl:1: rule expression: incomplete"},
      {"rule 3 flag1\n", "rule numbers must run from 0 without gaps"},
      {"command 9 ruled rule=7\n", "bad.ccl:1: rule 7 is not declared"},
      {"procedure 5 big\nlocal a double[1000]\na[0] = 1\nend\n",
       "bad.ccl:2: local a takes 8004 bytes, more than the local stack of 8000"},
      {"procedure 5 huge\nlocal a char[40000]\nend\n", "bad.ccl:2: local a: char[40000] is no type"},
      {"procedure 5 bare\nlocal a\nend\n", "bad.ccl:2: local needs a name and a type"},
  };
  for (const auto& c : cases) {
    add_source("bad.ccl", c.source);
    const tool_run r = build("ccl");
    EXPECT_EQ(r.exit_code, 8) << c.source;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.source << "\n" << r.output;
  }
  add_source("a_list_bad.ccl", "list 5 again\nitem \"x\"\nend\nlist 6 open\nitem \"unclosed\n");
  const tool_run r = build("cli");
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_NE(r.output.find("list 5 is declared twice"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("a_list_bad.ccl:5: text not closed"), std::string::npos) << r.output;
}

TEST_F(build_tools, FailedBuildLeavesThePreviousFiles) {
  ASSERT_EQ(build("cli").exit_code, 0);
  ASSERT_EQ(build("ccl").exit_code, 0);
  const std::string definitions = root_ + "/bin/amo/kertdefs.amo";
  const std::string before = read_all(definitions);
  add_source("bad.ccl", "command 0 again slot=10\n");
  EXPECT_EQ(build("ccl").exit_code, 8);
  EXPECT_EQ(read_all(definitions), before);
  EXPECT_FALSE(fs::exists(definitions + ".tmp"));
}

// Bad input leaves the outputs of the last good build as they were, byte for byte, and
// ends with exit 8 and a message naming the file or folder at fault.
TEST_F(build_tools, BadInputKeepsTheGoodOutputs) {
  ASSERT_EQ(build("cli").exit_code, 0);
  ASSERT_EQ(build("ccl").exit_code, 0);
  const std::string amo = root_ + "/bin/amo/";
  const std::vector<std::string> outputs = {"kemacode.amo", "kertdefs.amo", "kectable.amo", "kealists.amo"};
  std::vector<std::string> before;
  for (const auto& name : outputs) before.push_back(read_all(amo + name));
  const auto names_in = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files_before = names_in(amo);
  const std::string sources = root_ + "/ccl";
  struct bad_case {
    const char* what;
    const char* tool;
    std::function<void()> damage;
    std::function<void()> repair;
    std::string named;  // what the message must name
  };
  const std::string moved = root_ + "/moved";
  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const auto limit_file_size = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = unlimited;
    small.rlim_cur = 150;
    ::setrlimit(RLIMIT_FSIZE, &small);
  };
  const auto restore_file_size = [&] {
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, SIG_DFL);
  };
  const std::vector<bad_case> cases = {
      {"missing source folder", "ccl", [&] { fs::rename(sources, moved); }, [&] { fs::rename(moved, sources); },
       sources},
      {"missing source folder", "cli", [&] { fs::rename(sources, moved); }, [&] { fs::rename(moved, sources); },
       sources},
      {"no command sources", "ccl", [&] { fs::remove(sources + "/commands.ccl"); },
       [&] { fs::copy(std::string(KERU_TEST_DATA) + "/sources/ccl/commands.ccl", sources + "/commands.ccl"); },
       sources},
      // The second file of the set cannot be written: the first is not replaced either.
      {"unwritable output", "ccl",
       [&] {
         fs::rename(amo + "kertdefs.amo", root_ + "/kertdefs.kept");
         fs::create_symlink(root_ + "/missing/kertdefs.amo", amo + "kertdefs.amo");
       },
       [&] {
         fs::remove(amo + "kertdefs.amo");
         fs::rename(root_ + "/kertdefs.kept", amo + "kertdefs.amo");
       },
       amo + "kertdefs.amo"},
      // A disk that fills up: no file may grow beyond 150 bytes while the tool runs, room for
      // its message but not for the code file (160 bytes) or the list file.
      {"full disk", "ccl", limit_file_size, restore_file_size, "File too large"},
      {"full disk", "cli", limit_file_size, restore_file_size, "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + ": " + c.what);
    c.damage();
    const tool_run run = build(c.tool);
    c.repair();
    EXPECT_EQ(run.exit_code, 8) << run.output;
    EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      EXPECT_EQ(read_all(amo + outputs[k]), before[k]) << outputs[k];
    }
    // No temporary file stays.
    EXPECT_EQ(names_in(amo), files_before);
  }
}

TEST_F(build_tools, CommandLineRefusals) {
  ASSERT_EQ(build("cli").exit_code, 0);
  EXPECT_EQ(run_tool("ccl", {"-r", root_}, log_).exit_code, 8);
  EXPECT_EQ(run_tool("ccl", {"-a", "ke", "-p", "-r", root_}, log_).exit_code, 8);
  EXPECT_EQ(run_tool("cli", {"-a", "ke", "-r", root_, "-q"}, log_).exit_code, 8);
  // Options arrive as separate arguments: a value with shell characters is only a value.
  EXPECT_EQ(run_tool("ccl", {"-a", "ke", "-r", root_, "-D", "x=1; rm -rf /"}, log_).exit_code, 0);
}

std::vector<std::string> shown;

TEST_F(build_tools, ProcedureStatementsShowNothing) {
  add_source("steps.ccl",
             "procedure 9 steps result=int\n"
             "a = 1; a + 1; twice(a) + 2\n"
             "end\n");
  ASSERT_EQ(build("cli").exit_code, 0) << read_all(log_);
  ASSERT_EQ(build("ccl").exit_code, 0) << read_all(log_);
  public_directory = root_;
  private_directory = root_ + "/private";
  // Shown values reach the user as a report whose subject is the value's text.
  record_text_boxes([](const char*) {
    shown.push_back(ccl_error_subject);
    return 0;
  });
  ASSERT_EQ(ccl_load_definitions(0), 0);
  const struct {
    const char* line;
    std::vector<std::string> shown;
    int a;  // the variable a afterwards
  } cases[] = {
      {"twice(3)", {"6"}, 0}, {"twice(2) + twice(4)", {"12"}, 0}, {"a = twice(5)", {}, 10}, {"a = sum_to(3)", {}, 6},
      {"steps()", {"4"}, 1},  {"a = steps() * 10", {}, 40},
  };
  for (const auto& c : cases) {
    shown.clear();
    EXPECT_EQ(ccl_compile_line(c.line), 0) << c.line;
    EXPECT_EQ(shown, c.shown) << c.line;
    EXPECT_EQ(int_variable(0), c.a) << c.line;
    ccl_compile_line("a = 0");
  }
}

// Stand-ins for the run time's square root and text length, so the built procedure can run.
int square_root_slot() {
  ccl_return_double(std::sqrt(ccl_args[0]->value.d));
  return 0;
}
int text_length_slot() {
  ccl_return_int(static_cast<int32_t>(std::strlen(static_cast<const char*>(ccl_args[0]->value.p))));
  return 0;
}

TEST_F(build_tools, PrivateBuildKeepsThePublicCommands) {
  // The shipped public folder: its sources, and the definitions and code the build made.
  const std::string public_root = std::string(KERU_BIN_DIR) + "/public";
  const std::string private_root = root_ + "/own";
  fs::create_directories(private_root + "/ccl");
  // The private variable's index follows the public work variables: one index space.
  std::size_t answer_index = 0;
  for (const auto& entry : fs::directory_iterator(public_root + "/ccl")) {
    std::ifstream source(entry.path());
    for (std::string line; std::getline(source, line);) answer_index += line.rfind("variable ", 0) == 0 ? 1 : 0;
  }
  std::ofstream(private_root + "/ccl/mine.ccl") << "variable " << answer_index
                                                << " answer double\n"
                                                   "procedure 4000 hypotenuse_of_text result=double\n"
                                                   "sqrt(square(strlen(\"abcd\")) + 9.0)\n"
                                                   "end\n";
  const tool_run r = run_tool("ccl", {"-a", "ke", "-p", "-r", public_root, "-u", private_root}, log_);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ASSERT_TRUE(fs::exists(private_root + "/bin/amo/kertdefs.amo"));
  EXPECT_FALSE(fs::exists(private_root + "/bin/amo/kemacode.amo"));
  // Code alone is a whole private build: the lists step has nothing to do, and a list file
  // left from earlier private sources goes, so that the public lists answer again.
  std::ofstream(private_root + "/bin/amo/keulists.amo") << "stale";
  const tool_run lists = run_tool("cli", {"-a", "ke", "-p", "-r", public_root, "-u", private_root}, log_);
  EXPECT_EQ(lists.exit_code, 0) << lists.output;
  EXPECT_FALSE(fs::exists(private_root + "/bin/amo/keulists.amo"));
  // With lists of its own, the private file stands in for the public one: it holds both.
  std::ofstream(private_root + "/ccl/a_list_mine.ccl") << "list 8000 my_list\nitem \"mine\"\nend\n";
  const tool_run own_lists = run_tool("cli", {"-a", "ke", "-p", "-r", public_root, "-u", private_root}, log_);
  ASSERT_EQ(own_lists.exit_code, 0) << own_lists.output;
  EXPECT_GT(fs::file_size(private_root + "/bin/amo/keulists.amo"),
            fs::file_size(public_root + "/bin/amo/kealists.amo"));
  fs::remove(private_root + "/ccl/a_list_mine.ccl");

  public_directory = public_root;
  private_directory = private_root;
  record_text_boxes([](const char*) { return 0; });
  ASSERT_EQ(ccl_load_definitions(0), 0);
  EXPECT_EQ(amo_definitions_source, 0);  // the private definitions were the ones opened
  for (const char* name : {"quit", "ray_trace_benchmark", "sqrt", "strlen", "square", "hypotenuse_of_text"}) {
    EXPECT_GE(find_name_id(ccl_name_index, name), 0) << name;
  }
  // The private procedure's code lies in the private code file, the public one's in the public.
  EXPECT_EQ(ccl_function_rows[4000].is_private, 1);
  EXPECT_EQ(ccl_function_rows[0].is_private, 0);

  ccl_builtin_table[36] = &square_root_slot;
  ccl_builtin_table[34] = &text_length_slot;
  register_raytrace_builtins();
  EXPECT_EQ(ccl_compile_line("answer = hypotenuse_of_text()"), 0);
  double answer = 0;
  std::memcpy(&answer, ccl_variables[answer_index], 8);
  EXPECT_DOUBLE_EQ(answer, 5.0);  // sqrt(4 * 4 + 9)
  EXPECT_EQ(ccl_compile_line("answer = square(3.0)"), 0);
  std::memcpy(&answer, ccl_variables[answer_index], 8);
  EXPECT_DOUBLE_EQ(answer, 9.0);
  EXPECT_EQ(ccl_compile_line("ray_trace_benchmark 10"), 0);

  // Private rows that take a public number or name are refused, naming the private file.
  // A command-table record, which only the public build writes, is refused too.
  std::ofstream(private_root + "/ccl/clash.ccl") << "procedure 0 other\nend\ncommand 7777 quit\ntable 4000 count=1\n";
  const tool_run clash = run_tool("ccl", {"-a", "ke", "-p", "-r", public_root, "-u", private_root}, log_);
  EXPECT_EQ(clash.exit_code, 8);
  EXPECT_NE(clash.output.find("clash.ccl:1: procedure 0 is declared twice"), std::string::npos) << clash.output;
  EXPECT_NE(clash.output.find("clash.ccl:3: name 'quit' is declared twice"), std::string::npos) << clash.output;
  EXPECT_NE(clash.output.find("clash.ccl:4: table records belong in the public sources"), std::string::npos)
      << clash.output;
}

TEST_F(build_tools, ProcedureBodiesCompileLikeTypedLines) {
  const std::string line = "a = b * 2 + 1; if (a > 3) show a; else show 1 2";
  const std::string path = root_ + "/same.ccl";
  std::ofstream(path) << "descriptor 2 number type=int\n"
                         "variable 0 a int\n"
                         "variable 1 b int\n"
                         "command 1 show slot=10 args=2,2\n"
                         "procedure 0 same\n"
                      << line << "\nend\n";
  built_definitions built;
  tool_errors errors;
  ASSERT_TRUE(build_definitions({path}, {}, 0x10000, 8000, built, errors)) << errors.messages[0];
  const amo_bytes procedure = built.procedures[0].code;

  install_definitions(built.content);
  ccl_reset_interpreter();
  ccl_begin_compile(line.c_str(), 0, ccl_compile_area);
  ASSERT_EQ(ccl_compile_text(false), 0);
  ccl_resolve_fixups();
  const amo_bytes typed(ccl_code_buffer.begin(), ccl_code_buffer.begin() + ccl_emit_pc);
  EXPECT_EQ(procedure, typed);
}

}  // namespace

namespace {

TEST(build_tool_run, OptionTextIsSplitIntoArguments) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  -D name=1   -c 2048 ", {"-D", "name=1", "-c", "2048"}},
      {"-D \"a b\"", {"-D", "a b"}},
      {"-D x=1;touch /tmp/f $(id) `id` | cat", {"-D", "x=1;touch", "/tmp/f", "$(id)", "`id`", "|", "cat"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ccl_split_options(c.text), c.words) << c.text;

  ccl_tool_request request{KERU_BIN_DIR, "/pub", "/priv", "ccl", "ke", true, true, "-D \"n=a b\""};
  EXPECT_EQ(ccl_build_tool_arguments(request),
            (std::vector<std::string>{std::string(KERU_BIN_DIR) + "/ccl", "-a", "ke", "-r", "/pub", "-u", "/priv", "-p",
                                      "-v", "-D", "n=a b"}));
}

TEST_F(build_tools, RecompileRunsTheToolWithoutAShell) {
  ASSERT_EQ(build("cli").exit_code, 0);
  const std::string marker = root_ + "/marker";
  ccl_tool_request request{KERU_BIN_DIR, root_, "", "ccl", "ke", false, false, "-D x=1;touch " + marker};
  const ccl_tool_result r = ccl_run_build_tool(ccl_build_tool_arguments(request), log_, 60);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.exit_code, 8);  // "touch" is an unexpected argument, not a command
  EXPECT_FALSE(fs::exists(marker));

  request.options = "-D x=1";
  const ccl_tool_result good = ccl_run_build_tool(ccl_build_tool_arguments(request), log_, 60);
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.exit_code, 0) << read_all(log_);
  EXPECT_TRUE(fs::exists(root_ + "/bin/amo/kertdefs.amo"));

  request.tool = "no_such_tool";
  EXPECT_EQ(ccl_run_build_tool(ccl_build_tool_arguments(request), log_, 60).status, 2);
}

}  // namespace
