// The canvas marks of one frame over a document of 200 pages, each with a
// text frame, a shape and two ruler guides, with frame edges and hidden
// characters shown: fitted on one spread (the usual view, where marks off
// screen are skipped) and zoomed out so that every page is on screen.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "ui/canvas/overlays/frame_marks.h"
#include "ui/canvas/overlays/layout_guides.h"
#include "ui/canvas/overlays/selection_overlay.h"
#include "ui/canvas/overlays/text_marks.h"
#include "ui/lib/fonts.h"

namespace {

using namespace pm;
using namespace pm::overlay;

constexpr float kWidth = 1440, kHeight = 900;

struct World {
  Document doc;
  ComposeCache cache;
  CanvasLayout layout;
  Selection selection;
  World() {
    NewDocumentOptions o;
    o.width = 420;
    o.height = 595;
    o.pages = 200;
    o.facingPages = true;
    o.columns = 2;
    o.margins = {36, 36, 36, 36};
    doc = document_new(o);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "A line of words with\tspaces and\u00a0marks.\n";
    for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
      for (const Page& page : std::vector<Page>(doc.spreads[s]->pages)) {
        (void)new_text_frame(doc, SpreadList::Doc, s, {page.x + 36, 36, page.x + page.width - 36, 400},
                             doc.layers.front().id, text, para_format_default());
        Item shape = new_item(issue_id(doc), doc.layers.front().id, Shape::Oval,
                              ellipse_path({page.x + 60, 420, page.x + 300, 560}));
        shape.stroke.swatch = "[None]";
        (void)insert_item(doc, SpreadList::Doc, s, std::move(shape));
      }
    }
    for (Shared<Spread>& spread : doc.spreads)
      for (Page& page : make_mut(spread).pages) {
        Guide g;
        g.position = 300;
        page.guides.push_back(g);
        g.orientation = Orientation::Vertical;
        g.position = page.x + 100;
        page.guides.push_back(g);
      }
    layout = layout_spreads(doc, false);
    selection.items = {doc.spreads[50]->items.front()->id};
  }
};

OverlayView view_of(const Rect& area) {
  const double zoom = std::min((kWidth - 80) / area.width(), (kHeight - 80) / area.height());
  OverlayView v;
  v.layout_to_screen = Affine{zoom,
                              0,
                              0,
                              zoom,
                              (kWidth - area.width() * zoom) / 2 - area.x0 * zoom,
                              (kHeight - area.height() * zoom) / 2 - area.y0 * zoom};
  v.visible = {0, 0, kWidth, kHeight};
  v.canvas_rect = v.visible;
  return v;
}

void paint_frame(World& w, const OverlayView& view, ImDrawList& list) {
  OverlayOptions options;
  options.frameEdges = true;
  options.hiddenCharacters = true;
  draw_layout_guides(list, w.doc, w.layout, view, options, std::nullopt);
  draw_frame_marks(list, w.doc, w.layout.placements, view, options);
  draw_text_marks(list, w.doc, w.layout.placements, view, options,
                  TextMarkInputs{w.cache, ImGui::GetFont(), nullptr, nullptr});
  (void)paint_selection_overlay(list, w.doc, w.layout.placements, view,
                                SelectionOverlayInputs{w.selection, "selection", w.cache, 0, nullptr});
}

// range(0): 1 fits spread 50, 0 shows all 200 pages at once.
void BM_OverlayFrame200Pages(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(kWidth, kHeight);
  io.DeltaTime = 1.0f / 60.0f;
  ui::setup_ui_fonts(*ctx, "fr");
  unsigned char* pixels = nullptr;
  int tw = 0, th = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
  ImGui::NewFrame();
  World world;
  const OverlayView view =
      view_of(state.range(0) == 1 ? world.layout.placements[50].bounds : world.layout.canvas_bounds);
  ImDrawList list(ImGui::GetDrawListSharedData());
  // The first frame composes every story; frames after it find them cached.
  list._ResetForNewFrame();
  list.PushClipRect({0, 0}, {kWidth, kHeight});
  list.PushTextureID(io.Fonts->TexID);
  paint_frame(world, view, list);
  std::size_t vertices = 0;
  for (auto _ : state) {
    list._ResetForNewFrame();
    list.PushClipRect({0, 0}, {kWidth, kHeight});
    list.PushTextureID(io.Fonts->TexID);
    paint_frame(world, view, list);
    vertices = std::size_t(list.VtxBuffer.Size);
    benchmark::DoNotOptimize(list.VtxBuffer.Data);
  }
  state.counters["vertices"] = double(vertices);
  ImGui::EndFrame();
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_OverlayFrame200Pages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
