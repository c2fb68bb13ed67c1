#pragma once
// Cross-reference formats: the texts of a target and the renderer that
// turns a definition into the shown text; also the plain text of a stretch
// of story text. The formats of a new document are with the record.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/story_marks.h"
#include "doc/text_variable.h"

namespace pm {

// An anchor's id carries its story's id above the low 24 bits, where the
// cross-reference search looks first: story * kAnchorStoryFactor + n.
inline constexpr Id kAnchorStoryFactor = Id{1} << 24;

struct Document;

// The six texts of a cross-reference's target.
struct XrefTexts {
  std::string para_text;
  std::string para_num;  // "3." in a numbered list, else empty
  std::string page_num;  // "?" when the page is not known
  std::string anchor_name;
  std::string chapter_num;
  std::string file_name;
  friend bool operator==(const XrefTexts&, const XrefTexts&) = default;
};

// Replaces the building blocks of the definition by the target's texts and
// turns straight double quotes into typographic ones.
// At most kMaxXrefTextBytes (cut at a character boundary): a definition
// that repeats a long building block thousands of times would otherwise make
// every reference megabytes long.
inline constexpr std::size_t kMaxXrefTextBytes = std::size_t{64} << 10;
std::string render_xref_format(std::string_view definition, const XrefTexts& texts);
// The value of name="value" in a tag's inner text, or none.
std::optional<std::string_view> xref_attribute(std::string_view tag, std::string_view name);

// Appends the stretch without marker characters (U+E000 to U+E1FF), a space
// for each tab and line separator.
void push_text_without_markers(std::string_view stretch, std::string& out);
// The stretch without markers, trimmed of white space at both ends.
std::string clean_marker_text(std::string_view stretch);

// The definition used for a cross-reference's format name: the first format
// of that name, else "<fullPara />".
std::string_view xref_definition(const std::vector<XrefFormat>& formats, std::string_view name);

// Where the target of a cross-reference lies: (story id, byte offset).
struct XrefTarget {
  Id story = 0;
  std::size_t offset = 0;
};
// The anchor's story and offset: first in story target ÷ 2^24, then in
// every story in id order. Target 0 points to nothing.
std::optional<XrefTarget> resolve_xref_target(const Document& doc, Id target);
// The texts of the target with the page left empty, or none when the
// anchor is not found.
std::optional<XrefTexts> cross_reference_text(const Document& doc, const CrossRef& xref);

// Gives the label of the page on which a story offset lies, when known.
using XrefPageLookup = std::function<std::optional<std::string>(Id story, std::size_t offset)>;
// The shown text of a cross-reference: "??" when its target is gone.
std::string compose_xref_text(const Document& doc, const CrossRef& xref, const XrefPageLookup* pages);

}  // namespace pm
