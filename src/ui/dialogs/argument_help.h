#pragma once
// A command's argument help ("{where?: above|below, count? (1)}") as a list
// of parameters, and whether choosing the command asks for them first.

#include <string_view>
#include <vector>

namespace pm {

// One parameter of a command's argument help ("{where?: above|below}").
struct HelpParameter {
  std::string_view name;  // without the "?"
  bool optional = false;
};
// The parameters listed in the help's leading braces, in order.
std::vector<HelpParameter> parse_argument_help(std::string_view help);

// Whether choosing the command from a menu asks for its arguments first (in
// the dialog "cmd:" + its id): it takes some, and its title ends with "…"
// or one of them is required.
bool command_needs_input(std::string_view title, std::string_view help);

}  // namespace pm
