#include "platform/processors.h"

#include <thread>

#ifndef _WIN32
#include <sched.h>
#endif

namespace pm::platform {

unsigned available_processors() {
#ifndef _WIN32
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace pm::platform
