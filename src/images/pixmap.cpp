#include "images/pixmap.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "base/log.h"
#include "images/decoder_p.h"
#include "images/png_write_p.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "images/svg.h"
#include "platform/processors.h"

namespace pm {

std::uint16_t render_thread_count_from(std::optional<std::string_view> v, unsigned processors) {
  if (v) {
    std::string_view s = *v;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    bool ok = !s.empty() && s.size() <= 5;
    std::uint32_t n = 0;
    for (char c : s) {
      if (c < '0' || c > '9')
        ok = false;
      else
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (ok && n <= 65535) return static_cast<std::uint16_t>(n);
  }
  if (processors == 0) return 0;
  return static_cast<std::uint16_t>(std::min(processors - 1, 8u));
}

std::uint16_t render_thread_count() {
  const char* v = std::getenv("PRESSMERE_RENDER_THREADS");
  return render_thread_count_from(v ? std::optional<std::string_view>(v) : std::nullopt,
                                  platform::available_processors());
}

namespace {

// Poppler sets up its process-wide state on the first open; keep opens apart.
std::mutex& poppler_open_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

}  // namespace

std::optional<PaintImage> pdf_page_pixmap_here(ByteView bytes, std::uint32_t page, std::uint32_t target) {
  PopplerDocument* doc = nullptr;
  {
    std::lock_guard lock(poppler_open_mutex());
    GBytes* copy = g_bytes_new(bytes.data(), bytes.size());
    GError* err = nullptr;
    // No password at all: given an empty one, the reader tries an encrypted
    // file a second time over a copy of its stream that outlives the bytes.
    doc = poppler_document_new_from_bytes(copy, nullptr, &err);
    g_bytes_unref(copy);
    if (err) g_error_free(err);
  }
  if (!doc) return std::nullopt;
  std::optional<PaintImage> out;
  PopplerPage* pg = nullptr;
  if (page < static_cast<std::uint32_t>(std::max(poppler_document_get_n_pages(doc), 0)))
    pg = poppler_document_get_page(doc, static_cast<int>(page));
  if (pg) {
    // The crop box as the reader keeps it is already cut to the media box.
    PopplerRectangle crop{};
    poppler_page_get_crop_box(pg, &crop);
    double x0 = std::min(crop.x1, crop.x2), x1 = std::max(crop.x1, crop.x2);
    double y0 = std::min(crop.y1, crop.y2), y1 = std::max(crop.y1, crop.y2);
    double w = x1 - x0, h = y1 - y0;
    double s = (std::abs(w) <= 1.0 / 4096 || std::abs(h) <= 1.0 / 4096) ? 841.8898 : std::max({w, h, 1.0});
    double scale = std::min(target / s, 8.0);
    double pw = 0, ph = 0;
    poppler_page_get_size(pg, &pw, &ph);  // with the page's rotation
    double sw = std::ceil(pw * scale - 1e-6), sh = std::ceil(ph * scale - 1e-6);
    if (sw >= 1 && sh >= 1 && sw <= 32767 && sh <= 32767) {
      int iw = static_cast<int>(sw), ih = static_cast<int>(sh);
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        poppler_page_render(pg, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        PaintImage img;
        img.width = static_cast<std::uint16_t>(iw);
        img.height = static_cast<std::uint16_t>(ih);
        img.pixels.resize(std::size_t(iw) * std::size_t(ih) * 4);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < ih; ++y) {
          const auto* row =
              reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
          std::uint8_t* dst = &img.pixels[std::size_t(y) * std::size_t(iw) * 4];
          for (int x = 0; x < iw; ++x) {
            std::uint32_t v = row[x];
            dst[x * 4] = static_cast<std::uint8_t>(v >> 16);
            dst[x * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
            dst[x * 4 + 2] = static_cast<std::uint8_t>(v);
            dst[x * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
          }
        }
        out = std::move(img);
      }
      cairo_surface_destroy(surface);
    }
    g_object_unref(pg);
  }
  g_object_unref(doc);
  return out;
}

std::optional<PaintImage> pdf_page_pixmap(ByteView bytes, std::uint32_t page, std::uint32_t target) {
  auto answer = run_decoder("pdf-page", {std::to_string(page), std::to_string(target)}, bytes);
  if (!answer) return std::nullopt;
  WireReader r(ByteView(reinterpret_cast<const std::uint8_t*>(answer->data()), answer->size()));
  const auto width = r.get<std::uint32_t>(), height = r.get<std::uint32_t>();
  ByteView pixels = r.bytes();
  if (!r.at_end() || width == 0 || height == 0 || width > 65535 || height > 65535 ||
      pixels.size() != std::uint64_t{width} * height * 4)
    return std::nullopt;
  PaintImage img;
  img.width = static_cast<std::uint16_t>(width);
  img.height = static_cast<std::uint16_t>(height);
  img.pixels.assign(pixels.begin(), pixels.end());
  return img;
}

std::optional<PaintImage> pixmap_from_image(ByteView bytes, std::uint32_t page) {
  if (bytes.size() >= 4 && starts_with(bytes, "%PDF")) return pdf_page_pixmap(bytes, page, 3000);
  PaintImage img;
  if (looks_like_svg(bytes)) {
    auto svg = rasterize_svg(bytes, 3000);
    if (!svg || svg->width > 65535 || svg->height > 65535) return std::nullopt;
    img.width = static_cast<std::uint16_t>(svg->width);
    img.height = static_cast<std::uint16_t>(svg->height);
    img.pixels = std::move(svg->pixels);
    return img;
  }
  auto decoded = decode_raster_image(bytes);
  if (!decoded || decoded->width == 0 || decoded->height == 0 || decoded->width > 65535 ||
      decoded->height > 65535)
    return std::nullopt;
  img.width = static_cast<std::uint16_t>(decoded->width);
  img.height = static_cast<std::uint16_t>(decoded->height);
  img.pixels = std::move(decoded->pixels);
  img.pixels.resize(std::size_t{img.width} * img.height * 4);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    unsigned a = img.pixels[i + 3];
    for (int k = 0; k < 3; ++k)
      img.pixels[i + k] = static_cast<std::uint8_t>((img.pixels[i + k] * a + 127) / 255);
  }
  return img;
}

PaintImage halve_pixmap(const PaintImage& src) {
  PaintImage out;
  const std::uint32_t w = src.width, h = src.height;
  out.width = static_cast<std::uint16_t>(std::max(w / 2, 1u));
  out.height = static_cast<std::uint16_t>(std::max(h / 2, 1u));
  out.pixels.resize(std::size_t{out.width} * out.height * 4);
  auto at = [&](std::uint32_t x, std::uint32_t y, int k) -> unsigned {
    std::size_t i = (std::size_t{y} * w + x) * 4 + static_cast<std::size_t>(k);
    return i < src.pixels.size() ? src.pixels[i] : 0;
  };
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      for (int k = 0; k < 4; ++k)
        out.pixels[(std::size_t{y} * out.width + x) * 4 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>((at(x0, y0, k) + at(x1, y0, k) + at(x0, y1, k) + at(x1, y1, k)) / 4);
    }
  }
  out.mayHaveTransparency = src.mayHaveTransparency;
  return out;
}

namespace {

// Released pixel blocks of at least a megabyte, a few of them, waiting for
// the next render of about their size.
constexpr std::size_t kCachedMin = std::size_t{1} << 20;
constexpr std::size_t kCachedTotal = std::size_t{256} << 20;
constexpr std::size_t kCachedBlocks = 4;

struct BlockCache {
  std::mutex mu;
  std::vector<std::pair<std::uint8_t*, std::size_t>> blocks;  // pointer, capacity
  std::size_t held = 0;
};

BlockCache& block_cache() {
  // Never destroyed: blocks may be released during static destruction.
  static auto* cache = new BlockCache;
  return *cache;
}

}  // namespace

void PixelBlockRelease::operator()(std::uint8_t* p) const {
  if (!p) return;
  if (capacity >= kCachedMin) {
    BlockCache& c = block_cache();
    std::lock_guard lock(c.mu);
    if (c.blocks.size() < kCachedBlocks && c.held + capacity <= kCachedTotal) {
      c.blocks.emplace_back(p, capacity);
      c.held += capacity;
      return;
    }
  }
  delete[] p;
}

PixelBytes::Block PixelBytes::acquire(std::size_t n) {
  if (n == 0) return {};
  if (n >= kCachedMin) {
    BlockCache& c = block_cache();
    std::lock_guard lock(c.mu);
    // The smallest block that fits without wasting more than a quarter.
    auto best = c.blocks.end();
    for (auto it = c.blocks.begin(); it != c.blocks.end(); ++it)
      if (it->second >= n && it->second - n <= n / 4 && (best == c.blocks.end() || it->second < best->second))
        best = it;
    if (best != c.blocks.end()) {
      Block out(best->first, PixelBlockRelease{best->second});
      c.held -= best->second;
      c.blocks.erase(best);
      return out;
    }
  }
  return Block(new std::uint8_t[n], PixelBlockRelease{n});
}

void PixelBytes::assign(const std::uint8_t* from, std::size_t n) {
  if (n != size_) {
    bytes_ = acquire(n);
    size_ = n;
  }
  if (n) std::copy(from, from + n, bytes_.get());
}

void PixelBytes::resize(std::size_t n) {
  if (n == size_) return;
  Block bytes = acquire(n);
  const std::size_t kept = std::min(n, size_);
  if (kept) std::copy(bytes_.get(), bytes_.get() + kept, bytes.get());
  if (n > kept) std::fill(bytes.get() + kept, bytes.get() + n, std::uint8_t{0});
  bytes_ = std::move(bytes);
  size_ = n;
}

std::vector<std::uint8_t> encode_png(const Pixmap& pm) {
  const std::uint64_t w = pm.width, h = pm.height;
  // Beyond the renderer's own cap of 536870912 pixels the byte list could not
  // be held; such a size is refused like one whose length overflows.
  if (w * h > 536870912) {
    log::error("pressmere_render",
               "PNG encode: " + std::to_string(w) + "\u00D7" + std::to_string(h) + " image is too large");
    return {};
  }
  std::vector<std::uint8_t> rgba(
      pm.pixels.begin(),
      pm.pixels.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(pm.pixels.size(), w * h * 4)));
  rgba.resize(static_cast<std::size_t>(w * h * 4), 0);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    for (int k = 0; k < 3; ++k)
      rgba[i + k] = static_cast<std::uint8_t>(std::min((a / 2 + rgba[i + k] * 255u) / a, 255u));
  }
  std::vector<std::uint8_t> out;
  std::string error;
  if (!codec::write_png_rgba(rgba.data(), pm.width, pm.height, codec::PngSpeed::Default, out, error)) {
    log::error("pressmere_render", "PNG encode: " + error);
    return {};
  }
  return out;
}

}  // namespace pm
