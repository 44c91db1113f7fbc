/*
 * Shows or deletes the save store of a folder, and takes the lock that keeps a folder to one
 * running game. A reset checks that the store exists, takes the lock, asks, and only then deletes.
 */
#include "app/SaveCommand.h"

#include <cctype>
#include <filesystem>
#include <istream>
#include <ostream>

#include "platform/sqlite/SqliteSaveStore.h"

int RunSaveShow(const std::string& saveDir, std::ostream& out, std::ostream& err) {
  std::string why;
  std::unique_ptr<SqliteSaveStore> store = SqliteSaveStore::OpenExisting(saveDir, &why);
  if (!store) {
    err << "save show: " << why << '\n';
    return 1;
  }
  WriteSaveEntries(store->Entries(), out);
  return 0;
}

int RunSaveReset(const std::string& saveDir, bool yes, std::istream& in, std::ostream& out) {
  const std::string path = SqliteSaveStore::FilePath(saveDir);
  // Comes before the lock because HoldSaveFolder creates the folder, which a reset with nothing to
  // delete should not do.
  if (!SqliteSaveStore::Exists(saveDir)) {
    out << "No save store at " << path << "; nothing to reset.\n";
    return 0;
  }
  bool busy = false;
  // Held until the function returns, so it covers both the wait for an answer and the deletion.
  std::unique_ptr<SaveFolderLock> lock = HoldSaveFolder(saveDir, out, busy);
  if (busy) return 1;
  if (!yes) {
    out << "Delete all progress saved in " << path << "? [y/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    std::string word;
    // Drops whitespace anywhere and lowers case, so " Yes" with a trailing carriage return counts
    // as "yes". End of input leaves an empty word, which means no.
    for (char c : answer)
      if (!std::isspace(static_cast<unsigned char>(c)))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer = word;
    if (answer != "y" && answer != "yes") {
      out << "Nothing deleted.\n";
      return 1;
    }
  }
  std::string why;
  if (!SqliteSaveStore::Delete(saveDir, &why)) {
    out << "save reset: " << why << '\n';
    return 1;
  }
  out << "Deleted the save store " << path << ".\n";
  return 0;
}

std::unique_ptr<SaveFolderLock> HoldSaveFolder(const std::string& saveDir, std::ostream& err, bool& busy) {
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);
  SaveFolderLock::Outcome outcome{};
  std::unique_ptr<SaveFolderLock> lock = SaveFolderLock::TryAcquire(saveDir, outcome);
  // Callers must test busy rather than the pointer.
  busy = outcome == SaveFolderLock::Outcome::Busy;
  if (busy)
    err << "mergelanes: the save folder " << saveDir
        << " is in use by another running game; quit that one first (one game per save folder)\n";
  return lock;
}
