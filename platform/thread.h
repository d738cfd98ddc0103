#pragma once
// One system thread whose body is the virtual run(); joined by its destructor.

#include <memory>

namespace varnik {

class thread {
 public:
  thread();
  virtual ~thread();
  virtual void run() = 0;

  thread(const thread&) = delete;
  thread& operator=(const thread&) = delete;

  // Joins a previous run if one is attached, then starts run() on a new system thread; false
  // when the system refused to start one (nothing is attached then).
  bool spawn();
  // Waits for the attached system thread to end; does nothing when none is attached.
  void join();

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace varnik
