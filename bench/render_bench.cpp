// Rendering an A4 page of text (about 4,000 glyphs) and a placed image at
// 150 and 300 dpi, on the calling thread alone and with the default number
// of rasteriser workers. The renderer is kept between iterations, as the
// canvas and exports keep theirs (context, glyph geometry, image levels,
// glyph masks). The cold variant empties the glyph mask cache before every
// render: the cost of the first render at a new zoom. The moved-lines
// case draws the page after its lines all moved down a line.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_page.h"
#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "render/glyph_cache.h"
#include "render/glyph_mask_cache.h"
#include "render/page_renderer.h"

namespace pm {
namespace {

std::vector<std::uint8_t> ramp_png() {
  Pixmap pm;
  pm.width = pm.height = 600;
  pm.pixels.resize(600 * 600 * 4);
  for (std::uint32_t y = 0; y < 600; ++y)
    for (std::uint32_t x = 0; x < 600; ++x) {
      std::uint8_t* p = &pm.pixels[(y * 600 + x) * 4];
      p[0] = static_cast<std::uint8_t>(255 - x * 255 / 599);
      p[1] = static_cast<std::uint8_t>(y * 120 / 599);
      p[2] = static_cast<std::uint8_t>(x * 255 / 599);
      p[3] = 255;
    }
  return encode_png(pm);
}

Document a4_page() {
  Document doc = bench::two_column_text_page();
  Asset asset;
  asset.id = issue_id(doc);
  asset.mime = "image/png";
  asset.bytes = share(ramp_png());
  doc.assets[asset.id] = share(asset);
  Item image =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(Rect{312, 500, 540, 728}));
  Graphic g;
  g.asset = asset.id;
  g.size = {228, 228};
  g.xf = Affine{1, 0, 0, 1, 312, 500};
  image.content = g;
  (void)insert_item(doc, SpreadList::Doc, 0, std::move(image));
  return doc;
}

// A function of its own for callgrind's --toggle-collect.
[[gnu::noinline]] LineGlyphs measured_line_glyphs(const ComposedStory& story, const ComposedLine& line) {
  return build_line_glyphs(story, line, false);
}

void BM_RenderA4(benchmark::State& state) {
  const Document doc = a4_page();
  const double scale = static_cast<double>(state.range(0)) / 72.0;
  PageRenderer r = page_renderer_new();
  if (state.range(1) == 0) r.threads = 0;
  ComposeCache cache;
  for (auto _ : state) {
    auto pm = render_page_pixmap(r, doc, cache, 0, scale, false, {});
    benchmark::DoNotOptimize(pm);
  }
  state.counters["threads"] = r.threads;
  state.counters["glyphs"] = static_cast<double>(r.glyphsDrawn);
}
BENCHMARK(BM_RenderA4)
    ->ArgNames({"dpi", "workers"})
    ->Args({150, 0})
    ->Args({150, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderA4ColdMasks(benchmark::State& state) {
  const Document doc = a4_page();
  const double scale = static_cast<double>(state.range(0)) / 72.0;
  PageRenderer r = page_renderer_new();
  if (state.range(1) == 0) r.threads = 0;
  ComposeCache cache;
  (void)render_page_pixmap(r, doc, cache, 0, scale, false, {});
  for (auto _ : state) {
    glyph_mask_cache().clear();
    auto pm = render_page_pixmap(r, doc, cache, 0, scale, false, {});
    benchmark::DoNotOptimize(pm);
  }
  state.counters["threads"] = r.threads;
  state.counters["masks"] = static_cast<double>(glyph_mask_cache().entry_count());
  state.counters["maskKB"] = static_cast<double>(glyph_mask_cache().bytes()) / 1024;
}
BENCHMARK(BM_RenderA4ColdMasks)
    ->ArgNames({"dpi", "workers"})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The glyph geometry of the A4 page's lines built afresh, as the canvas
// builds it for every line a key moved (a new baseline is new geometry):
// per page.
void BM_LineGlyphsOfAPage(benchmark::State& state) {
  const Document doc = bench::two_column_text_page();
  ComposeCache cache;
  std::vector<Shared<ComposedStory>> stories;
  for (const auto& [id, story] : doc.stories) stories.push_back(compose_story_cached(cache, doc, id));
  std::uint64_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const Shared<ComposedStory>& story : stories)
      for (const ComposedFrame& frame : story->frames)
        for (const ComposedLine& line : frame.lines) glyphs += measured_line_glyphs(*story, line).glyphCount;
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_LineGlyphsOfAPage)->Unit(benchmark::kMicrosecond);

// A function of its own for callgrind's --toggle-collect.
[[gnu::noinline]] Pixmap measured_moved_render(PageRenderer& r, const Document& doc, ComposeCache& cache,
                                               double scale) {
  return *render_page_pixmap(r, doc, cache, 0, scale, false, {});
}

// The A4 page drawn after an edit above its text moved every line down by
// one line (12 pt), as after a key that makes a paragraph a line longer: 32
// versions of the page, with 0 to 31 one-line paragraphs before the text,
// drawn in turn by one renderer. Each render gets its version freshly
// composed (outside the measure), as the canvas gets each edit's.
void BM_RenderPageOfMovedLines(benchmark::State& state) {
  constexpr std::size_t kVersions = 32;
  const double scale = static_cast<double>(state.range(0)) / 72.0;
  std::vector<Document> docs;
  for (std::size_t k = 0; k < kVersions; ++k) {
    // The benchmark's prose rather than the page's repeated paragraph: lines
    // of the same text would meet again at each other's places.
    Document doc = bench::two_column_text_page();
    const Id story = doc.stories.begin()->first;
    Story& s = *story_by_id_mut(doc, story);
    story_delete_range(s, 0, s.text.size());
    story_insert_text(s, 0, bench::body_text(8000));
    std::string lines;
    for (std::size_t i = 0; i < k; ++i) lines += "A line.\n";
    story_insert_text(*story_by_id_mut(doc, story), 0, lines);
    docs.push_back(std::move(doc));
  }
  PageRenderer r = page_renderer_new();
  if (state.range(1) == 0) r.threads = 0;
  // Every version once and the first again, outside the measure: the
  // renderer's caches as after a while of typing, and the first measured
  // render one line below the last one drawn.
  std::unique_ptr<ComposeCache> cache;
  for (std::size_t k = 0; k <= kVersions; ++k) {
    cache = std::make_unique<ComposeCache>();
    (void)render_page_pixmap(r, docs[k % kVersions], *cache, 0, scale, false, {});
  }
  std::size_t n = 1;
  const std::uint64_t built = r.frameGlyphs.lines_built();
  for (auto _ : state) {
    state.PauseTiming();
    const Document& doc = docs[n++ % kVersions];
    cache = std::make_unique<ComposeCache>();
    for (const auto& [id, story] : doc.stories) (void)compose_story_cached(*cache, doc, id);
    state.ResumeTiming();
    Pixmap pm = measured_moved_render(r, doc, *cache, scale);
    benchmark::DoNotOptimize(pm);
  }
  state.counters["threads"] = r.threads;
  state.counters["glyphs"] = static_cast<double>(r.glyphsDrawn);
  // Lines whose geometry was built afresh, per render.
  state.counters["lines_built"] = static_cast<double>(r.frameGlyphs.lines_built() - built) /
                                  static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_RenderPageOfMovedLines)
    ->ArgNames({"dpi", "workers"})
    ->Args({150, 0})
    ->Args({150, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
