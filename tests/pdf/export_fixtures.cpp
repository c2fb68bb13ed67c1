// The pattern matching of the export fixtures, compiled once rather than in
// every test that includes them.

#include "export_fixtures.h"

#include <algorithm>
#include <regex>

namespace pm::pdf::test {

bool has_line(const std::string& output, const std::string& pattern) {
  const std::regex re(pattern);
  std::size_t start = 0;
  while (start <= output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    if (std::regex_match(output.begin() + static_cast<std::ptrdiff_t>(start),
                         output.begin() + static_cast<std::ptrdiff_t>(end), re))
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace pm::pdf::test
