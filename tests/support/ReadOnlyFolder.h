#pragma once
// A folder made readable but not writable for a test: as root a read-only tmpfs mounted over it,
// holding a copy of what it held; otherwise its and its files' write permission taken away. Undone
// when the object goes.

#include <filesystem>

namespace testsupport {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  /// False when neither way stops this process writing there (the caller then skips).
  bool Make();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace testsupport
