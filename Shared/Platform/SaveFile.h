// The one way every file the programs rewrite reaches the disk. A save is all or nothing:
// the new bytes go into a temporary file beside the file's real place (a symbolic link is
// followed to its target, which is replaced while the link stays; in a folder others may
// write into, only a link of the user's own or of the folder's owner is followed, and a
// save through another fails with EACCES), take the mode of the file they replace, reach
// the disk (file synced before the rename, folder after it) and are renamed over the old
// file. A save that fails leaves the old file as it was and no
// temporary file behind. A save that was killed leaves its temporary file; the next save of
// the same file removes it (and every other one no running save holds locked).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// A file being saved: write through stream(), then commit(). Destroyed without a commit,
// the temporary file goes and the old file stays.
class FileSave {
 public:
  explicit FileSave(const std::string& path);
  ~FileSave();
  FileSave(const FileSave&) = delete;
  FileSave& operator=(const FileSave&) = delete;

  // The temporary file, open for writing and reading; null when it could not be made.
  std::FILE* stream() const { return stream_; }
  // Replaces the target with what was written. False when anything failed (the old file
  // then stays and the temporary file is gone); error() tells why.
  bool commit();
  // The file that is replaced: the final target of a link, else the path as given.
  const std::string& target() const { return target_; }
  // The system error number of the first failure, 0 while there is none.
  int error() const { return error_; }

 private:
  void fail(int error);
  void release_lock();
  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  int lock_ = -1;  // holds the temporary file's lock until the rename
  int mode_ = 0;
  int error_ = 0;
};

// Removes what saves of the file at path that were killed left behind (their temporary
// files), before anything of a new one is written: a save that will be refused (a download
// whose length is too large) removes them all the same.
void remove_left_temporaries(const std::string& path);

// Saves bytes as the whole file at path as above. False when it failed; errno then holds
// the reason.
bool save_file(const std::string& path, std::string_view bytes);

// A file that grows by whole pieces, as a log does: each piece reaches the file whole or
// not at all. Started afresh, the file is replaced only by the first piece, as a save
// replaces it, so that a log that cannot be written leaves the one before it; otherwise the
// pieces go at the end of what is there. Only a plain file is written.
class FileAppend {
 public:
  FileAppend(const std::string& path, bool afresh);
  ~FileAppend();
  FileAppend(const FileAppend&) = delete;
  FileAppend& operator=(const FileAppend&) = delete;

  // False when the piece could not be written whole: the file is then as it was before it,
  // error() says why, and no later piece is written.
  bool append(std::string_view bytes);
  // The system error number of the failure, 0 while there is none.
  int error() const { return error_; }

 private:
  std::string path_;
  bool afresh_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace platform
