#pragma once
// Threads that read what the quit frees (documents, fonts, the composition
// cache): each is told to stop and joined before the quit goes on, instead
// of being detached.

#include <functional>

namespace pm {

// Runs `body` on a thread of its own; `stop` (called on the quitting thread)
// makes the body return soon, as closing its channels does. Throws
// std::system_error when no thread can start.
void start_joined_thread(std::function<void()> body, std::function<void()> stop);
// Calls every running thread's `stop` and waits for each to end; threads
// started after it are joined at its next call.
void join_threads_at_quit();
// How many threads `join_threads_at_quit` has joined in this process, for
// tests.
unsigned long long threads_joined_at_quit();

}  // namespace pm
