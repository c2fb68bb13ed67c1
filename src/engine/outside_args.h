#pragma once
// Commands' arguments come from outside (scripts, the window's fields, the
// system): each is mended at the door before its handler runs. Invalid
// UTF-8 goes from every string, since no save could write it; the
// characters kept for marks go from the arguments whose text ends in a
// story, or in a record whose text a story shows later (a note's text, an
// index topic, a heading).

#include <span>
#include <string_view>

#include "base/json/value.h"
#include "doc/text/outside_text.h"

namespace pm {

// One argument carrying outside text: `path` names a member ("title"),
// each string of an array member ("topics[]"), or a member of each object
// of one ("fields[].name"), members of members joined by dots.
struct OutsideTextArgument {
  std::string_view command;
  std::string_view path;
};

// Every such argument of the registry's commands whose handler does not
// mend it itself, in command order.
std::span<const OutsideTextArgument> outside_text_arguments();

// Mends `args` of command `command` in place; what it replaced.
OutsideTextMends mend_command_arguments(std::string_view command, json::Value& args);

}  // namespace pm
