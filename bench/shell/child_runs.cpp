#include "child_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Platform/Profile.h"

extern char** environ;

namespace fs = std::filesystem;

fs::path Sandbox::ini() const { return root_ / "config" / "Qevdon Research Corporation" / "Keru" / "KERUx64.ini"; }

Sandbox::Sandbox(const std::string& workbench, Screen screen) {
  std::string pattern = (fs::temp_directory_path() / "keru-bench-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  const fs::path master = fs::path(workbench).parent_path() / "PrivateFolderMasterCopy";
  const fs::path config = root_ / "config";
  fs::create_directories(ini().parent_path());
  fs::copy_file(master / "KERUx64.ini", ini());
  fs::copy(master / "private", root_ / "private", fs::copy_options::recursive);
  platform::write_profile_strings(ini().string(), {{"Program", "Private_directory", (root_ / "private").string()},
                                                   {"Program", "No_error_boxes", "On"},
                                                   {"Program", "Current_directory", root_.string()}});
  std::vector<std::pair<std::string, std::string>> own = {{"XDG_CONFIG_HOME", config.string()},
                                                          {"XDG_RUNTIME_DIR", root_.string()},
                                                          {"TMPDIR", root_.string()},
                                                          {"HOME", root_.string()},
                                                          {"LC_ALL", "C.UTF-8"}};
  if (screen == Screen::headless) {
    own.emplace_back("KERU_HEADLESS", "1");
    own.emplace_back("QT_QPA_PLATFORM", "offscreen");
  } else {
    own.emplace_back("QT_QPA_PLATFORM", "xcb");
  }
  // On the display nothing may ask for the terminal's input.
  const std::vector<std::string> dropped = {"KERU_HEADLESS"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return o.first == name; }) &&
        std::find(dropped.begin(), dropped.end(), name) == dropped.end())
      environment_.push_back(entry);
  }
  for (const auto& [name, value] : own) environment_.push_back(name + "=" + value);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<char*> Sandbox::environment() {
  std::vector<char*> e;
  for (std::string& entry : environment_) e.push_back(entry.data());
  e.push_back(nullptr);
  return e;
}

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

}  // namespace

Usage run_child(const std::vector<std::string>& arguments, int exit_code, Sandbox& sandbox, const std::string& input) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addchdir_np(&files, sandbox.root().c_str());
  std::vector<std::string> kept = arguments;
  std::vector<char*> argv;
  for (std::string& a : kept) argv.push_back(a.data());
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
  usage.expected_exit = WIFEXITED(status) && WEXITSTATUS(status) == exit_code;
  return usage;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string workbench_program(const char* built) {
  const char* other = std::getenv("KERU_BENCH_PROGRAM");
  return other && *other ? other : built;
}
