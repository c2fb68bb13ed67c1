#include "pdf/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "doc/document.h"
#include "images/jpeg_write.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "images/svg.h"

namespace pm::pdf {

namespace {

// Fixed picture of a video or sound without a poster: a dark box with a
// light play triangle.
void draw_media_placeholder(PageSurface& surface, const Graphic& g) {
  const double w = g.size.first, h = g.size.second;
  auto f = [](double v) { return static_cast<float>(v); };
  Path box;
  box.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  box.points = {{0, 0}, {f(w), 0}, {f(w), f(h)}, {0, f(h)}};
  const double s = 0.18 * std::min(w, h), cx = w / 2, cy = h / 2;
  Path play;
  play.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  play.points = {{f(cx - 0.6 * s), f(cy - s)}, {f(cx + s), f(cy)}, {f(cx - 0.6 * s), f(cy + s)}};
  surface.push_transform(g.xf);
  surface.set_stroke(std::nullopt, StrokeStyle{});
  surface.set_fill(Paint{PdfColor{DeviceColor{DeviceColor::Space::Rgb, {48, 48, 52, 0}}}}, 1);
  surface.draw_path(box, FillRule::NonZero);
  surface.set_fill(Paint{PdfColor{DeviceColor{DeviceColor::Space::Rgb, {235, 235, 235, 0}}}}, 1);
  surface.draw_path(play, FillRule::NonZero);
  surface.set_fill(std::nullopt);
  surface.pop();
}

int version_number(PdfVersion v) {
  switch (v) {
    case PdfVersion::V1_4:
      return 14;
    case PdfVersion::V1_5:
      return 15;
    case PdfVersion::V1_6:
      return 16;
    case PdfVersion::V1_7:
      return 17;
  }
  return 17;
}

std::string newer_version_text(int version) {
  if (version == 17) return "PDF 1.7";
  if (version == 20) return "PDF 2.0";
  return "a newer PDF";
}

using Notes = PdfExportContext::Caches::AssetNotes;

// The cache entry of the asset, made by `make` on its first use; what the
// making reported is given on every use. The mutex is held only for the
// lookups, never while making.
template <class T, class Make>
std::optional<T> converted(PdfExportContext& ctx, std::map<Id, std::optional<T>>& cache, Id id, Make&& make) {
  auto& caches = *ctx.caches;
  std::optional<std::optional<T>> entry;
  Notes notes;
  auto look = [&] {
    if (auto it = cache.find(id); it != cache.end()) entry = it->second;
    if (auto it = caches.assetNotes.find(id); it != caches.assetNotes.end()) notes = it->second;
  };
  {
    std::lock_guard lock(caches.mutex);
    look();
  }
  if (!entry) {
    Notes made_notes;
    std::optional<T> made = make(made_notes);
    std::lock_guard lock(caches.mutex);
    // Another page may have got there first: its entry wins.
    if (cache.try_emplace(id, std::move(made)).second &&
        !(made_notes.warnings.empty() && made_notes.newerPdfs.empty()))
      caches.assetNotes.emplace(id, std::move(made_notes));
    look();
  }
  for (std::string& w : notes.warnings) add_export_warning_owned(ctx, std::move(w));
  for (std::string& n : notes.newerPdfs)
    if (std::find(ctx.newerPdfs.begin(), ctx.newerPdfs.end(), n) == ctx.newerPdfs.end())
      ctx.newerPdfs.push_back(std::move(n));
  return *entry;
}

std::optional<ForeignPdfInfo> open_placed_pdf(PdfExportContext& ctx, const Asset& asset, Notes& notes) {
  const Bytes& bytes = *asset.bytes;
  auto opened = ctx.writer->open_pdf(bytes, asset.name);
  if (!opened) {
    notes.warnings.push_back(asset.name + ": can't read the placed PDF");
    return std::nullopt;
  }
  const int allowed = version_number(ctx.pdfVersion);
  if (opened->version <= allowed) return *opened;
  if (allowed == 16 && opened->version == 17)
    if (auto copy = rewrite_pdf_header_17_to_16(bytes)) {
      auto again = ctx.writer->open_pdf(*copy, asset.name);
      if (again && again->version < 17) {
        notes.warnings.push_back(asset.name + ": a PDF 1.7 placed in a PDF 1.6 file, embedded as PDF 1.6");
        return *again;
      }
    }
  notes.newerPdfs.push_back(asset.name + " is " + newer_version_text(opened->version));
  return std::nullopt;
}

void draw_placed_pdf(PdfExportContext& ctx, PageSurface& surface, const Asset& asset, const Graphic& g,
                     float w, float h) {
  const auto info = converted(ctx, ctx.caches->pdfCache, asset.id,
                              [&](Notes& notes) { return open_placed_pdf(ctx, asset, notes); });
  if (!info || asset.page >= info->page_count) return;
  surface.push_transform(g.xf);
  surface.draw_pdf_page(info->ref, asset.page, w, h);
  surface.pop();
}

// The SVG drawn into a PDF of its own, whose page is then placed.
std::optional<ForeignPdfInfo> convert_svg(PdfExportContext& ctx, const Asset& asset, Notes& notes) {
  if (auto tree = parse_svg(*asset.bytes))
    if (auto pdf = svg_to_pdf(*tree))
      // SVG colours are sRGB, which the drawing's device RGB stands for.
      if (auto opened = ctx.writer->open_pdf(pdf->bytes, asset.name, true);
          opened && opened->page_count > 0) {
        if (!pdf->complete)
          notes.warnings.push_back(asset.name + ": parts of the placed SVG could not be drawn");
        return *opened;
      }
  notes.warnings.push_back(asset.name + ": can't read the placed SVG");
  return std::nullopt;
}

void draw_svg(PdfExportContext& ctx, PageSurface& surface, const Asset& asset, const Graphic& g, float w,
              float h) {
  const auto info = converted(ctx, ctx.caches->svgCache, asset.id,
                              [&](Notes& notes) { return convert_svg(ctx, asset, notes); });
  if (!info) return;
  surface.push_transform(g.xf);
  surface.draw_pdf_page(info->ref, 0, w, h);
  surface.pop();
}

bool all_opaque(const DecodedImage& image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    if (image.pixels[i] != 255) return false;
  return true;
}

// PNG, GIF and WebP as they are; anything else, or what the writer refuses,
// as decoded pixels.
Result<ImageRef> lossless_image(PdfDocument& writer, ByteView bytes, RasterFormat format,
                                std::optional<DecodedImage>& decoded, bool& decode_tried) {
  Result<ImageRef> image = Err("not made");
  if (format == RasterFormat::Png)
    image = writer.image_from_png(bytes, true);
  else if (format == RasterFormat::Gif)
    image = writer.image_from_gif(bytes, true);
  else if (format == RasterFormat::WebP)
    image = writer.image_from_webp(bytes, true);
  if (image) return image;
  if (!decode_tried) {
    decoded = decode_raster_image(bytes);
    decode_tried = true;
  }
  if (!decoded) return image;
  return writer.image_from_rgba(decoded->width, decoded->height, decoded->pixels);
}

std::optional<ImageRef> make_raster(PdfExportContext& ctx, const Asset& asset, Notes& notes) {
  PdfDocument& writer = *ctx.writer;
  const ByteView bytes = *asset.bytes;
  const RasterFormat format = sniff_raster_format(bytes);
  std::optional<DecodedImage> decoded;
  bool decode_tried = false;

  // PDF/A has no device CMYK: a CMYK JPEG is converted like the rest.
  if (format == RasterFormat::Jpeg && !(ctx.cmykToRgb && jpeg_is_cmyk(bytes))) {
    if (auto image = writer.image_from_jpeg(bytes, true)) return *image;
    // A JPEG the writer cannot pass through is still shown, decoded.
    if (auto image = lossless_image(writer, bytes, format, decoded, decode_tried)) return *image;
    return std::nullopt;
  }

  if (format == RasterFormat::Tiff && !ctx.cmykToRgb && tiff_is_cmyk(bytes)) {
    if (auto cmyk = decode_cmyk_tiff(bytes)) {
      std::optional<ByteSpan> alpha;
      if (cmyk->alpha) alpha = ByteSpan(*cmyk->alpha);
      if (auto image = writer.image_from_cmyk(cmyk->width, cmyk->height, cmyk->cmyk, alpha)) return *image;
    }
    notes.warnings.push_back(asset.name +
                             ": converted to RGB (a CMYK TIFF that is planar, has premultiplied alpha, uses "
                             "other inks or is over 256 MiB)");
  } else if (ctx.options && ctx.options->compressImages) {
    decoded = decode_raster_image(bytes);
    decode_tried = true;
    if (decoded && all_opaque(*decoded))
      if (auto jpeg = encode_jpeg(*decoded, 90))
        if (auto image = writer.image_from_jpeg(*jpeg, true)) return *image;
  }
  if (auto image = lossless_image(writer, bytes, format, decoded, decode_tried)) return *image;
  return std::nullopt;
}

void draw_raster(PdfExportContext& ctx, PageSurface& surface, const Asset& asset, const Graphic& g, float w,
                 float h) {
  const auto image = converted(ctx, ctx.caches->imageCache, asset.id, [&](Notes& notes) {
    auto made = make_raster(ctx, asset, notes);
    // A link whose file was never found leaves the asset without bytes:
    // that is no decoding fault.
    if (!made && asset.bytes->empty() && asset.link)
      notes.warnings.push_back("image `" + asset.name + "` was not found (linked as `" + *asset.link +
                               "`) and was skipped");
    else if (!made)
      notes.warnings.push_back("image `" + asset.name + "` could not be decoded and was skipped");
    return made;
  });
  if (!image) return;
  surface.push_transform(g.xf);
  surface.draw_image(*image, Rect{0, 0, w, h});
  surface.pop();
}

}  // namespace

bool jpeg_is_cmyk(ByteView b) {
  std::size_t i = 2;  // after the start of image
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return false;
    const std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return i + 9 < b.size() && b[i + 9] == 4;
    if (marker == 0xDA || marker == 0xD9) return false;  // scan data before any frame header
    i += 2 + be16(&b[i + 2]);
  }
  return false;
}

RasterFormat sniff_raster_format(ByteView b) {
  auto at = [&](std::size_t offset, std::string_view sig) {
    return b.size() >= offset + sig.size() && std::memcmp(b.data() + offset, sig.data(), sig.size()) == 0;
  };
  if (at(0, "\x89PNG\r\n\x1a\n")) return RasterFormat::Png;
  if (at(0, "\xff\xd8\xff")) return RasterFormat::Jpeg;
  if (at(0, "GIF89a") || at(0, "GIF87a")) return RasterFormat::Gif;
  if (at(0, "RIFF") && at(8, "WEBP")) return RasterFormat::WebP;
  if (at(0, std::string_view("MM\0*", 4)) || at(0, std::string_view("II*\0", 4))) return RasterFormat::Tiff;
  if (at(0, "DDS ")) return RasterFormat::Dds;
  if (at(0, "BM")) return RasterFormat::Bmp;
  if (at(0, std::string_view("\0\0\1\0", 4))) return RasterFormat::Ico;
  if (at(0, "#?RADIANCE")) return RasterFormat::Hdr;
  if (at(4, "ftypavif")) return RasterFormat::Avif;
  if (at(0, "\x76\x2f\x31\x01")) return RasterFormat::OpenExr;
  if (at(0, "qoif")) return RasterFormat::Qoi;
  if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return RasterFormat::Pnm;
  if (at(0, "farbfeld")) return RasterFormat::Farbfeld;
  return RasterFormat::Unknown;
}

std::optional<Bytes> rewrite_pdf_header_17_to_16(ByteView bytes) {
  constexpr std::string_view from = "%PDF-1.7";
  const std::string_view head = as_chars(bytes.first(std::min<std::size_t>(bytes.size(), 1024)));
  const auto pos = head.find(from);
  if (pos == std::string_view::npos) return std::nullopt;
  Bytes copy(bytes.begin(), bytes.end());
  copy[pos + from.size() - 1] = '6';
  return copy;
}

void pdf_draw_graphic(PdfExportContext& ctx, PageSurface& surface, const Graphic& graphic) {
  if (!ctx.document || !ctx.writer) return;
  const auto it = ctx.document->assets.find(graphic.asset);
  if (it == ctx.document->assets.end() || !it->second || !it->second->bytes) return;
  const Asset& asset = *it->second;
  if (asset.mime.starts_with("video/") || asset.mime.starts_with("audio/")) {
    draw_media_placeholder(surface, graphic);
    return;
  }
  const auto w = static_cast<float>(std::max(graphic.size.first, 0.001));
  const auto h = static_cast<float>(std::max(graphic.size.second, 0.001));
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  const ByteView bytes = *asset.bytes;
  if (starts_with(bytes, "%PDF"))
    draw_placed_pdf(ctx, surface, asset, graphic, w, h);
  else if (looks_like_svg(bytes))
    draw_svg(ctx, surface, asset, graphic, w, h);
  else
    draw_raster(ctx, surface, asset, graphic, w, h);
}

}  // namespace pm::pdf
