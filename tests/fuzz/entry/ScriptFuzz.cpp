// libFuzzer entry point of the script harness (see fuzz/FuzzTargets.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Script(data, size);  // a bad line is a clean rejection
  return 0;
}
