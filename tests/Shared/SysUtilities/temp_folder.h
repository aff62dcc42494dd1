#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keru-sysutil-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(m_Path); }

  const std::filesystem::path& Path() const { return m_Path; }
  std::wstring Wide(const std::string& name = "") const {
    const std::string full = name.empty() ? m_Path.string() : (m_Path / name).string();
    return std::wstring(full.begin(), full.end());
  }
  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(m_Path / name, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path m_Path;
};
