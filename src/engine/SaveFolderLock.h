#pragma once
// One running game per save folder: an exclusive advisory lock (flock) on `save.lock` beside
// `save.db`, held for as long as the object lives. The kernel drops it when the process ends, however it
// ends, so a killed game never leaves the folder locked.

#include <memory>
#include <string>

class SaveFolderLock {
 public:
  enum class Outcome {
    Held,         // this process holds the folder
    Busy,         // another process holds it
    Unavailable,  // no lock file can be had (a read-only folder without one): nobody can write there
  };

  /// Tries once, without waiting. The lock object is non-null only for Held; `why` says what failed.
  static std::unique_ptr<SaveFolderLock> TryAcquire(const std::string& saveDir, Outcome& outcome,
                                                    std::string* why = nullptr);
  /// `<saveDir>/save.lock`.
  static std::string FilePath(const std::string& saveDir);

  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

 private:
  explicit SaveFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};
