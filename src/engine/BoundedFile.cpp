#include "engine/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

/// Opens without waiting (O_NONBLOCK: a FIFO with no writer or reader opens, or fails, at once) and
/// keeps the descriptor only when it is a regular file.
int OpenRegular(const std::string& path, int flags, FileRead& why, int& err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    err = errno;
    why = errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
    why = FileRead::NotAFile;
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = errno;
    why = errno == ENOENT ? FileRead::Missing : (errno == ENXIO ? FileRead::NotAFile : FileRead::Unreadable);
    return -1;
  }
  // Checked again on what was opened: the path may have been swapped since the first look.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err = EINVAL;
    why = FileRead::NotAFile;
    return -1;
  }
  // Regular files never block; reads and writes go back to the ordinary mode.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  why = FileRead::Ok;
  return fd;
}

}  // namespace

std::string DescribeFileRead(FileRead r, size_t maxBytes) {
  switch (r) {
    case FileRead::Ok: return "";
    case FileRead::Missing: return "it does not exist";
    case FileRead::NotAFile: return "it is not a file";
    case FileRead::TooLarge: return "it is larger than " + std::to_string(maxBytes) + " bytes";
    case FileRead::Unreadable: return "it cannot be read";
  }
  return "it cannot be read";
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out) {
  out.clear();
  FileRead why = FileRead::Ok;
  int err = 0;
  const int fd = OpenRegular(path, O_RDONLY, why, err);
  if (fd < 0) return why;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = FileRead::Unreadable;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > maxBytes) {
      why = FileRead::TooLarge;
      break;
    }
  }
  ::close(fd);
  if (why != FileRead::Ok) out.clear();
  return why;
}

int OpenRegularForAppend(const std::string& path, int& err) {
  FileRead why = FileRead::Ok;
  int fd = OpenRegular(path, O_WRONLY | O_APPEND, why, err);
  if (fd >= 0 || why != FileRead::Missing) return fd;
  // Absent: created here, and never through a symlink or over something that appeared meanwhile.
  fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return OpenRegular(path, O_WRONLY | O_APPEND, why, err);
  if (fd < 0) err = errno;
  return fd;
}
