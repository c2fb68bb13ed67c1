// The View menu's actions, and the Layout and Edit entries that act on the
// page or spread in view.

#include <cmath>
#include <limits>
#include <utility>

#include "base/strings.h"
#include "color/settings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "tools/layout/canvas_layout.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"

namespace pm::actions {

namespace {

const DocSlot* active_slot(const UiApp& app) {
  std::optional<std::size_t> index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

// The spread holding the page (absolute index); 0 past the last page.
std::size_t spread_of_page(const Document& doc, std::size_t page) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    count += doc.spreads[s]->pages.size();
    if (count > page) return s;
  }
  return 0;
}

CommandResult zoom_by(UiApp& app, double factor) {
  if (app.canvas_rect) {
    const ScreenRect& r = *app.canvas_rect;
    zoom_at(app, r.x + r.width / 2, r.y + r.height / 2, factor);
  }
  return null_answer();
}

CommandResult toggle(bool& flag) {
  flag = !flag;
  return json::Value(flag);
}

CommandResult screen_mode(UiApp& app, const json::Value& args) {
  static constexpr std::string_view kModes[] = {"normal", "preview", "bleed", "slug", "presentation"};
  std::string mode = arg_text(args, "mode").value_or("");
  std::uint8_t index = 0;
  for (std::uint8_t i = 0; i < 5; ++i)
    if (kModes[i] == mode) index = i;
  app.state.screenMode = static_cast<ScreenMode>(index);
  return null_answer();
}

CommandResult snap_preferences(UiApp& app, const json::Value& args) {
  UiState& s = app.state;
  if (auto v = arg_bool(args, "alignEdges")) s.alignEdges = *v;
  if (auto v = arg_bool(args, "alignCenters")) s.alignCenters = *v;
  if (auto v = arg_bool(args, "smartDimensions")) s.smartDimensions = *v;
  if (auto v = arg_bool(args, "smartSpacing")) s.smartSpacing = *v;
  if (auto zone = arg_number(args, "zone"); zone && std::isfinite(*zone)) s.snapZone = *zone > 0 ? *zone : 0;
  json::Object o;
  o.emplace("alignEdges", s.alignEdges);
  o.emplace("alignCenters", s.alignCenters);
  o.emplace("smartDimensions", s.smartDimensions);
  o.emplace("smartSpacing", s.smartSpacing);
  o.emplace("zone", std::isfinite(double(s.snapZone)) ? json::Value(double(s.snapZone)) : json::Value());
  return json::Value(std::move(o));
}

CommandResult proof_setup(UiApp& app, const json::Value& args) {
  ProofSetup& setup = app.state.proofSetup;
  if (std::optional<std::string> target = arg_text(args, "target")) {
    std::optional<ProofTarget> t = proof_target_from_id(*target);
    if (!t) return fail(cat("unknown proof target `", *target, "`"));
    setup.target = std::move(*t);
    app.state.proofColors = true;
  }
  if (std::optional<std::string> intent = arg_text(args, "intent")) {
    Result<RenderingIntent> i = parse_rendering_intent(*intent);
    if (!i) return fail(cat("unknown intent `", *intent, "`"));
    setup.intent = *i;
  }
  if (auto paper = arg_bool(args, "simulatePaper"))
    setup.simulatePaper = *paper;
  else if (arg_text(args, "simulatePaper") == "toggle")
    setup.simulatePaper = !setup.simulatePaper;
  invalidate_canvas_render(app);
  json::Object o;
  o.emplace("target", proof_target_id(setup.target));
  o.emplace("simulatePaper", setup.simulatePaper);
  o.emplace("on", app.state.proofColors);
  return json::Value(std::move(o));
}

CommandResult separations(UiApp& app, const json::Value& args) {
  if (const json::Value* plate = member(args, "plate")) {
    std::string name = plate->is_string() ? plate->as_string() : std::string();
    if (name == "cyan" || name == "magenta" || name == "yellow" || name == "black")
      app.separation_plate = name;
    else
      app.separation_plate.reset();
  }
  if (const json::Value* limit = member(args, "inkLimit")) {
    if (limit->is_number())
      app.ink_limit = limit->as_f64() / 100;
    else
      app.ink_limit.reset();
  }
  invalidate_canvas_render(app);
  return null_answer();
}

CommandResult rotate_spread(UiApp& app, const json::Value& args) {
  std::int64_t angle = 90;
  if (const json::Value* a = member(args, "angle")) {
    if (a->kind() == json::Kind::I64) angle = a->as_i64();
    if (a->kind() == json::Kind::U64 &&
        a->as_u64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      angle = static_cast<std::int64_t>(a->as_u64());
  }
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr) return fail("no document");
  CanvasLayout layout = layout_spreads(*slot->document, slot->show_parents);
  std::optional<std::size_t> nearest = spread_at_view_centre(app, layout.placements);
  if (!nearest) return fail("no spread");
  const SpreadRef spread = layout.placements[*nearest].spread;
  if (spread.kind == SpreadList::Parent) return fail("parent spreads don't turn");
  json::Object command;
  command.emplace("spread", static_cast<std::uint64_t>(spread.index));
  command.emplace("angle", json::Value::integer(angle));
  CommandResult result = run_ui_command(app, "layout.rotateSpreadView", json::Value(std::move(command)));
  if (app.canvas_rect) {
    fit_view(app, "spread");
    invalidate_canvas_render(app);
  }
  if (!result) return result;
  const json::Value* rotation = result->find("rotation");
  return rotation ? *rotation : json::Value();
}

CommandResult go_to_page_action(UiApp& app, const json::Value& args) {
  const json::Value* page = member(args, "page");
  std::size_t index = 0;
  if (page != nullptr && page->kind() == json::Kind::U64) {
    std::uint64_t n = page->as_u64();
    index = n == 0 ? 0 : static_cast<std::size_t>(n - 1);
  } else if (page != nullptr && page->is_number()) {
    // A negative or fractional position means the first page.
    double n = page->as_f64();
    index = n >= 1 && n == std::floor(n) && n < 9e15 ? static_cast<std::size_t>(n) - 1 : 0;
  } else if (page != nullptr && page->is_string()) {
    std::optional<std::size_t> found = page_index_from_label(app.engine, page->as_string());
    if (!found) return fail(cat("no page \"", page->as_string(), "\""));
    index = *found;
  } else {
    open_ui_dialog(app, "goToPage");
    return null_answer();
  }
  go_to_page(app, index);
  return null_answer();
}

CommandResult on_page_in_view(UiApp& app, std::string_view id) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr) return fail("no document open");
  const std::size_t page = page_at_view_centre(app).value_or(0);
  const Document& doc = *slot->document;
  if (id == "app.deletePage")
    return run_ui_command(
        app, "layout.pages.delete",
        object(std::pair{"pages", json::Array{json::Value(static_cast<std::uint64_t>(page))}}));
  if (id == "app.duplicateSpread")
    return run_ui_command(app, "layout.pages.duplicateSpread",
                          object(std::pair{"spread", static_cast<std::uint64_t>(spread_of_page(doc, page))}));
  // The guides of the spread in view: while the parent spreads are shown,
  // the parent spread nearest the centre (the first one before the canvas
  // was laid out), never simply the first.
  json::Value spread(static_cast<std::uint64_t>(spread_of_page(doc, page)));
  if (slot->show_parents) {
    SpreadRef parent{SpreadList::Parent, 0};
    CanvasLayout layout = layout_spreads(doc, true);
    if (std::optional<std::size_t> nearest = spread_at_view_centre(app, layout.placements))
      if (layout.placements[*nearest].spread.kind == SpreadList::Parent)
        parent = layout.placements[*nearest].spread;
    spread = spread_ref_to_json(parent);
  }
  return run_ui_command(app, "guide.deleteAll", object(std::pair{"spread", std::move(spread)}));
}

CommandResult place_and_link(UiApp& app) {
  const DocSlot* slot = active_slot(app);
  Shared<Item> item;
  if (slot != nullptr && !slot->selection.items.empty())
    item = item_by_id(*slot->document, slot->selection.items.front());
  const TextFrame* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
  std::optional<ItemLocation> where =
      frame ? find_item_location(*slot->document, item->id) : std::optional<ItemLocation>();
  if (frame == nullptr || !where) return fail("select a text frame");
  Rect b = item_bounds(*item);
  json::Array rect{json::Value(b.x0 + 24), json::Value(b.y0 + 24), json::Value(b.x1 + 24),
                   json::Value(b.y1 + 24)};
  json::Object args;
  args.emplace("story", static_cast<std::uint64_t>(frame->story));
  args.emplace("rect", std::move(rect));
  args.emplace("spread", spread_ref_to_json(SpreadRef{where->list, where->spread}));
  CommandResult result = run_ui_command(app, "story.placeAndLink", json::Value(std::move(args)));
  // A failure is already on the status line.
  return result ? std::move(result) : null_answer();
}

}  // namespace

Answer run_view_action(UiApp& app, std::string_view id, const json::Value& args) {
  UiState& s = app.state;
  if (id == "view.zoomIn" || id == "view.zoomOut" || id == "view.zoom" || id == "view.actualSize") {
    if (id == "view.zoomIn" || id == "view.zoomOut") {
      (void)zoom_by(app, id == "view.zoomIn" ? 1.5 : 2.0 / 3.0);
    } else if (app.canvas_rect) {
      // A zoom given as text is not a number: the default, 100 %, applies.
      set_zoom(app, id == "view.zoom" ? arg_number(args, "zoom").value_or(1) : 1);
    }
    // The zoom keeps the view's centre: a caret being typed at is brought
    // back into view, as a key would.
    (void)bring_caret_into_view(app);
    return null_answer();
  }
  if (id == "view.fitPage" || id == "view.fitSpread" || id == "view.fitSelection" ||
      id == "view.entirePasteboard") {
    if (app.canvas_rect)
      fit_view(app, id == "view.fitPage"        ? "page"
                    : id == "view.fitSpread"    ? "spread"
                    : id == "view.fitSelection" ? "selection"
                                                : "all");
    return null_answer();
  }
  if (id == "view.screenMode") return screen_mode(app, args);
  if (id == "view.togglePreview") {
    s.screenMode = s.screenMode == ScreenMode::Normal ? ScreenMode::Preview : ScreenMode::Normal;
    return null_answer();
  }
  if (id == "view.frameEdges") return toggle(s.frameEdges);
  if (id == "view.rulers") return toggle(s.rulers);
  if (id == "view.guides") return toggle(s.guides);
  if (id == "view.snapToGuides") return toggle(s.snapToGuides);
  if (id == "view.snapToDocumentGrid") return toggle(s.snapToDocumentGrid);
  if (id == "view.smartGuides") return toggle(s.smartGuides);
  if (id == "view.baselineGrid") return toggle(s.baselineGrid);
  if (id == "view.textThreads") return toggle(s.textThreads);
  if (id == "view.hiddenCharacters") return toggle(s.hiddenCharacters);
  if (id == "view.taggedFrames") return toggle(s.taggedFrames);
  if (id == "view.flattenerPreview") return toggle(app.flattener_preview);
  if (id == "view.tagMarkers" || id == "view.overprintPreview") {
    invalidate_canvas_render(app);
    return toggle(id == "view.tagMarkers" ? s.tagMarkers : s.overprintPreview);
  }
  if (id == "view.fastDisplay" || id == "view.typicalDisplay" || id == "view.highQualityDisplay") {
    s.displayQuality = id == "view.fastDisplay"      ? DisplayQuality::Fast
                       : id == "view.typicalDisplay" ? DisplayQuality::Typical
                                                     : DisplayQuality::High;
    invalidate_canvas_render(app);
    return null_answer();
  }
  if (id == "view.snapPreferences") return snap_preferences(app, args);
  if (id == "view.proofColors") {
    s.proofColors = arg_bool(args, "on").value_or(!s.proofColors);
    invalidate_canvas_render(app);
    return json::Value(s.proofColors);
  }
  if (id == "view.proofSetup") return proof_setup(app, args);
  if (id == "view.separations") return separations(app, args);
  if (id == "view.rotateSpread") return rotate_spread(app, args);
  if (id == "view.goToPage") return go_to_page_action(app, args);
  if (id == "app.deletePage" || id == "app.duplicateSpread" || id == "app.deleteAllGuides")
    return on_page_in_view(app, id);
  if (id == "app.placeAndLink") return place_and_link(app);
  return std::nullopt;
}

}  // namespace pm::actions
