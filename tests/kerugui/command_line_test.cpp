#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

struct ProgramRun {
  std::string output;  // standard output and standard error together
  int exitCode;
};

ProgramRun RunKerugui(const std::string& arguments) {
  // Headless whatever the display: a refusal on a desktop would wait in its box.
  const std::string command =
      "KERU_HEADLESS=1 " + std::string(KERU_BIN_DIR) + "/kerugui " + arguments + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{"", -1};
  if (!pipe) return run;
  std::array<char, 256> chunk;
  while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) run.output.append(chunk.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kUsage =
    "Usage: kerugui [-p ini file] [-s startup command] [lens] \n\n\tKerulon\n\n"
    "\t-p ini file: Path to ini file to use for this session.\n"
    "\t-s startup command: Commands to execute at program start.\n"
    "\tlens: Lens to open on startup.\n\n";

TEST(KeruguiCommandLine, BadArgumentsShowTheUsageAndEndStartUp) {
  const std::pair<const char*, const char*> cases[] = {
      {"-X", "Unknown option(X)."},
      {"-S", "Option(S) requires an argument"},
      {"-P /no/such/test.ini", "(/no/such/test.ini) must exist."},
      {"a.len b.len", "Too many arguments"},
  };
  for (const auto& [arguments, error] : cases) {
    const ProgramRun run = RunKerugui(arguments);
    EXPECT_EQ(run.output, std::string("kerugui: \n") + error + "\n\n" + kUsage) << arguments;
    // A refused command line is no success: 2, the usage error.
    EXPECT_EQ(run.exitCode, 2) << arguments;
  }
}

}  // namespace
