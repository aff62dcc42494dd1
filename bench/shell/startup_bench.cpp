// Start-up of the headless workbench: `KERU_HEADLESS=1 kerugui` with empty standard input,
// from the start of the process to its end at the end of that input, against two programs
// that do next to nothing: a Qt Widgets program on the off-screen platform that makes one
// widget and ends (qt_offscreen_start, built beside this program) and `python3 -c pass`.
// Each iteration runs the three in turn, the one that goes first changing from iteration to
// iteration, so that every ratio compares runs that saw the same load. Wall time is the
// parent's clock from the spawn to the reaped exit; CPU time is the child's user and system
// time as wait4 reports it. The workbench should take at most twice either reference.
//
// The workbench runs as the sessions run it: a private folder, configuration folder and
// temporary folder of its own, filled from the master copy beside the program.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Profile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;  // the workbench ends its input with 1
};

const std::array<Program, 3> programs = {{
    {"workbench", {KERU_PROGRAM}, 1},
    {"qt", {QT_REFERENCE}, 0},
    {"python", {PYTHON_PROGRAM, "-c", "pass"}, 0},
}};

// A folder holding the configuration, private folder and temporary folder of the runs,
// and the environment that points the programs there.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "keru-startup-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    const fs::path master = KERU_MASTER_DIR;
    const fs::path config = root_ / "config";
    const fs::path ini = config / "Qevdon Research Corporation" / "Keru" / "KERUx64.ini";
    fs::create_directories(ini.parent_path());
    fs::copy_file(master / "KERUx64.ini", ini);
    fs::copy(master / "private", root_ / "private", fs::copy_options::recursive);
    platform::write_profile_strings(ini.string(), {{"Program", "Private_directory", (root_ / "private").string()},
                                                   {"Program", "No_error_boxes", "On"},
                                                   {"Program", "Current_directory", root_.string()}});
    const std::vector<std::pair<std::string, std::string>> own = {{"XDG_CONFIG_HOME", config.string()},
                                                                  {"XDG_RUNTIME_DIR", root_.string()},
                                                                  {"TMPDIR", root_.string()},
                                                                  {"HOME", root_.string()},
                                                                  {"KERU_HEADLESS", "1"},
                                                                  {"QT_QPA_PLATFORM", "offscreen"},
                                                                  {"LC_ALL", "C.UTF-8"}};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return o.first == name; }))
        environment_.push_back(entry);
    }
    for (const auto& [name, value] : own) environment_.push_back(name + "=" + value);
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::path& root() const { return root_; }
  std::vector<char*> environment() {
    std::vector<char*> e;
    for (std::string& entry : environment_) e.push_back(entry.data());
    e.push_back(nullptr);
    return e;
  }

 private:
  fs::path root_;
  std::vector<std::string> environment_;
};

struct Usage {
  double wall = 0;  // seconds
  double cpu = 0;
  bool expected_exit = false;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// One run from spawn to reaped exit, standard input empty and output discarded.
Usage run(const Program& program, Sandbox& sandbox) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addchdir_np(&files, sandbox.root().c_str());
  std::vector<std::string> arguments = program.arguments;
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> environment = sandbox.environment();

  Usage usage;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&files);
  if (failed) return usage;
  int status = 0;
  rusage resources{};
  wait4(child, &status, 0, &resources);
  usage.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  usage.cpu = seconds(resources.ru_utime) + seconds(resources.ru_stime);
  usage.expected_exit = WIFEXITED(status) && WEXITSTATUS(status) == program.exit_code;
  return usage;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_HeadlessStartUp(benchmark::State& state) {
  Sandbox sandbox;
  std::array<std::vector<double>, programs.size()> wall, cpu;
  size_t first = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < programs.size(); ++k) {
      const size_t p = (first + k) % programs.size();
      const Usage u = run(programs[p], sandbox);
      if (!u.expected_exit) {
        state.SkipWithError((std::string(programs[p].name) + " did not end as it should").c_str());
        return;
      }
      wall[p].push_back(u.wall);
      cpu[p].push_back(u.cpu);
    }
    first = (first + 1) % programs.size();
    state.SetIterationTime(wall[0].back());
  }
  // Medians: a run that the machine's other work held up says nothing of the program.
  for (size_t p = 0; p < programs.size(); ++p) {
    state.counters[std::string(programs[p].name) + "_wall_ms"] = 1e3 * median(wall[p]);
    state.counters[std::string(programs[p].name) + "_cpu_ms"] = 1e3 * median(cpu[p]);
  }
  for (size_t p = 1; p < programs.size(); ++p) {
    const std::string name = programs[p].name;
    const double wall_ratio = median(wall[0]) / median(wall[p]);
    const double cpu_ratio = median(cpu[0]) / median(cpu[p]);
    state.counters["wall_vs_" + name] = wall_ratio;
    state.counters["cpu_vs_" + name] = cpu_ratio;
    std::printf("  workbench against %-7s wall %5.2fx  CPU %5.2fx  (limit 2x) %s\n", name.c_str(), wall_ratio,
                cpu_ratio, wall_ratio <= 2 && cpu_ratio <= 2 ? "ok" : "OVER");
  }
}
BENCHMARK(BM_HeadlessStartUp)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
