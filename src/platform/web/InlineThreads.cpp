// Threads on a page without shared memory: the module is built without pthreads (a page that had them
// would need cross-origin isolation, which a plain static host and an installed app do not give), so a
// thread that the engine or the game starts for work it could also do in place (painting atlas rows
// in parallel, synthesising a music piece ahead of its first play) runs to its end inside the call that
// starts it. Joining it then finds it done. The C library's own versions only refuse (EAGAIN), which
// std::thread reports by throwing.
//
// Sound: nothing here blocks, since no thread ever waits for another that has not run yet: a waiter's
// condition is already true when it looks, and the library's mutexes and condition variables are
// no-ops in a single-threaded module.

#include <pthread.h>

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* arg) {
  // Distinct non-zero handles: std::thread counts a zero handle as "not a thread" and would refuse to
  // join it.
  static pthread_t next = 1;
  *thread = next++;
  start(arg);
  return 0;
}

int pthread_join(pthread_t, void** result) {
  if (result) *result = nullptr;
  return 0;
}

int pthread_detach(pthread_t) { return 0; }

}  // extern "C"
