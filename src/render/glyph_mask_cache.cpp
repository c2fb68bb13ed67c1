#include "render/glyph_mask_cache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/cairo_path.h"

namespace pm {

namespace {

constexpr std::size_t kBudget = std::size_t{32} << 20;

}  // namespace

std::shared_ptr<const GlyphMask> rasterize_glyph_mask(const BezPath& outline, double sx, double sy,
                                                      int phase_x, int phase_y) {
  if (!(std::isfinite(sx) && std::isfinite(sy)) || sx == 0 || sy == 0) return nullptr;
  const std::optional<Rect> box = bez_control_bounds(outline);
  if (!box) return nullptr;
  const double x0 = box->x0, y0 = box->y0, x1 = box->x1, y1 = box->y1;
  if (!(x0 <= x1 && y0 <= y1)) return nullptr;
  const double ox = static_cast<double>(phase_x) / kGlyphMaskPhases;
  const double oy = static_cast<double>(phase_y) / kGlyphMaskPhases;
  const double dx0 = std::min(x0 * sx, x1 * sx) + ox, dx1 = std::max(x0 * sx, x1 * sx) + ox;
  const double dy0 = std::min(y0 * sy, y1 * sy) + oy, dy1 = std::max(y0 * sy, y1 * sy) + oy;
  if (!(std::isfinite(dx0) && std::isfinite(dx1) && std::isfinite(dy0) && std::isfinite(dy1))) return nullptr;
  if (dx1 - dx0 > kGlyphMaskMaxSide || dy1 - dy0 > kGlyphMaskMaxSide) return nullptr;
  // A pixel of margin: antialiasing reaches into the pixel past the geometry.
  const int left = static_cast<int>(std::floor(dx0)) - 1, top = static_cast<int>(std::floor(dy0)) - 1;
  const int width = static_cast<int>(std::ceil(dx1)) + 1 - left;
  const int height = static_cast<int>(std::ceil(dy1)) + 1 - top;
  auto mask = std::make_shared<GlyphMask>();
  mask->width = width, mask->height = height;
  mask->left = left, mask->top = top;
  mask->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  mask->coverage.assign(static_cast<std::size_t>(mask->stride) * static_cast<std::size_t>(height), 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(mask->coverage.data(), CAIRO_FORMAT_A8, width,
                                                           height, mask->stride);
  cairo_t* cr = cairo_create(s);
  const cairo_matrix_t m{sx, 0, 0, sy, ox - left, oy - top};
  cairo_set_matrix(cr, &m);
  add_path(cr, outline.data(), outline.size());
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  if (std::all_of(mask->coverage.begin(), mask->coverage.end(), [](std::uint8_t v) { return v == 0; }))
    return nullptr;
  return mask;
}

std::size_t GlyphMaskCache::KeyHash::operator()(const Key& k) const {
  std::uint64_t a, b;
  std::memcpy(&a, &k.sx, 8);
  std::memcpy(&b, &k.sy, 8);
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.outline) * 0x9E3779B97F4A7C15ull;
  h ^= (a + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
  h ^= (b + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2));
  h ^= static_cast<std::uint64_t>(k.phase_x * kGlyphMaskPhases + k.phase_y) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t GlyphMaskCache::entry_bytes(const GlyphMask* mask) {
  // An empty glyph still costs its entry.
  return 96 + (mask ? mask->coverage.size() + sizeof(GlyphMask) : 0);
}

std::shared_ptr<const GlyphMask> GlyphMaskCache::mask(const Shared<BezPath>& outline, double sx, double sy,
                                                      int phase_x, int phase_y) {
  if (!outline) return nullptr;
  const Key key{outline.get(), sx, sy, phase_x, phase_y};
  {
    std::lock_guard lock(mu_);
    if (auto it = index_.find(key); it != index_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->mask;
    }
  }
  std::shared_ptr<const GlyphMask> made = rasterize_glyph_mask(*outline, sx, sy, phase_x, phase_y);
  std::lock_guard lock(mu_);
  if (auto it = index_.find(key); it != index_.end()) return it->second->mask;  // another thread won
  const std::size_t size = entry_bytes(made.get());
  lru_.push_front(Entry{key, outline, made, size});
  index_.emplace(key, lru_.begin());
  bytes_ += size;
  while (bytes_ > budget_ && lru_.size() > 1) {
    const Entry& last = lru_.back();
    bytes_ -= last.bytes;
    index_.erase(last.key);
    lru_.pop_back();
  }
  return made;
}

std::size_t GlyphMaskCache::bytes() const {
  std::lock_guard lock(mu_);
  return bytes_;
}

std::size_t GlyphMaskCache::entry_count() const {
  std::lock_guard lock(mu_);
  return lru_.size();
}

void GlyphMaskCache::clear() {
  std::lock_guard lock(mu_);
  index_.clear();
  lru_.clear();
  bytes_ = 0;
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

GlyphMaskCache& glyph_mask_cache() {
  static GlyphMaskCache* cache = new GlyphMaskCache(kBudget);
  return *cache;
}

}  // namespace pm
