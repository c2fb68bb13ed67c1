#pragma once
// Pieces of the conversion of the edition's older single-file projects: an
// old frame's gradient list into gradient stops, the paragraphs read from an
// old frame's HTML into story text and fill swatches, and paragraph and
// character formats written over a byte range of a story. They change only
// what they are handed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "color/gradient.h"
#include "doc/enums.h"

namespace pm {

struct Document;
struct Story;

// One paragraph of an old frame's HTML text.
struct LegacyParagraph {
  std::string text;
  std::optional<std::string> color;  // a colour text, e.g. "#c00" or "red"
  std::optional<double> size;        // points
  std::optional<std::string> family;
  bool bold = false;
  bool italic = false;
  std::optional<Align> align;
};

struct LegacyParaFormat {
  std::string style;
  std::optional<Align> align;
};

struct LegacyCharFormat {
  double size = 12;
  std::string fontStyle;
  std::optional<std::string> fontFamily;
  std::optional<std::string> fill;  // swatch name
};

// (offset, colour text) of every entry [number, text, …] of an old gradient
// list, in order; other entries are skipped.
std::vector<std::pair<float, std::string>> legacy_gradient_stop_texts(
    const std::vector<json::Value>& entries);
// A stop (opacity 1, midpoint 0.5) for every pair whose text is a colour.
std::vector<GradientStop> legacy_gradient_stops(const std::vector<std::pair<float, std::string>>& pairs);

std::vector<std::string> legacy_paragraph_texts(const std::vector<LegacyParagraph>& paragraphs);
// The fill swatch of each paragraph: none without a colour, else the swatch
// of swatch_for_color_text (which may add it to the document).
std::vector<std::optional<std::string>> legacy_paragraph_fill_swatches(
    Document& doc, const std::vector<LegacyParagraph>& paragraphs);

// The swatch for a colour text: named after the trimmed text in upper case,
// the document's own when it has one of that name, else a new process
// swatch of that colour; none for an empty text or one that is no colour.
std::optional<std::string> swatch_for_color_text(Document& doc, std::string_view text);

// Every paragraph that the range touches gets a fresh format of the style
// (its table anchor kept) with the alignment when one is given.
void story_set_para_style_range(Story& story, std::uint64_t start, std::uint64_t end,
                                const LegacyParaFormat& format);
// The runs inside the range get the size, font style, and the family and
// fill when given; their other overrides stay. An empty range changes
// nothing.
void story_set_char_format_range(Story& story, std::uint64_t start, std::uint64_t end,
                                 const LegacyCharFormat& format);
// Both of the above for every paragraph at once, the i-th formats for the
// i-th paragraph (its text, not its line end), in one pass over the story.
void story_set_paragraph_formats(Story& story, const std::vector<LegacyParaFormat>& paras,
                                 const std::vector<LegacyCharFormat>& chars);

}  // namespace pm
