#include "ui/app_state.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "fonts/catalogue.h"
#include "images/pdf.h"
#include "ui/i18n/translate.h"
#include "ui/state/ui_state_defaults.h"

namespace pm {

namespace {

constexpr std::string_view kBuiltinWorkspaces[] = {
    "Essentials", "Advanced", "Book", "Digital Publishing", "Interactive for PDF", "Printing and Proofing",
    "Typography"};

Rgba8 hex(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb), 255};
}

}  // namespace

std::span<const std::string_view> builtin_workspace_names() { return kBuiltinWorkspaces; }

bool is_builtin_workspace(std::string_view name) {
  return std::find(std::begin(kBuiltinWorkspaces), std::end(kBuiltinWorkspaces), name) !=
         std::end(kBuiltinWorkspaces);
}

UiPalette palette_for_theme(UiTheme theme) {
  UiPalette p;
  switch (theme) {
    case UiTheme::Dark: {
      static constexpr std::uint32_t kDark[kPaletteColorCount] = {
          0x0F1417,  // 0 window background
          0x171D21,  // 1 panel fill
          0x1D2428,  // 2 panel header
          0x0A0F11,  // 3 field fill
          0x2A3236,  // 4 swatch frame
          0x20272B,  // 5 button fill
          0xE9E7E0,  // 6 text
          0xFFFFFF,  // 7 strong text
          0x9AA3A5,  // 8 muted text
          0x5A6366,  // 9 disabled text
          0xD0D2CC,  // 10 icon
          0x252D31,  // 11 hover fill
          0x2E373C,  // 12 pressed fill
          0xFF00BA,  // 13 accent
          0xFF4FD0,  // 14 accent hover
          0x3A0A2C,  // 15 accent muted
          0xE5484D,  // 16 error
          0xF5A524,  // 17 warning
          0x30A46C,  // 18 success
          0x0091FF,  // 19 selection on the canvas
          0x1F2A30,  // 20 tab fill
          0x171D21,  // 21 active tab fill
          0x343E42,  // 22 border
          0x0A0F11,  // 23 selected fill
          0x2A3236,  // 24 selected border
          0x000000,  // 25 shadow
          0x12171A,  // 26 separator
          0x2B3338,  // 27 scrollbar
          0x3B454A,  // 28 scrollbar hover
          0x0D1214,  // 29 canvas pasteboard
          0x05080A,  // 30 tooltip fill
      };
      for (std::size_t i = 0; i < kPaletteColorCount; ++i) p.colors[i] = hex(kDark[i]);
      p.colors[25].a = 160;
      p.dark = true;
      break;
    }
  }
  p.corner_radius = 2;
  return p;
}

std::optional<std::size_t> active_document_index(const UiApp& app) {
  const auto& active = app.engine.active;
  if (active && *active < app.engine.docs.size()) return active;
  return std::nullopt;
}

CanvasViewRecord* active_canvas_view(UiApp& app) {
  auto index = active_document_index(app);
  if (!index) return nullptr;
  auto it = app.canvas_views.find(app.engine.docs[*index].uid);
  return it == app.canvas_views.end() ? nullptr : &it->second;
}

CanvasViewRecord* active_canvas_view_or_new(UiApp& app) {
  auto index = active_document_index(app);
  if (!index) return nullptr;
  return &app.canvas_views[app.engine.docs[*index].uid];
}

void set_status_message(UiApp& app, std::string text) { app.status_message = std::move(text); }

void open_ui_dialog(UiApp& app, std::string_view dialog, json::Value fields) {
  if (!fields.is_object()) fields = json::Object{};
  json::Value values = app.dialog_defaults ? app.dialog_defaults(dialog, fields) : std::move(fields);
  app.open_dialog = OpenDialog{std::string(dialog), std::move(values)};
}

void sync_interface_language(UiApp& app) {
  app.french = !app.state.language.empty();
  set_french_interface(app.french);
}

UiApp new_ui_app(Engine& engine, HostServices services) {
  // The interface never waits for the scan; the window opens meanwhile.
  start_font_scan(font_catalogue());
  UiApp app(engine);
  app.state = default_ui_state();
  app.services = std::move(services);
  return app;
}

CommandResult run_ui_command(UiApp& app, std::string_view id, json::Value args) {
  // An interface action answers for itself: it sets the status line when it
  // wants to, and it leaves no engine requests to serve.
  if (std::optional<CommandResult> action = run_ui_action(app, id, args)) return std::move(*action);
  CommandResult result = run_command(app.engine, id, std::move(args));
  after_command(app);
  // After the requests, so that none of them overwrites the error.
  if (!result) set_status_message(app, fmt_command_error(result.error()));
  return result;
}

namespace {

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equals_ascii_ci(text.substr(text.size() - suffix.size()), suffix);
}

json::Value path_args(const std::string& path) {
  json::Object o;
  o.emplace("path", path);
  return o;
}

}  // namespace

CommandResult open_or_place_file(UiApp& app, std::string_view purpose) {
  const bool place = purpose == "place";
  const std::string_view id = place ? "file.place" : "file.open";
  std::optional<std::string> path;
  if (app.services.pick_file) {
    path = app.services.pick_file(purpose);
  } else if (app.services.request_file) {
    app.services.request_file(purpose);
  }
  if (!path) return json::Value();

  if (place && ends_with_ci(*path, ".pdf")) {
    std::optional<std::uint32_t> pages;
    if (app.services.read_file_bytes) {
      if (Result<std::string> bytes = app.services.read_file_bytes(*path))
        pages = pdf_page_count(ByteView(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    }
    if (pages && *pages > 1) {
      json::Object fields;
      fields.emplace("path", *path);
      fields.emplace("page", "1");  // the page field is a text the user edits
      fields.emplace("pages", static_cast<std::uint64_t>(*pages));
      app.open_dialog = OpenDialog{"pdfImport", json::Value(std::move(fields))};
      return json::Value();
    }
    return run_ui_command(app, "file.place", path_args(*path));
  }

  if (ends_with_ci(*path, ".indd") || ends_with_ci(*path, ".indt") || ends_with_ci(*path, ".indb")) {
    std::string notice = indesign_notice(app.state.language.empty(), file_name_of(*path));
    set_status_message(app, notice);
    app.indesign_notice = std::move(notice);
    app.indesign_guide_open = true;
    return json::Value();
  }

  CommandResult result = run_ui_command(app, id, path_args(*path));
  if (!place && result && ends_with_ci(*path, ".idml"))
    set_status_message(
        app, app.state.language.empty()
                 ? "Opened from InDesign (IDML). Check tables, footnotes and anchored objects: Help "
                   "\u203a Working with InDesign."
                 : "Ouvert depuis InDesign (IDML). V\u00e9rifiez les tableaux, notes et objets "
                   "ancr\u00e9s : Aide \u203a Travailler avec InDesign.");
  return result;
}

std::string with_default_extension(std::string_view path) {
  std::string_view name = file_name_of(path);
  // ".." names a folder, not a file; a leading dot is a hidden name, not an
  // extension.
  bool has_extension = name != ".." && name.size() > 1 && name.find('.', 1) != std::string_view::npos;
  if (has_extension) return std::string(path);
  return cat(path, ".kvbe");
}

std::string_view file_name_of(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string indesign_notice(bool english, std::string_view name) {
  if (english)
    return cat(
        "\u201c", name,
        "\u201d is an InDesign document (.indd), a closed format no free software can read: save it as IDML "
        "from InDesign first (step 2 below), then open the .idml file.");
  return cat(
      "\u00ab ", name,
      " \u00bb est un document InDesign (.indd). C'est un format ferm\u00e9 qu'aucun logiciel libre ne peut "
      "lire : enregistrez-le d'abord en IDML depuis InDesign (\u00e9tape 2 ci-dessous), puis ouvrez le "
      "fichier .idml.");
}

bool is_placeable_image_name(std::string_view name) {
  name = file_name_of(name);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
  std::string_view ext = name.substr(dot + 1);
  if (!utf8::is_valid(ext)) return false;
  static constexpr std::string_view kImages[] = {"png", "jpg", "gif",  "tif",  "bmp",
                                                 "psd", "svg", "jpeg", "webp", "tiff"};
  std::string lower = to_lower_ascii(ext);
  return std::find(std::begin(kImages), std::end(kImages), lower) != std::end(kImages);
}

void after_command(UiApp& app) {
  // Served in order; a request may run a command (opening a picked file)
  // whose own requests that inner run serves.
  std::vector<InterfaceRequest> requests = std::move(app.engine.requests);
  app.engine.requests.clear();
  for (auto& request : requests) {
    if (auto* dialog = std::get_if<DialogRequest>(&request)) {
      app.open_dialog = OpenDialog{std::move(dialog->dialog), std::move(dialog->values)};
    } else if (auto* view = std::get_if<ViewRequest>(&request)) {
      canvas_zoom_pan(app, view->value);
    } else if (auto* file = std::get_if<FileRequest>(&request)) {
      (void)open_or_place_file(app, file->purpose);
    }
  }
}

namespace {

std::optional<std::pair<double, double>> number_pair(const json::Value* v) {
  if (v == nullptr || !v->is_array() || v->as_array().size() != 2) return std::nullopt;
  const auto& a = v->as_array();
  if (!a[0].is_number() || !a[1].is_number()) return std::nullopt;
  double x = a[0].as_f64(), y = a[1].as_f64();
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return std::pair{x, y};
}

}  // namespace

void canvas_zoom_pan(UiApp& app, const json::Value& request) {
  if (!request.is_object()) return;
  CanvasViewRecord* view = active_canvas_view_or_new(app);
  if (view == nullptr) return;
  double zoom = std::max(view->zoom, 1e-9);
  if (auto pan = number_pair(request.find("pan"))) {
    view->x -= pan->first / zoom;
    view->y -= pan->second / zoom;
  }
  if (auto at = number_pair(request.find("zoomAt"))) {
    const json::Value* factor = request.find("factor");
    if (factor == nullptr || !factor->is_number()) return;
    double f = factor->as_f64();
    if (!std::isfinite(f) || f <= 0) return;
    double next = zoom * f;
    // The canvas point stays under the same screen spot.
    view->x = at->first - (at->first - view->x) * zoom / next;
    view->y = at->second - (at->second - view->y) * zoom / next;
    view->zoom = next;
  }
}

namespace {

struct ActiveView {
  const DocSlot* slot;
  CanvasViewRecord* view;
  ScreenRect rect;
};

std::optional<ActiveView> active_view(UiApp& app) {
  if (!app.canvas_rect || !active_document_index(app)) return std::nullopt;
  CanvasViewRecord* view = active_canvas_view_or_new(app);
  return ActiveView{&app.engine.docs[*app.engine.active], view, *app.canvas_rect};
}

// The centre of the view in canvas points.
Point view_centre(const ActiveView& v) {
  double zoom = std::max(v.view->zoom, 1e-9);
  return {v.view->x + v.rect.width / 2 / zoom, v.view->y + v.rect.height / 2 / zoom};
}

void include(std::optional<Rect>& acc, const Rect& r) {
  if (!acc) {
    acc = r;
    return;
  }
  acc->x0 = std::min(acc->x0, r.x0);
  acc->y0 = std::min(acc->y0, r.y0);
  acc->x1 = std::max(acc->x1, r.x1);
  acc->y1 = std::max(acc->y1, r.y1);
}

Rect transformed(const Affine& m, const Rect& r) {
  std::optional<Rect> out;
  for (Point p : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}}) {
    Point q = m.apply(p);
    include(out, Rect{q.x, q.y, q.x, q.y});
  }
  return *out;
}

std::size_t first_page_of_spread(const Document& doc, std::size_t spread) {
  std::size_t first = 0;
  for (std::size_t s = 0; s < spread && s < doc.spreads.size(); ++s) first += doc.spreads[s]->pages.size();
  return first;
}

}  // namespace

void zoom_at(UiApp& app, double x, double y, double factor) {
  std::optional<ActiveView> v = active_view(app);
  if (!v || !std::isfinite(factor) || factor <= 0) return;
  CanvasViewRecord& view = *v->view;
  double zoom = std::max(view.zoom, 1e-9);
  double next = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
  // The canvas point under (x, y) stays there.
  double cx = view.x + (x - v->rect.x) / zoom, cy = view.y + (y - v->rect.y) / zoom;
  view.x = cx - (x - v->rect.x) / next;
  view.y = cy - (y - v->rect.y) / next;
  view.zoom = next;
  view.fitted = false;
}

void set_zoom(UiApp& app, double zoom) {
  std::optional<ActiveView> v = active_view(app);
  if (!v || !std::isfinite(zoom) || zoom <= 0) return;
  zoom_at(app, v->rect.x + v->rect.width / 2, v->rect.y + v->rect.height / 2,
          zoom / std::max(v->view->zoom, 1e-9));
}

void fit_view(UiApp& app, std::string_view mode) {
  std::optional<ActiveView> v = active_view(app);
  if (!v) return;
  const Document& doc = *v->slot->document;
  CanvasLayout layout = layout_spreads(doc, v->slot->show_parents);
  std::optional<Rect> target;
  if (mode == "all") {
    for (const SpreadPlacement& p : layout.placements) include(target, p.bounds);
  } else if (mode == "selection") {
    for (Id id : v->slot->selection.items) {
      Shared<Item> item = item_by_id(doc, id);
      std::optional<ItemLocation> where = find_item_location(doc, id);
      if (!item || !where) continue;
      const SpreadPlacement* p = find_placement(layout.placements, SpreadRef{where->list, where->spread});
      if (p) include(target, transformed(p->transform, item_bounds(*item)));
    }
    if (target) {
      double grow = 0.05 * std::max(target->width(), target->height());
      *target = Rect{target->x0 - grow, target->y0 - grow, target->x1 + grow, target->y1 + grow};
    }
  } else if (std::optional<std::size_t> s = spread_at_view_centre(app, layout.placements)) {
    const SpreadPlacement& p = layout.placements[*s];
    target = p.bounds;
    if (mode == "page" && p.spread.kind == SpreadList::Doc)
      if (std::optional<std::size_t> page = page_at_view_centre(app))
        if (std::optional<Rect> r = page_canvas_bounds(layout.placements, doc, *page)) target = r;
  }
  if (!target || target->width() <= 0 || target->height() <= 0) return;
  CanvasViewRecord& view = *v->view;
  double zoom = std::min((v->rect.width - 80) / target->width(), (v->rect.height - 80) / target->height());
  if (!std::isfinite(zoom)) return;
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  view.zoom = zoom;
  view.x = (target->x0 + target->x1) / 2 - v->rect.width / 2 / zoom;
  view.y = (target->y0 + target->y1) / 2 - v->rect.height / 2 / zoom;
  view.fitted = mode == "page" || mode == "spread";
}

void go_to_page(UiApp& app, std::size_t page) {
  std::optional<ActiveView> v = active_view(app);
  if (!v) return;
  const Document& doc = *v->slot->document;
  CanvasLayout layout = layout_spreads(doc, false);
  std::optional<Rect> r = page_canvas_bounds(layout.placements, doc, page);
  if (!r) return;
  CanvasViewRecord& view = *v->view;
  double zoom = std::max(view.zoom, 1e-9);
  view.x = (r->x0 + r->x1) / 2 - v->rect.width / 2 / zoom;
  view.y = (r->y0 + r->y1) / 2 - v->rect.height / 2 / zoom;
  view.fitted = false;
}

std::optional<std::size_t> spread_at_view_centre(UiApp& app, std::span<const SpreadPlacement> placements) {
  std::optional<ActiveView> v = active_view(app);
  if (!v || placements.empty()) return std::nullopt;
  double cy = view_centre(*v).y;
  std::size_t best = 0;
  for (std::size_t i = 1; i < placements.size(); ++i) {
    auto distance = [&](std::size_t k) {
      return std::abs((placements[k].bounds.y0 + placements[k].bounds.y1) / 2 - cy);
    };
    if (distance(i) < distance(best)) best = i;
  }
  return best;
}

std::optional<std::size_t> page_at_view_centre(UiApp& app) {
  std::optional<ActiveView> v = active_view(app);
  if (!v) return std::nullopt;
  const Document& doc = *v->slot->document;
  CanvasLayout layout = layout_spreads(doc, v->slot->show_parents);
  std::optional<std::size_t> s = spread_at_view_centre(app, layout.placements);
  if (!s) return std::nullopt;
  const SpreadPlacement& p = layout.placements[*s];
  if (p.spread.kind != SpreadList::Doc || p.spread.index >= doc.spreads.size()) return 0;
  std::size_t first = first_page_of_spread(doc, p.spread.index);
  std::size_t count = doc.spreads[p.spread.index]->pages.size();
  if (count == 0) return first;
  double cx = view_centre(*v).x;
  std::size_t best = first;
  double best_distance = INFINITY;
  for (std::size_t k = first; k < first + count; ++k) {
    std::optional<Rect> r = page_canvas_bounds(layout.placements, doc, k);
    if (!r) continue;
    double d = cx < r->x0 ? r->x0 - cx : cx > r->x1 ? cx - r->x1 : 0;
    if (d < best_distance) best = k, best_distance = d;
  }
  return best;
}

void invalidate_canvas_render(UiApp& app) { app.canvas_render_stale = true; }

void switch_canvas_pane(UiApp& app, std::uint8_t pane) {
  // The render state of each pane lives with the canvas; here only which
  // pane is current.
  if (pane == app.current_pane) return;
  app.current_pane = pane;
}

}  // namespace pm
