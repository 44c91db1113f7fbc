#pragma once
// Save folders for tests of the executable: a store written through the real SQLite backend before
// the game is started on the folder.

#include <filesystem>
#include <functional>

class SaveStore;

namespace testsupport {

/// Opens (creating) the store in `saveDir`, lets `fill` write to it and closes it again.
void WriteSaveFolder(const std::filesystem::path& saveDir, const std::function<void(SaveStore&)>& fill);
/// A save folder of a player who has been through the first-run tutorial ("Guide" true).
void SeedFinishedTutorial(const std::filesystem::path& saveDir);

}  // namespace testsupport
