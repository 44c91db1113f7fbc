/*
 * Stands in for the C allocator across the whole binary. The allocating entry points pass through
 * Note, which advances one process-wide counter, and then forward to glibc's internal functions.
 * Callers read Allocations before and after some work and take the difference. The trace budget
 * belongs to a single thread, so TraceNext has to be called on the thread whose stacks are wanted.
 */
#include "MallocCount.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

// Relaxed order is enough because no other data is published through this counter.
std::atomic<uint64_t> g_allocations{0};
thread_local int t_traceLeft = 0;
thread_local bool t_inTrace = false;

void Note() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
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

extern "C" {

void* malloc(size_t n) {
  Note();
  return __libc_malloc(n);
}

void* calloc(size_t count, size_t n) {
  Note();
  return __libc_calloc(count, n);
}

void* realloc(void* p, size_t n) {
  Note();
  return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t n) {
  Note();
  return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
  Note();
  return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
  // An alignment of 24 fails here, since 24 & 23 is 16; rejected calls are not counted.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Note();
  void* p = __libc_memalign(alignment, n);
  // A null result for zero bytes counts as success.
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) {
  Note();
  return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n);
}

}  // extern "C"
