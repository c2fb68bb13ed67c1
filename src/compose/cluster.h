#pragma once
// The shaped-cluster record: one positioned glyph with the story text it
// stands for, the face it comes from and the flags line breaking reads;
// plus the settings and the context the composer hands to every shaping call.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/text/resolve.h"
#include "fonts/face.h"

namespace pm {

// Placement of one glyph of a tate-chu-yoko group (filled by run shaping's
// last pass; created empty).
struct TcyPlacement {
  double tcyAlong = 0;
  double tcyAcross = 0;
  double tcyEm = 0;
  friend bool operator==(const TcyPlacement&, const TcyPlacement&) = default;
};

// One glyph. A text cluster of several glyphs gives several records; only the
// first carries the text length. Lengths in points unless stated.
struct ShapedCluster {
  std::optional<TcyPlacement> tcy;
  const FontFace* face = nullptr;  // lives as long as the process (static_face_ref)
  std::uint64_t textOffset = 0;
  std::uint64_t textLength = 0;
  double advance = 0;
  double xOffset = 0;
  double yOffset = 0;      // positive down in horizontal text
  double unitsScale = 0;   // points per font unit, horizontally (with hScale)
  double unitsScaleY = 0;  // points per font unit, vertically (with vScale)
  double baselineShift = 0;
  double ascent = 0;
  double descent = 0;  // positive below the baseline
  double leading = 0;
  double capHeight = 0;
  double xHeight = 0;
  double fontSize = 0;  // effective size, after superscript or subscript
  double tcyXOffset = 0;
  double tcyYOffset = 0;
  double spaceWidth = 0;
  double hang = 0;
  // What the cluster contributed to its paragraph's bidi text (set when the
  // paragraph is prepared for line breaking).
  std::uint64_t bidiStart = 0;
  std::uint64_t bidiEnd = 0;
  std::optional<std::string_view> language;  // BCP 47 tag, process lifetime
  std::uint32_t ch = 0;
  std::uint32_t displayChar = 0;
  std::uint32_t glyph = 0;
  std::uint32_t styleIndex = 0;
  bool noBreak = false;
  bool fixedWidth = false;
  bool ideographicSpaceIsSpace = false;
  bool allowKashidas = false;
  bool safeToInsertTatweel = false;
  bool rtl = false;
  bool verticalGlyph = false;
  bool mirrored = false;  // the glyph is the mirror of the character's own
  // 2 as shaping writes it; 0: no break after this cluster; 1: a break is
  // always allowed after it.
  std::uint8_t breakClass = 2;
  std::uint8_t characterDirection = 0;
  std::uint8_t leadingModel = 0;
  std::uint8_t characterAlignment = 0;
};

// The clusters of one shaped byte range of the story text, in logical order.
struct ShapedRun {
  std::vector<ShapedCluster> clusters;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct TextShapingSettings {
  double autoLeadingFactor = 1.2;
  double superscriptSize = 58.3;
  double superscriptPosition = 33.3;
  double subscriptSize = 58.3;
  double subscriptPosition = 33.3;
  bool glyphFallback = true;
};

// How an anchored object takes part in its line.
enum class AnchoredObjectKind : std::uint8_t {
  AboveLine,  // stands in a band of its own above the line
  Inline,     // sits in the line like a glyph
};

// Size of an inline anchored object, keyed by its marker's offset.
struct AnchoredObjectMetrics {
  AnchoredObjectKind kind = AnchoredObjectKind::AboveLine;
  double yOffset = 0;
  double width = 0;
  double height = 0;
  double extraHeight = 0;
  bool outOfLine = false;
};

struct StoryShapeContext {
  std::vector<std::string> hiddenConditions;
  std::optional<std::string> pageNumberText;
  std::optional<std::string> sectionName;
  std::optional<std::string> footnoteReferenceStyle;
  std::vector<std::string> variableTexts;
  std::map<std::uint64_t, std::string> noteNumbers;
  std::map<std::uint64_t, std::string> crossReferenceTexts;
  std::map<std::uint64_t, AnchoredObjectMetrics> anchoredObjects;
  bool vertical = false;
  std::uint8_t footnoteReferencePosition = 0;  // a Position value
};

// Effective size and baseline shift of a run after superscript or subscript.
struct ScriptSize {
  double size = 0;
  double baselineShift = 0;
};
ScriptSize script_size(const CharProps& props, const TextShapingSettings& settings);

// A cluster with what every cluster of a run in `face` shares: its size,
// scales, vertical measures but ascent and descent, spacing unit, language
// and the run's flags. The builders add the glyph and its text.
ShapedCluster run_cluster(const FontFace& face, const CharProps& props, const TextShapingSettings& settings,
                          std::uint32_t styleIndex);

}  // namespace pm
