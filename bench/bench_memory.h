#pragma once
// Memory readings the benchmarks report.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pm::bench {

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes; 0 when it
// cannot be read.
inline double status_mb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
  std::fclose(f);
  return kb / 1024;
}

}  // namespace pm::bench
