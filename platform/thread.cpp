/*
 * Runs an object's virtual run() on a pthread: spawn() passes the object itself to thread_body,
 * and attached records whether a handle still has to be joined.
 */
#include "platform/thread.h"

#include <pthread.h>

namespace varnik {

struct thread::impl {
  pthread_t handle{};
  bool attached = false;
};

namespace {

void* thread_body(void* self) {
  static_cast<thread*>(self)->run();
  return nullptr;
}

}  // namespace

thread::thread() : impl_(std::make_unique<impl>()) {}

thread::~thread() { join(); }

bool thread::spawn() {
  join();
  impl_->attached = pthread_create(&impl_->handle, nullptr, thread_body, this) == 0;
  return impl_->attached;
}

void thread::join() {
  if (!impl_->attached) return;
  pthread_join(impl_->handle, nullptr);
  // Joining the same handle twice is undefined.
  impl_->attached = false;
}

}  // namespace varnik
