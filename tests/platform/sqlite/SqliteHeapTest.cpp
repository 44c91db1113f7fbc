/*
 * Checks a fixed-arena allocator for size, alignment, reuse, fallback and reallocation, then
 * checks that the save store draws its memory from the process-wide heap. The allocator tests each
 * build their own 4096-byte arena, so one test cannot use up another's blocks, while the last test
 * reads counters shared by the whole process.
 */
#include "platform/sqlite/SqliteHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sqlite/SqliteSaveStore.h"

namespace {

// The buffer stands before the heap because members are initialised in declaration order and the
// heap is handed its address and size.
struct SmallArena {
  alignas(16) unsigned char bytes[4096];
  SqliteHeap heap{bytes, sizeof bytes};
  bool Owns(const void* p) const {
    auto* c = static_cast<const unsigned char*>(p);
    return c >= bytes && c < bytes + sizeof bytes;
  }
};

TEST(SqliteHeap, BlocksAreAlignedAndAtLeastTheSizeAsked) {
  SmallArena a;
  for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{24}, size_t{25}, size_t{100}, size_t{1000}}) {
    void* p = a.heap.Alloc(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
    EXPECT_GE(a.heap.Size(p), n) << n;
    EXPECT_EQ(a.heap.Size(p), SqliteHeap::Roundup(n)) << n;
    EXPECT_TRUE(a.Owns(p)) << n;
  }
  EXPECT_EQ(a.heap.FallbackCount(), 0u);
}

TEST(SqliteHeap, AFreedBlockServesTheNextRequestOfItsSize) {
  SmallArena a;
  void* p = a.heap.Alloc(40);
  const size_t cut = a.heap.CutBytes();
  a.heap.Free(p);
  void* q = a.heap.Alloc(50);  // same 64-byte block size
  EXPECT_EQ(q, p);
  EXPECT_EQ(a.heap.CutBytes(), cut);
}

TEST(SqliteHeap, SpentArenaAndHugeRequestsFallBackToMalloc) {
  SmallArena a;
  std::vector<void*> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(a.heap.Alloc(1000));  // 1 KiB blocks: 4 fit
  for (void* p : blocks) {
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 1000);  // every block is writable over its whole size
  }
  // A 1000-byte request takes 1024 bytes, so four fill the 4096-byte arena exactly and the other
  // four of the eight are counted as fallbacks.
  EXPECT_EQ(a.heap.FallbackCount(), 4u);
  void* huge = a.heap.Alloc(2u << 20);
  ASSERT_NE(huge, nullptr);
  EXPECT_FALSE(a.Owns(huge));
  EXPECT_GE(a.heap.Size(huge), size_t{2} << 20);
  a.heap.Free(huge);
  for (void* p : blocks) a.heap.Free(p);
}

TEST(SqliteHeap, ReallocKeepsTheContents) {
  SmallArena a;
  auto* p = static_cast<unsigned char*>(a.heap.Alloc(20));
  // Values start at 1, so a block of zeros cannot pass for a kept copy.
  for (int i = 0; i < 20; ++i) p[i] = static_cast<unsigned char>(i + 1);
  auto* q = static_cast<unsigned char*>(a.heap.Realloc(p, 300));
  ASSERT_NE(q, nullptr);
  EXPECT_GE(a.heap.Size(q), 300u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(q[i], i + 1) << i;
  auto* r = static_cast<unsigned char*>(a.heap.Realloc(q, 10));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r[i], i + 1) << i;
  a.heap.Free(r);
}

TEST(SqliteHeap, TheSaveStoreRunsOnTheArena) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ml-sqlite-heap-test";
  // Clears what an earlier run may have left, so the store starts on an empty folder.
  std::filesystem::remove_all(dir);
  // Opening the first store of the process puts SQLite on the arena (each test runs in a process of
  // its own; a process whose SQLite started before its first store keeps SQLite's own allocator).
  auto store = SqliteSaveStore::Open(dir.string());
  ASSERT_NE(store, nullptr);
  store->Write("Coin", SaveValue{int64_t{12}});
  EXPECT_GT(SqliteHeap::Process().CutBytes(), 0u);
  EXPECT_EQ(SqliteHeap::Process().FallbackCount(), 0u);
  ASSERT_TRUE(store->Read("Coin").has_value());
  // The store is destroyed first, so its folder is not removed under an open database.
  store.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
