#pragma once
// A value reachable only under its own mutex: callers pass a function that
// sees the value while the lock is held, and whose result must not point
// into it. With a std::shared_mutex, readers share the lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace pm {

template <class T, class Mutex = std::mutex>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // f(const T&) under the lock (shared where the mutex allows it).
  template <class F>
  decltype(auto) read(F&& f) const {
    if constexpr (requires(Mutex & m) { m.lock_shared(); }) {
      std::shared_lock lock(mutex_);
      return std::forward<F>(f)(std::as_const(value_));
    } else {
      std::lock_guard lock(mutex_);
      return std::forward<F>(f)(std::as_const(value_));
    }
  }

  // f(T&) under the exclusive lock.
  template <class F>
  decltype(auto) write(F&& f) {
    std::lock_guard lock(mutex_);
    writes_.fetch_add(1, std::memory_order_release);
    return std::forward<F>(f)(value_);
  }

  // How many writes have begun: what is read after this count is at least
  // as new as the count says, so a result kept with it is current while the
  // count stays the same.
  std::uint64_t writes() const { return writes_.load(std::memory_order_acquire); }

  // A copy taken under the lock.
  T copy() const {
    return read([](const T& v) { return v; });
  }

 private:
  mutable Mutex mutex_;
  std::atomic<std::uint64_t> writes_{0};
  T value_;
};

}  // namespace pm
