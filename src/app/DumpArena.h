#pragma once
// The dump's JSON type (see DumpState in ScriptRunner.h): ordered like nlohmann::ordered_json, with an
// allocator that takes its memory from a DumpArena while one is in use on this thread, and from the
// heap otherwise. The kept replay of window play digests a dump at the end of every second of game
// time; made in an arena, that dump and the replay line written from it cost the heap nothing.
//
// Two things of the JSON library still reach the heap, and code that runs in an arena avoids them:
// destroying a non-empty array or object (its work list is a plain std::vector), which Forget spares
// the finished values, and copying one, which an object does to its fields when it grows (reserve
// it) and nested braces do to every key and value pair (set an object's fields one by one instead).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

/// The allocator's two ends: the DumpArena in use on this thread, else the heap.
void* DumpArenaAllocate(size_t bytes, size_t align);
void DumpArenaFree(void* p) noexcept;

template <class T>
struct DumpAllocator {
  using value_type = T;
  DumpAllocator() noexcept = default;
  template <class U>
  DumpAllocator(const DumpAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor): rebinding
  T* allocate(size_t n) { return static_cast<T*>(DumpArenaAllocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t) noexcept { DumpArenaFree(p); }
  friend bool operator==(const DumpAllocator&, const DumpAllocator&) { return true; }
};

using DumpString = std::basic_string<char, std::char_traits<char>, DumpAllocator<char>>;
using DumpJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, DumpString, bool, std::int64_t, std::uint64_t,
                                      double, DumpAllocator>;

/// A fixed block handed out front to back and emptied as a whole. What does not fit goes to the heap
/// (and is counted), so a dump larger than the arena is slower, never wrong.
class DumpArena {
 public:
  explicit DumpArena(size_t bytes);
  ~DumpArena();
  DumpArena(const DumpArena&) = delete;
  DumpArena& operator=(const DumpArena&) = delete;

  /// While a Use lives, this thread's dump values are made in the arena; when it ends the arena is
  /// emptied, so every value made under it must be gone by then (declare the Use first).
  class Use {
   public:
    explicit Use(DumpArena& arena);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    DumpArena& arena_;
    DumpArena* outer_;
    uint64_t overflowsBefore_;
  };

  size_t capacity() const { return size_; }
  /// Bytes handed out since the arena was last emptied.
  size_t used() const { return used_; }
  /// The most bytes ever handed out between two emptyings.
  size_t peak() const { return peak_; }
  /// Allocations made while the arena was in use that did not fit and went to the heap.
  uint64_t overflows() const { return overflows_; }

  /// Drops a value made wholly under this thread's current Use with the arena, without destroying it
  /// piece by piece. Outside a Use, or when something made under it went to the heap, the value is
  /// left as it is, to be destroyed as usual.
  static void Forget(DumpJson&& value);

 private:
  friend void* DumpArenaAllocate(size_t bytes, size_t align);
  friend void DumpArenaFree(void* p) noexcept;
  bool Holds(const void* p) const;
  std::unique_ptr<std::byte[]> block_;
  size_t size_;
  size_t used_ = 0;
  size_t peak_ = 0;
  uint64_t overflows_ = 0;
  /// Overflows when the current Use began: Forget needs none since.
  uint64_t overflowsAtUse_ = 0;
};
