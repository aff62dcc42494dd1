#include "Platform/Process.h"
#include "Platform/Application.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::vector<std::string> child_environment(const SpawnOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.environment) {
    if (value) vars[name] = *value;
    else vars.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

ChildProcess spawn_program(const std::string& program, const std::vector<std::string>& args,
                           const SpawnOptions& options) {
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = child_environment(options);
  auto argv = pointers(argv_strings);
  auto envp = pointers(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.output_file) {
    posix_spawn_file_actions_addopen(&actions, 1, options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (options.working_directory) posix_spawn_file_actions_addchdir_np(&actions, options.working_directory->c_str());
  // The child runs on its own: no terminal input.
  posix_spawn_file_actions_addopen(&actions, 0, options.input_file ? options.input_file->c_str() : "/dev/null",
                                   O_RDONLY, 0);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return ChildProcess{rc == 0 ? pid : -1};
}

WaitResult wait_program(ChildProcess& child, double seconds) {
  if (!child.started()) return {WaitOutcome::not_started, 0};
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid) {
      child.pid = -1;
      // 127 is what the spawned child reports when the program could not be executed.
      if (WIFEXITED(status)) return {WaitOutcome::finished, WEXITSTATUS(status)};
      return {WaitOutcome::finished, 128 + WTERMSIG(status)};
    }
    if (r < 0 && errno != EINTR) return {WaitOutcome::not_started, 0};
    if (clock::now() >= deadline) return {WaitOutcome::still_running, 0};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void set_child_environment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

bool open_with_desktop(const std::string& path_or_url) {
  if (is_headless()) {
    std::fprintf(stderr, "open: %s\n", path_or_url.c_str());
    return true;
  }
  const QString text = QString::fromStdString(path_or_url);
  const QUrl url = QFileInfo::exists(text) ? QUrl::fromLocalFile(text) : QUrl(text);
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
