#include "render/page_renderer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "base/log.h"
#include "color/cms/proof.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "doc/text/variable_values.h"
#include "images/paint.h"
#include "render/page_renderer_p.h"
#include "render/soft_proof.h"

namespace pm {

namespace {

std::uint64_t now_micros() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t).count();
  return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

std::uint32_t clamp_side(std::uint32_t v) { return std::clamp<std::uint32_t>(v, 1, kMaxRenderSide); }

Rect page_area(const Spread& spread) {
  if (spread.pages.empty()) return {};
  Rect r{INFINITY, 0, -INFINITY, 0};
  for (const Page& p : spread.pages) {
    r.x0 = std::min(r.x0, p.x);
    r.x1 = std::max(r.x1, p.x + p.width);
    r.y1 = std::max(r.y1, p.height);
  }
  return r;
}

const Spread* find_parent(const Document& doc, Id id) {
  for (const auto& s : doc.parents)
    if (s && s->id == id) return s.get();
  return nullptr;
}

// The parent page a page takes its parent items from.
const Page* chosen_parent_page(const Spread& parent, const Page& page) {
  if (parent.pages.empty()) return nullptr;
  if (parent.pages.size() == 1) return &parent.pages.front();
  return page.side == PageSide::Left ? &parent.pages.front() : &parent.pages.back();
}

// The parent page an item belongs to by the horizontal centre of its bounds.
const Page* owning_parent_page(const Spread& parent, const Item& item) {
  const Rect b = item_bounds(item);
  const double centre = (b.x0 + b.x1) / 2;
  const Page* leftmost = nullptr;
  const Page* rightmost = nullptr;
  for (const Page& p : parent.pages) {
    if (p.x <= centre && centre < p.x + p.width) return &p;
    if (!leftmost || p.x < leftmost->x) leftmost = &p;
    if (!rightmost || p.x > rightmost->x) rightmost = &p;
  }
  return leftmost && centre < leftmost->x ? leftmost : rightmost;
}

void simulate_blend_space(Pixmap& pixmap, const Document& doc, const std::vector<SpreadEntry>& entries,
                          const Affine& transform) {
  std::optional<Shared<ProofLut>> lut;
  for (const SpreadEntry& e : entries) {
    const auto& list = e.kind == 1 ? doc.parents : doc.spreads;
    if (e.index >= list.size() || !list[e.index]) continue;
    const Spread& spread = *list[e.index];
    const bool transparent = std::any_of(spread.items.begin(), spread.items.end(), [](const Shared<Item>& i) {
      return i && !i->hidden && item_uses_transparency(*i);
    });
    if (!transparent) continue;
    const Rect d = map_rect(transform * e.transform, page_area(spread));
    auto clampi = [](double v, std::uint32_t hi) {
      return std::isnan(v) ? 0u : static_cast<std::uint32_t>(std::clamp(v, 0.0, double(hi)));
    };
    const std::uint32_t x0 = clampi(std::floor(d.x0), pixmap.width),
                        x1 = clampi(std::ceil(d.x1), pixmap.width);
    const std::uint32_t y0 = clampi(std::floor(d.y0), pixmap.height),
                        y1 = clampi(std::ceil(d.y1), pixmap.height);
    if (!lut) {
      ProofSetup setup;
      setup.target = ProofWorkingCmyk{};
      setup.intent = RenderingIntent::Perceptual;
      setup.simulatePaper = true;
      lut = proof_lut(*color_engine(), setup);
    }
    proof_pixels(pixmap, **lut, x0, y0, x1, y1);
  }
}

}  // namespace

std::uint8_t blend_mode_index(std::uint8_t document_blend) {
  static constexpr std::uint8_t table[16] = {0, 4, 1, 7, 5, 2, 6, 3, 9, 8, 10, 11, 12, 13, 14, 15};
  return document_blend < 16 ? table[document_blend] : 0;
}

PageRenderer page_renderer_new() {
  PageRenderer r;
  r.threads = render_thread_count();
  return r;
}

Pixmap render_page(PageRenderer& renderer, const Document& doc, ComposeCache& cache,
                   const std::vector<SpreadEntry>& entries, std::uint32_t width, std::uint32_t height,
                   const Affine& transform, const RenderOptions& options) {
  const std::uint64_t start = now_micros();
  width = clamp_side(width);
  height = clamp_side(height);
  std::unique_ptr<RasterContext> ctx = std::move(renderer.context);
  if (ctx && ctx->width() == width && ctx->height() == height && ctx->threads() == renderer.threads)
    ctx->reset();
  else {
    auto fresh = std::make_unique<RasterContext>(width, height, renderer.threads);
    if (ctx) fresh->adopt_glyph_masks(*ctx);
    ctx = std::move(fresh);
  }

  RenderSwitches& sw = render_switches();
  sw.richBlack = options.richBlack;
  sw.separation = options.separation;
  renderer.itemsDrawn = 0;
  renderer.glyphsDrawn = 0;
  renderer.lastRenderMicros = 0;
  renderer.composedStories.clear();
  ++renderer.renderCount;

  if (options.background) {
    const auto& b = *options.background;
    ctx->set_transform({});
    ctx->set_paint(RasterPaint::solid({b[0] / 255.f, b[1] / 255.f, b[2] / 255.f, b[3] / 255.f}));
    ctx->fill_rect({0, 0, double(width), double(height)});
  }
  const auto inverse = affine_invert(transform);
  const Rect visible = inverse ? map_rect(*inverse, Rect{0, 0, double(width), double(height)}) : Rect{};
  const double pixel_size = 1 / std::max(std::sqrt(std::abs(transform.determinant())), 1e-12);
  const double shadow = 3 * pixel_size;

  for (const SpreadEntry& entry : entries) {
    const auto& list = entry.kind == 1 ? doc.parents : doc.spreads;
    if (entry.index >= list.size() || !list[entry.index]) continue;
    const Spread& spread = *list[entry.index];
    const Rect area = page_area(spread);
    const auto einv = affine_invert(entry.transform);
    const Rect vis = einv ? map_rect(*einv, visible) : Rect{};
    if (!(area.x0 - 2000 < vis.x1 && -2000 < vis.y1 && area.x1 + 2000 > vis.x0 && area.y1 + 2000 > vis.y0))
      continue;
    DrawContext dc;
    dc.document = &doc;
    dc.composeCache = &cache;
    dc.options = &options;
    dc.transform = transform * entry.transform;
    dc.visibleRect = vis;
    dc.pixelSize = pixel_size;
    dc.threaded = ctx->threads() != 0;

    if (options.drawPaper) {
      const Color paper = resolve_swatch_color(doc.swatches, "[Paper]", 1.0f).value_or(Color{Rgb{1, 1, 1}});
      ctx->set_transform(dc.transform);
      if (options.pageShadow) {
        ctx->set_paint(RasterPaint::solid({0, 0, 0, 90 / 255.f}));
        for (const Page& p : spread.pages)
          ctx->fill_rect({p.x + shadow, shadow, p.x + p.width + shadow, p.height + shadow});
      }
      ctx->set_paint(color_paint(paper, 1));
      bool uneven = false;
      for (std::size_t i = 1; i < spread.pages.size(); ++i)
        uneven = uneven || spread.pages[i].height != spread.pages[i - 1].height;
      if (spread.pages.size() >= 2 && uneven) {
        for (const Page& p : spread.pages) ctx->fill_rect({p.x, 0, p.x + p.width, p.height});
      } else {
        ctx->fill_rect(area);
      }
    }

    // Absolute index of the spread's first page, for parent page labels.
    std::size_t first_page = 0;
    if (entry.kind == 0)
      for (std::size_t i = 0; i < entry.index; ++i)
        first_page += doc.spreads[i] ? doc.spreads[i]->pages.size() : 0;

    for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer) {
      if (!layer->visible || (options.previewMode && !layer->printable)) continue;
      if (entry.kind == 0) {
        for (std::size_t pi = 0; pi < spread.pages.size(); ++pi) {
          const Page& page = spread.pages[pi];
          if (!page.showParentItems || !page.parent) continue;
          const Spread* parent = find_parent(doc, *page.parent);
          if (!parent) continue;
          const Page* chosen = chosen_parent_page(*parent, page);
          if (!chosen) continue;
          const double dx = page.x - chosen->x;
          const std::optional<std::string> label = section_page_label(doc, first_page + pi);
          for (const auto& item : parent->items) {
            if (!item || item->layer != layer->id) continue;
            if (std::find(page.overridden.begin(), page.overridden.end(), item->id) != page.overridden.end())
              continue;
            if (parent->pages.size() == 1 || owning_parent_page(*parent, *item) == chosen)
              draw_item(renderer, *ctx, dc, *item, Affine::translate(dx, 0), label);
          }
        }
      }
      for (const auto& item : spread.items)
        if (item && item->layer == layer->id) draw_item(renderer, *ctx, dc, *item, Affine{}, std::nullopt);
    }
  }

  Pixmap pixmap = ctx->render();
  if (options.simulateBlendSpace && !options.separation && doc.settings.blendSpace == BlendSpace::Cmyk)
    simulate_blend_space(pixmap, doc, entries, transform);
  renderer.composedStories.clear();
  renderer.context = std::move(ctx);
  const std::uint64_t end = now_micros();
  renderer.lastRenderMicros = end > start ? end - start : 0;
  return pixmap;
}

std::optional<Pixmap> render_page_pixmap(PageRenderer& renderer, const Document& doc, ComposeCache& cache,
                                         std::uint64_t page_index, double scale, bool with_bleed,
                                         const RenderOptions& options) {
  std::uint64_t seen = 0;
  std::size_t spread_index = 0;
  const Page* page = nullptr;
  for (; spread_index < doc.spreads.size(); ++spread_index) {
    const auto& s = doc.spreads[spread_index];
    const std::size_t n = s ? s->pages.size() : 0;
    if (page_index < seen + n) {
      page = &s->pages[page_index - seen];
      break;
    }
    seen += n;
  }
  if (!page) return std::nullopt;
  double left = page->x, right = page->x + page->width, top = 0, bottom = page->height;
  if (with_bleed) {
    const EdgeSet& b = doc.settings.bleed;
    top -= b[0];
    bottom += b[1];
    if (page->side == PageSide::Left)
      right += b[2], left -= b[3];
    else
      left -= b[2], right += b[3];
  }
  auto pixels = [&](double extent) {
    const double v = std::round(extent * scale);
    if (!(v >= 1)) return std::uint32_t{1};
    return v >= 4294967295.0 ? std::uint32_t{4294967295u} : static_cast<std::uint32_t>(v);
  };
  const std::uint32_t w = pixels(right - left), h = pixels(bottom - top);
  if (w > kMaxRenderSide || h > kMaxRenderSide || std::uint64_t{w} * h > kMaxRenderPixels) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, scale).ptr;
    log::warn("pressmere_render", "page " + std::to_string(page_index) + " at " + std::string(buf, end) +
                                      " px/pt would be " + std::to_string(w) + "×" + std::to_string(h) +
                                      " pixels: too large to render");
    return std::nullopt;
  }
  RenderOptions white = options;
  white.background = std::array<std::uint8_t, 4>{255, 255, 255, 255};
  const Affine xf{scale, 0, 0, scale, -scale * left, -scale * top};
  return render_page(renderer, doc, cache, {SpreadEntry{0, spread_index, Affine{}}}, w, h, xf, white);
}

}  // namespace pm
