#include "app/DumpArena.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

thread_local DumpArena* t_inUse = nullptr;

/// Every live arena, so that a block is recognised as the arena's wherever it is given back.
constexpr size_t kMaxArenas = 8;
std::array<std::atomic<DumpArena*>, kMaxArenas> g_arenas{};

}  // namespace

DumpArena::DumpArena(size_t bytes) : block_(new std::byte[bytes]), size_(bytes) {
  for (auto& slot : g_arenas) {
    DumpArena* empty = nullptr;
    if (slot.compare_exchange_strong(empty, this)) return;
  }
  // No slot left: the arena hands nothing out (every value goes to the heap), so nothing of it is
  // ever given back unrecognised.
  size_ = 0;
}

DumpArena::~DumpArena() {
  for (auto& slot : g_arenas) {
    DumpArena* self = this;
    if (slot.compare_exchange_strong(self, nullptr)) break;
  }
}

DumpArena::Use::Use(DumpArena& arena) : arena_(arena), outer_(t_inUse), overflowsBefore_(arena.overflowsAtUse_) {
  arena.overflowsAtUse_ = arena.overflows_;
  t_inUse = &arena;
}

DumpArena::Use::~Use() {
  t_inUse = outer_;
  arena_.overflowsAtUse_ = overflowsBefore_;
  if (outer_ != &arena_) arena_.used_ = 0;
}

void DumpArena::Forget(DumpJson&& value) {
  DumpArena* a = t_inUse;
  if (!a || a->overflows_ != a->overflowsAtUse_) return;
  void* room = DumpArenaAllocate(sizeof(DumpJson), alignof(DumpJson));
  if (!a->Holds(room)) {
    ::operator delete(room);
    return;
  }
  // Moved into arena memory that is never destroyed: the value's blocks all lie in the arena too.
  new (room) DumpJson(std::move(value));
}

bool DumpArena::Holds(const void* p) const {
  const auto* b = static_cast<const std::byte*>(p);
  return b >= block_.get() && b < block_.get() + size_;
}

void* DumpArenaAllocate(size_t bytes, size_t align) {
  if (DumpArena* a = t_inUse) {
    const size_t start = (a->used_ + align - 1) / align * align;
    if (start <= a->size_ && bytes <= a->size_ - start) {
      a->used_ = start + bytes;
      a->peak_ = std::max(a->peak_, a->used_);
      return a->block_.get() + start;
    }
    ++a->overflows_;
  }
  return ::operator new(bytes);
}

void DumpArenaFree(void* p) noexcept {
  if (!p) return;
  // Arena memory comes back when the arena is emptied, not block by block.
  for (auto& slot : g_arenas)
    if (const DumpArena* a = slot.load(std::memory_order_relaxed); a && a->Holds(p)) return;
  ::operator delete(p);
}
