#pragma once
// The `save show` and `save reset` commands.

#include <iosfwd>
#include <string>

/// Prints every stored key as `KEY TYPE VALUE`, sorted by key. A missing or unreadable store is reported
/// on `err` and gives 1; the store is never created, repaired or moved by looking at it.
int RunSaveShow(const std::string& saveDir, std::ostream& out, std::ostream& err);

/// Deletes the store (after a y/N question on `in`/`out` unless `yes`). Backups set aside earlier are
/// kept. 0 when the store is gone afterwards (also when there was none), 1 when the answer was no or
/// a file could not be removed.
int RunSaveReset(const std::string& saveDir, bool yes, std::istream& in, std::ostream& out);
