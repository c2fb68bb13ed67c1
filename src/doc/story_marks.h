#pragma once
// The records behind a story's marker characters (one entry per marker, in
// text order): text anchors, cross-references, index markers and editorial
// notes. Footnotes and anchored objects are in story.h.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"

namespace pm {

// The marker characters that stand in story text for objects and breaks.
// Markers with records have one entry per marker, in text order.
inline constexpr char32_t kMarkPageNumber = 0xE000;
inline constexpr char32_t kMarkSection = 0xE001;
inline constexpr char32_t kMarkColumnBreak = 0xE002;
inline constexpr char32_t kMarkFrameBreak = 0xE003;
inline constexpr char32_t kMarkPageBreak = 0xE004;
inline constexpr char32_t kMarkIndentToHere = 0xE005;
inline constexpr char32_t kMarkRightIndentTab = 0xE006;
inline constexpr char32_t kMarkNextPageNumber = 0xE007;
inline constexpr char32_t kMarkPreviousPageNumber = 0xE008;
inline constexpr char32_t kMarkTable = 0xE009;
inline constexpr char32_t kMarkFootnote = 0xE00A;
inline constexpr char32_t kMarkAnchor = 0xE00B;
inline constexpr char32_t kMarkXref = 0xE00C;
inline constexpr char32_t kMarkIndex = 0xE00D;
inline constexpr char32_t kMarkObject = 0xE00E;
inline constexpr char32_t kMarkEndnote = 0xE00F;
inline constexpr char32_t kMarkEditorial = 0xE010;
// A text variable's marker is U+E100 + the variable's index.
inline constexpr char32_t kMarkFirstVariable = 0xE100;
inline constexpr char32_t kMarkLastVariable = 0xE1FF;

// Every character a story keeps for its marks, as ranges in code point
// order: the one list that text from outside is held against. A mark added
// above falls in a range here or widens one.
struct StoryMarkRange {
  char32_t first;
  char32_t last;
};
inline constexpr StoryMarkRange kStoryMarkRanges[] = {{kMarkPageNumber, kMarkEditorial},
                                                      {kMarkFirstVariable, kMarkLastVariable}};

constexpr bool is_story_mark(char32_t c) {
  for (const StoryMarkRange& range : kStoryMarkRanges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// Whether UTF-8 `text` holds the marker of a text variable whose index
// `wanted` accepts. A byte scan, no decoding: the markers are EE 84 80 to
// EE 87 BF.
template <class Pred>
bool shows_variable_marker(std::string_view text, Pred wanted) {
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos && at + 2 < text.size();
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 < 0x84 || b1 > 0x87 || (b2 & 0xC0) != 0x80) continue;
    if (wanted(std::size_t((b1 - 0x84) << 6 | (b2 & 0x3F)))) return true;
  }
  return false;
}

inline bool has_variable_marker(std::string_view text) {
  return shows_variable_marker(text, [](std::size_t) { return true; });
}

struct TextAnchor {
  Id id = 0;  // story id × 2^24 + n
  std::string name;

  static constexpr std::string_view type_name = "TextAnchor";
  template <class V>
  static void fields(V& v) {
    v("id", &TextAnchor::id, json::required);
    v("name", &TextAnchor::name, json::required);
  }
  friend bool operator==(const TextAnchor&, const TextAnchor&) = default;
};

struct CrossRef {
  Id target = 0;  // a TextAnchor id; 0 points to nothing
  std::string format;

  static constexpr std::string_view type_name = "CrossRef";
  template <class V>
  static void fields(V& v) {
    v("target", &CrossRef::target, json::required);
    v("format", &CrossRef::format, json::required);
  }
  friend bool operator==(const CrossRef&, const CrossRef&) = default;
};

// The page range an index marker covers.
struct RangeCurrentPage {
  friend bool operator==(const RangeCurrentPage&, const RangeCurrentPage&) = default;
};
struct RangeToEndOfStory {
  friend bool operator==(const RangeToEndOfStory&, const RangeToEndOfStory&) = default;
};
struct RangeNextParagraphs {
  std::uint32_t value = 0;
  friend bool operator==(const RangeNextParagraphs&, const RangeNextParagraphs&) = default;
};
struct RangeSuppressPageRange {
  friend bool operator==(const RangeSuppressPageRange&, const RangeSuppressPageRange&) = default;
};
struct RangeSee {
  std::string value;  // the topic referred to
  friend bool operator==(const RangeSee&, const RangeSee&) = default;
};
struct RangeSeeAlso {
  std::string value;
  friend bool operator==(const RangeSeeAlso&, const RangeSeeAlso&) = default;
};
using IndexRange = std::variant<RangeCurrentPage, RangeToEndOfStory, RangeNextParagraphs,
                                RangeSuppressPageRange, RangeSee, RangeSeeAlso>;

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<IndexRange> {
  static constexpr std::string_view name = "IndexRange";
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view content = "value";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire = variant_names<IndexRange>("currentPage", "toEndOfStory", "nextParagraphs",
                                                         "suppressPageRange", "see", "seeAlso");
};

}  // namespace pm::json

namespace pm {

struct IndexRef {
  std::vector<std::string> topics;  // outermost level first
  std::vector<std::string> sort;
  IndexRange range;

  static constexpr std::string_view type_name = "IndexRef";
  template <class V>
  static void fields(V& v) {
    v("topics", &IndexRef::topics, json::required);
    v("sort", &IndexRef::sort).when(json::if_not_empty);
    v("range", &IndexRef::range);
  }
  friend bool operator==(const IndexRef&, const IndexRef&) = default;
};

// A non-printing note left in the text.
struct EditorialNote {
  Id id = 0;
  std::string author;
  std::string text;

  static constexpr std::string_view type_name = "EditorialNote";
  template <class V>
  static void fields(V& v) {
    v("id", &EditorialNote::id, json::required);
    v("author", &EditorialNote::author, json::required);
    v("text", &EditorialNote::text, json::required);
  }
  friend bool operator==(const EditorialNote&, const EditorialNote&) = default;
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::TextAnchor)
PM_JSON_EXTERN_RECORD(pm::CrossRef)
PM_JSON_EXTERN_VARIANT(pm::IndexRange)
PM_JSON_EXTERN_RECORD(pm::IndexRef)
PM_JSON_EXTERN_RECORD(pm::EditorialNote)
