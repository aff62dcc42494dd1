#include "ccl/build_tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

std::vector<std::string> ccl_split_options(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    word += c;
    in_word = true;
  }
  if (in_word) words.push_back(word);
  return words;
}

std::vector<std::string> ccl_build_tool_arguments(const ccl_tool_request& request) {
  std::vector<std::string> args = {request.tool_folder + "/" + request.tool, "-a", request.prefix};
  if (!request.root.empty()) {
    args.push_back("-r");
    args.push_back(request.root);
  }
  if (!request.private_folder.empty()) {
    args.push_back("-u");
    args.push_back(request.private_folder);
  }
  if (request.private_build) args.push_back("-p");
  if (request.verbose) args.push_back("-v");
  for (auto& word : ccl_split_options(request.options)) args.push_back(std::move(word));
  return args;
}

ccl_tool_result ccl_run_build_tool(const std::vector<std::string>& arguments, const std::string& log_path,
                                   int limit_seconds) {
  ccl_tool_result result;
  if (arguments.empty()) return result;
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) {
        result.status = 0;
        result.exit_code = WEXITSTATUS(status);
      } else {
        // A program that could not be executed after the spawn, or was killed.
        result.status = 2;
      }
      return result;
    }
    if (done < 0) {
      result.status = 1;
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // A tool that hangs would go on writing the files the program is about to read.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.status = 1;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
