#ifndef _WIN32
#include <execinfo.h>

#include <cstdlib>

#include "platform/stack_trace.h"

namespace pm::platform {

std::string stack_trace_text() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  char** names = ::backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "  ";
    out += std::to_string(i);
    out += ": ";
    out += names ? names[i] : "?";
    out += '\n';
  }
  std::free(names);
  return out;
}

}  // namespace pm::platform
#endif
