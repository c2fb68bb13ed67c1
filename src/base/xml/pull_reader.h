#pragma once
// Our own XML pull reader over a text in memory. It hands out one event at a
// time: tags with their raw attribute text, raw character data (references
// arrive as events of their own), CDATA, comments, the XML declaration,
// processing instructions and the document type declaration. End tags must
// match their start tags, text is not trimmed and an empty-element tag is one
// event. Nothing is ever expanded or fetched: a document type declaration is
// skipped whole, whatever entities it declares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pm::xml {

enum class EventKind : std::uint8_t {
  Start,      // name, attrs
  End,        // name
  Empty,      // name, attrs
  Text,       // text: raw bytes up to the next markup or reference
  CData,      // text: the section's contents
  Comment,    // text
  Decl,       // attrs: the declaration's pseudo-attributes
  PI,         // name: target; text: the rest
  DocType,    // text: everything after "<!DOCTYPE"
  Reference,  // name: the reference between "&" and ";" ("#65", "amp")
  Eof,
};

struct Event {
  EventKind kind = EventKind::Eof;
  std::string_view name;
  std::string_view attrs;
  std::string_view text;
};

// A reader fault; `text()` is "{kind}: {detail}" as users see it.
struct XmlError {
  enum class Kind : std::uint8_t { Io, Syntax, IllFormed, Attribute, Encoding, CharRef };
  Kind kind = Kind::Syntax;
  std::string detail;
  std::string text() const;
};

class PullReader {
 public:
  explicit PullReader(std::string_view input);
  // A reader of input that comes in pieces through `feed`, so that a long
  // text need not be held whole: until `finish`, markup cut by the end of
  // what came so far is not an error but waits for more (`needs_more`), and
  // text is handed out as far as it came, cut between characters.
  static PullReader incremental();
  // Adds input; the events handed out before are no longer valid.
  void feed(std::string_view more);
  // No more input comes: what is still open is an error, as for a whole text.
  void finish();
  // The last `next` answered Eof only because the input so far ends there.
  bool needs_more() const { return needs_more_; }
  // The bytes fed that no event has taken yet.
  std::string_view pending() const { return in_.substr(pos_); }
  // The next event; after an error every further call repeats it.
  Result<Event, XmlError> next();
  // Byte offset reached (of the "<" of the markup that failed).
  std::size_t position() const { return base_ + pos_; }
  // Open elements, innermost last.
  std::size_t depth() const { return open_ends_.size(); }

 private:
  PullReader() = default;
  // Eof with needs_more, or none when the input is whole: then what ends
  // early is the caller's error.
  std::optional<Result<Event, XmlError>> wait_for_more();
  std::string_view open_back() const;
  void open_push(std::string_view name);
  void open_pop();
  Result<Event, XmlError> fail(XmlError::Kind kind, std::string detail);
  Result<Event, XmlError> markup();
  Result<Event, XmlError> bang();
  Result<Event, XmlError> question();
  Result<Event, XmlError> end_tag();
  Result<Event, XmlError> start_tag();

  std::string_view in_;
  std::size_t pos_ = 0;
  // The names of the open elements one after another, and where each ends:
  // copies, as the input they came from may be gone.
  std::string open_names_;
  std::vector<std::size_t> open_ends_;
  std::optional<XmlError> error_;
  bool done_ = false;
  // Incremental input: the bytes fed and not yet taken, the offset of their
  // first in the whole input, and whether more may come.
  std::string buffer_;
  std::size_t base_ = 0;
  bool more_ = false;
  bool started_ = true;  // the byte-order mark is behind
  bool needs_more_ = false;
};

struct Attribute {
  std::string_view name;
  std::string_view raw_value;  // between the quotes, references unresolved
};

// Iterates the raw attribute text of a start tag. A malformed attribute or a
// repeated name is reported once, with the rest of the text skipped up to
// the next white space, so a caller may skip the fault and go on.
class AttributeReader {
 public:
  explicit AttributeReader(std::string_view raw) : raw_(raw) {}
  // None at the end.
  std::optional<Result<Attribute, XmlError>> next();

 private:
  // Whether `name` came before; remembers it otherwise. A few names are
  // compared one by one, more go into a hash set, so the check stays linear.
  bool repeated(std::string_view name);

  std::string_view raw_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> seen_;
  std::unordered_set<std::string_view> seen_set_;
};

// The character of a character reference (`body` is what follows "&#"), or
// the reader's fault ("invalid character reference: ...").
Result<char32_t, XmlError> char_ref_value(std::string_view body);
// The text of a predefined entity (lt, gt, amp, quot, apos); none otherwise.
std::optional<char> predefined_entity(std::string_view name);
// Strict UTF-8; "cannot decode input using UTF-8: ..." otherwise.
Result<std::string_view, XmlError> decode_utf8(std::string_view bytes);
// A raw attribute value with the predefined entities and character
// references resolved; fails on an unknown entity, a missing ";" or bytes
// that are not UTF-8.
Result<std::string, XmlError> unescape_value(std::string_view raw);
// The local part of a qualified name: after the first colon, else the whole.
std::string_view local_name_after_first_colon(std::string_view name);
// The local part after the last colon, else the whole ("a:b:c" gives "c").
std::string_view local_name_after_last_colon(std::string_view name);

}  // namespace pm::xml
