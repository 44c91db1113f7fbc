#pragma once
// The C library's allocators replaced by versions that call NoteAllocation() and then forward to
// glibc's own entry points, so that every allocator above them (operator new, Bullet's, SQLite's, the
// C library's own) is seen, whichever library it lives in. Include this in exactly one file of a
// binary or preload library, after defining `static void NoteAllocation()` there; free is not noted.

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

extern "C" {

void* malloc(size_t n) {
  NoteAllocation();
  return __libc_malloc(n);
}

void* calloc(size_t count, size_t n) {
  NoteAllocation();
  return __libc_calloc(count, n);
}

void* realloc(void* p, size_t n) {
  NoteAllocation();
  return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t n) {
  NoteAllocation();
  return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
  NoteAllocation();
  return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  NoteAllocation();
  void* p = __libc_memalign(alignment, n);
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) {
  NoteAllocation();
  return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n);
}

}  // extern "C"
