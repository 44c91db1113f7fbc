#pragma once
// A fixed heap for SQLite, so that reading and writing the save store in play costs the process no
// heap allocation. SQLite's memory calls are served from one static arena cut into power-of-two
// blocks (32 bytes to 1 MiB, an 8-byte header each) with a free list per size; a block is handed
// back to its list when freed and never returned to the system. The arena is reserved, not touched,
// until a block is first cut from it, so only what the store really uses is resident. A request that
// is larger than the largest block, or that finds the arena spent, falls back to malloc: SQLite never
// sees a failure because of the arena.
//
// Install() must run before the process's first other SQLite call; later it leaves SQLite's own
// allocator in place (and says so by returning false).

#include <cstddef>
#include <cstdint>
#include <mutex>

class SqliteHeap {
 public:
  /// Bytes of the process-wide arena behind Install(): the store's page cache, statements and
  /// connections with room to spare.
  static constexpr size_t kArenaBytes = 4u << 20;

  /// An arena over `bytes` at `base` (8-byte aligned, alive as long as the heap).
  SqliteHeap(unsigned char* base, size_t bytes) : base_(base), size_(bytes) {}
  SqliteHeap(const SqliteHeap&) = delete;
  SqliteHeap& operator=(const SqliteHeap&) = delete;

  /// Puts SQLite on the process-wide arena. True when SQLite now allocates from it; false when
  /// SQLite was already initialised (it then keeps its own allocator). Safe to call repeatedly.
  static bool Install();
  /// The process-wide arena (for its figures).
  static SqliteHeap& Process();

  /// SQLite's contract: 8-byte aligned memory of at least `n` bytes, null only when malloc fails.
  void* Alloc(size_t n);
  void Free(void* p);
  /// Contents are kept up to the smaller of the two sizes.
  void* Realloc(void* p, size_t n);
  /// The usable bytes of a block from Alloc (at least what was asked).
  size_t Size(const void* p) const;
  /// What Alloc(n) would give: the usable bytes of the block size that serves `n`.
  static size_t Roundup(size_t n);

  /// Arena bytes cut into blocks (free or in use), and blocks that went to malloc instead.
  size_t CutBytes() const;
  size_t FallbackCount() const;

 private:
  static constexpr int kMinShift = 5;   // 32-byte blocks
  static constexpr int kMaxShift = 20;  // 1 MiB blocks
  static constexpr int kClasses = kMaxShift - kMinShift + 1;
  static constexpr size_t kHeader = 8;
  /// Header tag of a malloc'ed block; the usable size follows in the low bits.
  static constexpr uint64_t kFallbackTag = uint64_t{1} << 63;

  struct FreeBlock {
    FreeBlock* next;
  };
  static int ClassOf(size_t n);
  void* Cut(int cls);

  unsigned char* base_;
  size_t size_;
  size_t used_ = 0;
  size_t fallbacks_ = 0;
  FreeBlock* free_[kClasses] = {};
  mutable std::mutex mutex_;
};
