/*
 * Counts the process's allocations in one atomic and prints stacks for a per-thread budget of
 * them, fed by the allocators included last.
 */
#include "MallocCount.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

std::atomic<uint64_t> g_allocations{0};
thread_local int t_traceLeft = 0;
thread_local bool t_inTrace = false;

void NoteAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // Allocations made while tracing re-enter here: they are counted, but neither recurse nor use up
  // the budget.
  if (t_traceLeft <= 0 || t_inTrace) return;
  --t_traceLeft;
  t_inTrace = true;  // backtrace allocates the first time it runs
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char kHead[] = "--- allocation\n";
  (void)!write(2, kHead, sizeof(kHead) - 1);
  // Writes straight to the descriptor, whereas backtrace_symbols would malloc its result.
  backtrace_symbols_fd(frames, n, 2);
  t_inTrace = false;
}

}  // namespace

namespace malloccount {
uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
void TraceNext(int n) { t_traceLeft = n; }
}  // namespace malloccount

#include "MallocReplacements.h"
