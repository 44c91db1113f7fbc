#include "engine/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string SaveFolderLock::FilePath(const std::string& saveDir) {
  return (std::filesystem::path(saveDir) / "save.lock").string();
}

std::unique_ptr<SaveFolderLock> SaveFolderLock::TryAcquire(const std::string& saveDir, Outcome& outcome,
                                                           std::string* why) {
  const std::string path = FilePath(saveDir);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock works on a descriptor opened for reading too, so a lock file that may not be written still
  // serves on a folder whose store is read-only.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    outcome = Outcome::Unavailable;
    if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    outcome = err == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
    if (why)
      *why = err == EWOULDBLOCK ? "another process holds " + path : "cannot lock " + path + ": " + std::strerror(err);
    return nullptr;
  }
  outcome = Outcome::Held;
  return std::unique_ptr<SaveFolderLock>(new SaveFolderLock(fd));
}

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}
