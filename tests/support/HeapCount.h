#pragma once
// Heap allocations made through operator new by the calling thread. The test binary replaces the
// global operator new (HeapCount.cpp) with one that counts and then takes the block from malloc, so a
// test can show that a piece of code allocates nothing, or how much.

#include <cstdint>

namespace testsupport {

/// operator new calls of this thread since it started.
uint64_t HeapAllocations();

/// The allocations of this thread while it lives.
class HeapCount {
 public:
  HeapCount() : start_(HeapAllocations()) {}
  uint64_t count() const { return HeapAllocations() - start_; }

 private:
  uint64_t start_;
};

}  // namespace testsupport
