/*
 * Runs a program as a child process in a throwaway folder and measures the time it takes. A
 * Sandbox builds that folder and the environment pointing into it, and must outlive the runs that
 * use it. Both ways of running go through spawn_in: run_child waits for one whole run and returns
 * its times, while LineFeed holds two pipes to a running child so that text can be sent, an answer
 * awaited and the CPU time read in between. Output that LineFeed reads in either direction of the
 * exchange gathers in pending_, where wait_for searches it.
 */
#include "child_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "Platform/Profile.h"

extern char** environ;

namespace fs = std::filesystem;

fs::path Sandbox::ini() const { return root_ / "config" / "Qevdon Research Corporation" / "Keru" / "KERUx64.ini"; }

// The master copy is looked for beside the program, so workbench must be a path whose folder holds
// it; a missing file there throws from the copy calls.
Sandbox::Sandbox(const std::string& workbench, Screen screen) {
  std::string pattern = (fs::temp_directory_path() / "keru-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer. It comes
  // before any use of ini(), which is built on root_.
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
  // A variable set in own is left out of the inherited ones, so that no name appears twice with
  // two values.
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
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

// The pointers lead into environment_ itself, so they hold only while the sandbox lives; the
// closing null marks the end of the list for the spawn.
std::vector<char*> Sandbox::environment() {
  std::vector<char*> e;
  for (std::string& entry : environment_) e.push_back(entry.data());
  e.push_back(nullptr);
  return e;
}

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Starts arguments in the sandbox's folder and environment with its standard files as files
// sets them (and then destroys): the child, or 0 when it could not start.
pid_t spawn_in(const std::vector<std::string>& arguments, Sandbox& sandbox, posix_spawn_file_actions_t& files) {
  // File actions run in the order they were added, so a relative input path opened by an earlier
  // action is still resolved in the parent's folder.
  posix_spawn_file_actions_addchdir_np(&files, sandbox.root().c_str());
  std::vector<std::string> kept = arguments;
  std::vector<char*> argv;
  for (std::string& a : kept) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> environment = sandbox.environment();
  pid_t child = 0;
  // posix_spawn does not search PATH, so argv[0] has to be a path.
  const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&files);
  return failed ? 0 : child;
}

}  // namespace

Usage run_child(const std::vector<std::string>& arguments, int exit_code, Sandbox& sandbox, const std::string& input) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  // Descriptor 1 must already be open on /dev/null here, as error output is made a copy of it.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  Usage usage;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = spawn_in(arguments, sandbox, files);
  // The untouched Usage has expected_exit false, which is how a caller learns that nothing ran.
  if (child == 0) return usage;
  int status = 0;
  rusage resources{};
  wait4(child, &status, 0, &resources);
  usage.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  usage.cpu = seconds(resources.ru_utime) + seconds(resources.ru_stime);
  // A child killed by a signal has no exit code and counts as unexpected, even when exit_code is
  // 0.
  usage.expected_exit = WIFEXITED(status) && WEXITSTATUS(status) == exit_code;
  return usage;
}

LineFeed::LineFeed(const std::vector<std::string>& arguments, Sandbox& sandbox) {
  int in[2], out[2];
  // When a pipe cannot be made, pid_ and both descriptors stay -1 and started() is false.
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, in[0], 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_adddup2(&files, out[1], 2);
  // The child drops the original pipe ends once they are copied to 0, 1 and 2. Were it to keep
  // in[1], it would hold its own input open and never see the end of it.
  for (const int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&files, fd);
  const pid_t child = spawn_in(arguments, sandbox, files);
  close(in[0]);
  // With the parent's copy of the write end still open, reading output_ would never reach its end.
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  if (child != 0) pid_ = child;
}

LineFeed::~LineFeed() {
  // Closing the input comes first: it is the end of input that lets the child finish, after which
  // its output is drained and it is reaped.
  if (input_ >= 0) close(input_);
  // Its last output must not hold it up.
  char buffer[4096];
  while (output_ >= 0 && read(output_, buffer, sizeof buffer) > 0) {
  }
  if (output_ >= 0) close(output_);
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
}

bool LineFeed::send(const std::string& text) {
  // The program's output is read on while the input waits, so neither pipe fills up and
  // holds the other.
  std::size_t sent = 0;
  while (sent < text.size()) {
    pollfd fds[2] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) return false;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      keep_output(buffer, n);
    }
    if (fds[0].revents & POLLOUT) {
      const ssize_t n = write(input_, text.data() + sent, text.size() - sent);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    } else if (fds[0].revents & (POLLERR | POLLHUP)) {
      return false;
    }
  }
  return true;
}

bool LineFeed::wait_for(const std::string& line) {
  const std::string wanted = line + "\n";
  for (;;) {
    const std::size_t at = pending_.find(wanted);
    // The match has to be a whole line: the newline in wanted keeps "mark 1" from matching "mark
    // 12", and the character before must end a line. With "ok\nmark 1\nab" pending, at is 3 and 10
    // characters are erased, leaving "ab".
    if (at != std::string::npos && (at == 0 || pending_[at - 1] == '\n')) {
      pending_.erase(0, at + wanted.size());
      return true;
    }
    char buffer[65536];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    keep_output(buffer, n);
  }
}

void LineFeed::keep_output(const char* text, long n) {
  pending_.append(text, static_cast<std::size_t>(n));
  // Lines a wait has not looked for yet are few; a long run's output need not stay.
  constexpr std::size_t kept = 1 << 20;
  // Trimming starts above 2 MiB and leaves at most 1 MiB, so it is not repeated at every read. At
  // 2,100,000 bytes the search starts at 1,051,424, and the cut falls just after a newline so that
  // pending_ still begins at a line's start; without a newline there, all is kept.
  if (pending_.size() > 2 * kept) {
    const std::size_t cut = pending_.find('\n', pending_.size() - kept);
    if (cut != std::string::npos) pending_.erase(0, cut + 1);
  }
}

double LineFeed::cpu_seconds() const {
  double total = 0;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ignored)) {
    std::ifstream stat(task.path() / "schedstat");
    double nanoseconds = 0;
    // The first field of schedstat is the thread's time on the processor in nanoseconds; a file
    // that cannot be read adds nothing.
    if (stat >> nanoseconds) total += nanoseconds * 1e-9;
  }
  return total;
}

// Takes a copy, so sorting leaves the caller's order alone. {3, 1, 2} gives 2, {4, 1, 3, 2} gives
// 2.5, and an empty list 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string workbench_program(const char* built) {
  const char* other = std::getenv("KERU_BENCH_PROGRAM");
  // A variable set but empty counts as not set.
  return other && *other ? other : built;
}
