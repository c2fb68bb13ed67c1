#pragma once
// What a story looks like once it is set into its frames. Built once by the
// composer, then shared read-only: nothing changes a composed story after
// composition, a new composition replaces it.
//
// Geometry is in points in each frame's own coordinate system (x right, y
// down; a quarter turn for frames of vertical stories); text positions are
// byte offsets into the story's UTF-8 text. Glyphs that stand for no text
// (hyphens, leaders, kashidas, list labels, note numbers, annotations) have
// text length 0 and never carry a caret.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/cow_vector.h"
#include "base/id.h"
#include "base/shared.h"
#include "compose/cluster.h"
#include "compose/cluster_style.h"
#include "compose/composed_lines.h"
#include "doc/item.h"
#include "doc/story.h"
#include "doc/stroke.h"
#include "geom/point.h"

namespace pm {

// One distinct character format of a composed story; glyphs refer to it by
// index. Equal formats share one entry.
using RunStyle = ClusterStyle;

// One positioned glyph of a composed line. Millions of them make up a long
// book, so rare members live in the line (`tcyGroup`), the text length is
// 32-bit and the flags are bits: every byte here is paid on first touch.
struct GlyphCluster {
  const FontFace* face = nullptr;  // process lifetime, as in ShapedCluster
  double x = 0;                    // pen position plus the glyph's x offset
  double yOffset = 0;              // down positive, baseline shift taken off
  double width = 0;                // advance as set, with justification space
  double xScale = 0;               // points per font unit
  double yScale = 0;
  std::uint64_t textStart = 0;
  std::uint32_t textLength = 0;  // 0 for generated glyphs
  std::uint32_t glyph = 0;
  std::uint32_t styleIndex = 0;  // into ComposedStory::runStyles
  // The glyph's tate-chu-yoko group: 1 + its index in the line's tcyGroups,
  // 0 for none. It shares four bytes with the flags.
  std::uint32_t tcyGroup : 29 = 0;
  bool drawable : 1 = true;  // false for TAB, line feed, break and anchor markers...
  bool upright : 1 = false;  // vertical text: stays upright instead of turning
  bool rtl : 1 = false;      // odd bidi level: carets interpolate from the right
  friend bool operator==(const GlyphCluster&, const GlyphCluster&) = default;
};

struct ComposedLine {
  std::vector<GlyphCluster> clusters;   // glyphs, then leaders and kashidas, then annotations
  std::vector<TcyPlacement> tcyGroups;  // placements of the clusters with a tcyGroup
  double baseline = 0;
  double leftX = 0;  // the band the line was set in, before indents
  double rightX = 0;
  double ascent = 0;   // positive above the baseline
  double descent = 0;  // positive below the baseline
  double leading = 0;
  std::uint64_t textStart = 0;
  std::uint64_t textEnd = 0;  // the next line's start; a last line ends before its line feed
  std::uint64_t paragraphIndex = 0;
  double endX = 0;  // pen x after the last cluster
  double wordSpaceRatio = 1.0;
  std::uint32_t column = 0;
  bool hyphenated = false;
  bool firstLine = false;
  bool endsHere = false;  // last line of its paragraph: a caret at textEnd stays here
  bool keepViolation = false;
  std::uint8_t spacingGrade = 0;  // 0..3
  friend bool operator==(const ComposedLine&, const ComposedLine&) = default;
};
using ComposedLines = ComposedLineList<ComposedLine>;

// A filled rectangle behind or around text: paragraph rules, shading and
// borders, footnote separators.
struct FrameDecoration {
  std::string color;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  float tint = 1;
  friend bool operator==(const FrameDecoration&, const FrameDecoration&) = default;
};

// A page item carried by the text of a frame.
struct AnchoredPlacement {
  double x = 0;  // the object's top left in the frame
  double y = 0;
  double width = 0;
  double height = 0;
  std::uint64_t objectIndex = 0;  // in the story's anchored objects
  std::uint64_t lineIndex = 0;    // in the frame's lines
  double markerX = 0;             // x of the anchor marker's cluster
  double lineAscent = 0;
  friend bool operator==(const AnchoredPlacement&, const AnchoredPlacement&) = default;
};

struct StrokeSegment {
  StrokeType type;
  std::string color;
  double weight = 0;
  float tint = 1;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const StrokeSegment&, const StrokeSegment&) = default;
};

struct ComposedStory;

struct ComposedCell {
  std::optional<std::string> fill;
  float fillTint = 1;
  std::optional<Graphic> graphic;
  Shared<ComposedStory> composition;  // the cell text, composed
  Shared<Story> text;                 // a shared copy of the cell text
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  Rect cellRect;
  Point textOrigin;  // where the composition's frame origin goes
  Rect contentRect;
  bool overflow = false;  // content taller than the cell by more than 0.01
  bool repeated = false;  // a repeated header or footer row
};

// One part of a table placed in a frame.
struct TablePlacement {
  std::vector<ComposedCell> cells;
  std::vector<StrokeSegment> strokes;
  Id tableId = 0;
  std::uint64_t anchorOffset = 0;  // of the table anchor marker
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  std::uint64_t lineIndex = 0;  // the part's anchor line in the frame's lines
  std::uint32_t column = 0;
  bool firstPart = false;
  bool lastPart = false;
};

struct PlacedFootnote {
  std::string numberText;
  Shared<ComposedStory> composition;  // the note, composed
  Shared<std::string> text;           // the note text
  Id noteId = 0;
  std::uint64_t noteIndex = 0;  // in the story's notes
  double originX = 0;
  double originY = 0;
  double x0 = 0;  // bounds
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  std::uint32_t column = 0;
};

struct ComposedFrame {
  // Placement order, column by column, with table anchor lines. Shared with
  // the composition this one resumed from while unchanged or only moved in
  // the text.
  ComposedLines lines;
  std::vector<FrameDecoration> decorations;
  std::vector<Rect> columns;  // column rectangles in flow order
  std::vector<TablePlacement> tables;
  std::vector<PlacedFootnote> footnotes;
  std::vector<AnchoredPlacement> anchoredObjects;
  Id frameId = 0;
  std::uint64_t textStart = 0;
  std::uint64_t textEnd = 0;
  double usedHeight = 0;  // last baseline + its descent - content top
  bool vertical = false;  // lines are in the turned system
};

struct ComposedStory {
  std::optional<std::uint64_t> overset;  // where the text that did not fit begins
  std::vector<ComposedFrame> frames;     // one per frame slot, in thread order
  std::vector<RunStyle> runStyles;
  Id storyId = 0;
  std::uint64_t revision = 0;
  std::uint64_t textLength = 0;
  // A number no other composition has; and, when this one resumed from an
  // earlier one and took over its tail, that one's number and the frame
  // after which every frame was taken over whole (offsets shifted).
  std::uint64_t serial = 0;
  std::uint64_t tookOverFrom = 0;
  std::size_t tookOverAfter = 0;
  // Set when the composition stopped early (ComposeOptions::stopAfterFrame):
  // the frames up to this index are final, the later ones are empty and the
  // overset is unknown until the whole composition replaces this one.
  std::optional<std::size_t> stoppedAfter = std::nullopt;
};

// Composes one story by id through the composition cache, with no label.
using ComposeStoryFn = std::function<Shared<ComposedStory>(Id story)>;

}  // namespace pm
