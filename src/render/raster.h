#pragma once
// The page rasteriser: drawing calls are recorded into a display list, then
// replayed with cairo into horizontal bands of one shared buffer, one band
// per worker. Sides beyond cairo's 32767-pixel limit are drawn in tiles.
// Blur and the shadow-only filter are our own (cairo has neither).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/shared.h"
#include "geom/path.h"
#include "geom/point.h"
#include "geom/transform.h"
#include "images/pixmap.h"

namespace pm {

struct GlyphMask;

// Straight red, green, blue, alpha in 0..1.
using RasterColor = std::array<float, 4>;

struct GradientStopPaint {
  double offset = 0;
  RasterColor color{};
};

// Premultiplied pixels in the rasteriser's own byte order, ready to paint.
struct RasterImage {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
std::shared_ptr<const RasterImage> raster_image_from(const PaintImage& image);
std::shared_ptr<const RasterImage> raster_image_from(const Pixmap& pixmap);

struct RasterPaint {
  enum class Kind : std::uint8_t { Solid, Linear, Radial, Image };
  Kind kind = Kind::Solid;
  RasterColor color{0, 0, 0, 1};
  Point p0, p1;  // linear: from, to; radial: centre (p0)
  double r0 = 0, r1 = 0;
  std::vector<GradientStopPaint> stops;
  std::shared_ptr<const RasterImage> image;
  bool bilinear = true;

  static RasterPaint solid(RasterColor c) { return RasterPaint{Kind::Solid, c, {}, {}, 0, 0, {}, {}, true}; }
};

// Joins and caps as the rasteriser numbers them.
enum class RasterJoin : std::uint8_t { Bevel, Miter, Round };
enum class RasterCap : std::uint8_t { Butt, Square, Round };

struct RasterStroke {
  double width = 1;
  double miterLimit = 4;
  RasterJoin join = RasterJoin::Miter;
  RasterCap startCap = RasterCap::Butt;
  RasterCap endCap = RasterCap::Butt;
  std::vector<double> dashes;
};

// One glyph of a text run: its outline (y down, baseline at 0), the
// transform from outline units to the user space of the drawing, and the
// user-space box of its control points.
struct GlyphStamp {
  Shared<BezPath> outline;
  Affine glyph;
  Rect box;
};

// The glyphs' outlines placed by their transforms, one after another.
BezPath glyph_stamps_path(const std::vector<GlyphStamp>& glyphs);

enum class Compose : std::uint8_t { SourceOver, DestinationIn, DestinationOut, Xor };

struct RasterFilter {
  enum class Kind : std::uint8_t { None, Blur, Shadow };
  Kind kind = Kind::None;
  double sigma = 0;     // in the units of the transform current at the push
  RasterColor color{};  // the shadow's tint
};

struct LayerOptions {
  std::optional<BezPath> clip;  // non-zero rule, under the current transform
  Compose compose = Compose::SourceOver;
  std::uint8_t blend = 0;  // W3C order: 0 normal, 1 multiply, 2 screen, ...
  float opacity = 1;
  RasterFilter filter;
};

class RasterContext {
 public:
  // `threads` workers rasterise beside the calling thread; 0 draws on it alone.
  RasterContext(std::uint32_t width, std::uint32_t height, std::uint16_t threads);
  ~RasterContext();
  RasterContext(const RasterContext&) = delete;
  RasterContext& operator=(const RasterContext&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint16_t threads() const { return threads_; }

  // Forgets everything drawn; the size and workers stay.
  void reset();

  void set_transform(const Affine& m) { transform_ = m; }
  const Affine& transform() const { return transform_; }
  void set_paint(RasterPaint paint);
  // Maps the paint's own space (gradient points, image pixels) to the user
  // space of the drawing that uses it.
  void set_paint_transform(const Affine& m) { paint_transform_ = m; }
  void fill_rect(const Rect& r);
  void fill_path(const BezPath& path, bool even_odd = false);
  void stroke_path(const BezPath& path, const RasterStroke& style);
  // Fills the glyphs with the current paint. Where the transform maps each
  // glyph by an axis-aligned scale, its cached coverage mask is stamped;
  // otherwise (rotation, skew, huge glyphs, masks switched off) the glyphs
  // are filled as one path.
  void fill_glyphs(const std::vector<GlyphStamp>& glyphs);
  // On by default; off fills every glyph as a path (comparisons in tests).
  void set_glyph_masks(bool on) { glyph_masks_ = on; }
  // Takes over the masks `from` has found, for a renderer that replaces its
  // context (the canvas's patches change size at every edit). Both forget
  // what they have recorded.
  void adopt_glyph_masks(RasterContext& from);
  void push_layer(const LayerOptions& options);
  void pop_layer();
  // Draws every recorded call into premultiplied RGBA pixels (rows of width
  // × 4 bytes, zeros where nothing covers).
  Pixmap render();

  // Recorded calls, for tests and for the renderer's statistics.
  std::size_t op_count() const;

  struct Op;
  // Stamped glyphs: the mask each one uses (an index into the context's mask
  // slots) and its whole-pixel origin.
  struct MaskKey {
    Shared<BezPath> outline;
    double sx, sy;
    int phase_x, phase_y;
  };
  // The masks this context has used, kept from render to render: the bands
  // read those found without asking the shared cache (and its lock); those
  // not found yet are looked up by the bands that meet them, and kept after
  // the render.
  struct MaskSlot {
    MaskKey key;
    std::shared_ptr<const GlyphMask> mask;
    bool resolved = false;
  };
  struct Stamp {
    std::uint32_t key;
    std::int32_t x, y;
  };

 private:
  std::uint32_t width_, height_;
  std::uint16_t threads_;
  Affine transform_;
  Affine paint_transform_;
  std::uint32_t paint_ = 0;
  bool paint_dirty_ = true;
  RasterPaint pending_paint_;
  std::vector<RasterPaint> paints_;
  std::vector<PathEl> elements_;
  std::vector<Op> ops_;
  std::vector<double> dash_store_;
  std::vector<std::optional<BezPath>> clips_;
  bool glyph_masks_ = true;
  std::vector<Stamp> stamps_;
  struct MaskFront;
  std::unique_ptr<MaskFront> masks_;
  struct Pool;
  std::unique_ptr<Pool> pool_;

  std::uint32_t current_paint();
  std::uint32_t store_path(const BezPath& path);
};

// In place over premultiplied RGBA rows: three box passes each way giving a
// Gaussian of standard deviation `sigma` pixels.
void gaussian_blur_rgba(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::size_t stride,
                        double sigma);

}  // namespace pm
