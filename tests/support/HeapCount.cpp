/*
 * Replaces the global operator new and delete so that allocations can be counted per thread. The
 * new forms go through Take or TakeAligned, which add one to the calling thread's counter and then
 * get the block from the C heap. Deleting leaves the counter alone, so it is a running total and
 * not the number of live blocks.
 */
#include "support/HeapCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t t_allocations = 0;

void* Take(std::size_t n) {
  ++t_allocations;
  // malloc(0) may return null, which would look like a failure here, while operator new must
  // return a real pointer.
  if (n == 0) n = 1;
  if (void* p = std::malloc(n)) return p;
  throw std::bad_alloc();
}

void* TakeAligned(std::size_t n, std::align_val_t align) {
  ++t_allocations;
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t size = (n + a - 1) / a * a;
  // The size was rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32. Zero stays
  // zero, so one whole alignment unit is requested instead.
  if (void* p = std::aligned_alloc(a, size == 0 ? a : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

uint64_t testsupport::HeapAllocations() { return t_allocations; }

void* operator new(std::size_t n) { return Take(n); }
void* operator new[](std::size_t n) { return Take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return TakeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return TakeAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
