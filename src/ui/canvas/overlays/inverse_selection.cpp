#include "ui/canvas/overlays/inverse_selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "color/convert.h"
#include "color/swatch.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "fonts/glyphs.h"
#include "render/raster.h"
#include "ui/canvas/overlays/selection_overlay.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_pieces.h"

namespace pm::overlay {

namespace {

constexpr std::uint32_t kMaxSide = 8192;

// FNV-1a over the key's parts in order.
struct KeyHash {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

}  // namespace

std::vector<HighlightFrame> collect_highlight(const Document& doc,
                                              std::span<const SpreadPlacement> placements,
                                              const ComposedStory& story, std::uint64_t start,
                                              std::uint64_t end) {
  std::vector<HighlightFrame> out;
  for (std::size_t fi = 0; fi < story.frames.size(); ++fi) {
    const ComposedFrame& frame = story.frames[fi];
    // Frames wholly before or after the range are passed by, unread:
    // reading a frame's lines makes them.
    if (frame.lines.empty() || frame.lines.peek(frame.lines.size() - 1).textEnd() < start) continue;
    if (frame.lines.peek(0).textStart() > end) break;
    Shared<Item> item = item_by_id(doc, frame.frameId);
    if (!item) continue;
    std::optional<Affine> parent = item_parent_transform(doc, placements, frame.frameId);
    if (!parent) continue;
    HighlightFrame h{fi, affine_multiply(*parent, text_frame_content_box(doc, *item)), {}, {}};
    for (std::size_t li = 0; li < frame.lines.size(); ++li) {
      const ComposedLine& line = frame.lines[li];
      auto share = line_share(line, start, end);
      if (!share) continue;
      const auto [s, e] = *share;
      const bool rtl = std::any_of(line.clusters.begin(), line.clusters.end(),
                                   [](const GlyphCluster& c) { return c.rtl; });
      if (rtl) {
        std::vector<std::pair<double, double>> spans;
        for (const GlyphCluster& c : line.clusters)
          if (c.textLength > 0 && c.textStart >= s && c.textStart < e) spans.emplace_back(c.x, c.x + c.width);
        std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
          return std::strong_order(a.first, b.first) < 0;
        });
        std::vector<std::pair<double, double>> merged;
        for (const auto& sp : spans) {
          if (!merged.empty() && sp.first <= merged.back().second + 0.5)
            merged.back().second = std::max(merged.back().second, sp.second);
          else
            merged.push_back(sp);
        }
        text_range_quads(std::move(merged), line, h.bars);
      } else {
        auto [x0, x1] = bar_ends(line, s, e, end);
        text_range_quads({{x0, x1}}, line, h.bars);
      }
      for (std::size_t ci = 0; ci < line.clusters.size(); ++ci) {
        const GlyphCluster& c = line.clusters[ci];
        if (c.drawable && c.face != nullptr && c.textLength > 0 && c.textStart >= s && c.textStart < e)
          h.glyphs.emplace_back(li, ci);
      }
    }
    if (!h.bars.empty()) out.push_back(std::move(h));
  }
  return out;
}

Pixmap render_inverse_selection(const Document& doc, const ComposedStory& story,
                                const std::vector<HighlightFrame>& frames, const Affine& layout_to_pixels,
                                std::uint32_t width, std::uint32_t height) {
  RasterContext raster(width, height, 0);
  raster.set_paint(RasterPaint::solid({0, 0, 0, 1}));
  for (const HighlightFrame& f : frames) {
    raster.set_transform(affine_multiply(layout_to_pixels, f.text_to_layout));
    for (const auto& q : f.bars)
      raster.fill_path({MoveTo{q[0]}, LineTo{q[1]}, LineTo{q[2]}, LineTo{q[3]}, ClosePath{}});
  }
  for (const HighlightFrame& f : frames) {
    const Affine to_pixels = affine_multiply(layout_to_pixels, f.text_to_layout);
    const ComposedFrame& frame = story.frames[f.frame];
    for (const auto& [li, ci] : f.glyphs) {
      const ComposedLine& line = frame.lines[li];
      const GlyphCluster& c = line.clusters[ci];
      if (c.styleIndex >= story.runStyles.size()) continue;
      const RunStyle& style = story.runStyles[c.styleIndex];
      std::optional<Color> color = resolve_swatch_color(doc.swatches, style.fill, style.fillTint);
      if (!color) continue;
      Rgb3 rgb = color_to_srgb(*color);
      auto inverse = [](float v) {
        long b = std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0);
        return float((255.0 - double(std::clamp(b, 0L, 255L))) / 255.0);
      };
      raster.set_paint(RasterPaint::solid({inverse(rgb[0]), inverse(rgb[1]), inverse(rgb[2]), 1}));
      const double k = style.skew != 0 ? -std::tan(style.skew * M_PI / 180.0) : 0.0;
      const Affine place{c.xScale, 0, k * c.yScale, c.yScale, c.x, line.baseline + c.yOffset};
      raster.set_transform(affine_multiply(to_pixels, place));
      raster.fill_path(build_glyph_outline(*c.face, c.glyph));
    }
  }
  return raster.render();
}

std::shared_ptr<InverseSelectionContext> inverse_selection_context(ImGuiContext& ctx,
                                                                   std::string_view pane_key) {
  return ui::memory_shared<InverseSelectionContext>(ctx, ui::global_id(pane_key));
}

void paint_inverse_selection(ImDrawList& list, const Document& doc,
                             std::span<const SpreadPlacement> placements, const OverlayView& view,
                             const ComposedStory& story, const TextSelection& selection,
                             InverseSelectionContext& context) {
  if (selection.is_caret()) return;
  std::vector<HighlightFrame> frames =
      collect_highlight(doc, placements, story, selection.start(), selection.end());
  if (frames.empty()) return;
  // The visible box of every bar corner.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  std::size_t counted = 0;
  for (const HighlightFrame& f : frames) {
    const Affine m = affine_multiply(view.layout_to_screen, f.text_to_layout);
    for (const auto& q : f.bars)
      for (const Point& p : q) {
        Point s = m.apply(p);
        x0 = std::min(x0, float(s.x));
        y0 = std::min(y0, float(s.y));
        x1 = std::max(x1, float(s.x));
        y1 = std::max(y1, float(s.y));
      }
    counted += f.bars.size() + 7919 * f.glyphs.size();
  }
  x0 = std::max(x0, view.visible.x);
  y0 = std::max(y0, view.visible.y);
  x1 = std::min(x1, view.visible.z);
  y1 = std::min(y1, view.visible.w);
  if (!(x1 > x0) || !(y1 > y0)) return;
  const float p = view.pixels_per_point > 0 ? view.pixels_per_point : 1.0f;
  x0 = std::floor(x0 * p) / p;
  y0 = std::floor(y0 * p) / p;
  x1 = std::ceil(x1 * p) / p;
  y1 = std::ceil(y1 * p) / p;
  auto side = [&](float extent) {
    double v = std::round(double(extent) * p);
    if (!(v >= 1)) return std::uint32_t{1};
    return v >= kMaxSide ? kMaxSide : std::uint32_t(v);
  };
  const std::uint32_t w = side(x1 - x0), h = side(y1 - y0);

  KeyHash key;
  key.bytes("inverse_sel", 11);
  key.add(context.slot_uid);
  key.add(context.revision);
  key.add(context.document_identity);
  key.add(selection.ref.story);
  key.add(counted);
  key.add(w);
  key.add(h);
  key.add(view.zoom());
  key.add(selection.anchor);
  key.add(selection.focus);
  key.add(true);
  key.add(x0);
  key.add(y0);

  if (context.texture == nullptr || context.key != key.h) {
    if (!context.load) return;
    const Affine to_pixels = affine_multiply(
        Affine::scale(p, p), affine_multiply(Affine::translate(-x0, -y0), view.layout_to_screen));
    Pixmap pixels = render_inverse_selection(doc, story, frames, to_pixels, w, h);
    ImTextureID texture =
        context.load(w, h, std::vector<std::uint8_t>(pixels.pixels.begin(), pixels.pixels.end()));
    if (context.texture != nullptr && context.release) context.release(context.texture);
    context.texture = texture;
    context.key = key.h;
    ++context.renders;
  }
  if (context.texture != nullptr)
    list.AddImage(context.texture, {x0, y0}, {x1, y1}, {0, 0}, {1, 1}, IM_COL32_WHITE);
}

}  // namespace pm::overlay
