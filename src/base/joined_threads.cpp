#include "base/joined_threads.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace pm {

namespace {

struct Running {
  std::thread thread;
  std::function<void()> stop;
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

// Never freed: a thread nobody joined (a process that ends without a quit)
// must not meet a destroyed list, nor the list a running thread.
std::mutex& g_mutex = *new std::mutex;
std::list<Running>& g_running = *new std::list<Running>;
std::atomic<unsigned long long> g_joined{0};

// Joins the threads that have ended on their own, so that the list keeps
// only the living ones. Under the lock.
void reap_ended() {
  for (auto it = g_running.begin(); it != g_running.end();) {
    if (it->ended->load(std::memory_order_acquire)) {
      it->thread.join();
      it = g_running.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void start_joined_thread(std::function<void()> body, std::function<void()> stop) {
  std::lock_guard lock(g_mutex);
  reap_ended();
  Running running;
  running.stop = std::move(stop);
  running.thread = std::thread([body = std::move(body), ended = running.ended] {
    body();
    ended->store(true, std::memory_order_release);
  });
  g_running.push_back(std::move(running));
}

void join_threads_at_quit() {
  std::list<Running> running;
  {
    std::lock_guard lock(g_mutex);
    running.swap(g_running);
  }
  // Outside the lock: a stopping body may start no thread, but a stop may
  // take locks of its own.
  for (Running& r : running)
    if (r.stop) r.stop();
  for (Running& r : running) {
    r.thread.join();
    g_joined.fetch_add(1, std::memory_order_relaxed);
  }
}

unsigned long long threads_joined_at_quit() { return g_joined.load(std::memory_order_relaxed); }

}  // namespace pm
