#pragma once
// The `save show` and `save reset` commands.

#include <iosfwd>
#include <memory>
#include <string>

#include "engine/SaveFolderLock.h"

/// Prints every stored key as `KEY TYPE VALUE`, sorted by key. A missing or unreadable store is reported
/// on `err` and gives 1; the store is never created, repaired or moved by looking at it.
int RunSaveShow(const std::string& saveDir, std::ostream& out, std::ostream& err);

/// Deletes the store (after a y/N question on `in`/`out` unless `yes`). Backups set aside earlier are
/// kept. 0 when the store is gone afterwards (also when there was none), 1 when the answer was no, a
/// running game holds the folder, or a file could not be removed.
int RunSaveReset(const std::string& saveDir, bool yes, std::istream& in, std::ostream& out);

/// Takes the save folder for a running game (creating the folder). Null when another process holds it:
/// then a message naming the folder is on `err`, and the game must exit 1. A folder that offers no lock
/// at all (read-only, no lock file) is left unlocked: nothing can be written there anyway.
std::unique_ptr<SaveFolderLock> HoldSaveFolder(const std::string& saveDir, std::ostream& err, bool& busy);
