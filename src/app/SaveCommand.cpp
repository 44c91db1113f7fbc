#include "app/SaveCommand.h"

#include <cctype>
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
  if (!SqliteSaveStore::Exists(saveDir)) {
    out << "No save store at " << path << "; nothing to reset.\n";
    return 0;
  }
  if (!yes) {
    out << "Delete all progress saved in " << path << "? [y/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    std::string word;
    for (char c : answer)
      if (!std::isspace(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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
