#pragma once
// The random walk's argument forms of every registry command
// (random_walk_test.cpp), which other walks over the registry fill too.

#include <string_view>
#include <vector>

namespace pm::random_walk {

// One command's argument forms; each `$WORD` is filled from the document
// at the step (see Walk::fill). A weight below 1 makes a slow command rarer.
struct Row {
  std::string_view id;
  std::vector<std::string_view> forms;
  double weight = 1;
};

// Every command of the registry has a row (RandomWalk.EveryCommandHasARow).
const std::vector<Row>& rows();

}  // namespace pm::random_walk
