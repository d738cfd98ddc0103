/*
 * Wraps the pthread mutex calls; scoped_lock locks on construction and tracks in locked_ whether
 * its destructor still has to unlock.
 */
#include "platform/mutex.h"

namespace varnik {

mutex::mutex() { pthread_mutex_init(&handle_, nullptr); }
mutex::~mutex() { pthread_mutex_destroy(&handle_); }

scoped_lock::scoped_lock(mutex& m) : mutex_(&m) { lock(); }

scoped_lock::~scoped_lock() {
  if (locked_) unlock();
}

void scoped_lock::lock() {
  pthread_mutex_lock(mutex_->native_handle());
  locked_ = true;
}

void scoped_lock::unlock() {
  pthread_mutex_unlock(mutex_->native_handle());
  locked_ = false;
}

}  // namespace varnik
