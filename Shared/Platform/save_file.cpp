#include "Platform/SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links as the system itself follows in one path.
constexpr int most_link_hops = 40;

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a save must replace: the last target of a chain of links (which need not exist
// yet), else the path itself. Empty with errno set when the chain does not end.
std::string link_target(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop <= most_link_hops; ++hop) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char text[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), text, sizeof text);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof text)) return {};
    const std::string link(text, static_cast<std::size_t>(n));
    p = link.front() == '/' ? link : folder_of(p) + "/" + link;
  }
  errno = ELOOP;
  return {};
}

// The mode a new file gets when it is made the usual way.
int new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~static_cast<int>(mask);
}

bool sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder; the rename has happened all the same.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

}  // namespace

FileSave::FileSave(const std::string& path) {
  if (path.empty() || path.back() == '/') {
    fail(EISDIR);
    return;
  }
  target_ = link_target(path);
  if (target_.empty()) {
    target_ = path;
    fail(errno);
    return;
  }
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) {
    // Only a plain file is replaced: a folder, device or pipe of that name is not ours.
    if (!S_ISREG(st.st_mode)) {
      fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
      return;
    }
    mode_ = static_cast<int>(st.st_mode & 07777);
  } else {
    mode_ = new_file_mode();
  }
  temporary_ = folder_of(target_) + "/." + name_of(target_) + ".keru-save-XXXXXX";
  const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    temporary_.clear();
    fail(reason);
    return;
  }
  if (fchmod(fd, static_cast<mode_t>(mode_)) != 0 || !(stream_ = fdopen(fd, "w+b"))) {
    const int reason = errno;
    close(fd);
    fail(reason);
  }
}

FileSave::~FileSave() {
  if (stream_ || !temporary_.empty()) fail(error_ ? error_ : ECANCELED);
}

void FileSave::fail(int error) {
  if (!error_) error_ = error ? error : EIO;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool FileSave::commit() {
  if (!stream_) {
    errno = error_ ? error_ : EBADF;
    return false;
  }
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  ok = ok && fsync(fileno(stream_)) == 0;
  int reason = ok ? 0 : errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (ok && !closed) reason = errno;
  ok = ok && closed && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    if (!reason) reason = errno;
    fail(reason);
    errno = error_;
    return false;
  }
  temporary_.clear();
  if (!sync_folder(folder_of(target_))) {
    error_ = errno;
    return false;
  }
  return true;
}

bool save_file(const std::string& path, std::string_view bytes) {
  int reason = 0;
  {
    FileSave save(path);
    if (!save.stream()) {
      reason = save.error();
    } else if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), save.stream()) != bytes.size()) {
      reason = errno ? errno : EIO;
    } else if (save.commit()) {
      return true;
    } else {
      reason = save.error();
    }
  }
  errno = reason;
  return false;
}

}  // namespace platform
