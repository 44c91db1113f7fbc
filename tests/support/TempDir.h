#pragma once
// A fresh folder under the system's temp folder, removed with everything in it when the object goes
// (unless ML_TEST_KEEP=1 is set, to look at what a test wrote).

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  /// `stem` starts the folder's name, to tell the tests' folders apart.
  explicit TempDir(std::string_view stem);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

/// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& p);

/// `p` in single quotes for a shell command line (the temp folders hold no quote).
std::string Quoted(const std::filesystem::path& p);

}  // namespace testsupport
