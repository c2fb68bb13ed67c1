#include "images/picture_kinds.h"

#include <array>
#include <string>

#include "base/strings.h"
#include "images/codecs_p.h"
#include "images/picture_end_p.h"
#include "images/psd.h"
#include "images/sniff.h"

namespace pm {

namespace {

// A raster picture the program draws decodes into at most the allocation
// limit; its file, compressed or not, is held to half of that.
constexpr std::uint64_t kRasterCeiling = kDecodeAllocationLimit / 2;
// No JPEG of the most pixels the program draws comes near this, and its
// entropy-coded data, which marks no length, is read only this far.
constexpr std::uint64_t kJpegCeiling = std::uint64_t{128} << 20;
// The kinds read whole: a Photoshop file with its layers, a PDF with its
// pages, an SVG's text.
constexpr std::uint64_t kPsdCeiling = std::uint64_t{512} << 20;
constexpr std::uint64_t kPdfCeiling = std::uint64_t{512} << 20;
constexpr std::uint64_t kSvgCeiling = std::uint64_t{64} << 20;

constexpr std::string_view kPng[] = {"png"};
constexpr std::string_view kJpeg[] = {"jpg", "jpeg", "jpe", "jfif"};
constexpr std::string_view kGif[] = {"gif"};
constexpr std::string_view kWebp[] = {"webp"};
constexpr std::string_view kTiff[] = {"tif", "tiff"};
constexpr std::string_view kBmp[] = {"bmp", "dib"};
constexpr std::string_view kPsd[] = {"psd", "psb"};
constexpr std::string_view kPdf[] = {"pdf", "ai"};
constexpr std::string_view kSvg[] = {"svg"};

bool png_starts(ByteView b) {
  static constexpr std::uint8_t sig[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::equal(std::begin(sig), std::end(sig), b.begin());
}
bool jpeg_starts(ByteView b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool gif_starts(ByteView b) { return starts_with(b, "GIF89a") || starts_with(b, "GIF87a"); }
bool webp_starts(ByteView b) {
  return b.size() >= 12 && starts_with(b, "RIFF") && starts_with(b.subspan(8), "WEBP");
}
bool tiff_starts(ByteView b) {
  return starts_with(b, std::string_view("MM\0*", 4)) || starts_with(b, std::string_view("II*\0", 4));
}
// "BM" starts many text files too: a header size of its own follows.
bool bmp_starts(ByteView b) {
  if (!starts_with(b, "BM")) return false;
  const std::optional<std::uint32_t> size = read<std::uint32_t>(b, 14, ByteOrder::Little);
  if (!size) return true;  // too few bytes to tell
  const std::uint32_t header = *size;
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
         header == 124;
}
bool psd_starts(ByteView b) { return starts_with(b, "8BPS"); }
bool pdf_starts(ByteView b) { return starts_with(b, "%PDF"); }

// Sides of none, or past the most the program draws, are no picture to keep.
std::optional<PixelSize> psd_pixels(ByteView b) {
  const std::optional<std::uint16_t> version = read<std::uint16_t>(b, 4);
  const std::optional<std::uint32_t> h = read<std::uint32_t>(b, 14), w = read<std::uint32_t>(b, 18);
  if (b.size() < 26 || !version || !h || !w) return std::nullopt;
  const PixelSize size{*w, *h};
  if (!psd_sides_drawn(*version, size.width, size.height)) return std::nullopt;
  return size;
}

constexpr std::array<PictureKind, 9> kKinds{{
    {"PNG", "image/png", kPng, png_starts, extent::png, kRasterCeiling, codec::png_size, false},
    {"JPEG", "image/jpeg", kJpeg, jpeg_starts, extent::jpeg, kJpegCeiling, codec::jpeg_size, false},
    {"GIF", "image/gif", kGif, gif_starts, extent::gif, kRasterCeiling, codec::gif_size, false},
    {"WebP", "image/webp", kWebp, webp_starts, extent::webp, kRasterCeiling, codec::webp_size, false},
    {"TIFF", "image/tiff", kTiff, tiff_starts, extent::tiff, kRasterCeiling, codec::tiff_size, false},
    {"BMP", "image/bmp", kBmp, bmp_starts, extent::bmp, kRasterCeiling, codec::bmp_size, false},
    {"PSD", "image/vnd.adobe.photoshop", kPsd, psd_starts, extent::psd, kPsdCeiling, psd_pixels, false},
    {"PDF", "application/pdf", kPdf, pdf_starts, nullptr, kPdfCeiling, nullptr, true},
    // Last: its test reads text, the others' signatures are binary.
    {"SVG", "image/svg+xml", kSvg, looks_like_svg, nullptr, kSvgCeiling, nullptr, false},
}};

}  // namespace

std::span<const PictureKind> picture_kinds() { return kKinds; }

const PictureKind* picture_kind_of(ByteView head) {
  for (const PictureKind& kind : kKinds)
    if (kind.starts(head)) return &kind;
  return nullptr;
}

const PictureKind* picture_kind_named(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const std::string ext = to_lower_ascii(name.substr(dot + 1));
  for (const PictureKind& kind : kKinds)
    for (std::string_view e : kind.extensions)
      if (e == ext) return &kind;
  return nullptr;
}

const PictureKind* picture_kind_of_mime(std::string_view mime) {
  for (const PictureKind& kind : kKinds)
    if (kind.mime == mime) return &kind;
  return nullptr;
}

std::string_view picture_extension(std::string_view mime) {
  const PictureKind* kind = picture_kind_of_mime(mime);
  return kind ? kind->extensions.front() : std::string_view();
}

}  // namespace pm
