#pragma once
// Files the game reads or appends to beside its own store (scene data, scripts, service state):
// only regular files are opened, a read takes at most a stated number of bytes, and nothing here
// ever blocks (a FIFO, a socket or a device in a file's place is refused without being waited on).

#include <cstddef>
#include <string>

enum class FileRead {
  Ok,
  Missing,     // nothing at the path
  NotAFile,    // a folder, a FIFO, a socket or a device (also behind a symlink)
  TooLarge,    // more than the allowed bytes
  Unreadable,  // it exists but cannot be opened or read (permissions, I/O error)
};

/// Why a read failed, in a few words for a message ("it is not a file", ...); empty for Ok.
std::string DescribeFileRead(FileRead r, size_t maxBytes);

/// Reads the whole regular file at `path` into `out` when it holds at most `maxBytes` bytes. Reads at
/// most maxBytes + 1 bytes whatever the file claims, so a file that grows while read is still caught.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out);

/// Opens the regular file at `path` for appending, creating it (mode 0644) when absent. Returns the
/// descriptor, or -1 with `err` set (EINVAL when something other than a regular file is there).
int OpenRegularForAppend(const std::string& path, int& err);
