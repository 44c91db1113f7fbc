/*
 * Blocks writes to a folder until the destructor lifts the block, by a means chosen on the
 * effective user, since root ignores permission bits.
 */
#include "support/ReadOnlyFolder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

ReadOnlyFolder::~ReadOnlyFolder() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  ::chmod(folder_.c_str(), 0755);
}

bool ReadOnlyFolder::Make() {
  if (::geteuid() == 0) {
    // Copied first, because the mount hides the folder's own files.
    const fs::path copy = folder_.string() + ".copy";
    fs::remove_all(copy);
    fs::copy(folder_, copy, fs::copy_options::recursive);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=4m") != 0) return false;
    // Set at once, so the destructor unmounts even when a later step fails.
    mounted_ = true;
    for (const auto& e : fs::directory_iterator(copy)) fs::copy(e.path(), folder_ / e.path().filename());
    fs::remove_all(copy);
    // Read-only comes last, as the copying needs a writable mount.
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  for (const auto& e : fs::directory_iterator(folder_)) ::chmod(e.path().c_str(), 0444);
  ::chmod(folder_.c_str(), 0555);
  return ::access(folder_.c_str(), W_OK) != 0;
}

}  // namespace testsupport
