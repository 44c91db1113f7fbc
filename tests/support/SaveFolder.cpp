/*
 * Prepares a save folder through the SQLite store, which is closed when the writing function
 * returns.
 */
#include "support/SaveFolder.h"

#include <gtest/gtest.h>

#include "platform/sqlite/SqliteSaveStore.h"

namespace testsupport {

void WriteSaveFolder(const std::filesystem::path& saveDir, const std::function<void(SaveStore&)>& fill) {
  std::filesystem::create_directories(saveDir);
  auto store = SqliteSaveStore::Open(saveDir.string());
  // On failure this returns from the helper only: fill is skipped and the caller carries on.
  ASSERT_NE(store, nullptr) << "cannot open a save store in " << saveDir;
  fill(*store);
}

void SeedFinishedTutorial(const std::filesystem::path& saveDir) {
  WriteSaveFolder(saveDir, [](SaveStore& s) { s.SaveBool("Guide", true); });
}

}  // namespace testsupport
