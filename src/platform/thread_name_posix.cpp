#ifndef _WIN32
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/utf8.h"
#include "platform/thread_name.h"

namespace pm::platform {

std::string fitted_thread_name(std::string_view name) {
  if (name.size() <= kMaxThreadName) return std::string(name);
  return std::string(name.substr(0, utf8::floor_char_boundary(name, kMaxThreadName)));
}

void set_current_thread_name(std::string_view name) {
  pthread_setname_np(pthread_self(), fitted_thread_name(name).c_str());
}

std::string current_thread_name() {
  char buf[64] = {};
  if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return {};
  return buf;
}

void lower_current_thread_priority() {
  // On Linux a nice value belongs to the thread, and threads it starts inherit it.
  constexpr int kNice = 10;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice);
}

}  // namespace pm::platform
#endif
