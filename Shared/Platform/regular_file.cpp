#include "Platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::FILE* refuse(ReadRefusal* refusal, ReadRefusal why, int error) {
  if (refusal) *refusal = why;
  errno = error;
  return nullptr;
}

// The open flags of a C mode; -1 for a mode fopen would not take.
int open_flags(const char* mode) {
  if (!mode || !*mode) return -1;
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': return update ? O_RDWR : O_RDONLY;
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

}  // namespace

std::FILE* open_regular_file(const std::string& path, ReadRefusal* refusal, const char* mode) {
  if (refusal) *refusal = ReadRefusal::none;
  const int flags = open_flags(mode);
  if (flags < 0) return refuse(refusal, ReadRefusal::cannot_open, EINVAL);
  // Something that is there and no regular file is refused before it is opened: opening a
  // FIFO for writing, or a device with O_TRUNC, already acts on it.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(refusal, ReadRefusal::not_regular, EINVAL);
  // A file with no write bit for anyone is read-only for whoever runs the program, root too,
  // whom the system would let truncate it: the mode is the owner's word, as a save keeps it.
  if ((flags & (O_WRONLY | O_RDWR)) != 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    return refuse(refusal, ReadRefusal::cannot_open, EACCES);
  // Without blocking, in case the name was swapped for a FIFO meanwhile; the flag is
  // cleared once the file is known to be a regular one.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return refuse(refusal, errno == ENXIO ? ReadRefusal::not_regular : ReadRefusal::cannot_open, errno);
  struct stat opened {};
  if (fstat(fd, &opened) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(refusal, ReadRefusal::cannot_open, error);
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    return refuse(refusal, ReadRefusal::not_regular, EINVAL);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode);
  if (!file) {
    const int error = errno;
    ::close(fd);
    return refuse(refusal, ReadRefusal::cannot_open, error);
  }
  return file;
}

bool read_regular_file(const std::string& path, std::string& bytes, ReadRefusal* refusal) {
  bytes.clear();
  std::FILE* file = open_regular_file(path, refusal);
  if (!file) return false;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    bytes.clear();
    if (refusal) *refusal = ReadRefusal::read_failed;
    errno = error ? error : EIO;
    return false;
  }
  return true;
}

}  // namespace platform
