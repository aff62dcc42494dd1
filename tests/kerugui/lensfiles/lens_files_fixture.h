// The lens-entry fixture with the file commands installed, a scratch folder, and the lens
// written and read as file text.
#pragma once

#include <string>
#include <vector>

#include "lens_entry_fixture.h"

class lens_files_test : public lens_entry_test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The lens as a file would hold it, header line included.
  static std::string lens_text();
  // The rows of lens_text() after the header, one string each.
  static std::vector<std::string> rows();
  // Writes text into the scratch folder under name and returns its path.
  std::string write_file(const std::string& name, const std::string& text) const;
  // Reads the lens file at path: the reader's status.
  static int read_path(const std::string& path);
  // A save that fails leaves no trace: Lens_file, the modified state and the folder
  // (no temporary file) stay as they were.
  void expect_failed_save_kept_everything(const std::string& lens_file);
  std::string folder_;
};
