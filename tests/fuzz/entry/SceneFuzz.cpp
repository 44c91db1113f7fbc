// libFuzzer entry point of the scene harness (see fuzz/FuzzTargets.h). Half the mutations are the
// fuzzer's own byte mutations (truncation, bad UTF-8, broken syntax); the other half keep the text a
// JSON document and put an edge-case value into it, which byte mutations seldom reach.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scene(data, size);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (seed & 1) {
    const size_t n = fuzz::MutateSceneJson(data, size, maxSize, seed >> 1);
    if (n > 0) return n;
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
