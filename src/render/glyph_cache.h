#pragma once
// Ready-to-fill glyph geometry of composed text frames: per line, the placed
// outlines merged into one path per run style, plus the underline and
// strikethrough rectangles. Kept between renders and trimmed by a glyph
// budget; colours, culling and greeking stay with the drawing.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "compose/composed.h"
#include "geom/path.h"
#include "geom/point.h"
#include "render/raster.h"

namespace pm {

struct GlyphRun {
  std::uint32_t runPaint = 0;  // index into the composed story's run styles
  BezPath path;                // frame coordinates
  // The same glyphs one by one, for drawing from cached coverage masks.
  std::vector<GlyphStamp> glyphs;
};

struct TextDecoration {
  std::string swatch;
  float tint = 1;
  Rect rect;
};

struct LineGlyphs {
  bool nonEmpty = false;
  Rect bounds;
  std::vector<GlyphRun> runs;  // in order of first use
  std::vector<TextDecoration> decorations;
  std::uint64_t glyphCount = 0;
};

struct FrameGlyphs {
  std::vector<LineGlyphs> lines;
  std::uint64_t glyphCount = 0;
};

// The cache trims when it holds more than kHigh glyphs, down to kLow, but
// never drops what the current render used.
class FrameGlyphCache {
 public:
  static constexpr std::uint64_t kHigh = 2000000;
  static constexpr std::uint64_t kLow = 1000000;

  Shared<FrameGlyphs> frame_glyphs(std::uint64_t render_count, const Shared<ComposedStory>& story,
                                   const ComposedFrame& frame);
  // Stores prepared geometry as if it had been built (tests of the budget).
  void insert(std::uint64_t render_count, const Shared<ComposedStory>& story, Id frame,
              Shared<FrameGlyphs> glyphs);

  std::uint64_t total_glyphs() const { return total_; }
  std::size_t entry_count() const { return entries_.size(); }

 private:
  struct Key {
    const ComposedStory* story;
    Id frame;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.story) ^ (std::hash<Id>()(k.frame) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct Entry {
    // Holding the story keeps its address from being reused by another
    // composition while the entry lives.
    Shared<ComposedStory> story;
    Shared<FrameGlyphs> glyphs;
    std::uint64_t stamp = 0;
  };
  void trim(std::uint64_t render_count);

  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::uint64_t total_ = 0;
};

LineGlyphs build_line_glyphs(const ComposedStory& story, const ComposedLine& line, bool sideways);

}  // namespace pm
