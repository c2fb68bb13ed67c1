#pragma once
// One row of a table of bad inputs and the error message each must give.

#include <string_view>

namespace pm::test {

struct MessageCase {
  std::string_view text;
  std::string_view message;
};

}  // namespace pm::test
