#pragma once
// Bidirectional analysis of UTF-8 text (ICU inside), addressed by byte
// offsets, and the cutting of a text into runs of one direction and script.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pm {

// Unicode Bidi_Class values.
enum class BidiClass : std::uint8_t {
  L,
  R,
  EN,
  ES,
  ET,
  AN,
  CS,
  B,
  S,
  WS,
  ON,
  LRE,
  LRO,
  AL,
  RLE,
  RLO,
  PDF,
  NSM,
  BN,
  FSI,
  LRI,
  RLI,
  PDI
};

struct BidiParagraph {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // separator included
  std::uint8_t level = 0;
  friend bool operator==(const BidiParagraph&, const BidiParagraph&) = default;
};

struct BidiParagraphInfo {
  std::vector<BidiClass> classes;    // one per byte
  std::vector<std::uint8_t> levels;  // one per byte; odd is right to left
  std::vector<BidiParagraph> paragraphs;
  std::string_view text;  // the caller's text
};

// Embedding levels of every byte. Without a base level each paragraph takes
// its own from its first strong character.
BidiParagraphInfo bidi_paragraph(std::string_view text,
                                 std::optional<std::uint8_t> base_level = std::nullopt);

struct ShapingRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint8_t right_to_left = 0;
  std::uint8_t script = 0;  // a Unicode Script value (ICU's numbering)
  friend bool operator==(const ShapingRun&, const ShapingRun&) = default;
};

// Runs of one direction and one script, in logical order, covering the text.
std::vector<ShapingRun> itemize_runs(std::string_view text);

// Script values that never start a run of their own.
inline constexpr std::uint8_t kScriptCommon = 0;
inline constexpr std::uint8_t kScriptInherited = 1;
inline constexpr std::uint8_t kScriptUnknown = 103;

// The four-letter ISO 15924 code of a script value ("Latn", "Zyyy").
std::string_view script_code(std::uint8_t script);
// Bidi_Class of a character.
BidiClass bidi_class(char32_t c);

}  // namespace pm
