#pragma once
// Coverage masks of glyph outlines: each glyph is rasterised once per device
// scale and sixteenth-of-a-pixel phase, then stamped with the text colour. Filling
// every outline anew dominated the rendering of text-heavy pages.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/shared.h"
#include "geom/path.h"

namespace pm {

// Subpixel phases per pixel on each axis. Quarters shifted edges far enough
// to show against filled outlines at 72 dpi; a page only meets the phases
// its glyphs fall on, so finer steps cost little.
inline constexpr int kGlyphMaskPhases = 16;
// Glyphs whose mask would be larger than this on a side keep their outline.
inline constexpr double kGlyphMaskMaxSide = 256;

// Eight-bit coverage, rows of `stride` bytes; pixel (0, 0) lies at the
// stamp origin plus (left, top).
struct GlyphMask {
  std::vector<std::uint8_t> coverage;
  int width = 0, height = 0, stride = 0;
  int left = 0, top = 0;
};

// The outline (y down, baseline at 0) under scale (sx, sy), shifted by
// phase / kGlyphMaskPhases pixels. Null when nothing is covered or the mask would be
// too large.
std::shared_ptr<const GlyphMask> rasterize_glyph_mask(const BezPath& outline, double sx, double sy,
                                                      int phase_x, int phase_y);

// Thread-safe, least recently used entries go first once the masks exceed
// the byte budget. An entry holds its outline, so a freed outline's address
// never finds another glyph's mask.
class GlyphMaskCache {
 public:
  explicit GlyphMaskCache(std::size_t budget_bytes) : budget_(budget_bytes) {}
  GlyphMaskCache(const GlyphMaskCache&) = delete;
  GlyphMaskCache& operator=(const GlyphMaskCache&) = delete;

  // Rasterises on a miss, outside the lock. Null as rasterize_glyph_mask.
  std::shared_ptr<const GlyphMask> mask(const Shared<BezPath>& outline, double sx, double sy, int phase_x,
                                        int phase_y);

  std::size_t bytes() const;
  std::size_t entry_count() const;
  void clear();
  // Counts the clears: whoever keeps masks of its own drops them when it
  // changes.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  struct Key {
    const BezPath* outline;
    double sx, sy;
    int phase_x, phase_y;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    Key key;
    Shared<BezPath> outline;
    std::shared_ptr<const GlyphMask> mask;
    std::size_t bytes = 0;
  };
  static std::size_t entry_bytes(const GlyphMask* mask);

  std::size_t budget_;
  mutable std::mutex mu_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
  std::size_t bytes_ = 0;
  std::atomic<std::uint64_t> generation_{0};
};

// The process-wide cache the rasteriser uses (32 MB).
GlyphMaskCache& glyph_mask_cache();

}  // namespace pm
