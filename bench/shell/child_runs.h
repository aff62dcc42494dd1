// The workbench and the programs it is measured against, run as child processes: each run
// from spawn to reaped exit, its CPU time as wait4 reports it.
//
// The workbench runs as the sessions run it: a private folder, configuration folder and
// temporary folder of its own, filled from the master copy beside the program. The program
// is the one built beside the benchmark unless KERU_BENCH_PROGRAM names another (a build
// of an earlier version, measured by the same benchmark).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A folder holding the configuration, private folder and temporary folder of the runs,
// and the environment that points the programs there: headless (Qt's off-screen platform
// and the workbench's terminal input) or on the display of the environment.
class Sandbox {
 public:
  enum class Screen { headless, display };
  Sandbox(const std::string& workbench, Screen screen);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The settings file the runs read at their start.
  std::filesystem::path ini() const;
  std::vector<char*> environment();

 private:
  std::filesystem::path root_;
  std::vector<std::string> environment_;
};

struct Usage {
  double wall = 0;  // seconds
  double cpu = 0;
  bool expected_exit = false;
};

// One run of arguments in the sandbox's folder, standard input read from input and output
// discarded; expected_exit when it ended with exit_code.
Usage run_child(const std::vector<std::string>& arguments, int exit_code, Sandbox& sandbox,
                const std::string& input = "/dev/null");

// A run of the workbench fed its input a piece at a time, its output read as it comes, so that
// its CPU time can be read between the pieces.
class LineFeed {
 public:
  LineFeed(const std::vector<std::string>& arguments, Sandbox& sandbox);
  // Ends its input and waits for its end.
  ~LineFeed();
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  bool started() const { return pid_ > 0; }
  // Sends text (whole lines) to its input, false once it ended.
  bool send(const std::string& text);
  // Waits until it has printed a line equal to line: false when it ended first.
  bool wait_for(const std::string& line);
  // The CPU time of all its threads so far, in seconds (the scheduler's count, to the
  // nanosecond, where wait4 would give it only at the end).
  double cpu_seconds() const;

 private:
  void keep_output(const char* text, long n);

  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  // output read past the last whole line
};

double median(std::vector<double> v);

// The workbench to measure: KERU_BENCH_PROGRAM, else the one built with the benchmark.
std::string workbench_program(const char* built);
