/*
 * Serves SQLite's memory calls through plain functions that forward to the one heap of Process().
 * Alloc picks a size class and lets Cut reuse a freed block or carve a new one, and turns to
 * malloc when neither works. The eight bytes before each returned pointer tell Free and Size where
 * the block came from and how large it is. One mutex guards the free lists and counters; malloc
 * and free run outside it.
 */
#include "platform/sqlite/SqliteHeap.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace {

alignas(16) unsigned char gArena[SqliteHeap::kArenaBytes];

void* MemAlloc(int n) { return SqliteHeap::Process().Alloc(n > 0 ? static_cast<size_t>(n) : 0); }
void MemFree(void* p) { SqliteHeap::Process().Free(p); }
void* MemRealloc(void* p, int n) { return SqliteHeap::Process().Realloc(p, n > 0 ? static_cast<size_t>(n) : 0); }
int MemSize(void* p) { return static_cast<int>(SqliteHeap::Process().Size(p)); }
int MemRoundup(int n) { return static_cast<int>(SqliteHeap::Roundup(n > 0 ? static_cast<size_t>(n) : 0)); }
int MemInit(void*) { return SQLITE_OK; }
void MemShutdown(void*) {}

}  // namespace

SqliteHeap& SqliteHeap::Process() {
  static SqliteHeap heap(gArena, sizeof gArena);
  return heap;
}

bool SqliteHeap::Install() {
  // The first result is kept, because sqlite3_config refuses changes once SQLite is initialised
  // and a repeated call would then report failure.
  static const bool installed = [] {
    static const sqlite3_mem_methods methods = {MemAlloc,   MemFree, MemRealloc,  MemSize,
                                                MemRoundup, MemInit, MemShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  return installed;
}

// The header counts towards the block: 24 bytes fit class 0 (32), while 25 need 33 and go to class
// 1 (64). Gives -1 when even the largest block is too small.
int SqliteHeap::ClassOf(size_t n) {
  const size_t block = n + kHeader;
  for (int c = 0; c < kClasses; ++c)
    if (block <= (size_t{1} << (kMinShift + c))) return c;
  return -1;
}

size_t SqliteHeap::Roundup(size_t n) {
  const int c = ClassOf(n);
  return c < 0 ? (n + 7) & ~size_t{7} : (size_t{1} << (kMinShift + c)) - kHeader;
}

// The caller must hold mutex_. A reused block still carries its class in the header, so only a
// fresh one has it written.
void* SqliteHeap::Cut(int cls) {
  if (FreeBlock* b = free_[cls]) {
    free_[cls] = b->next;
    return b;
  }
  const size_t block = size_t{1} << (kMinShift + cls);
  if (size_ - used_ < block) return nullptr;
  unsigned char* p = base_ + used_;
  used_ += block;
  auto* header = reinterpret_cast<uint64_t*>(p);
  *header = static_cast<uint64_t>(cls);
  return p + kHeader;
}

void* SqliteHeap::Alloc(size_t n) {
  const int cls = ClassOf(n);
  if (cls >= 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (void* p = Cut(cls)) return p;
  }
  const size_t usable = (n + 7) & ~size_t{7};
  auto* raw = static_cast<uint64_t*>(std::malloc(usable + kHeader));
  if (!raw) return nullptr;
  *raw = kFallbackTag | usable;
  std::lock_guard<std::mutex> lock(mutex_);
  ++fallbacks_;
  return raw + 1;
}

void SqliteHeap::Free(void* p) {
  if (!p) return;
  uint64_t* header = static_cast<uint64_t*>(p) - 1;
  if (*header & kFallbackTag) {
    std::free(header);
    return;
  }
  const auto cls = static_cast<int>(*header);
  std::lock_guard<std::mutex> lock(mutex_);
  // The header stays in place for the block's next use; the link lives in the usable bytes.
  auto* b = static_cast<FreeBlock*>(p);
  b->next = free_[cls];
  free_[cls] = b;
}

// Takes no lock, since a block's header does not change between Alloc and Free.
size_t SqliteHeap::Size(const void* p) const {
  if (!p) return 0;
  const uint64_t header = *(static_cast<const uint64_t*>(p) - 1);
  if (header & kFallbackTag) return static_cast<size_t>(header & ~kFallbackTag);
  return (size_t{1} << (kMinShift + static_cast<int>(header))) - kHeader;
}

void* SqliteHeap::Realloc(void* p, size_t n) {
  if (!p) return Alloc(n);
  const size_t have = Size(p);
  if (n <= have) return p;
  void* q = Alloc(n);
  // The old block stays valid and still belongs to the caller, as realloc's contract requires.
  if (!q) return nullptr;
  std::memcpy(q, p, have < n ? have : n);
  Free(p);
  return q;
}

size_t SqliteHeap::CutBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

size_t SqliteHeap::FallbackCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fallbacks_;
}
