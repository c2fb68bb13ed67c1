#pragma once
// Decoded placed files and their halved levels, shared by every renderer and
// thread, bounded by a memory budget with least-recently-used eviction.
// Sources are keyed by the identity of their shared buffer; every entry holds
// that buffer, so an address can never come to name another file.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/shared.h"
#include "images/pixmap.h"

namespace pm {

using ImageSource = Shared<std::vector<std::uint8_t>>;
using ImageLevel = Shared<PaintImage>;

class ImageCache {
 public:
  // Eviction starts above `high` bytes and stops at or below `low`.
  ImageCache(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  std::optional<ImageLevel> lookup(const ImageSource& source, std::uint32_t page, std::uint8_t level);
  void store(const ImageSource& source, std::uint32_t page, std::uint8_t level, ImageLevel raster);
  std::optional<ImageLevel> decoded(const ImageSource& source, std::uint32_t page);
  // Whether `decoded` would answer without decoding: the file is decoded
  // or known not to decode.
  bool settled(const ImageSource& source, std::uint32_t page) const;
  std::optional<ImageLevel> level_for_scale(const ImageSource& source, std::uint32_t page,
                                            double natural_width, double scale);
  std::uint64_t byte_count() const;
  std::size_t entry_count() const;

 private:
  struct Key {
    const void* source;
    std::uint32_t page;
    std::uint8_t level;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.source) ^ (std::size_t{k.page} * 0x9E3779B97F4A7C15ull) ^ k.level;
    }
  };
  struct Entry {
    ImageSource source;
    ImageLevel raster;
    std::uint64_t last_use = 0;
  };
  struct FailureKey {
    const void* source;
    std::uint32_t page;
    friend bool operator==(const FailureKey&, const FailureKey&) = default;
  };
  struct FailureHash {
    std::size_t operator()(const FailureKey& k) const {
      return std::hash<const void*>()(k.source) ^ (std::size_t{k.page} * 0x9E3779B97F4A7C15ull);
    }
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, KeyHash> levels_;
  std::unordered_map<FailureKey, ImageSource, FailureHash> failures_;
  std::uint64_t clock_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t high_, low_;
};

// The process-wide cache: 768 MiB, evicting down to 576 MiB.
ImageCache& image_cache();

std::optional<ImageLevel> lookup_image_level(const ImageSource& source, std::uint32_t page,
                                             std::uint8_t level);
void cache_image_level(const ImageSource& source, std::uint32_t page, std::uint8_t level, ImageLevel raster);
std::optional<ImageLevel> decoded_image_cached(const ImageSource& source, std::uint32_t page);
bool image_decode_settled(const ImageSource& source, std::uint32_t page);
// The smallest level with at least 1.2 image pixels per device pixel across
// the graphic's width, never below about 65 pixels a side, at most level 8.
std::optional<ImageLevel> image_level_for_scale(const ImageSource& source, std::uint32_t page,
                                                double natural_width, double scale);

}  // namespace pm
