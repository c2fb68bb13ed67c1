#include "render/raster.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/cairo_path.h"
#include "render/glyph_mask_cache.h"

namespace pm {

namespace {

// Cairo's largest image side.
constexpr std::uint32_t kTileSide = 32767;

enum class OpKind : std::uint8_t { FillRect, FillPath, StrokePath, FillGlyphs, PushLayer, PopLayer };

std::uint32_t pack_premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

}  // namespace

struct RasterContext::Op {
  OpKind kind = OpKind::FillRect;
  bool evenOdd = false;
  Affine xf;
  Affine paintXf;
  std::uint32_t paint = 0;
  std::uint32_t pathStart = 0, pathCount = 0;
  Rect rect;
  RasterStroke stroke;  // dashes left empty; they live in dash_store_
  std::uint32_t dashStart = 0, dashCount = 0;
  LayerOptions layer;  // clip left empty; it lives in pathStart/pathCount
  bool hasClip = false;
  double deviceSigma = 0;
};

// Fixed workers that take bands of one render at a time; the caller draws
// one band itself.
struct RasterContext::Pool {
  explicit Pool(std::uint16_t n) {
    for (std::uint16_t i = 0; i < n; ++i) workers.emplace_back([this] { loop(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mu);
      stop = true;
    }
    cv.notify_all();
    for (auto& t : workers) t.join();
  }
  void run(std::size_t count, const std::function<void(std::size_t)>& fn) {
    {
      std::lock_guard lock(mu);
      job = &fn;
      next = 0;
      total = count;
      done = 0;
      ++generation;
    }
    cv.notify_all();
    work();
    std::unique_lock lock(mu);
    done_cv.wait(lock, [&] { return done == total; });
    job = nullptr;
  }
  void work() {
    for (;;) {
      std::size_t i;
      const std::function<void(std::size_t)>* fn;
      {
        std::lock_guard lock(mu);
        if (!job || next >= total) return;
        i = next++;
        fn = job;
      }
      (*fn)(i);
      std::lock_guard lock(mu);
      if (++done == total) done_cv.notify_all();
    }
  }
  void loop() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return stop || (generation != seen && job); });
        if (stop) return;
        seen = generation;
      }
      work();
    }
  }
  std::vector<std::thread> workers;
  std::mutex mu;
  std::condition_variable cv, done_cv;
  const std::function<void(std::size_t)>* job = nullptr;
  std::size_t next = 0, total = 0, done = 0;
  std::uint64_t generation = 0;
  bool stop = false;
};

std::shared_ptr<const RasterImage> raster_image_from(const PaintImage& image) {
  auto out = std::make_shared<RasterImage>();
  out->width = image.width;
  out->height = image.height;
  const std::size_t n = std::size_t{image.width} * image.height;
  out->pixels.resize(n);
  for (std::size_t i = 0; i < n && i * 4 + 3 < image.pixels.size(); ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    out->pixels[i] = pack_premultiplied(p[0], p[1], p[2], p[3]);
  }
  return out;
}

std::shared_ptr<const RasterImage> raster_image_from(const Pixmap& pixmap) {
  auto out = std::make_shared<RasterImage>();
  out->width = pixmap.width;
  out->height = pixmap.height;
  const std::size_t n = std::size_t{pixmap.width} * pixmap.height;
  out->pixels.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &pixmap.pixels[i * 4];
    out->pixels[i] = pack_premultiplied(p[0], p[1], p[2], p[3]);
  }
  return out;
}

// The context's masks by key: scale and vertical phase (which a line's
// glyphs share) name a group, found at once for a line's next glyph; group,
// outline and horizontal phase are found in one open table, which a page's
// stamps walk without chasing nodes. Bounded: past kSlots masks or kBytes
// of coverage, it starts again at the next render (the shared cache keeps
// them), and when the shared cache is cleared.
struct RasterContext::MaskFront {
  static constexpr std::size_t kSlots = std::size_t{1} << 16;
  static constexpr std::size_t kBytes = std::size_t{16} << 20;
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Group {
    double sx, sy;
    int phase_y;
  };
  struct GroupHash {
    std::size_t operator()(const std::array<std::uint64_t, 3>& k) const {
      std::uint64_t h = k[0] * 0x9E3779B97F4A7C15ull;
      h = std::rotl(h ^ k[1], 27) * 0x94D049BB133111EBull;
      h = std::rotl(h ^ k[2], 31) * 0xBF58476D1CE4E5B9ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  struct Cell {
    std::uint64_t word = 0;  // the outline's address shifted past the phase, and the phase
    std::uint32_t group = 0;
    std::uint32_t slot = kEmpty;
  };
  std::unordered_map<std::array<std::uint64_t, 3>, std::uint32_t, GroupHash> group_index;
  std::vector<Group> groups;
  std::uint32_t last = kEmpty;
  std::vector<Cell> table = std::vector<Cell>(4096);
  std::vector<MaskSlot> slots;
  std::size_t bytes = 0;
  std::uint64_t generation = 0;

  static std::size_t cell_of(std::uint64_t word, std::uint32_t group, std::size_t mask) {
    std::uint64_t h = (word ^ (std::uint64_t{group} * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31)) & mask;
  }

  void grow() {
    std::vector<Cell> old(table.size() * 2);
    old.swap(table);
    const std::size_t mask = table.size() - 1;
    for (const Cell& c : old) {
      if (c.slot == kEmpty) continue;
      std::size_t i = cell_of(c.word, c.group, mask);
      while (table[i].slot != kEmpty) i = (i + 1) & mask;
      table[i] = c;
    }
  }

  std::uint32_t slot(const Shared<BezPath>& outline, double sx, double sy, int phase_x, int phase_y) {
    if (last == kEmpty ||
        !(groups[last].sx == sx && groups[last].sy == sy && groups[last].phase_y == phase_y)) {
      const std::array<std::uint64_t, 3> k{std::bit_cast<std::uint64_t>(sx), std::bit_cast<std::uint64_t>(sy),
                                           static_cast<std::uint64_t>(phase_y)};
      auto [it, added] = group_index.try_emplace(k, static_cast<std::uint32_t>(groups.size()));
      if (added) groups.push_back(Group{sx, sy, phase_y});
      last = it->second;
    }
    // User-space addresses are far below 2^60: the shift loses nothing.
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(outline.get()));
    const std::uint64_t word = address << 4 | static_cast<std::uint64_t>(phase_x);
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = cell_of(word, last, mask);; i = (i + 1) & mask) {
      Cell& c = table[i];
      if (c.slot != kEmpty) {
        if (c.word == word && c.group == last) return c.slot;
        continue;
      }
      const auto index = static_cast<std::uint32_t>(slots.size());
      c = Cell{word, last, index};
      slots.push_back(MaskSlot{MaskKey{outline, sx, sy, phase_x, phase_y}, nullptr, false});
      if (slots.size() * 2 > table.size()) grow();
      return index;
    }
  }

  void start_render() {
    const std::uint64_t g = glyph_mask_cache().generation();
    if (g == generation && slots.size() <= kSlots && bytes <= kBytes) return;
    group_index.clear();
    groups.clear();
    last = kEmpty;
    table.assign(4096, Cell{});
    slots.clear();
    bytes = 0;
    generation = g;
  }
};

RasterContext::RasterContext(std::uint32_t width, std::uint32_t height, std::uint16_t threads)
    : width_(std::max<std::uint32_t>(width, 1)),
      height_(std::max<std::uint32_t>(height, 1)),
      threads_(threads) {
  if (threads_ > 0) pool_ = std::make_unique<Pool>(threads_);
  masks_ = std::make_unique<MaskFront>();
  masks_->generation = glyph_mask_cache().generation();
}

void RasterContext::adopt_glyph_masks(RasterContext& from) {
  std::swap(masks_, from.masks_);
  reset();
  from.reset();
}

RasterContext::~RasterContext() = default;

std::size_t RasterContext::op_count() const { return ops_.size(); }

void RasterContext::reset() {
  transform_ = Affine{};
  paint_transform_ = Affine{};
  paints_.clear();
  elements_.clear();
  ops_.clear();
  dash_store_.clear();
  stamps_.clear();
  masks_->start_render();
  pending_paint_ = RasterPaint{};
  paint_dirty_ = true;
}

void RasterContext::set_paint(RasterPaint paint) {
  pending_paint_ = std::move(paint);
  paint_dirty_ = true;
}

std::uint32_t RasterContext::current_paint() {
  if (paint_dirty_) {
    paints_.push_back(pending_paint_);
    paint_ = static_cast<std::uint32_t>(paints_.size() - 1);
    paint_dirty_ = false;
  }
  return paint_;
}

std::uint32_t RasterContext::store_path(const BezPath& path) {
  const auto start = static_cast<std::uint32_t>(elements_.size());
  elements_.insert(elements_.end(), path.begin(), path.end());
  return start;
}

void RasterContext::fill_rect(const Rect& r) {
  Op op;
  op.kind = OpKind::FillRect;
  op.xf = transform_;
  op.paintXf = paint_transform_;
  op.paint = current_paint();
  op.rect = r;
  ops_.push_back(std::move(op));
}

void RasterContext::fill_path(const BezPath& path, bool even_odd) {
  if (path.empty()) return;
  Op op;
  op.kind = OpKind::FillPath;
  op.evenOdd = even_odd;
  op.xf = transform_;
  op.paintXf = paint_transform_;
  op.paint = current_paint();
  op.pathStart = store_path(path);
  op.pathCount = static_cast<std::uint32_t>(path.size());
  ops_.push_back(std::move(op));
}

void RasterContext::stroke_path(const BezPath& path, const RasterStroke& style) {
  if (path.empty() || !(style.width > 0)) return;
  Op op;
  op.kind = OpKind::StrokePath;
  op.xf = transform_;
  op.paintXf = paint_transform_;
  op.paint = current_paint();
  op.pathStart = store_path(path);
  op.pathCount = static_cast<std::uint32_t>(path.size());
  op.stroke = style;
  op.stroke.dashes.clear();
  op.dashStart = static_cast<std::uint32_t>(dash_store_.size());
  op.dashCount = static_cast<std::uint32_t>(style.dashes.size());
  dash_store_.insert(dash_store_.end(), style.dashes.begin(), style.dashes.end());
  ops_.push_back(std::move(op));
}

BezPath glyph_stamps_path(const std::vector<GlyphStamp>& glyphs) {
  BezPath out;
  for (const GlyphStamp& s : glyphs) {
    if (!s.outline) continue;
    const Affine& g = s.glyph;
    out.reserve(out.size() + s.outline->size());
    for (const PathEl& el : *s.outline)
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MoveTo>)
              out.emplace_back(MoveTo{g.apply(e.p)});
            else if constexpr (std::is_same_v<T, LineTo>)
              out.emplace_back(LineTo{g.apply(e.p)});
            else if constexpr (std::is_same_v<T, QuadTo>)
              out.emplace_back(QuadTo{g.apply(e.c), g.apply(e.p)});
            else if constexpr (std::is_same_v<T, CurveTo>)
              out.emplace_back(CurveTo{g.apply(e.c1), g.apply(e.c2), g.apply(e.p)});
            else
              out.emplace_back(ClosePath{});
          },
          el);
  }
  return out;
}

void RasterContext::fill_glyphs(const std::vector<GlyphStamp>& glyphs) {
  if (glyphs.empty()) return;
  if (!glyph_masks_) {
    fill_path(glyph_stamps_path(glyphs));
    return;
  }
  const Affine& m = transform_;
  const std::size_t first = stamps_.size();
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  bool stamped = true;
  for (const GlyphStamp& g : glyphs) {
    const Affine d = affine_multiply(m, g.glyph);
    const double scale = std::max(std::abs(d.a), std::abs(d.d));
    const double w = std::abs(m.a) * g.box.width() + std::abs(m.c) * g.box.height();
    const double h = std::abs(m.b) * g.box.width() + std::abs(m.d) * g.box.height();
    const double qx = std::floor(d.e * kGlyphMaskPhases + 0.5), qy = std::floor(d.f * kGlyphMaskPhases + 0.5);
    // Rotation and skew need the outline; so do glyphs too large to cache
    // and origins beyond any surface.
    if (!g.outline || !(scale > 0) || d.a == 0 || d.d == 0 || !(std::abs(d.b) <= 1e-9 * scale) ||
        !(std::abs(d.c) <= 1e-9 * scale) || !(w <= kGlyphMaskMaxSide - 2) || !(h <= kGlyphMaskMaxSide - 2) ||
        !(std::abs(qx) < 1e9) || !(std::abs(qy) < 1e9)) {
      stamped = false;
      break;
    }
    const auto ix = static_cast<std::int64_t>(std::floor(qx / kGlyphMaskPhases));
    const auto iy = static_cast<std::int64_t>(std::floor(qy / kGlyphMaskPhases));
    const int px = static_cast<int>(static_cast<std::int64_t>(qx) - ix * kGlyphMaskPhases);
    const int py = static_cast<int>(static_cast<std::int64_t>(qy) - iy * kGlyphMaskPhases);
    stamps_.push_back(Stamp{masks_->slot(g.outline, d.a, d.d, px, py), static_cast<std::int32_t>(ix),
                            static_cast<std::int32_t>(iy)});
    x0 = std::min(x0, g.box.x0), y0 = std::min(y0, g.box.y0);
    x1 = std::max(x1, g.box.x1), y1 = std::max(y1, g.box.y1);
  }
  if (!stamped) {
    stamps_.resize(first);
    fill_path(glyph_stamps_path(glyphs));
    return;
  }
  Op op;
  op.kind = OpKind::FillGlyphs;
  op.xf = m;
  op.paintXf = paint_transform_;
  op.paint = current_paint();
  op.pathStart = static_cast<std::uint32_t>(first);
  op.pathCount = static_cast<std::uint32_t>(stamps_.size() - first);
  op.rect = Rect{x0, y0, x1, y1};
  ops_.push_back(std::move(op));
}

void RasterContext::push_layer(const LayerOptions& options) {
  Op op;
  op.kind = OpKind::PushLayer;
  op.xf = transform_;
  op.layer = options;
  op.layer.clip.reset();
  if (options.clip) {
    op.hasClip = true;
    op.pathStart = store_path(*options.clip);
    op.pathCount = static_cast<std::uint32_t>(options.clip->size());
  }
  if (options.filter.kind != RasterFilter::Kind::None) {
    // A σ given under a transform scales with it (mean of its singular values).
    const Affine& m = transform_;
    const double s1 = std::hypot(m.a, m.b), s2 = std::hypot(m.c, m.d);
    const double det = std::abs(m.determinant());
    const double sum = s1 * s1 + s2 * s2;
    const double disc = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    const double big = std::sqrt((sum + disc) / 2), small = std::sqrt(std::max(0.0, (sum - disc) / 2));
    op.deviceSigma = std::max(0.0, options.filter.sigma) * (big + small) / 2;
  }
  ops_.push_back(std::move(op));
}

void RasterContext::pop_layer() {
  Op op;
  op.kind = OpKind::PopLayer;
  ops_.push_back(std::move(op));
}

// ---------------------------------------------------------------------------
// Gaussian blur by three box passes

namespace {

// Box widths whose three passes make a Gaussian of the given σ.
std::array<int, 3> box_sizes(double sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double m_ideal = (12 * sigma * sigma - 3.0 * wl * wl - 4.0 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
  const int m = static_cast<int>(std::lround(m_ideal));
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = i < m ? wl : wu;
  return out;
}

// One running-sum box pass of radius r along a line of n pixels, 4 channels,
// from src to dst with the given element step (pixels outside are zero).
void box_line(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, std::size_t step, int r) {
  if (r <= 0) {
    for (std::size_t i = 0; i < n; ++i) std::memcpy(dst + i * step, src + i * step, 4);
    return;
  }
  const std::uint32_t width = static_cast<std::uint32_t>(2 * r + 1);
  std::uint32_t sum[4] = {0, 0, 0, 0};
  const auto sn = static_cast<std::ptrdiff_t>(n);
  for (std::ptrdiff_t i = 0; i <= r && i < sn; ++i)
    for (int c = 0; c < 4; ++c)
      sum[c] += src[static_cast<std::size_t>(i) * step + static_cast<std::size_t>(c)];
  for (std::ptrdiff_t i = 0; i < sn; ++i) {
    for (int c = 0; c < 4; ++c)
      dst[static_cast<std::size_t>(i) * step + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>((sum[c] + width / 2) / width);
    const std::ptrdiff_t add = i + r + 1, sub = i - r;
    if (add < sn)
      for (int c = 0; c < 4; ++c)
        sum[c] += src[static_cast<std::size_t>(add) * step + static_cast<std::size_t>(c)];
    if (sub >= 0)
      for (int c = 0; c < 4; ++c)
        sum[c] -= src[static_cast<std::size_t>(sub) * step + static_cast<std::size_t>(c)];
  }
}

}  // namespace

void gaussian_blur_rgba(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::size_t stride,
                        double sigma) {
  if (!(sigma > 0.2) || width == 0 || height == 0) return;
  const auto sizes = box_sizes(sigma);
  std::vector<std::uint8_t> line(std::max(width, height) * std::size_t{4});
  for (int pass = 0; pass < 3; ++pass) {
    const int r = (sizes[static_cast<std::size_t>(pass)] - 1) / 2;
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* row = pixels + y * stride;
      box_line(row, line.data(), width, 4, r);
      std::memcpy(row, line.data(), std::size_t{width} * 4);
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* col = pixels + std::size_t{x} * 4;
      for (std::uint32_t y = 0; y < height; ++y) std::memcpy(&line[std::size_t{y} * 4], col + y * stride, 4);
      std::vector<std::uint8_t> out(std::size_t{height} * 4);
      box_line(line.data(), out.data(), height, 4, r);
      for (std::uint32_t y = 0; y < height; ++y) std::memcpy(col + y * stride, &out[std::size_t{y} * 4], 4);
    }
  }
}

void add_path(cairo_t* cr, const PathEl* els, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo>) {
            cairo_move_to(cr, e.p.x, e.p.y);
          } else if constexpr (std::is_same_v<T, LineTo>) {
            cairo_line_to(cr, e.p.x, e.p.y);
          } else if constexpr (std::is_same_v<T, QuadTo>) {
            double x0, y0;
            if (cairo_has_current_point(cr))
              cairo_get_current_point(cr, &x0, &y0);
            else
              x0 = e.c.x, y0 = e.c.y;
            cairo_curve_to(cr, x0 + 2.0 / 3 * (e.c.x - x0), y0 + 2.0 / 3 * (e.c.y - y0),
                           e.p.x + 2.0 / 3 * (e.c.x - e.p.x), e.p.y + 2.0 / 3 * (e.c.y - e.p.y), e.p.x,
                           e.p.y);
          } else if constexpr (std::is_same_v<T, CurveTo>) {
            cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y);
          } else {
            cairo_close_path(cr);
          }
        },
        els[i]);
  }
}

// ---------------------------------------------------------------------------
// Replay

namespace {

cairo_matrix_t to_cairo(const Affine& m) { return cairo_matrix_t{m.a, m.b, m.c, m.d, m.e, m.f}; }

cairo_operator_t blend_operator(std::uint8_t blend) {
  static constexpr cairo_operator_t table[16] = {
      // clang-format off
      CAIRO_OPERATOR_OVER,          CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
      CAIRO_OPERATOR_OVERLAY,       CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE,   CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,    CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
      CAIRO_OPERATOR_HSL_HUE,       CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
      CAIRO_OPERATOR_HSL_LUMINOSITY};
  // clang-format on
  return blend < 16 ? table[blend] : CAIRO_OPERATOR_OVER;
}

// Applies a blur or shadow filter to the pixels of a popped group.
void apply_filter(cairo_pattern_t* group, const RasterFilter& filter, double sigma) {
  cairo_surface_t* s = nullptr;
  if (cairo_pattern_get_surface(group, &s) != CAIRO_STATUS_SUCCESS || !s) return;
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s));
  if (!data || w <= 0 || h <= 0) return;
  if (filter.kind == RasterFilter::Kind::Shadow) {
    // Keep only the coverage, tinted with the shadow colour.
    const float a = std::clamp(filter.color[3], 0.0f, 1.0f);
    const double r = filter.color[0] * a, g = filter.color[1] * a, b = filter.color[2] * a;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        const double cov = (row[x] >> 24) / 255.0;
        row[x] = pack_premultiplied(static_cast<std::uint8_t>(std::lround(r * cov * 255)),
                                    static_cast<std::uint8_t>(std::lround(g * cov * 255)),
                                    static_cast<std::uint8_t>(std::lround(b * cov * 255)),
                                    static_cast<std::uint8_t>(std::lround(a * cov * 255)));
      }
    }
  }
  // Blur only around what the group covers: most effect groups span the
  // whole target but cover a small part of it.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (x1 >= 0) {
    const int margin = static_cast<int>(std::ceil(sigma * 3)) + 2;
    x0 = std::max(0, x0 - margin), y0 = std::max(0, y0 - margin);
    x1 = std::min(w - 1, x1 + margin), y1 = std::min(h - 1, y1 + margin);
    gaussian_blur_rgba(data + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0) * 4,
                       static_cast<std::uint32_t>(x1 - x0 + 1), static_cast<std::uint32_t>(y1 - y0 + 1),
                       stride, sigma);
  }
  cairo_surface_mark_dirty(s);
}

}  // namespace

namespace {

// Device pixels an op may change; a band it misses need not replay it.
struct Bounds {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;

  static Bounds all() { return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL}; }
  void add(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) *this = all();
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void unite(const Bounds& b) {
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
  }
  void intersect(const Bounds& b) {
    x0 = std::max(x0, b.x0), y0 = std::max(y0, b.y0);
    x1 = std::min(x1, b.x1), y1 = std::min(y1, b.y1);
  }
  void expand(double d) { x0 -= d, y0 -= d, x1 += d, y1 += d; }
  bool hits(const Bounds& b) const { return x1 > b.x0 && x0 < b.x1 && y1 > b.y0 && y0 < b.y1; }
};

// Per op: its bounds and, for a layer, the index of the op that closes it.
struct Reach {
  Bounds box;
  std::size_t end = 0;
};

// A user-space box grown by `grow` on every side, mapped through `m`.
Bounds map_box(const Affine& m, double x0, double y0, double x1, double y1, double grow) {
  x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
  Bounds out;
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}})
    out.add(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
  // Antialiasing reaches a pixel past the geometry; anything not finite may
  // reach anywhere.
  out.expand(2);
  if (!(std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(out.x1) && std::isfinite(out.y1)))
    return Bounds::all();
  return out;
}

Bounds path_box(const Affine& m, const PathEl* els, std::size_t n, double grow) {
  Bounds user;
  for (std::size_t i = 0; i < n; ++i)
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) {
            user.add(e.p.x, e.p.y);
          } else if constexpr (std::is_same_v<T, QuadTo>) {
            user.add(e.c.x, e.c.y), user.add(e.p.x, e.p.y);
          } else if constexpr (std::is_same_v<T, CurveTo>) {
            user.add(e.c1.x, e.c1.y), user.add(e.c2.x, e.c2.y), user.add(e.p.x, e.p.y);
          }
        },
        els[i]);
  if (user.x0 > user.x1) return {};
  return map_box(m, user.x0, user.y0, user.x1, user.y1, grow);
}

// Bounds of every op; a layer's covers what its paint may change, so a band
// it misses skips the whole group.
std::vector<Reach> op_reach(const std::vector<RasterContext::Op>& ops, const std::vector<PathEl>& elements) {
  std::vector<Reach> reach(ops.size());
  std::vector<std::size_t> open;
  auto add_to_open = [&](const Bounds& b) {
    if (!open.empty()) reach[open.back()].box.unite(b);
  };
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const RasterContext::Op& op = ops[i];
    switch (op.kind) {
      case OpKind::FillRect:
      case OpKind::FillGlyphs:
        reach[i].box = map_box(op.xf, std::min(op.rect.x0, op.rect.x1), std::min(op.rect.y0, op.rect.y1),
                               std::max(op.rect.x0, op.rect.x1), std::max(op.rect.y0, op.rect.y1), 0);
        add_to_open(reach[i].box);
        break;
      case OpKind::FillPath:
      case OpKind::StrokePath: {
        // Miter joins reach furthest, square caps √2 half-widths.
        const double grow =
            op.kind == OpKind::StrokePath ? op.stroke.width / 2 * std::max(op.stroke.miterLimit, 1.5) : 0;
        reach[i].box = path_box(op.xf, elements.data() + op.pathStart, op.pathCount, grow);
        if (std::isnan(grow)) reach[i].box = Bounds::all();
        add_to_open(reach[i].box);
        break;
      }
      case OpKind::PushLayer:
        open.push_back(i);
        break;
      case OpKind::PopLayer: {
        if (open.empty()) break;
        const std::size_t j = open.back();
        open.pop_back();
        const RasterContext::Op& push = ops[j];
        Reach& r = reach[j];
        r.end = i;
        if (push.layer.filter.kind != RasterFilter::Kind::None && r.box.x0 <= r.box.x1)
          r.box.expand(std::ceil(push.deviceSigma * 3) + 2);
        if (!std::isfinite(push.deviceSigma)) r.box = Bounds::all();
        // Destination-in clears everything its group does not cover.
        if (push.layer.compose == Compose::DestinationIn) r.box = Bounds::all();
        if (push.hasClip)
          r.box.intersect(path_box(push.xf, elements.data() + push.pathStart, push.pathCount, 0));
        add_to_open(r.box);
        break;
      }
    }
  }
  // A layer never closed is never painted: nothing after it shows.
  for (const std::size_t j : open) reach[j] = Reach{Bounds{}, ops.size()};
  return reach;
}

}  // namespace

namespace {

struct Replay {
  const std::vector<RasterPaint>& paints;
  const std::vector<PathEl>& elements;
  const std::vector<double>& dashes;
  const std::vector<RasterContext::MaskSlot>& maskSlots;
  const std::vector<RasterContext::Stamp>& stamps;
  std::vector<cairo_surface_t*> imageSurfaces;  // per paint, made lazily
  // The masks of slots not resolved before the render, as this band found
  // them; and this band's own surfaces over the shared coverage (cairo
  // surfaces are not shared between threads).
  std::unordered_map<std::uint32_t, std::shared_ptr<const GlyphMask>> found;
  std::unordered_map<std::uint32_t, cairo_surface_t*> maskSurfaces;

  cairo_pattern_t* pattern(std::uint32_t index) {
    const RasterPaint& p = paints[index];
    switch (p.kind) {
      case RasterPaint::Kind::Solid:
        return cairo_pattern_create_rgba(p.color[0], p.color[1], p.color[2], p.color[3]);
      case RasterPaint::Kind::Linear:
      case RasterPaint::Kind::Radial: {
        cairo_pattern_t* pat = p.kind == RasterPaint::Kind::Linear
                                   ? cairo_pattern_create_linear(p.p0.x, p.p0.y, p.p1.x, p.p1.y)
                                   : cairo_pattern_create_radial(p.p0.x, p.p0.y, p.r0, p.p0.x, p.p0.y, p.r1);
        for (const auto& s : p.stops)
          cairo_pattern_add_color_stop_rgba(pat, std::clamp(s.offset, 0.0, 1.0), s.color[0], s.color[1],
                                            s.color[2], s.color[3]);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        return pat;
      }
      case RasterPaint::Kind::Image: {
        if (imageSurfaces.size() < paints.size()) imageSurfaces.resize(paints.size(), nullptr);
        cairo_surface_t*& s = imageSurfaces[index];
        if (!s && p.image && p.image->width > 0 && p.image->height > 0) {
          s = cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.image->pixels.data())),
              CAIRO_FORMAT_ARGB32, static_cast<int>(p.image->width), static_cast<int>(p.image->height),
              static_cast<int>(p.image->width * 4));
        }
        if (!s) return cairo_pattern_create_rgba(0, 0, 0, 0);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pat, p.bilinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        return pat;
      }
    }
    return cairo_pattern_create_rgba(0, 0, 0, 0);
  }

  ~Replay() {
    for (auto* s : imageSurfaces)
      if (s) cairo_surface_destroy(s);
    for (auto& [key, s] : maskSurfaces)
      if (s) cairo_surface_destroy(s);
  }

  const GlyphMask* band_mask(std::uint32_t key) {
    const RasterContext::MaskSlot& slot = maskSlots[key];
    if (slot.resolved) return slot.mask.get();
    auto [it, added] = found.try_emplace(key);
    if (added) {
      const RasterContext::MaskKey& k = slot.key;
      it->second = glyph_mask_cache().mask(k.outline, k.sx, k.sy, k.phase_x, k.phase_y);
    }
    return it->second.get();
  }

  cairo_surface_t* mask_surface(std::uint32_t key, const GlyphMask& m) {
    auto [it, added] = maskSurfaces.try_emplace(key, nullptr);
    if (added)
      it->second = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(m.coverage.data()),
                                                       CAIRO_FORMAT_A8, m.width, m.height, m.stride);
    return it->second;
  }

  bool stamp_direct(cairo_t* cr, const RasterContext::Op& op, double ox, double oy);

  void set_source(cairo_t* cr, const RasterContext::Op& op);
  void run(cairo_t* cr, const std::vector<RasterContext::Op>& ops, const std::vector<Reach>& reach,
           const Bounds& band);
};

void Replay::set_source(cairo_t* cr, const RasterContext::Op& op) {
  cairo_pattern_t* pat = pattern(op.paint);
  // Pattern space: paint transform under the drawing transform; cairo wants
  // user-to-pattern, the inverse.
  cairo_matrix_t m = to_cairo(op.paintXf);
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
}

// Glyph masks straight onto the target's pixels, with the arithmetic of
// pixman's solid-over-A8 composite: calling cairo for every small glyph
// cost more than the blending. Only a solid paint drawn over an image
// target with no clip but its bounds qualifies; false leaves it to cairo.
bool Replay::stamp_direct(cairo_t* cr, const RasterContext::Op& op, double ox, double oy) {
  const RasterPaint& p = paints[op.paint];
  if (p.kind != RasterPaint::Kind::Solid || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  // Cairo's own rounding of a colour: 16 bits premultiplied, then the high byte.
  auto to8 = [](double v) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5) >>
                                      8);
  };
  const double a = std::clamp<double>(p.color[3], 0, 1);
  const std::uint32_t sa = to8(a), sr = to8(std::clamp<double>(p.color[0], 0, 1) * a),
                      sg = to8(std::clamp<double>(p.color[1], 0, 1) * a),
                      sb = to8(std::clamp<double>(p.color[2], 0, 1) * a);
  if (sa == 0) return true;
  const std::uint32_t solid = sa << 24 | sr << 16 | sg << 8 | sb;
  cairo_surface_flush(target);
  std::uint8_t* data = cairo_image_surface_get_data(target);
  if (!data) return false;
  const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
  const int tstride = cairo_image_surface_get_stride(target);
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  const auto shift_x = static_cast<long>(std::lround(dx - ox)),
             shift_y = static_cast<long>(std::lround(dy - oy));
  // x · m / 255, rounded as pixman does, on one byte.
  auto mul = [](std::uint32_t x, std::uint32_t m) {
    const std::uint32_t t = x * m + 0x80;
    return ((t >> 8) + t) >> 8;
  };
  for (std::size_t k = op.pathStart; k < op.pathStart + op.pathCount; ++k) {
    const RasterContext::Stamp& st = stamps[k];
    const GlyphMask* mask = band_mask(st.key);
    if (!mask) continue;
    const GlyphMask& m = *mask;
    const long x0 = long{st.x} + m.left + shift_x, y0 = long{st.y} + m.top + shift_y;
    const long cx0 = std::max(x0, 0L), cy0 = std::max(y0, 0L);
    const long cx1 = std::min(x0 + m.width, long{tw}), cy1 = std::min(y0 + m.height, long{th});
    for (long y = cy0; y < cy1; ++y) {
      const std::uint8_t* cov = m.coverage.data() + (y - y0) * m.stride + (cx0 - x0);
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * tstride) + cx0;
      for (long x = cx0; x < cx1; ++x, ++cov, ++row) {
        const std::uint32_t c = *cov;
        if (c == 0) continue;
        std::uint32_t src = solid;
        if (c != 0xff) src = mul(sa, c) << 24 | mul(sr, c) << 16 | mul(sg, c) << 8 | mul(sb, c);
        const std::uint32_t inv = 0xff - (src >> 24);
        if (inv == 0) {
          *row = src;
          continue;
        }
        const std::uint32_t d = *row;
        *row = (mul(d >> 24, inv) + (src >> 24)) << 24 |
               (mul((d >> 16) & 0xff, inv) + ((src >> 16) & 0xff)) << 16 |
               (mul((d >> 8) & 0xff, inv) + ((src >> 8) & 0xff)) << 8 | (mul(d & 0xff, inv) + (src & 0xff));
      }
    }
  }
  cairo_surface_mark_dirty(target);
  return true;
}

void Replay::run(cairo_t* cr, const std::vector<RasterContext::Op>& ops, const std::vector<Reach>& reach,
                 const Bounds& band) {
  struct Pushed {
    RasterContext::Op const* op;
  };
  std::vector<Pushed> stack;
  int clipped = 0;  // open layers with a clip of their own
  const double ox = band.x0, oy = band.y0;
  auto apply_xf = [&](const Affine& xf) {
    cairo_matrix_t m = to_cairo(affine_multiply(Affine::translate(-ox, -oy), xf));
    cairo_set_matrix(cr, &m);
  };
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const RasterContext::Op& op = ops[i];
    if (op.kind != OpKind::PopLayer && !reach[i].box.hits(band)) {
      if (op.kind == OpKind::PushLayer) i = reach[i].end;
      continue;
    }
    switch (op.kind) {
      case OpKind::FillRect:
      case OpKind::FillPath:
      case OpKind::StrokePath: {
        if (std::abs(op.xf.determinant()) < 1e-300 && op.kind != OpKind::StrokePath) break;
        apply_xf(op.xf);
        if (op.kind == OpKind::FillRect) {
          cairo_rectangle(cr, op.rect.x0, op.rect.y0, op.rect.width(), op.rect.height());
        } else {
          cairo_new_path(cr);
          add_path(cr, elements.data() + op.pathStart, op.pathCount);
        }
        set_source(cr, op);
        if (op.kind == OpKind::StrokePath) {
          const RasterStroke& s = op.stroke;
          cairo_set_line_width(cr, s.width);
          cairo_set_miter_limit(cr, s.miterLimit);
          // clang-format off
          cairo_set_line_join(cr, s.join == RasterJoin::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                                  // clang-format on
                                  : s.join == RasterJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                                : CAIRO_LINE_JOIN_MITER);
          // Cairo has one cap for both ends; the start cap serves.
          // clang-format off
          cairo_set_line_cap(cr, s.startCap == RasterCap::Square  ? CAIRO_LINE_CAP_SQUARE
                                 // clang-format on
                                 : s.startCap == RasterCap::Round ? CAIRO_LINE_CAP_ROUND
                                                                  : CAIRO_LINE_CAP_BUTT);
          cairo_set_dash(cr, op.dashCount ? dashes.data() + op.dashStart : nullptr,
                         static_cast<int>(op.dashCount), 0);
          cairo_stroke(cr);
        } else {
          cairo_set_fill_rule(cr, op.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
          cairo_fill(cr);
        }
        break;
      }
      case OpKind::FillGlyphs: {
        // The paint is placed in the drawing's user space; the masks in
        // device pixels.
        if (clipped == 0 && stamp_direct(cr, op, ox, oy)) break;
        apply_xf(op.xf);
        set_source(cr, op);
        apply_xf(Affine{});
        for (std::size_t k = op.pathStart; k < op.pathStart + op.pathCount; ++k) {
          const RasterContext::Stamp& st = stamps[k];
          const GlyphMask* m = band_mask(st.key);
          if (!m) continue;
          const double x = double(st.x) + m->left, y = double(st.y) + m->top;
          if (x >= band.x1 || y >= band.y1 || x + m->width <= band.x0 || y + m->height <= band.y0) continue;
          cairo_mask_surface(cr, mask_surface(st.key, *m), x, y);
        }
        break;
      }
      case OpKind::PushLayer: {
        cairo_save(cr);
        if (op.hasClip) {
          apply_xf(op.xf);
          cairo_new_path(cr);
          add_path(cr, elements.data() + op.pathStart, op.pathCount);
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
          cairo_clip(cr);
        }
        cairo_push_group(cr);
        stack.push_back({&op});
        clipped += op.hasClip ? 1 : 0;
        break;
      }
      case OpKind::PopLayer: {
        if (stack.empty()) break;
        const RasterContext::Op& push = *stack.back().op;
        stack.pop_back();
        clipped -= push.hasClip ? 1 : 0;
        // The group pattern takes the matrix current at the pop: make it the
        // identity so that the group lands where it was drawn.
        cairo_identity_matrix(cr);
        cairo_pattern_t* group = cairo_pop_group(cr);
        if (push.layer.filter.kind != RasterFilter::Kind::None)
          apply_filter(group, push.layer.filter, push.deviceSigma);
        switch (push.layer.compose) {
          case Compose::DestinationIn:
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
            break;
          case Compose::DestinationOut:
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            break;
          case Compose::Xor:
            cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
            break;
          case Compose::SourceOver:
            cairo_set_operator(cr, blend_operator(push.layer.blend));
            break;
        }
        cairo_set_source(cr, group);
        if (push.layer.opacity < 1)
          cairo_paint_with_alpha(cr, std::max(0.0f, push.layer.opacity));
        else
          cairo_paint(cr);
        cairo_pattern_destroy(group);
        cairo_restore(cr);
        break;
      }
    }
  }
  while (!stack.empty()) {
    stack.pop_back();
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_restore(cr);
  }
}

}  // namespace

namespace {

// Rows of about this many bytes are drawn at a time.
constexpr std::uint32_t kStripBytes = 256 * 1024;

// Cairo's native-endian words of one row to R, G, B, A bytes.
void native_to_rgba(std::uint8_t* row, std::uint32_t w) {
  if constexpr (std::endian::native == std::endian::little) {
    // Bytes B, G, R, A: swap the first and third of each word, four or two
    // pixels at a time.
    std::uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
    for (; x + 4 <= w; x += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
      v = _mm_or_si128(_mm_and_si128(v, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                            _mm_slli_epi32(_mm_and_si128(v, low), 16)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x * 4), v);
    }
#endif
    for (; x + 2 <= w; x += 2) {
      std::uint64_t v;
      std::memcpy(&v, row + x * 4, 8);
      v = (v & 0xff00ff00ff00ff00ull) | ((v >> 16) & 0x000000ff000000ffull) |
          ((v & 0x000000ff000000ffull) << 16);
      std::memcpy(row + x * 4, &v, 8);
    }
    for (; x < w; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
  } else {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      row[x * 4 + 0] = static_cast<std::uint8_t>(v >> 16);
      row[x * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
      row[x * 4 + 2] = static_cast<std::uint8_t>(v);
      row[x * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
    }
  }
}

}  // namespace

Pixmap RasterContext::render() {
  Pixmap out;
  out.width = width_;
  out.height = height_;
  // Each tile clears its own rows: the pages are first touched, and cleared,
  // by the thread that draws them.
  out.pixels = PixelBytes::uninitialized(std::size_t{width_} * height_ * 4);
  // Bands: one per worker and one for the caller, each at most a tile high;
  // columns split only past cairo's side limit.
  const std::uint32_t bands =
      std::max<std::uint32_t>({std::uint32_t{threads_} + 1, (height_ + kTileSide - 1) / kTileSide, 1});
  const std::uint32_t band_h = (height_ + bands - 1) / bands;
  const std::uint32_t columns = (width_ + kTileSide - 1) / kTileSide;
  const std::uint32_t col_w = (width_ + columns - 1) / columns;
  const std::size_t stride = std::size_t{width_} * 4;
  const std::vector<Reach> reach = op_reach(ops_, elements_);
  const bool whole_bands = std::any_of(ops_.begin(), ops_.end(), [](const Op& op) {
    return op.kind == OpKind::PushLayer && op.layer.filter.kind != RasterFilter::Kind::None;
  });
  const std::size_t tiles = std::size_t{bands} * columns;
  std::vector<std::unordered_map<std::uint32_t, std::shared_ptr<const GlyphMask>>> found(tiles);
  auto tile = [&](std::size_t k) {
    const auto band = static_cast<std::uint32_t>(k / columns), col = static_cast<std::uint32_t>(k % columns);
    const std::uint32_t y0 = band * band_h, x0 = col * col_w;
    if (y0 >= height_ || x0 >= width_) return;
    const std::uint32_t h = std::min(band_h, height_ - y0), w = std::min(col_w, width_ - x0);
    // The band is cleared, drawn and converted a strip at a time, so that
    // the strip's pixels stay in cache throughout. Layers with a filter
    // draw whole bands as before: a blur must see past a strip's edges.
    const std::uint32_t strip_h =
        whole_bands ? h : std::clamp<std::uint32_t>(kStripBytes / (std::max<std::uint32_t>(w, 1) * 4), 8, h);
    Replay replay{paints_, elements_, dash_store_, masks_->slots, stamps_, {}, {}, {}};
    for (std::uint32_t sy = y0; sy < y0 + h; sy += strip_h) {
      const std::uint32_t sh = std::min(strip_h, y0 + h - sy);
      for (std::uint32_t y = 0; y < sh; ++y)
        std::memset(out.pixels.data() + (sy + y) * stride + std::size_t{x0} * 4, 0, std::size_t{w} * 4);
      cairo_surface_t* surface = cairo_image_surface_create_for_data(
          out.pixels.data() + sy * stride + std::size_t{x0} * 4, CAIRO_FORMAT_ARGB32, static_cast<int>(w),
          static_cast<int>(sh), static_cast<int>(stride));
      cairo_t* cr = cairo_create(surface);
      replay.run(cr, ops_, reach, Bounds{double(x0), double(sy), double(x0 + w), double(sy + sh)});
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
      // Cairo's native words to RGBA bytes.
      for (std::uint32_t y = 0; y < sh; ++y)
        native_to_rgba(out.pixels.data() + (sy + y) * stride + std::size_t{x0} * 4, w);
    }
    found[k] = std::move(replay.found);
  };
  if (pool_ && tiles > 1) {
    const std::function<void(std::size_t)> fn = tile;
    pool_->run(tiles, fn);
  } else {
    for (std::size_t k = 0; k < tiles; ++k) tile(k);
  }
  // What the bands found serves the next renders.
  for (auto& masks : found)
    for (auto& [key, mask] : masks) {
      MaskSlot& slot = masks_->slots[key];
      if (slot.resolved) continue;
      slot.resolved = true;
      masks_->bytes += mask ? mask->coverage.size() : 0;
      slot.mask = std::move(mask);
    }
  return out;
}

}  // namespace pm
