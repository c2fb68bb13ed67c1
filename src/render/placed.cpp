#include "render/placed.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "doc/document.h"
#include "images/image_cache.h"
#include "images/paint.h"
#include "images/pdf.h"
#include "render/page_renderer_p.h"

namespace pm {

namespace {
// Process-wide: a render's bands may be drawn on the rasteriser's threads.
std::atomic<std::uint64_t> g_images_left_out{0};
}  // namespace

std::uint64_t placed_images_left_out() { return g_images_left_out.load(); }

std::vector<std::string>& hidden_pdf_layers() {
  thread_local std::vector<std::string> names;
  return names;
}

namespace {

// Converted rasters keyed by the level they came from (and, for plates, the
// ink). Every entry holds its level, so a freed level's address can never
// come to name another image here. Emptied when it reaches 33 entries.
struct NativeCache {
  struct Key {
    const PaintImage* level;
    int ink;  // -1: the colour image itself
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.level) ^ std::size_t(k.ink + 1);
    }
  };
  struct Entry {
    ImageLevel level;
    std::shared_ptr<const RasterImage> image;
  };
  std::mutex mu;
  std::unordered_map<Key, Entry, Hash> map;
};

NativeCache& native_cache() {
  static NativeCache cache;
  return cache;
}

PaintImage build_plate(const PaintImage& level, std::uint8_t ink) {
  PaintImage out = level;
  const std::size_t n = std::size_t{level.width} * level.height;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* p = &out.pixels[i * 4];
    const std::uint8_t a = p[3];
    if (a == 0) continue;
    auto un = [&](std::uint8_t v) { return std::min(1.0f, (v * 255.0f / a) / 255.0f); };
    const Cmyk4 c = srgb_to_cmyk_cached(un(p[0]), un(p[1]), un(p[2]));
    const float v = std::clamp(c[std::min<std::uint8_t>(ink, 3)], 0.0f, 1.0f);
    const auto g = static_cast<std::uint8_t>(std::min(255L, std::lround((1 - v) * a)));
    p[0] = p[1] = p[2] = g;
  }
  return out;
}

std::shared_ptr<const RasterImage> native_image(const ImageLevel& level, int ink) {
  NativeCache& cache = native_cache();
  const NativeCache::Key key{level.get(), ink};
  {
    std::lock_guard lock(cache.mu);
    if (auto it = cache.map.find(key); it != cache.map.end()) return it->second.image;
  }
  auto image = ink < 0 ? raster_image_from(*level)
                       : raster_image_from(build_plate(*level, static_cast<std::uint8_t>(ink)));
  std::lock_guard lock(cache.mu);
  if (cache.map.size() >= 33) cache.map.clear();
  cache.map[key] = {level, image};
  return image;
}

}  // namespace

void draw_placed_graphic(RasterContext& ctx, const DrawContext& dc, const Graphic& placement,
                         const Affine& item_xf) {
  const Document& doc = *dc.document;
  const auto asset_it = doc.assets.find(placement.asset);
  if (asset_it == doc.assets.end() || !asset_it->second) return;
  const Asset& asset = *asset_it->second;
  const double w = placement.size.first, h = placement.size.second;
  const Affine m = dc.transform * item_xf * placement.xf;
  const std::string_view mime = asset.mime;
  if (mime.size() >= 6 && (mime.starts_with("video/") || mime.starts_with("audio/"))) {
    ctx.set_transform(m);
    ctx.set_paint(RasterPaint::solid({48 / 255.f, 48 / 255.f, 52 / 255.f, 1}));
    ctx.fill_rect({0, 0, w, h});
    const double u = 0.18 * std::min(w, h), cx = w / 2, cy = h / 2;
    ctx.set_paint(RasterPaint::solid({235 / 255.f, 235 / 255.f, 235 / 255.f, 1}));
    ctx.fill_path(
        {MoveTo{{cx - 0.6 * u, cy - u}}, LineTo{{cx + u, cy}}, LineTo{{cx - 0.6 * u, cy + u}}, ClosePath{}});
    return;
  }
  const auto grey_box = [&] {
    ctx.set_transform(m);
    ctx.set_paint(RasterPaint::solid({178 / 255.f, 178 / 255.f, 178 / 255.f, 1}));
    ctx.fill_rect({0, 0, w, h});
  };
  if (dc.options->displayQuality == 0) return grey_box();
  double scale = std::sqrt(std::abs(m.determinant()));
  if (dc.options->displayQuality == 1) scale = std::min(scale, 1.0);
  ImageSource bytes = asset.bytes;
  const auto& hidden = hidden_pdf_layers();
  if (!hidden.empty() && bytes && bytes->size() >= 4 &&
      std::equal(bytes->begin(), bytes->begin() + 4, "%PDF"))
    bytes = pdf_hide_layers_cached(bytes, hidden);
  if (!dc.options->decodeImages && !image_decode_settled(bytes, asset.page)) {
    ++g_images_left_out;
    return grey_box();
  }
  const auto level = image_level_for_scale(bytes, asset.page, w, scale);
  if (!level || !*level || (*level)->width == 0 || (*level)->height == 0) {
    if (dc.options->placeholders && bytes && !bytes->empty()) grey_box();
    return;
  }
  const auto& sw = render_switches();
  const auto image =
      native_image(*level, sw.separation ? int{std::min<std::uint8_t>(*sw.separation, 3)} : -1);
  ctx.set_transform(m);
  RasterPaint paint;
  paint.kind = RasterPaint::Kind::Image;
  paint.image = image;
  ctx.set_paint(std::move(paint));
  ctx.set_paint_transform(Affine::scale(w / image->width, h / image->height));
  ctx.fill_rect({0, 0, w, h});
  ctx.set_paint_transform({});
}

}  // namespace pm
