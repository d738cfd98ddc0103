#pragma once
// Whole-word access to 64-bit table words and counters that several threads may touch at once,
// without a lock. Relaxed atomics compile to plain loads and stores; they only keep concurrent
// readers and writers well-defined. Where 64-bit atomics would need a lock, plain access is used.
#include <atomic>
#include <cstdint>

namespace varnik {

using relaxed_word_ref = std::atomic_ref<std::uint64_t>;

inline std::uint64_t relaxed_load(const std::uint64_t& word) {
  if constexpr (relaxed_word_ref::is_always_lock_free)
    return relaxed_word_ref(const_cast<std::uint64_t&>(word)).load(std::memory_order_relaxed);
  else return word;
}

inline void relaxed_store(std::uint64_t& word, std::uint64_t value) {
  if constexpr (relaxed_word_ref::is_always_lock_free) relaxed_word_ref(word).store(value, std::memory_order_relaxed);
  else word = value;
}

// A load and a store, not a locked increment: exact for a counter with a single writer, and
// for shared statistics a count lost in a race is acceptable where a data race is not.
inline void relaxed_increment(std::uint64_t& counter) { relaxed_store(counter, relaxed_load(counter) + 1); }

}  // namespace varnik
