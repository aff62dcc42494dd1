// Child processes started without a shell, a wait with a time-out, and opening a file or
// address with the desktop's handler.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct SpawnOptions {
  // Standard input comes from this file (else from nothing).
  std::optional<std::string> input_file;
  // Standard output and standard error both go to this file (created or emptied).
  std::optional<std::string> output_file;
  // Set (or, with no value, removed) in the child's environment only.
  std::map<std::string, std::optional<std::string>> environment;
  std::optional<std::string> working_directory;
};

struct ChildProcess {
  pid_t pid = -1;
  bool started() const { return pid > 0; }
};

// program: a path, or a name searched in PATH. The arguments go to it as they are.
ChildProcess spawn_program(const std::string& program, const std::vector<std::string>& args,
                           const SpawnOptions& options = {});

enum class WaitOutcome { finished, still_running, not_started };
struct WaitResult {
  WaitOutcome outcome = WaitOutcome::not_started;
  int exit_code = 0;  // finished: the exit status, or 128 + signal
};

// Waits up to `seconds` (0: only looks); a child still running keeps running.
WaitResult wait_program(ChildProcess& child, double seconds);

// Sets a variable for every child started from now on.
void set_child_environment(const std::string& name, const std::string& value);

// Hands a path or address to the desktop's handler. Headless: only reported on standard
// error, and true.
bool open_with_desktop(const std::string& path_or_url);

}  // namespace platform
