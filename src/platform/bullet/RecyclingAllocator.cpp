/*
 * Serves a request from a list of freed blocks of its size class, and from malloc when that list
 * is empty or the size exceeds the largest class. The class index is written in front of the
 * pointer handed out, so a free finds its list without knowing the size. One spin lock guards the
 * lists and their counts. Blocks that belong to a class stay in the lists and are never returned
 * to the heap.
 */
#include "platform/bullet/RecyclingAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHeader = 16;  // keeps the returned block 16-aligned; holds the size class
constexpr int kClassCount = 9;  // 32 .. 8192 bytes
constexpr size_t kClassSize[kClassCount] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};

struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* g_free[kClassCount] = {};
size_t g_freeCount[kClassCount] = {};
std::atomic<uint64_t> g_heapAllocations{0};
std::atomic_flag g_allocLock = ATOMIC_FLAG_INIT;

struct AllocLock {
  AllocLock() {
    while (g_allocLock.test_and_set(std::memory_order_acquire)) {}
  }
  ~AllocLock() { g_allocLock.clear(std::memory_order_release); }
};

// The header counts towards the class: 16 bytes make 32 and fit class 0, 17 need class 1, and
// anything above 8176 yields kClassCount, meaning no class.
int ClassOf(size_t size) {
  const size_t total = size + kHeader;
  int cls = 0;
  while (cls < kClassCount && kClassSize[cls] < total) ++cls;
  return cls;
}

void* RecyclingAlloc(size_t size) {
  const size_t total = size + kHeader;
  const int cls = ClassOf(size);
  unsigned char* raw = nullptr;
  if (cls < kClassCount) {
    AllocLock lock;
    if (FreeBlock* b = g_free[cls]) {
      g_free[cls] = b->next;
      --g_freeCount[cls];
      raw = reinterpret_cast<unsigned char*>(b);
    }
  }
  if (!raw) {
    // Runs after the lock is released, so other threads do not spin during malloc. The full class
    // size is taken, since the block may later serve a larger request of its class.
    raw = static_cast<unsigned char*>(std::malloc(cls < kClassCount ? kClassSize[cls] : total));
    if (!raw) throw std::bad_alloc();
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  // Written on every handout, because the link of a waiting block overlays the tag.
  const int32_t tag = cls;
  std::memcpy(raw, &tag, sizeof(tag));
  return raw + kHeader;
}

void RecyclingFree(void* p) {
  if (!p) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
  int32_t cls;
  std::memcpy(&cls, raw, sizeof(cls));
  if (cls < 0 || cls >= kClassCount) {
    std::free(raw);
    return;
  }
  AllocLock lock;
  auto* b = reinterpret_cast<FreeBlock*>(raw);
  b->next = g_free[cls];
  g_free[cls] = b;
  ++g_freeCount[cls];
}

const bool g_installed = [] {
  btAlignedAllocSetCustom(RecyclingAlloc, RecyclingFree);
  return true;
}();

}  // namespace

namespace mlbullet {
uint64_t RecyclingHeapAllocations() {
  (void)g_installed;
  return g_heapAllocations.load(std::memory_order_relaxed);
}

void RecyclingReserve(std::initializer_list<RecyclingNeed> needs) {
  // Needs of 100 bytes times 3 and 60 bytes times 2 both land in the 128-byte class, so want[2]
  // becomes 5. Oversized needs are skipped, as they are never pooled.
  size_t want[kClassCount] = {};
  for (const RecyclingNeed& n : needs)
    if (const int cls = ClassOf(n.bytes); cls < kClassCount) want[cls] += n.count;
  AllocLock lock;
  for (int cls = 0; cls < kClassCount; ++cls)
    while (g_freeCount[cls] < want[cls]) {
      auto* b = static_cast<FreeBlock*>(std::malloc(kClassSize[cls]));
      if (!b) throw std::bad_alloc();
      g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
      b->next = g_free[cls];
      g_free[cls] = b;
      ++g_freeCount[cls];
    }
}
}  // namespace mlbullet
