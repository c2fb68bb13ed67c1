#pragma once
// Ready-to-fill glyph geometry of composed text frames: per line, the placed
// glyphs grouped by run style, plus the underline and strikethrough
// rectangles. Lines are kept by their content (glyphs, faces, positions and
// what of their run styles the geometry reads), so that after an edit only
// the lines whose glyphs changed are built again; an upright line is kept
// without its baseline, so that a line an edit only moved up or down is
// moved, not built. Frames are kept by composition. Both are trimmed by a
// glyph budget; colours, culling and greeking stay with the drawing.

#include <array>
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
  // Frame coordinates. Drawn from cached coverage masks, or as one path
  // (glyph_stamps_path) where masks cannot serve and where the run is
  // stroked.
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

// What placing an upright line's geometry at another baseline needs: per
// glyph stamp (in run order), its offset from the baseline and its box's
// top and bottom before that offset and the baseline are added; per
// decoration, its offset and weight.
struct LineHeights {
  std::vector<std::array<double, 3>> glyphs;
  std::vector<std::array<double, 2>> decorations;
};

struct FrameGlyphs {
  std::vector<Shared<LineGlyphs>> lines;
  std::uint64_t glyphCount = 0;
};

// Frames are trimmed when they hold more than kHigh glyphs, down to kLow,
// lines past kLineHigh down to kLineLow (typing leaves lines behind at every
// key; a line costs about 160 bytes a glyph, so the bound is some 13 MB, a
// dozen full pages), but what the current render used stays. Frame entries hold their
// composition weakly: once the compose cache lets a composition go, it is
// freed, and its entries go at the next render.
class FrameGlyphCache {
 public:
  static constexpr std::uint64_t kHigh = 2000000;
  static constexpr std::uint64_t kLow = 1000000;
  static constexpr std::uint64_t kLineHigh = 80000;
  static constexpr std::uint64_t kLineLow = 40000;

  Shared<FrameGlyphs> frame_glyphs(std::uint64_t render_count, const Shared<ComposedStory>& story,
                                   const ComposedFrame& frame);
  // Stores prepared geometry as if it had been built (tests of the budget).
  void insert(std::uint64_t render_count, const Shared<ComposedStory>& story, Id frame,
              Shared<FrameGlyphs> glyphs);

  std::uint64_t total_glyphs() const { return total_; }
  std::size_t entry_count() const { return entries_.size(); }
  std::uint64_t line_glyphs() const { return line_total_; }
  std::size_t line_count() const { return lines_.size(); }
  // Lines built rather than found since the cache began, and lines found
  // at another baseline and moved there.
  std::uint64_t lines_built() const { return lines_built_; }
  std::uint64_t lines_moved() const { return lines_moved_; }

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
    // A weak reference keeps the composition's storage (allocated with its
    // control block) from being reused while the entry lives, without
    // keeping its frames and lines.
    std::weak_ptr<const ComposedStory> story;
    Shared<FrameGlyphs> glyphs;
    std::uint64_t stamp = 0;
  };
  struct LineEntry {
    std::vector<std::uint64_t> content;
    Shared<LineGlyphs> glyphs;
    double baseline = 0;  // where `glyphs` stand
    LineHeights heights;  // none for sideways lines, kept with their baseline
    std::uint64_t stamp = 0;
  };
  using Entries = std::unordered_map<Key, Entry, KeyHash>;
  using Lines = std::unordered_multimap<std::uint64_t, LineEntry>;

  Shared<LineGlyphs> line_glyphs(std::uint64_t render_count, const ComposedStory& story,
                                 const ComposedLine& line, bool sideways);
  void trim(std::uint64_t render_count);
  void trim_lines(std::uint64_t render_count);
  void erase(Entries::iterator it);
  // Drops the entries of compositions no longer held anywhere, once a render.
  void sweep(std::uint64_t render_count);

  Entries entries_;
  std::uint64_t total_ = 0;
  std::uint64_t swept_ = 0;
  Lines lines_;
  std::uint64_t line_total_ = 0;
  std::uint64_t lines_built_ = 0;
  std::uint64_t lines_moved_ = 0;
  std::vector<std::uint64_t> scratch_;
};

LineGlyphs build_line_glyphs(const ComposedStory& story, const ComposedLine& line, bool sideways);
// `from`, an upright line's geometry, placed at `baseline`: what
// build_line_glyphs gives for the line there, to the bit.
LineGlyphs moved_line_glyphs(const LineGlyphs& from, const LineHeights& heights, const ComposedStory& story,
                             double baseline);

// Whether two lines draw the same pixels: the same glyphs and run styles at
// the same places, the same extent and the same marks (text offsets aside).
bool lines_draw_alike(const ComposedStory& a, const ComposedLine& la, const ComposedStory& b,
                      const ComposedLine& lb, bool sideways);

}  // namespace pm
