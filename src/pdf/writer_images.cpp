// Image XObjects: JPEG passed through, everything else as deflated pixels
// with the alpha as a soft mask.

#include <algorithm>

#include "images/raster.h"
#include "pdf/writer_p.h"

namespace pm::pdf {

namespace {

struct JpegInfo {
  std::uint32_t width = 0, height = 0;
  int components = 0;
  bool adobe_inverted = false;
};

// Reads the frame header (and the Adobe marker) of a JPEG stream.
std::optional<JpegInfo> read_jpeg_header(ByteSpan b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  JpegInfo info;
  bool adobe = false;
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    std::size_t len = static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3];
    if (len < 2 || i + 2 + len > b.size()) return std::nullopt;
    const std::uint8_t* seg = b.data() + i + 4;
    std::size_t seg_len = len - 2;
    if (marker == 0xEE && seg_len >= 12 && std::equal(seg, seg + 5, "Adobe")) adobe = true;
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (seg_len < 6) return std::nullopt;
      if (seg[0] != 8) return std::nullopt;  // PDF readers take 8-bit samples only
      info.height = static_cast<std::uint32_t>(seg[1]) << 8 | seg[2];
      info.width = static_cast<std::uint32_t>(seg[3]) << 8 | seg[4];
      info.components = seg[5];
      // Adobe writes CMYK (and YCCK) with inverted samples.
      info.adobe_inverted = adobe && info.components == 4;
      if (info.width == 0 || info.height == 0) return std::nullopt;
      if (info.components != 1 && info.components != 3 && info.components != 4) return std::nullopt;
      return info;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // no frame header before the scan
    i += 2 + len;
  }
  return std::nullopt;
}

// Adds an image to the document's list. It is numbered when the document
// is finished, so its number does not depend on which thread made it first.
ImageRef add_image(detail::DocState& d, detail::ImageEntry entry) {
  std::lock_guard lock(d.mutex);
  d.images.push_back(std::move(entry));
  return ImageRef{static_cast<std::uint32_t>(d.images.size() - 1)};
}

// A stream deflated here, on the thread that made the image, when the
// document compresses its streams.
detail::LocalObject image_stream(const detail::DocState& d, std::string dict, std::string_view data) {
  if (d.settings.compress_streams) return {std::move(dict), "/FlateDecode", deflate_bytes(data)};
  return {std::move(dict), "", std::string(data)};
}

std::string size_entries(std::uint32_t w, std::uint32_t h) {
  return "/Type/XObject/Subtype/Image/Width " + std::to_string(w) + "/Height " + std::to_string(h);
}

// PDF/A and PDF/X forbid interpolation.
std::string interpolate_entry(const detail::DocState& d, bool interpolate) {
  return interpolate && d.settings.conformance == Conformance::None ? "/Interpolate true" : "";
}

// Writes colour samples (with an optional alpha plane) as one image.
ImageRef put_pixels(detail::DocState& d, std::uint32_t w, std::uint32_t h, std::string_view space, bool cmyk,
                    std::string_view samples, const std::string* alpha, bool interpolate) {
  detail::ImageEntry entry;
  entry.cmyk = cmyk;
  entry.image = image_stream(d,
                             size_entries(w, h) + "/ColorSpace" + std::string(space) + "/BitsPerComponent 8" +
                                 interpolate_entry(d, interpolate),
                             samples);
  if (alpha)
    entry.mask = image_stream(
        d,
        size_entries(w, h) + "/ColorSpace/DeviceGray/BitsPerComponent 8" + interpolate_entry(d, interpolate),
        *alpha);
  return add_image(d, std::move(entry));
}

Result<ImageRef> from_decoded(detail::DocState& d, const DecodedImage& img, bool interpolate) {
  std::size_t n = static_cast<std::size_t>(img.width) * img.height;
  if (img.pixels.size() != n * 4) return Err("the image data is damaged");
  std::string rgb(n * 3, '\0');
  std::string alpha(n, '\0');
  bool opaque = true;
  for (std::size_t i = 0; i < n; ++i) {
    rgb[i * 3] = static_cast<char>(img.pixels[i * 4]);
    rgb[i * 3 + 1] = static_cast<char>(img.pixels[i * 4 + 1]);
    rgb[i * 3 + 2] = static_cast<char>(img.pixels[i * 4 + 2]);
    alpha[i] = static_cast<char>(img.pixels[i * 4 + 3]);
    opaque = opaque && img.pixels[i * 4 + 3] == 255;
  }
  return put_pixels(d, img.width, img.height, d.rgb_space(), false, rgb, opaque ? nullptr : &alpha,
                    interpolate);
}

Result<ImageRef> decode_as(detail::DocState& d, ByteSpan bytes, bool signature_ok, std::string_view format,
                           bool interpolate) {
  if (!signature_ok) return Err("the data is not a " + std::string(format) + " image");
  auto img = decode_raster_image(bytes);
  if (!img) return Err("the " + std::string(format) + " image cannot be read");
  return from_decoded(d, *img, interpolate);
}

bool has_prefix(ByteSpan b, std::string_view sig, std::size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t u) { return static_cast<std::uint8_t>(c) == u; });
}

}  // namespace

Result<ImageRef> PdfDocument::image_from_jpeg(ByteSpan bytes, bool interpolate) {
  auto info = read_jpeg_header(bytes);
  if (!info) return Err("the data is not a JPEG image this writer can embed");
  auto& d = *impl_;
  const std::string space = info->components == 1   ? "/DeviceGray"
                            : info->components == 3 ? d.rgb_space()
                                                    : "/DeviceCMYK";
  std::string dict = size_entries(info->width, info->height) + "/ColorSpace" + std::string(space) +
                     "/BitsPerComponent 8" + interpolate_entry(d, interpolate);
  if (info->adobe_inverted) dict += "/Decode[1 0 1 0 1 0 1 0]";
  detail::ImageEntry entry;
  entry.cmyk = info->components == 4;
  entry.image = {std::move(dict), "/DCTDecode",
                 std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
  return add_image(d, std::move(entry));
}

Result<ImageRef> PdfDocument::image_from_png(ByteSpan bytes, bool interpolate) {
  return decode_as(*impl_, bytes, has_prefix(bytes, "\x89PNG\r\n\x1a\n"), "PNG", interpolate);
}

Result<ImageRef> PdfDocument::image_from_gif(ByteSpan bytes, bool interpolate) {
  return decode_as(*impl_, bytes, has_prefix(bytes, "GIF87a") || has_prefix(bytes, "GIF89a"), "GIF",
                   interpolate);
}

Result<ImageRef> PdfDocument::image_from_webp(ByteSpan bytes, bool interpolate) {
  return decode_as(*impl_, bytes, has_prefix(bytes, "RIFF") && has_prefix(bytes, "WEBP", 8), "WebP",
                   interpolate);
}

Result<ImageRef> PdfDocument::image_from_rgba(std::uint32_t width, std::uint32_t height, ByteSpan rgba) {
  if (width == 0 || height == 0) return Err("the image is empty");
  if (rgba.size() != std::size_t{width} * height * 4)
    return Err("the pixel data does not match the image size");
  DecodedImage img{width, height, {rgba.begin(), rgba.end()}};
  return from_decoded(*impl_, img, true);
}

Result<ImageRef> PdfDocument::image_from_cmyk(std::uint32_t width, std::uint32_t height, ByteSpan cmyk,
                                              std::optional<ByteSpan> alpha) {
  if (width == 0 || height == 0) return Err("the image is empty");
  std::size_t n = std::size_t{width} * height;
  if (cmyk.size() != n * 4) return Err("the pixel data does not match the image size");
  if (alpha && alpha->size() != n) return Err("the alpha data does not match the image size");
  std::string samples(reinterpret_cast<const char*>(cmyk.data()), cmyk.size());
  std::optional<std::string> mask;
  if (alpha && std::any_of(alpha->begin(), alpha->end(), [](std::uint8_t a) { return a != 255; }))
    mask.emplace(reinterpret_cast<const char*>(alpha->data()), alpha->size());
  return put_pixels(*impl_, width, height, "/DeviceCMYK", true, samples, mask ? &*mask : nullptr, true);
}

}  // namespace pm::pdf
