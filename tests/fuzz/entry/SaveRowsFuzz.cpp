// libFuzzer entry point of the save rows harness (see fuzz/FuzzTargets.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SaveRows(data, size);
  return 0;
}
