/*
 * Ties holding a pthread mutex to a scope, while still letting the holder release and retake it in
 * between.
 */
#pragma once
// A plain (non-recursive) mutex, locked only through scoped_lock.

#include <pthread.h>

namespace varnik {

class mutex {
 public:
  mutex();
  ~mutex();
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;

  pthread_mutex_t* native_handle() { return &handle_; }

 private:
  pthread_mutex_t handle_;
};

class scoped_lock {
 public:
  explicit scoped_lock(mutex& m);
  ~scoped_lock();
  scoped_lock(const scoped_lock&) = delete;
  scoped_lock& operator=(const scoped_lock&) = delete;

  void lock();
  void unlock();
  bool locked() const { return locked_; }
  mutex& get_mutex() const { return *mutex_; }

 private:
  // Not owned: the mutex must outlive the lock.
  mutex* mutex_;
  // Keeps the destructor from unlocking again after unlock().
  bool locked_ = false;
};

}  // namespace varnik
