#include "ui/canvas/canvas_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "render/changed_regions.h"
#include "render/placed.h"
#include "ui/canvas/canvas_upload.h"
#include "ui/canvas/scroll_bars.h"
#include "ui/lib/themes.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"

namespace pm::canvas {

namespace {

constexpr float kRulerBand = 15;

double round_to_grid(double v) { return std::round(v * 32) / 32; }

bool preview_like(const UiApp& app) {
  return app.state.screenMode == ScreenMode::Preview || app.state.screenMode == ScreenMode::Presentation;
}

std::optional<std::uint8_t> plate_number(const std::optional<std::string>& plate) {
  if (!plate) return std::nullopt;
  if (*plate == "cyan") return 0;
  if (*plate == "magenta") return 1;
  if (*plate == "yellow") return 2;
  if (*plate == "black") return 3;
  return std::nullopt;
}

std::vector<SpreadEntry> spread_entries(std::span<const SpreadPlacement> placements) {
  std::vector<SpreadEntry> entries;
  entries.reserve(placements.size());
  for (const SpreadPlacement& p : placements)
    entries.push_back(
        SpreadEntry{p.spread.kind == SpreadList::Parent ? 1u : 0u, p.spread.index, p.transform});
  return entries;
}

bool same_zoom(double a, double b) { return std::abs(a - b) < 1e-9; }

// Whether the image of `area` covers the visible rectangle of `view`.
bool covers(const ImageArea& area, const CanvasViewRecord& view, const ScreenRect& size, double slack) {
  const double dx = (view.x - area.origin_x) * area.zoom, dy = (view.y - area.origin_y) * area.zoom;
  return dx >= -slack && dy >= -slack && dx + size.width <= area.width + slack &&
         dy + size.height <= area.height + slack;
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

bool sync_render_asked() { return std::getenv("PRESSMERE_SYNC_RENDER") != nullptr; }

// Asks the worker for `area` of the document.
void ask_render_worker(UiApp& app, CanvasRenderState& st, const CanvasLayout& layout, const ImageArea& area,
                       double ppp, Shared<Document> document) {
  std::optional<RenderRequest> request = build_render_request(app, layout.placements, area, ppp);
  if (!request) return;
  st.pending_document = std::move(document);
  ++st.request_counter;
  request->generation = st.request_counter;
  send_render_request(*st.worker, std::move(*request));
  st.pending_generation = st.request_counter;
  st.pending = area;
  // The worker answers only the newest of the requests waiting: the list
  // stays short.
  if (st.sent.size() >= 8) st.sent.erase(st.sent.begin());
  st.sent.push_back(SentRender{st.request_counter, area, st.pending_document});
}

// A render on the interface thread never waits for a placed file to be
// decoded when a worker can: the file is a grey box until the worker's
// render of the same area, which decodes it, comes back.
void render_here_decoding_on_worker(RenderRequest& request, const CanvasRenderState& st) {
  request.options.decodeImages = !st.worker;
}
void finish_render_here(UiApp& app, CanvasRenderState& st, const CanvasLayout& layout, double ppp,
                        std::uint64_t left_out_before, const Shared<Document>& document) {
  if (st.worker && st.shown && placed_images_left_out() != left_out_before)
    ask_render_worker(app, st, layout, *st.shown, ppp, document);
}

// Tries to repaint only what changed between the shown and the current
// document; answers whether the frame is done.
bool patch_changed_region(UiApp& app, CanvasHost& host, const CanvasLayout& layout, const DocSlot& slot,
                          const RenderKey& wanted, double ppp) {
  CanvasRenderState& st = *host.render;
  const ImageArea& s = *st.shown;
  if (s.key.slot_uid != wanted.slot_uid || s.key.preview != wanted.preview || !st.texture ||
      !st.shown_document)
    return false;
  const double scale = s.zoom * ppp;
  const double image_w = std::round(double(s.width) * ppp), image_h = std::round(double(s.height) * ppp);
  // A region's box in the image's pixels, added to (x0, y0, x1, y1).
  const auto add_pixels = [&](const ChangedRegion& region, double& x0, double& y0, double& x1, double& y1) {
    const SpreadRef ref{region.list == 1 ? SpreadList::Parent : SpreadList::Doc, region.index};
    // Placements come in spread order: a document spread's own index finds
    // it at once (a key that moves every later page asks for hundreds).
    const auto& all = layout.placements;
    const SpreadPlacement* placement = region.index < all.size() && all[region.index].spread == ref
                                           ? &all[region.index]
                                           : find_placement(all, ref);
    const Affine m = placement ? placement->transform : Affine{};
    for (Point corner : {Point{region.x0, region.y0}, Point{region.x1, region.y0},
                         Point{region.x0, region.y1}, Point{region.x1, region.y1}}) {
      const Point q = m.apply(corner);
      const double px = (q.x - s.origin_x) * scale, py = (q.y - s.origin_y) * scale;
      x0 = std::min(x0, std::floor(px) - 1);
      y0 = std::min(y0, std::floor(py) - 1);
      x1 = std::max(x1, std::ceil(px) + 1);
      y1 = std::max(y1, std::ceil(py) + 1);
    }
    return placement != nullptr;
  };
  // Frames the image holds none of need no finer region: the image is
  // drawn afresh when the view moves to them.
  const RegionShown shown = [&](const ChangedRegion& region) {
    double rx0 = INFINITY, ry0 = INFINITY, rx1 = -INFINITY, ry1 = -INFINITY;
    if (!add_pixels(region, rx0, ry0, rx1, ry1)) return true;
    return rx1 > 0 && ry1 > 0 && rx0 < image_w && ry0 < image_h;
  };
  const std::optional<std::vector<ChangedRegion>> regions =
      changed_regions(st.shown_document, slot.document, app.engine.cache.get(), shown);
  const auto started = std::chrono::steady_clock::now();
  if (!regions) return false;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const ChangedRegion& region : *regions) (void)add_pixels(region, x0, y0, x1, y1);
  x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
  x1 = std::min(x1, image_w), y1 = std::min(y1, image_h);
  if (regions->empty() || !(x1 > x0 && y1 > y0)) {
    commit_shown_image(st, wanted, slot.document);
    return true;
  }
  if ((x1 - x0) * (y1 - y0) > image_w * image_h * 0.5) return false;
  std::optional<RenderRequest> request = build_render_request(app, layout.placements, s, ppp);
  if (!request) return false;
  const Affine transform{scale, 0, 0, scale, -s.origin_x * scale - x0, -s.origin_y * scale - y0};
  render_here_decoding_on_worker(*request, st);
  const std::uint64_t left_out = placed_images_left_out();
  Pixmap patch = render_page(st.patch_renderer, *slot.document, *app.engine.cache, request->spreads,
                             std::uint32_t(x1 - x0), std::uint32_t(y1 - y0), transform, request->options);
  upload_canvas_patch(app, st, std::uint32_t(x0), std::uint32_t(y0), std::move(patch));
  commit_shown_image(st, wanted, slot.document);
  finish_render_here(app, st, layout, ppp, left_out, slot.document);
  ++st.patch_count;
  host.last_render_ms = elapsed_ms(started);
  return true;
}

void default_navigation(UiApp& app, const CanvasPointerInput& in) {
  if (!in.hovered || in.frame == nullptr) return;
  const ImGuiIO& io = ImGui::GetIO();
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (view == nullptr) return;
  if (io.MouseWheel != 0 && io.KeyCtrl) {
    canvas::zoom_at(app, in.pointer.x, in.pointer.y, std::pow(1.1, double(io.MouseWheel)));
    return;
  }
  ImVec2 d(io.MouseWheelH * 40.0f, io.MouseWheel * 40.0f);
  if (io.KeyShift) d = ImVec2(d.y, d.x);
  if (ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 0.0f))
    d = ImVec2(d.x + io.MouseDelta.x, d.y + io.MouseDelta.y);
  if (d.x == 0 && d.y == 0) return;
  const ImVec2 l = view_vector_to_layout(in.frame->transform, d.x, d.y);
  (void)store_view(*view, view->x - l.x / view->zoom, view->y - l.y / view->zoom, view->zoom);
}

void secondary_click_selection(UiApp& app, const ScreenRect& rect) {
  if (!ImGui::IsItemClicked(ImGuiMouseButton_Right)) return;
  DocSlot* slot = app.engine.active_slot();
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (slot == nullptr || view == nullptr) return;
  const ImVec2 at = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Right];
  const std::shared_ptr<const CanvasLayout> layout_held = shared_canvas_layout(app);
  const CanvasLayout& layout = *layout_held;
  const Point p = view_to_layout(view_transform_for(*view, rect), at.x, at.y);
  const std::optional<SpreadPoint> sp = point_to_spread(layout.placements, p.x, p.y);
  if (!sp || sp->spread.kind == SpreadList::Parent) return;
  const std::optional<Id> id =
      item_at_point(*slot->document, sp->spread.index, sp->point, 4 / std::max(view->zoom, 0.01));
  if (!id) return;
  const auto& items = slot->selection.items;
  if (std::find(items.begin(), items.end(), *id) != items.end()) return;
  if (slot->selection.text) {
    if (const Shared<Item> item = item_by_id(*slot->document, *id)) {
      const std::vector<Id> stories = frame_story_ids(*item);
      if (std::find(stories.begin(), stories.end(), slot->selection.text->ref.story) != stories.end()) return;
    }
  }
  json::Array ids;
  ids.push_back(json::Value(std::uint64_t(*id)));
  json::Object args;
  args.emplace("ids", json::Value(std::move(ids)));
  (void)run_ui_command(app, "selection.set", json::Value(std::move(args)));
}

void draw_image(ImDrawList& list, const CanvasRenderState& st, const ViewTransform& t) {
  if (!st.texture || !st.shown) return;
  const ImageArea& s = *st.shown;
  const double w = s.width / s.zoom, h = s.height / s.zoom;
  list.AddImageQuad(st.texture->id(), view_to_screen(t, s.origin_x, s.origin_y),
                    view_to_screen(t, s.origin_x + w, s.origin_y),
                    view_to_screen(t, s.origin_x + w, s.origin_y + h),
                    view_to_screen(t, s.origin_x, s.origin_y + h), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                    ImVec2(0, 1), IM_COL32_WHITE);
}

}  // namespace

bool rect_meets(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

std::optional<RenderRequest> build_render_request(const UiApp& app,
                                                  std::span<const SpreadPlacement> placements,
                                                  const ImageArea& area, double ppp) {
  const auto index = active_document_index(app);
  if (!index) return std::nullopt;
  const DocSlot& slot = app.engine.docs[*index];
  RenderRequest r;
  r.spreads = spread_entries(placements);
  r.document = slot.document;
  r.compose_cache = app.engine.cache;
  const double s = area.zoom * ppp;
  r.view_transform = Affine{s, 0, 0, s, -area.origin_x * s, -area.origin_y * s};
  auto pixels = [&](float points) {
    const double v = std::round(double(points) * ppp);
    return std::uint32_t(std::clamp(std::isfinite(v) ? v : 1.0, 1.0, 4294967295.0));
  };
  r.width = pixels(area.width);
  r.height = pixels(area.height);
  const bool preview = area.key.preview;
  const Prefs& prefs = app.engine.prefs;
  RenderOptions& o = r.options;
  o.greekBelow = 3 * ppp;
  o.separation = plate_number(app.separation_plate);
  o.background = std::nullopt;
  o.drawPaper = true;
  o.previewMode = preview;
  o.pageShadow = false;
  o.highlightSubstitutedFonts = !preview && prefs.highlightSubstitutedFonts;
  o.highlightHj = !preview && prefs.highlightHj;
  o.highlightKeeps = !preview && prefs.highlightKeeps;
  o.highlightCustomTracking = !preview && prefs.highlightCustomTracking;
  o.showConditionIndicators = !preview;
  o.showNoteAnchors = !preview && prefs.showNoteAnchors;
  o.showAddedText = !preview && prefs.showAddedText;
  o.showTagMarkers = !preview && app.state.tagMarkers;
  o.richBlack = app.state.richBlack;
  o.overprintPreview = app.state.overprintPreview;
  o.simulateBlendSpace = !app.state.proofColors;
  o.displayQuality = std::uint8_t(app.state.displayQuality);
  o.placeholders = true;
  o.composeThroughDrawn = true;
  return r;
}

void commit_shown_image(CanvasRenderState& state, const RenderKey& key, Shared<Document> document) {
  if (state.shown) state.shown->key = key;
  state.shown_document = std::move(document);
  state.pending.reset();
  state.pending_document.reset();
}

void keep_image_current(UiApp& app, CanvasHost& host, const CanvasLayout& layout, double ppp) {
  CanvasRenderState& st = *host.render;
  const auto index = active_document_index(app);
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (!index || view == nullptr || !app.canvas_rect) return;
  const DocSlot& slot = app.engine.docs[*index];
  const ScreenRect size = *app.canvas_rect;
  // An interface action changed what the image shows (proof colours,
  // separations, display quality…): draw it again whole.
  if (app.canvas_render_stale) {
    st.shown.reset();
    app.canvas_render_stale = false;
  }
  // 1. The wanted area: the view grown by a margin bounded by the texture limit.
  const double max_points = double(host.max_texture_side) / ppp;
  const double mx = std::max(0.0, std::min(size.width * 0.25, (max_points - size.width) * 0.5));
  const double my = std::max(0.0, std::min(size.height * 0.25, (max_points - size.height) * 0.5));
  ImageArea want;
  want.origin_x = view->x - mx / view->zoom;
  want.origin_y = view->y - my / view->zoom;
  want.zoom = view->zoom;
  want.width = float(size.width + 2 * mx);
  want.height = float(size.height + 2 * my);
  want.key = RenderKey{slot.uid, slot.document.get(), slot.revision, preview_like(app)};
  // 2. A finished background render.
  if (st.worker && st.pending) {
    std::optional<RenderResult> result = take_latest_render_result(*st.worker);
    if (result && result->generation == st.pending_generation) {
      upload_canvas_texture(app, st, host.make_texture, std::move(result->image));
      st.shown = st.pending;
      st.shown_document = std::move(st.pending_document);
      st.pending.reset();
      st.sent.clear();
      host.last_render_ms = result->render_ms;
    } else if (result) {
      // The answer to a request superseded while the user scrolled or
      // zoomed: of the document as it is, at the wanted zoom (or shown at
      // another zoom), it beats what is shown, so it is shown at once; the
      // newer request stays outstanding.
      auto it = std::find_if(st.sent.begin(), st.sent.end(),
                             [&](const SentRender& r) { return r.generation == result->generation; });
      if (it != st.sent.end() && it->area.key == want.key &&
          (same_zoom(it->area.zoom, want.zoom) || !st.shown || !same_zoom(st.shown->zoom, want.zoom))) {
        upload_canvas_texture(app, st, host.make_texture, std::move(result->image));
        st.shown = it->area;
        st.shown_document = it->document;
        host.last_render_ms = result->render_ms;
      }
      if (it != st.sent.end()) st.sent.erase(st.sent.begin(), it + 1);
    }
  }
  // 3. What is shown still covers the view.
  if (st.shown && st.shown->key == want.key && same_zoom(st.shown->zoom, want.zoom) &&
      covers(*st.shown, *view, size, 0.5))
    return;
  // 4. The worker, decided once per render state.
  if (!st.worker_started) {
    st.worker_started = true;
    // The view is drawn from compositions of the frames it shows; when the
    // whole one is finished, the frame is drawn again (overset, ports).
    if (app.engine.cache && host.repaint) app.engine.cache->set_finish_listener(host.repaint);
    if (!sync_render_asked()) {
      st.worker.reset();
      st.worker = start_render_worker(host.repaint, host.worker_render);
    }
  }
  // 5. A changed document at the same zoom: repaint only what changed.
  if (st.shown && same_zoom(st.shown->zoom, want.zoom) && !(st.shown->key == want.key) &&
      patch_changed_region(app, host, layout, slot, want.key, ppp))
    return;
  // 6. Render here: no worker, nothing shown yet, or an edit at this zoom.
  const bool edit_at_same_zoom =
      st.shown && same_zoom(st.shown->zoom, want.zoom) && !(st.shown->key == want.key);
  if (!st.worker || !st.shown || edit_at_same_zoom) {
    const auto started = std::chrono::steady_clock::now();
    std::optional<RenderRequest> request = build_render_request(app, layout.placements, want, ppp);
    if (!request) return;
    render_here_decoding_on_worker(*request, st);
    const std::uint64_t left_out = placed_images_left_out();
    Pixmap image = render_page(st.sync_renderer, *slot.document, *app.engine.cache, request->spreads,
                               request->width, request->height, request->view_transform, request->options);
    upload_canvas_texture(app, st, host.make_texture, std::move(image));
    st.shown = want;
    st.shown_document = slot.document;
    st.pending.reset();
    st.pending_document.reset();
    host.last_render_ms = elapsed_ms(started);
    finish_render_here(app, st, layout, ppp, left_out, slot.document);
    return;
  }
  // 7. A zoom or scroll change: ask the worker unless the outstanding
  // request will do.
  if (st.pending && st.pending->key == want.key && same_zoom(st.pending->zoom, want.zoom) &&
      covers(*st.pending, *view, size, 0.0))
    return;
  ask_render_worker(app, st, layout, want, ppp, slot.document);
}

void show_canvas(UiApp& app, CanvasHost& host) {
  const UiPalette palette = palette_for_brightness(app.state.brightness);
  // 2. The canvas area, on the 1/32-point grid.
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const double ax0 = round_to_grid(lo.x), ay0 = round_to_grid(lo.y);
  const double ax1 = round_to_grid(double(lo.x) + std::max(avail.x, 1.0f));
  const double ay1 = round_to_grid(double(lo.y) + std::max(avail.y, 1.0f));
  const ScreenRect area{ax0, ay0, ax1 - ax0, ay1 - ay0};
  // 3–4. The page-view area.
  const CanvasViewRecord* first_view = canvas::active_canvas_view(app);
  const std::uint8_t rotation = first_view ? first_view->rotation % 4 : 0;
  const bool presentation = app.state.screenMode == ScreenMode::Presentation;
  ScreenRect rect = area;
  if (rotation == 0 && app.state.rulers && !presentation) {
    rect.x += kRulerBand;
    rect.y += kRulerBand;
    rect.width = std::max(0.0, rect.width - kRulerBand);
    rect.height = std::max(0.0, rect.height - kRulerBand);
  } else if (rotation % 2 == 1) {
    const double cx = area.x + area.width * 0.5, cy = area.y + area.height * 0.5;
    rect = ScreenRect{cx - area.height * 0.5, cy - area.width * 0.5, area.height, area.width};
  }
  app.canvas_rect = rect;
  // 6. A new or unfitted view is fitted to its spread.
  if (const CanvasViewRecord* v = canvas::active_canvas_view(app);
      active_document_index(app) && (!v || !v->fitted))
    canvas::fit_view(app, rect, "spread");
  const std::shared_ptr<const CanvasLayout> extent_layout_held = shared_canvas_layout(app);
  const CanvasLayout& extent_layout = *extent_layout_held;
  // 11 (early, so the bars win the pointer over the canvas region).
  ScrollBarsState bars;
  if (!presentation) bars = scroll_bars_interact(app, rect, extent_layout.canvas_bounds);
  // 5. The canvas region.
  ImGui::SetCursorScreenPos(ImVec2(float(area.x), float(area.y)));
  ImGui::InvisibleButton("##canvas",
                         ImVec2(float(std::max(area.width, 1.0)), float(std::max(area.height, 1.0))),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  CanvasPointerInput pointer{ImGui::IsItemHovered(), ImGui::IsItemActive(), ImGui::GetIO().MousePos, nullptr};
  // 8. Secondary-click selection (it reads this item's click).
  secondary_click_selection(app, rect);
  // 9. The context menu, acting on what step 8 selected.
  ui::push_menu_style();
  if (host.context_menu && ImGui::BeginPopupContextItem("##canvas_context_menu")) {
    ui::keep_popup_inside_window();
    host.context_menu(app);
    ImGui::EndPopup();
  }
  ui::pop_menu_style();
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (!active_document_index(app) || view == nullptr) {
    host.last_frame.reset();
    return;
  }
  // 12. The frame's transform and layout; painters clip to the page-view area.
  CanvasFrame frame;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  frame.draw_list = &list;
  frame.canvas_rect = rect;
  frame.canvas_area = area;
  frame.layout = shared_canvas_layout(app);
  frame.pixels_per_point =
      ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
  frame.preview = preview_like(app);
  frame.pane = app.current_pane;
  // 7. Pointer routing (the later handler, or the built-in scrolling).
  frame.transform = view_transform_for(*view, rect);
  pointer.frame = &frame;
  if (host.pointer)
    host.pointer(app, host, pointer);
  else
    default_navigation(app, pointer);
  view = canvas::active_canvas_view(app);
  if (view == nullptr) return;
  frame.transform = view_transform_for(*view, rect);
  frame.layout_to_screen = view_screen_affine(frame.transform);
  frame.visible_layout = visible_layout_rect(frame.transform, rect);
  const ImVec2 clip_min(float(rect.x), float(rect.y)),
      clip_max(float(rect.x + rect.width), float(rect.y + rect.height));
  if (presentation) {
    list.PushClipRect(ImVec2(float(area.x), float(area.y)),
                      ImVec2(float(area.x + area.width), float(area.y + area.height)), true);
    list.AddRectFilled(ImVec2(float(area.x), float(area.y)),
                       ImVec2(float(area.x + area.width), float(area.y + area.height)),
                       IM_COL32(0, 0, 0, 255));
    list.PopClipRect();
  }
  list.PushClipRect(clip_min, clip_max, true);
  // 13. Pasteboard.
  list.AddRectFilled(clip_min, clip_max,
                     presentation ? IM_COL32(0, 0, 0, 255) : to_imgui(palette[canvas_slot::pasteboard]));
  // 14. Paper with its drop shadow.
  // Only the sheets in view (their shadow and border reach two points
  // past them): a long document would otherwise send every page to the
  // toolkit each frame.
  std::vector<ScreenBox> paper;
  for (const SpreadPlacement& p : frame.layout->placements) {
    const ScreenBox b =
        view_rect_to_screen(frame.transform, {p.bounds.x0, p.bounds.y0}, {p.bounds.x1, p.bounds.y1});
    if (b.max.x + 2 < clip_min.x || b.min.x - 2 > clip_max.x || b.max.y + 2 < clip_min.y ||
        b.min.y - 2 > clip_max.y)
      continue;
    paper.push_back(b);
  }
  for (const ScreenBox& b : paper) {
    list.AddRectFilled(ImVec2(b.min.x + 1.5f, b.min.y + 1.5f), ImVec2(b.max.x + 1.5f, b.max.y + 1.5f),
                       to_imgui(opaque(0, 0, 0)));
    list.AddRectFilled(b.min, b.max, to_imgui(opaque(255, 255, 255)));
  }
  // 15–16. The page image.
  keep_image_current(app, host, *frame.layout, frame.pixels_per_point);
  if (frame.preview) {
    for (const ScreenBox& b : paper) {
      list.PushClipRect(b.min, b.max, true);
      draw_image(list, *host.render, frame.transform);
      list.PopClipRect();
    }
  } else {
    draw_image(list, *host.render, frame.transform);
  }
  // 17. Spread borders, one device pixel just outside the paper.
  // Not anti-aliased: a smoothed hairline would spread over two pixels.
  const float hair = 1.0f / frame.pixels_per_point;
  const ImDrawListFlags flags = list.Flags;
  list.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
  for (const ScreenBox& b : paper)
    list.AddRect(ImVec2(b.min.x - hair * 0.5f, b.min.y - hair * 0.5f),
                 ImVec2(b.max.x + hair * 0.5f, b.max.y + hair * 0.5f), to_imgui(opaque(74, 74, 74)), 0.0f, 0,
                 hair);
  list.Flags = flags;
  // 18–20. The other canvas pieces, then the scroll bars on top.
  if (!frame.preview && host.marks) host.marks(app, frame);
  if (host.selection) host.selection(app, frame);
  if (host.tail) host.tail(app, frame);
  if (!presentation) paint_scroll_bars(list, app, rect, extent_layout.canvas_bounds, bars);
  list.PopClipRect();
  host.last_frame = std::move(frame);
}

void select_tool(UiApp& app, std::string_view tool, std::uint32_t& open_tool_flyout) {
  json::Object args;
  args.emplace("tool", json::Value(std::string(tool)));
  (void)run_ui_command(app, "tool.select", json::Value(std::move(args)));
  open_tool_flyout = 0;
}

void switch_canvas_pane(UiApp& app, CanvasHost& host, std::uint8_t pane) {
  if (pane == app.current_pane) return;
  std::unique_ptr<CanvasRenderState> other = std::move(host.parked_render);
  std::optional<ScreenRect> other_rect = other ? host.parked_rect : std::nullopt;
  if (!other) other = new_canvas_render_state();
  host.parked_render = std::move(host.render);
  host.parked_rect = app.canvas_rect;
  host.render = std::move(other);
  app.canvas_rect = other_rect;
  app.current_pane = pane;
}

bool item_under_screen_point(const ViewTransform& t, const Document& doc, bool with_parents, float x,
                             float y) {
  const CanvasLayout layout = layout_spreads(doc, with_parents);
  const Point p = screen_to_document(t, x, y);
  const std::optional<SpreadPoint> sp = point_to_spread(layout.placements, p.x, p.y);
  if (!sp || sp->spread.kind == SpreadList::Parent) return false;
  return item_at_point(doc, sp->spread.index, sp->point, 3 / t.zoom).has_value();
}

bool item_needs_group(const Item& item) {
  const Effects& e = item.effects;
  if (item.opacity < 1 || item.blend != BlendMode::Normal || item.knockout) return true;
  if (e.dropShadow.on || e.innerShadow.on || e.outerGlow.on || e.gradientFeather.on || e.innerGlow.on ||
      e.bevel.on || e.satin.on || e.directionalFeather.on || e.feather > 0)
    return true;
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const Shared<Item>& child : group->items)
      if (child && item_needs_group(*child)) return true;
  return false;
}

}  // namespace pm::canvas
