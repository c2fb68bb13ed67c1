#include "images/tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "images/codecs_p.h"
#include "images/raster.h"

namespace pm {

struct TiffFile::Source {
  ByteView data;
  toff_t pos = 0;
};

namespace {

tmsize_t read_proc(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<TiffFile::Source*>(h);
  if (n <= 0 || s->pos >= s->data.size()) return 0;
  std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), s->data.size() - s->pos);
  std::memcpy(out, s->data.data() + s->pos, take);
  s->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seek_proc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffFile::Source*>(h);
  toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->data.size() : 0;
  if (off > ~toff_t{0} - base) return static_cast<toff_t>(-1);
  s->pos = base + off;
  return s->pos;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<TiffFile::Source*>(h)->data.size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffFile::TiffFile(std::unique_ptr<Source> src, TIFF* tif) : src_(std::move(src)), tif_(tif) {}
TiffFile::TiffFile(TiffFile&& o) noexcept : src_(std::move(o.src_)), tif_(std::exchange(o.tif_, nullptr)) {}
TiffFile& TiffFile::operator=(TiffFile&& o) noexcept {
  if (this != &o) {
    if (tif_) TIFFClose(tif_);
    src_ = std::move(o.src_);
    tif_ = std::exchange(o.tif_, nullptr);
  }
  return *this;
}
TiffFile::~TiffFile() {
  if (tif_) TIFFClose(tif_);
}

std::optional<TiffFile> open_tiff(ByteView bytes) {
  if (bytes.size() < 4) return std::nullopt;
  bool ok =
      starts_with(bytes, std::string_view("II*\0", 4)) || starts_with(bytes, std::string_view("MM\0*", 4)) ||
      starts_with(bytes, std::string_view("II+\0", 4)) || starts_with(bytes, std::string_view("MM\0+", 4));
  if (!ok) return std::nullopt;
  auto src = std::make_unique<TiffFile::Source>();
  src->data = bytes;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return std::nullopt;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(kTiffBufferLimit));
  TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
  // "m": never map the file; the procs above read from the buffer.
  TIFF* tif = TIFFClientOpenExt("placed", "rm", src.get(), read_proc, write_proc, seek_proc, close_proc,
                                size_proc, map_proc, unmap_proc, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return std::nullopt;
  return TiffFile(std::move(src), tif);
}

namespace codec {

std::optional<PixelSize> tiff_size(ByteView b) {
  auto t = open_tiff(b);
  if (!t) return std::nullopt;
  std::uint32_t w = 0, h = 0;
  if (!TIFFGetField(t->get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t->get(), TIFFTAG_IMAGELENGTH, &h))
    return std::nullopt;
  if (w == 0 || h == 0) return std::nullopt;
  return PixelSize{w, h};
}

std::optional<DecodedImage> tiff_decode(ByteView b) {
  auto t = open_tiff(b);
  if (!t) return std::nullopt;
  char msg[1024];
  if (!TIFFRGBAImageOK(t->get(), msg)) return std::nullopt;
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, t->get(), 1, msg)) return std::nullopt;
  DecodedImage out;
  out.width = img.width;
  out.height = img.height;
  // Rows as stored: the orientation tag is not applied.
  img.orientation = ORIENTATION_TOPLEFT;
  img.req_orientation = ORIENTATION_TOPLEFT;
  bool alpha = img.alpha != 0;
  bool ok = within_limit(img.width, img.height);
  std::vector<std::uint32_t> raster;
  if (ok) {
    raster.resize(std::size_t{img.width} * img.height);
    ok = TIFFRGBAImageGet(&img, raster.data(), img.width, img.height) != 0;
  }
  TIFFRGBAImageEnd(&img);
  if (!ok) return std::nullopt;
  out.pixels.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    std::uint32_t v = raster[i];
    std::uint8_t* p = &out.pixels[i * 4];
    unsigned a = TIFFGetA(v);
    unsigned r = TIFFGetR(v), g = TIFFGetG(v), bl = TIFFGetB(v);
    // The reader hands out associated alpha; ours is straight.
    if (alpha && a != 255) {
      if (a == 0) {
        r = g = bl = 0;
      } else {
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        bl = std::min(255u, (bl * 255 + a / 2) / a);
      }
    }
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(bl);
    p[3] = static_cast<std::uint8_t>(alpha ? a : 255);
  }
  return out;
}

}  // namespace codec

namespace {

// Samples of the first image, chunky, in native byte order.
bool read_samples(TIFF* tif, std::uint32_t w, std::uint32_t h, std::size_t bytes_per_pixel,
                  std::vector<std::uint8_t>& out) {
  const std::size_t row = std::size_t{w} * bytes_per_pixel;
  out.assign(row * h, 0);
  if (TIFFIsTiled(tif)) {
    std::uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) ||
        tw == 0 || th == 0)
      return false;
    tmsize_t tsize = TIFFTileSize(tif);
    if (tsize <= 0 || static_cast<std::uint64_t>(tsize) < std::uint64_t{tw} * th * bytes_per_pixel)
      return false;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tsize));
    for (std::uint32_t y = 0; y < h; y += th)
      for (std::uint32_t x = 0; x < w; x += tw) {
        if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return false;
        std::uint32_t cw = std::min(tw, w - x), ch = std::min(th, h - y);
        for (std::uint32_t r = 0; r < ch; ++r)
          std::memcpy(&out[(std::size_t{y} + r) * row + std::size_t{x} * bytes_per_pixel],
                      &tile[std::size_t{r} * tw * bytes_per_pixel], std::size_t{cw} * bytes_per_pixel);
      }
    return true;
  }
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const bool uncompressed = compression == COMPRESSION_NONE;
  std::size_t filled = 0;
  tstrip_t strips = TIFFNumberOfStrips(tif);
  for (tstrip_t s = 0; s < strips && filled < out.size(); ++s) {
    tmsize_t n =
        TIFFReadEncodedStrip(tif, s, out.data() + filled, static_cast<tmsize_t>(out.size() - filled));
    if (n < 0) return false;
    // Uncompressed strips are read at their full size even when the file
    // stores fewer bytes; only the stored ones count.
    if (uncompressed) n = std::min<tmsize_t>(n, static_cast<tmsize_t>(TIFFGetStrileByteCount(tif, s)));
    filled += static_cast<std::size_t>(n);
  }
  return filled == out.size();
}

}  // namespace

bool tiff_is_cmyk(ByteView bytes) {
  auto t = open_tiff(bytes);
  if (!t) return false;
  std::uint16_t photometric = 0, spp = 1;
  if (!TIFFGetField(t->get(), TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  TIFFGetFieldDefaulted(t->get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  return photometric == PHOTOMETRIC_SEPARATED && (spp == 4 || spp == 5);
}

std::optional<CmykImage> decode_cmyk_tiff(ByteView bytes) {
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  TIFF* tif = t->get();
  std::uint16_t photometric = 0, spp = 1, bps = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  std::uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED)
    return std::nullopt;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if ((spp != 4 && spp != 5) || (bps != 8 && bps != 16) || format != SAMPLEFORMAT_UINT) return std::nullopt;
  if (planar != PLANARCONFIG_CONTIG) return std::nullopt;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) || w == 0 ||
      h == 0)
    return std::nullopt;
  std::uint16_t inkset = INKSET_CMYK;
  if (TIFFGetField(tif, TIFFTAG_INKSET, &inkset) && inkset != INKSET_CMYK) return std::nullopt;
  if (spp == 5) {
    std::uint16_t count = 0;
    std::uint16_t* extra = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &extra) || count == 0 || !extra ||
        extra[0] != EXTRASAMPLE_UNASSALPHA)
      return std::nullopt;
  }
  const std::uint64_t bytes_per_sample = bps / 8;
  const std::uint64_t samples = std::uint64_t{w} * h * spp;  // < 2^67 cannot happen: w, h < 2^32, spp ≤ 5
  if (samples / spp / h != w || samples > kTiffSampleLimit / bytes_per_sample) return std::nullopt;
  std::vector<std::uint8_t> raw;
  if (!read_samples(tif, w, h, static_cast<std::size_t>(spp * bytes_per_sample), raw)) return std::nullopt;
  std::vector<std::uint8_t> s8;
  if (bps == 16) {
    s8.resize(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < s8.size(); ++i) {
      std::uint16_t v;
      std::memcpy(&v, &raw[i * 2], 2);
      s8[i] = static_cast<std::uint8_t>((std::uint32_t{v} * 255 + 32767) / 65535);
    }
  } else {
    s8 = std::move(raw);
  }
  if (s8.size() != samples) return std::nullopt;
  CmykImage img;
  img.width = w;
  img.height = h;
  if (spp == 4) {
    img.cmyk = std::move(s8);
    return img;
  }
  const std::size_t n = std::size_t{w} * h;
  img.cmyk.resize(n * 4);
  std::vector<std::uint8_t> alpha(n);
  bool opaque = true;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(&img.cmyk[i * 4], &s8[i * 5], 4);
    alpha[i] = s8[i * 5 + 4];
    opaque = opaque && alpha[i] == 255;
  }
  if (!opaque) img.alpha = std::move(alpha);
  return img;
}

}  // namespace pm
