#pragma once
// Heap allocations of this process, counted at malloc level: the benchmark binary replaces malloc,
// calloc, realloc and the aligned allocators, so every allocator above them (operator new, Bullet's,
// SQLite's, the C library's own) is counted, whichever library it lives in.

#include <cstdint>

namespace malloccount {

/// Blocks handed out since the process started (realloc counts once per call).
uint64_t Allocations();
/// With n > 0 the next n allocations of the calling thread print their call stacks on stderr.
void TraceNext(int n);

}  // namespace malloccount
