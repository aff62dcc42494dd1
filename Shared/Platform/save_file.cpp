#include "Platform/SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links as the system itself follows in one path.
constexpr int most_link_hops = 40;
// The letters or digits mkostemp puts at the end of a save's temporary name.
constexpr std::size_t temporary_suffix_length = 6;
// New temporary names tried while a clean-up of another save takes the ones made.
constexpr int most_temporary_tries = 8;

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the link at path may be followed. In a folder that others may write into, a link
// another user made could send the user's write over a file of the user's that it names:
// such a link is followed only when the user or the folder's owner made it, the rule the
// system itself keeps in sticky folders that everybody may write into, where this walk,
// which follows the links itself, would else go past it.
bool followable_link(const std::string& path, const struct stat& link) {
  struct stat folder {};
  if (stat(folder_of(path).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// The path a save must replace: the last target of a chain of links (which need not exist
// yet), else the path itself. Empty with errno set when the chain does not end, or leads
// through a link that may not be followed (EACCES, as the system says of such a link).
std::string link_target(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop <= most_link_hops; ++hop) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (!followable_link(p, st)) {
      errno = EACCES;
      return {};
    }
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

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// How the names of a save's temporary files beside the file named target_name begin. The
// target's name is cut where the whole would be longer than a name may be: a file whose own
// name is near that length is saved all the same (another target that begins alike shares
// the clean-up of killed saves, which only ever removes files no running save holds).
std::string temporary_prefix(const std::string& target_name) {
  constexpr const char* mark = ".keru-save-";
  const std::size_t room = NAME_MAX - temporary_suffix_length - 1 - std::strlen(mark);
  return "." + target_name.substr(0, room) + mark;
}

// Whether a name is one that a save makes: the prefix and the six letters or digits of
// mkostemp.
bool temporary_of(const char* entry, const std::string& prefix) {
  const std::size_t length = std::strlen(entry);
  if (length != prefix.size() + temporary_suffix_length || std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
    return false;
  for (const char* c = entry + prefix.size(); *c; ++c)
    if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

// A save holds a lock on its temporary file from its making to its rename; a save that was
// killed holds none any more (the system drops the locks of an ended process). So a
// temporary file of the same target that can be locked is left over from a save that will
// never finish, and goes; one that cannot be locked belongs to a save running now.
void remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    if (!temporary_of(entry->d_name, prefix)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // Removed by name only while the name is still the file locked: a save that renamed it
    // meanwhile has made it the target.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && same_file(held, named))
      unlink(path.c_str());
    close(fd);
  }
  closedir(listing);
}

// Makes the temporary file under a new name and locks it: the descriptor, or -1 with errno
// set. A name that a clean-up took between its making and the lock is given up for another.
int make_locked_temporary(const std::string& pattern, std::string& name) {
  for (int attempt = 0; attempt < most_temporary_tries; ++attempt) {
    name = pattern;
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat made {};
    struct stat named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &made) == 0 && lstat(name.c_str(), &named) == 0 &&
        same_file(made, named))
      return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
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
    // A file its owner made read-only is kept, as the system keeps it from others: the rename
    // beside it would replace it whatever its mode says. The mode bits decide, not access(),
    // which lets root write anything and would take the owner's protection from a root run.
    if ((st.st_mode & 0222) == 0) {
      fail(EACCES);
      return;
    }
    if (access(target_.c_str(), W_OK) != 0) {
      fail(errno);
      return;
    }
    mode_ = static_cast<int>(st.st_mode & 07777);
  } else {
    mode_ = new_file_mode();
  }
  const std::string folder = folder_of(target_);
  const std::string prefix = temporary_prefix(name_of(target_));
  remove_stale_temporaries(folder, prefix);
  const int fd = make_locked_temporary(folder + "/" + prefix + std::string(temporary_suffix_length, 'X'), temporary_);
  if (fd < 0) {
    const int reason = errno;
    temporary_.clear();
    fail(reason);
    return;
  }
  // The lock lives on this second descriptor until the rename is done: closing the stream
  // before the rename must not let a clean-up take the finished file.
  lock_ = dup(fd);
  if (lock_ < 0 || fchmod(fd, static_cast<mode_t>(mode_)) != 0 || !(stream_ = fdopen(fd, "w+b"))) {
    const int reason = errno;
    close(fd);
    fail(reason);
  }
}

FileSave::~FileSave() {
  if (stream_ || !temporary_.empty()) fail(error_ ? error_ : ECANCELED);
  release_lock();
}

void FileSave::fail(int error) {
  if (!error_) error_ = error ? error : EIO;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  release_lock();
}

void FileSave::release_lock() {
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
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
  release_lock();
  if (!sync_folder(folder_of(target_))) {
    error_ = errno;
    return false;
  }
  return true;
}

void remove_left_temporaries(const std::string& path) {
  remove_stale_temporaries(folder_of(path), temporary_prefix(name_of(path)));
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

FileAppend::FileAppend(const std::string& path, bool afresh) : path_(path), afresh_(afresh) {
  if (afresh_) return;
  // The links are followed as a save follows them, the last name opened as it stands.
  const std::string target = link_target(path_);
  fd_ = target.empty()
            ? -1
            : open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st {};
  if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd_);
    fd_ = -1;
    errno = EINVAL;
  }
  if (fd_ < 0) error_ = errno;
}

FileAppend::~FileAppend() {
  if (fd_ >= 0) close(fd_);
}

bool FileAppend::append(std::string_view bytes) {
  if (error_) return false;
  if (afresh_) {
    if (!save_file(path_, bytes)) {
      error_ = errno;
      return false;
    }
    afresh_ = false;
    fd_ = open(link_target(path_).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    return true;
  }
  struct stat before {};
  if (fstat(fd_, &before) != 0) {
    error_ = errno;
    return false;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    error_ = n < 0 ? errno : EIO;
    // What reached the file of this piece goes again: the file ends where it ended. Should
    // even that fail, the piece's failure is still the one the writer reports.
    [[maybe_unused]] const int cut_back = ftruncate(fd_, before.st_size);
    close(fd_);
    fd_ = -1;
    errno = error_;
    return false;
  }
  return true;
}

}  // namespace platform
