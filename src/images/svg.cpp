#include "images/svg.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>

#include "fonts/embedded_fonts.h"

// The font database and the font maps' pattern caches live as long as the
// process on purpose, but fontconfig keeps them behind encoded offsets that
// the leak checker cannot follow: leave its allocations out of leak reports.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
#include "images/decoder_p.h"
#include "images/raster.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"

namespace pm {

// The document's bytes: every drawing of it happens in the decoding helper.
// The reader there gets them without a base file, so it refuses every
// reference outside the file.
struct SvgTree::Handle {
  std::vector<std::uint8_t> bytes;
};

namespace {

// CSS pixels of an absolute length; none for a percentage.
std::optional<double> to_pixels(const RsvgLength& l) {
  switch (l.unit) {
    case RSVG_UNIT_PX:
      return l.length;
    case RSVG_UNIT_IN:
      return l.length * 96.0;
    case RSVG_UNIT_CM:
      return l.length * 96.0 / 2.54;
    case RSVG_UNIT_MM:
      return l.length * 96.0 / 25.4;
    case RSVG_UNIT_PT:
      return l.length * 96.0 / 72.0;
    case RSVG_UNIT_PC:
      return l.length * 16.0;
    case RSVG_UNIT_EM:
      return l.length * 12.0;  // the default font size
    case RSVG_UNIT_EX:
      return l.length * 6.0;
    default:
      return std::nullopt;
  }
}

// The font file as a path the font reader can open: an anonymous in-memory
// file where the system has them, else a file in the temporary folder.
std::string font_path(std::size_t index, const embedded::FontBytes& font) {
  const auto size = static_cast<std::size_t>(font.end - font.begin);
  const std::string name = "pressmere-font-" + std::to_string(index + 1);
  int fd = memfd_create(name.c_str(), 0);
  if (fd >= 0) {
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, font.begin + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == size) return "/proc/self/fd/" + std::to_string(fd);
    close(fd);
  }
  // The user's own folder of the temporary area: a name in the shared one
  // could be anyone's link. Written in what the walk opened; the path is
  // for the font reader alone.
  auto dir = platform::open_private_temp_folder("pressmere-fonts");
  if (!dir) return {};
  const std::string file = name + ".ttf";
  if (!(*dir)->write_own(file, std::string_view(reinterpret_cast<const char*>(font.begin), size))) return {};
  return (*dir)->path_of(file).string();
}

// Generic families, and librsvg's initial family for text that names none.
constexpr const char* kFamilyRules = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>Source Serif 4</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Source Sans 3</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>JetBrains Mono</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Source Sans 3</family></prefer></alias>
</fontconfig>)";

// The rasteriser's font map is per thread: give each thread that reads SVG
// one over the compiled-in fonts.
void use_svg_fonts_on_this_thread() {
  thread_local bool done = false;
  if (done) return;
  done = true;
  auto* config = static_cast<FcConfig*>(svg_options().fontDatabase);
  if (!config) return;
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    g_object_unref(map);
  }
}

}  // namespace

SvgOptions build_svg_options() {
  SvgOptions o;
  FcConfig* config = FcConfigCreate();
  if (!config) return o;
  for (std::size_t i = 0; i < embedded::kFontFileCount; ++i)
    if (FcConfigAppFontAddFile(
            config, reinterpret_cast<const FcChar8*>(font_path(i, embedded::font_files[i]).c_str())))
      ++o.fontFiles;
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFamilyRules), FcFalse);
  o.fontDatabase = config;
  return o;
}

const SvgOptions& svg_options() {
  // Never freed: render threads are detached.
  static const SvgOptions* options = new SvgOptions(build_svg_options());
  return *options;
}

namespace {

// The document parsed in this process, with its size in CSS pixels.
struct OpenedSvg {
  std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle{nullptr, g_object_unref};
  double width = 0, height = 0;
};

// Fonts matter only to drawing: measuring skips building their database.
std::optional<OpenedSvg> open_svg_here(ByteView bytes, bool to_draw) {
  if (to_draw) use_svg_fonts_on_this_thread();
  GError* err = nullptr;
  RsvgHandle* raw = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &err);
  if (err) g_error_free(err);
  if (!raw) return std::nullopt;
  OpenedSvg out;
  out.handle.reset(raw);
  rsvg_handle_set_dpi(raw, 96.0);
  gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
  RsvgLength lw{}, lh{};
  RsvgRectangle vb{};
  rsvg_handle_get_intrinsic_dimensions(raw, &has_w, &lw, &has_h, &lh, &has_vb, &vb);
  std::optional<double> w = has_w ? to_pixels(lw) : std::nullopt;
  std::optional<double> h = has_h ? to_pixels(lh) : std::nullopt;
  const bool box = has_vb && vb.width > 0 && vb.height > 0;
  // A missing or relative side follows the view box: its size, or its
  // proportion to the other side; without a view box it is 100.
  auto fraction = [](gboolean has, const RsvgLength& l) {
    return has && l.unit == RSVG_UNIT_PERCENT ? l.length : 1.0;
  };
  if (!w && !h) {
    w = (box ? vb.width : 100.0) * fraction(has_w, lw);
    h = (box ? vb.height : 100.0) * fraction(has_h, lh);
  } else if (!w) {
    w = box ? *h * vb.width / vb.height : 100.0 * fraction(has_w, lw);
  } else if (!h) {
    h = box ? *w * vb.height / vb.width : 100.0 * fraction(has_h, lh);
  }
  out.width = *w;
  out.height = *h;
  return out;
}

}  // namespace

std::optional<std::pair<double, double>> read_svg_size_here(ByteView bytes) {
  auto svg = open_svg_here(bytes, false);
  if (!svg) return std::nullopt;
  return std::pair{svg->width, svg->height};
}

std::optional<SvgTree> parse_svg(ByteView bytes) {
  auto info = graphic_info(bytes, GraphicKind::Svg);
  if (!info || !info->svg) return std::nullopt;
  auto handle = std::make_shared<SvgTree::Handle>();
  handle->bytes.assign(bytes.begin(), bytes.end());
  return SvgTree(std::move(handle), info->svgWidth, info->svgHeight);
}

std::optional<SvgPdf> svg_to_pdf_here(ByteView bytes) {
  auto svg = open_svg_here(bytes, true);
  if (!svg) return std::nullopt;
  constexpr double kPointsPerPixel = 0.75 * 4;
  const double w = svg->width, h = svg->height;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  // PDF pages stop at 14400 units a side.
  const double scale = std::min(kPointsPerPixel, 14400.0 / std::max(w, h));
  SvgPdf out;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out.bytes, std::max(w * scale, 1.0),
                                                                 std::max(h * scale, 1.0));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  RsvgRectangle viewport{0, 0, w, h};
  GError* err = nullptr;
  out.complete = rsvg_handle_render_document(svg->handle.get(), cr, &viewport, &err);
  if (err) g_error_free(err);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) out.complete = false;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written || out.bytes.empty()) return std::nullopt;
  return out;
}

std::optional<SvgPdf> svg_to_pdf(const SvgTree& tree) {
  const std::vector<std::uint8_t>& bytes = tree.handle().bytes;
  auto answer = run_decoder("svg-pdf", {}, bytes);
  if (!answer) return std::nullopt;
  WireReader r(ByteView(reinterpret_cast<const std::uint8_t*>(answer->data()), answer->size()));
  SvgPdf out;
  out.complete = r.get<std::uint8_t>() != 0;
  ByteView pdf = r.bytes();
  if (!r.at_end() || pdf.empty()) return std::nullopt;
  out.bytes.assign(pdf.begin(), pdf.end());
  return out;
}

std::optional<SvgRaster> rasterize_svg_here(ByteView bytes, std::uint32_t target) {
  auto tree = open_svg_here(bytes, true);
  if (!tree) return std::nullopt;
  const double w = tree->width, h = tree->height;
  double longer = std::isnan(h) ? w : std::max(w, h);
  if (!(longer >= 0.001)) longer = 0.001;
  const float scale = static_cast<float>(target) / static_cast<float>(longer);
  auto side = [&](double v) -> std::uint64_t {
    double r = std::round(v * scale);
    if (!(r >= 1.0)) return 1;
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint64_t>(r);
  };
  const std::uint64_t cw = side(w), ch = side(h);
  // The rasteriser's surfaces stop at 32767 pixels a side.
  if (cw > 32767 || ch > 32767 || cw * ch * 4 > kDecodeAllocationLimit) return std::nullopt;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cw), static_cast<int>(ch));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  RsvgRectangle viewport{0, 0, w, h};
  GError* err = nullptr;
  rsvg_handle_render_document(tree->handle.get(), cr, &viewport, &err);
  if (err) g_error_free(err);  // what could be drawn stays drawn
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  SvgRaster out;
  out.width = static_cast<std::uint32_t>(cw);
  out.height = static_cast<std::uint32_t>(ch);
  out.pixels.resize(static_cast<std::size_t>(cw * ch * 4));
  const std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = &out.pixels[std::size_t{y} * out.width * 4];
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint32_t v = row[x];  // native-endian premultiplied ARGB
      dst[x * 4 + 0] = static_cast<std::uint8_t>(v >> 16);
      dst[x * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
      dst[x * 4 + 2] = static_cast<std::uint8_t>(v);
      dst[x * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

std::optional<SvgRaster> rasterize_svg(ByteView bytes, std::uint32_t target) {
  auto answer = run_decoder("svg-raster", {std::to_string(target)}, bytes);
  if (!answer) return std::nullopt;
  WireReader r(ByteView(reinterpret_cast<const std::uint8_t*>(answer->data()), answer->size()));
  SvgRaster out;
  out.width = r.get<std::uint32_t>();
  out.height = r.get<std::uint32_t>();
  ByteView pixels = r.bytes();
  if (!r.at_end() || out.width == 0 || out.height == 0 ||
      pixels.size() != std::uint64_t{out.width} * out.height * 4)
    return std::nullopt;
  out.pixels.assign(pixels.begin(), pixels.end());
  return out;
}

}  // namespace pm
