#pragma once
// Commands' arguments come from outside (scripts, the window's fields, the
// system): each is mended at the door before its handler runs. Every string
// of every argument, keys included, is outside text: its invalid UTF-8 goes,
// since no save could write it, and the characters kept for marks go, since
// a prefix, a variable's text or an autocorrect word may end in a story
// long after the command. Only the arguments a row below names keep their
// marks: they find a file, carry a reader's bytes, or are the program's own
// story text, whose handler keeps the marks it may. An argument that names
// a record keeps its name when a record of its kind holds that name as
// given (a record made before, or by a reader, may hold marks), and is
// mended otherwise: a name is mended only where it makes or renames one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "doc/text/outside_text.h"

namespace pm {

struct Document;

// Why an argument keeps the characters of marks.
enum class OwnText : std::uint8_t {
  Path,       // a file's or a folder's path or name: it finds the file as written
  Bytes,      // a file's bytes (Base64 or text) for its reader, which mends what it takes
  Commands,   // command lines, each run through the door itself
  Find,       // finds text the document holds, as it holds it, or a printer
  StoryText,  // the story's text: the handler keeps the marks that keep a record
  Typed,      // typed text: the handler keeps Insert Special Character's marks
  // Names a record the command acts on: kept where a record of its kind
  // holds the name as given, else mended; the handler refuses a name no
  // record holds, naming it.
  Record,
  // Names a record the command refers to, makes or removes: kept where one
  // holds the name as given; else mended, and the handler reads it as
  // before (a name stored as given, a record made, nothing removed and
  // answered so, a word of the command's own, a name it refuses in its own
  // words).
  MayName,
};

// The kind of record an OwnText::Record or OwnText::MayName argument names.
enum class RecordName : std::uint8_t {
  None,  // not a record
  Swatch,
  ColorGroup,
  ParagraphStyle,
  CharacterStyle,
  ObjectStyle,
  CellStyle,
  TableStyle,
  Condition,
  Layer,
  Article,
  NumberedList,
  XmlTag,
  StrokeStyle,
  CompositeFont,
  TextVariable,
  XrefFormat,
  Parent,  // a parent spread, by its prefix
  Count,   // not a kind: how many there are
};

// One such argument: `path` names a member ("title"), members of members
// joined by dots ("poster.path"); an array's items stand where it stands.
// The row covers everything below the member.
struct OwnTextArgument {
  std::string_view command;
  std::string_view path;
  OwnText why;
  RecordName names = RecordName::None;  // for OwnText::Record and OwnText::MayName
};

// Every such argument of the registry's commands, in command order.
std::span<const OwnTextArgument> own_text_arguments();

// Whether a record of kind `kind` in `doc` is named `name`, as it is.
bool document_holds_name(const Document& doc, RecordName kind, std::string_view name);

// Mends `args` of command `command` in place, keeping a record's name that
// `doc` (the active document, when there is one) holds as given; what it
// replaced. A name with nothing to mend is not looked up here: the handler
// finds it, or answers that no record holds it.
OutsideTextMends mend_command_arguments(const Document* doc, std::string_view command, json::Value& args);

}  // namespace pm
