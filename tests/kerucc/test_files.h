#pragma once
// Scratch folders, files and child processes for the compiler's tests.
#include <cstdint>
#include <string>
#include <vector>

// The stamp message files carry: the build number of the product version.
inline constexpr int32_t stamp = 22257;

// A fresh folder under the system's temporary folder, removed with its contents when
// the object goes.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  const std::string& path() const { return m_path; }
  // Writes a file below the folder, creating its folders; returns its path.
  std::string write(const std::string& relative, const std::string& contents) const;

 private:
  std::string m_path;
};

std::string read_file_text(const std::string& path);
std::vector<uint8_t> read_file_bytes(const std::string& path);
bool file_exists(const std::string& path);
// The names in a folder, sorted: what a run left there (no temporary file, say).
std::vector<std::string> folder_entries(const std::string& folder);

struct program_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program of build/bin with the arguments, in an environment without KEROOT
// and KEDATA unless given in env ("NAME=value").
program_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& env = {});
