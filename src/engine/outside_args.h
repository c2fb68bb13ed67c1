#pragma once
// Commands' arguments come from outside (scripts, the window's fields, the
// system): each is mended at the door before its handler runs. Every string
// of every argument, keys included, is outside text: its invalid UTF-8 goes,
// since no save could write it, and the characters kept for marks go, since
// a prefix, a variable's text or an autocorrect word may end in a story
// long after the command. Only the arguments a row below names keep their
// marks: they find a file or a record, carry a reader's bytes, or are the
// program's own story text, whose handler keeps the marks it may.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/json/value.h"
#include "doc/text/outside_text.h"

namespace pm {

// Why an argument keeps the characters of marks.
enum class OwnText : std::uint8_t {
  Path,       // a file's or a folder's path or name: it finds the file as written
  Bytes,      // a file's bytes (Base64 or text) for its reader, which mends what it takes
  Commands,   // command lines, each run through the door itself
  Find,       // finds text or a record the document holds, as it holds it
  StoryText,  // the story's text: the handler keeps the marks that keep a record
  Typed,      // typed text: the handler keeps Insert Special Character's marks
};

// One such argument: `path` names a member ("title"), members of members
// joined by dots ("poster.path"); an array's items stand where it stands.
// The row covers everything below the member.
struct OwnTextArgument {
  std::string_view command;
  std::string_view path;
  OwnText why;
};

// Every such argument of the registry's commands, in command order.
std::span<const OwnTextArgument> own_text_arguments();

// Mends `args` of command `command` in place; what it replaced.
OutsideTextMends mend_command_arguments(std::string_view command, json::Value& args);

}  // namespace pm
