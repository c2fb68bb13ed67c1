#include "images/image_cache.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace pm {

namespace {
std::uint64_t raster_bytes(const ImageLevel& r) { return r ? std::uint64_t{r->width} * r->height * 4 : 0; }
}  // namespace

std::optional<ImageLevel> ImageCache::lookup(const ImageSource& source, std::uint32_t page,
                                             std::uint8_t level) {
  std::lock_guard lock(mutex_);
  ++clock_;
  auto it = levels_.find(Key{source.get(), page, level});
  if (it == levels_.end()) return std::nullopt;
  it->second.last_use = clock_;
  return it->second.raster;
}

void ImageCache::store(const ImageSource& source, std::uint32_t page, std::uint8_t level, ImageLevel raster) {
  std::lock_guard lock(mutex_);
  ++clock_;
  const Key key{source.get(), page, level};
  const std::uint64_t size = raster_bytes(raster);
  auto [it, fresh] = levels_.try_emplace(key);
  if (!fresh) bytes_ -= raster_bytes(it->second.raster);
  it->second = Entry{source, std::move(raster), clock_};
  bytes_ += size;
  if (bytes_ <= high_) return;
  std::vector<std::tuple<std::uint64_t, const void*, std::uint32_t, std::uint8_t>> order;
  order.reserve(levels_.size());
  for (const auto& [k, e] : levels_) order.emplace_back(e.last_use, k.source, k.page, k.level);
  std::sort(order.begin(), order.end());
  for (const auto& [use, src, pg, lv] : order) {
    if (bytes_ <= low_) break;
    Key k{src, pg, lv};
    if (k == key) continue;  // the entry just stored stays
    auto victim = levels_.find(k);
    bytes_ -= raster_bytes(victim->second.raster);
    levels_.erase(victim);
  }
}

std::optional<ImageLevel> ImageCache::decoded(const ImageSource& source, std::uint32_t page) {
  if (!source) return std::nullopt;
  if (auto hit = lookup(source, page, 0)) return hit;
  {
    std::lock_guard lock(mutex_);
    if (failures_.count(FailureKey{source.get(), page})) return std::nullopt;
  }
  auto img = pixmap_from_image(ByteView(source->data(), source->size()), page);
  if (!img) {
    std::lock_guard lock(mutex_);
    failures_.emplace(FailureKey{source.get(), page}, source);
    return std::nullopt;
  }
  ImageLevel level = share(std::move(*img));
  store(source, page, 0, level);
  return level;
}

bool ImageCache::settled(const ImageSource& source, std::uint32_t page) const {
  if (!source) return true;
  std::lock_guard lock(mutex_);
  return levels_.count(Key{source.get(), page, 0}) || failures_.count(FailureKey{source.get(), page});
}

std::optional<ImageLevel> ImageCache::level_for_scale(const ImageSource& source, std::uint32_t page,
                                                      double natural_width, double scale) {
  auto level0 = decoded(source, page);
  if (!level0) return std::nullopt;
  const double density = (*level0)->width / std::max(natural_width, 0.000001);
  const double wanted = 1.2 * scale;
  ImageLevel current = *level0;
  for (int i = 0;; ++i) {
    if (density / std::ldexp(1.0, i + 1) < wanted || current->width <= 64 || i > 7 || current->height < 65)
      return current;
    const auto next = static_cast<std::uint8_t>(i + 1);
    if (auto hit = lookup(source, page, next)) {
      current = *hit;
    } else {
      current = share(halve_pixmap(*current));
      store(source, page, next, current);
    }
  }
}

std::uint64_t ImageCache::byte_count() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t ImageCache::entry_count() const {
  std::lock_guard lock(mutex_);
  return levels_.size();
}

ImageCache& image_cache() {
  static auto* cache = new ImageCache(805306368, 603979776);
  return *cache;
}

std::optional<ImageLevel> lookup_image_level(const ImageSource& s, std::uint32_t page, std::uint8_t level) {
  return image_cache().lookup(s, page, level);
}
void cache_image_level(const ImageSource& s, std::uint32_t page, std::uint8_t level, ImageLevel raster) {
  image_cache().store(s, page, level, std::move(raster));
}
std::optional<ImageLevel> decoded_image_cached(const ImageSource& s, std::uint32_t page) {
  return image_cache().decoded(s, page);
}
bool image_decode_settled(const ImageSource& s, std::uint32_t page) { return image_cache().settled(s, page); }
std::optional<ImageLevel> image_level_for_scale(const ImageSource& s, std::uint32_t page,
                                                double natural_width, double scale) {
  return image_cache().level_for_scale(s, page, natural_width, scale);
}

}  // namespace pm
