// The actions that open a dialog: they check that the document is in a
// state where the dialog makes sense and fill its start fields from the
// selection, the document or the preferences.

#include <charconv>
#include <cmath>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/units.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_defaults.h"

namespace pm::actions {

namespace {

const DocSlot* active_slot(const UiApp& app) {
  std::optional<std::size_t> index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

// Asks the engine for a value; a refusal reads as null.
json::Value ask(UiApp& app, std::string_view id) {
  CommandResult r = run_command(app.engine, id, json::Object{});
  return r ? std::move(*r) : json::Value();
}

json::Value finite_or_null(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

double number_in(const json::Value* v, double fallback) {
  return v != nullptr && v->is_number() ? v->as_f64() : fallback;
}

std::string shortest(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

json::Value copied(const json::Value& from, std::string_view key) {
  const json::Value* v = from.find(key);
  return v ? *v : json::Value();
}

json::Value preferences_form(UiApp& app) {
  json::Value prefs = ask(app, "prefs.set");
  json::Object form = prefs.is_object() ? prefs.as_object() : json::Object{};
  auto put = [&](std::string key, json::Value value) {
    form.insert_or_assign(std::move(key), std::move(value));
  };
  if (const DocSlot* slot = active_slot(app)) {
    const Unit unit = slot->document->settings.horizontalUnits;
    json::Value d = ask(app, "document.preferences");
    for (std::string_view key : {"horizontalUnits", "overprintBlack", "glyphFallback", "verticalUnits"})
      put(std::string(key), copied(d, key));
    const json::Value* advanced = d.find("advancedType");
    for (std::string_view key :
         {"superscriptSize", "superscriptPosition", "subscriptSize", "subscriptPosition"}) {
      double v = number_in(advanced ? advanced->find(key) : nullptr, 0);
      put(cat("adv.", key), std::isfinite(v) ? json::Value(shortest(v)) : json::Value());
    }
    json::Value words = ask(app, "spelling.words");
    std::string joined;
    if (words.is_array())
      for (const json::Value& w : words.as_array())
        if (w.is_string()) joined += (joined.empty() ? "" : "\n") + w.as_string();
    put("userWords", joined);
    put("keyboardIncrement", format_measurement(number_in(d.find("keyboardIncrement"), 1), Unit::Points, 3));
    const json::Value* bg = d.find("baselineGrid");
    auto in_bg = [&](std::string_view key) { return bg ? bg->find(key) : nullptr; };
    put("bg.start", format_measurement(number_in(in_bg("start"), 0), unit, 3));
    put("bg.increment", format_measurement(number_in(in_bg("increment"), 0), unit, 3));
    put("bg.relativeTo", in_bg("relativeTo") ? *in_bg("relativeTo") : json::Value());
    put("bg.color", in_bg("color") ? *in_bg("color") : json::Value());
    put("bg.viewThreshold", finite_or_null(std::round(number_in(in_bg("viewThreshold"), 0.75) * 100)));
    const json::Value* grid = d.find("grid");
    auto in_grid = [&](std::string_view key) { return grid ? grid->find(key) : nullptr; };
    put("grid.horizontal", format_measurement(number_in(in_grid("horizontal"), 0), unit, 3));
    put("grid.vertical", format_measurement(number_in(in_grid("vertical"), 0), unit, 3));
    for (std::string_view key : {"subdivisions", "inBack", "color"})
      put(cat("grid.", key), in_grid(key) ? *in_grid(key) : json::Value());
    for (std::string_view key : {"marginColor", "columnColor", "bleedColor", "slugColor"})
      put(std::string(key), copied(d, key));
    const json::Value* board = d.find("pasteboard");
    const json::Array empty;
    const json::Array& sides = board != nullptr && board->is_array() ? board->as_array() : empty;
    put("pasteboard.h", format_measurement(sides.size() > 0 ? number_in(&sides[0], 0) : 0, unit, 3));
    put("pasteboard.v", format_measurement(sides.size() > 1 ? number_in(&sides[1], 0) : 0, unit, 3));
  }
  const UiState& s = app.state;
  put("snap.alignEdges", s.alignEdges);
  put("snap.alignCenters", s.alignCenters);
  put("snap.dimensions", s.smartDimensions);
  put("snap.spacing", s.smartSpacing);
  put("snap.zone", finite_or_null(s.snapZone));
  static constexpr std::string_view kQuality[] = {"fast", "typical", "high"};
  put("displayQuality", kQuality[std::min<std::size_t>(static_cast<std::size_t>(s.displayQuality), 2)]);
  put("uiScale", finite_or_null(std::round(double(s.uiScale) * 100)));
  put("richBlack", s.richBlack);
  put("dynamicSpelling", s.dynamicSpelling);
  put("storyEditorSize", finite_or_null(s.storyEditorSize));
  std::string pairs;
  for (const auto& [typed, replacement] : app.engine.prefs.autocorrectList)
    pairs += cat(pairs.empty() ? "" : "\n", typed, " \u2192 ", replacement);
  put("autocorrectText", pairs);
  put("section", "general");
  return form;
}

const Item* first_selected_item(const DocSlot& slot, Shared<Item>& keep) {
  if (slot.selection.items.empty()) return nullptr;
  keep = item_by_id(*slot.document, slot.selection.items.front());
  return keep.get();
}

CommandResult fitting_options(UiApp& app) {
  const DocSlot* slot = active_slot(app);
  Shared<Item> keep;
  const Item* item = slot ? first_selected_item(*slot, keep) : nullptr;
  const Graphic* graphic = item ? std::get_if<Graphic>(&item->content) : nullptr;
  if (graphic == nullptr) return fail("select a frame with a placed graphic");
  // The options of every selected picture: a field they differ in opens
  // mixed (null), and OK leaves it to each.
  json::Object fields;
  const auto add = [&](const std::string& key, json::Value v) {
    auto [at, added] = fields.emplace(key, v);
    if (!added && !(at->second == v)) at->second = json::Value();
  };
  static constexpr std::string_view kCrop[] = {"cropTop", "cropLeft", "cropBottom", "cropRight"};
  for (Id id : slot->selection.items) {
    const Shared<Item> each = item_by_id(*slot->document, id);
    const Graphic* g = each ? std::get_if<Graphic>(&each->content) : nullptr;
    if (g == nullptr) continue;
    add("autoFit", json::Value(g->autoFit != Fitting::None));
    add("fitting",
        json::Value(std::string(json::EnumInfo<Fitting>::wire[static_cast<std::size_t>(g->autoFit)])));
    add("align", json::Value(static_cast<std::uint64_t>(g->fitAlign)));
    for (std::size_t i = 0; i < 4; ++i)
      add(std::string(kCrop[i]), json::Value(format_measurement(g->crop[i], Unit::Points, 3)));
  }
  open_ui_dialog(app, "fittingOptions", json::Value(std::move(fields)));
  return null_answer();
}

// The ruby reading of the run at the start of the text selection.
std::string ruby_at_selection(const DocSlot& slot) {
  if (!slot.selection.text) return {};
  const Story* story = resolve_text_ref(*slot.document, slot.selection.text->ref);
  if (story == nullptr) return {};
  std::size_t at = slot.selection.text->start(), offset = 0;
  for (const CharRun& run : story->chars) {
    if (at < offset + run.len || (&run == &story->chars.back())) return run.format.over.ruby.value_or("");
    offset += run.len;
  }
  return {};
}

CommandResult open(UiApp& app, std::string_view dialog, json::Value fields = json::Object{}) {
  open_ui_dialog(app, dialog, std::move(fields));
  return null_answer();
}

}  // namespace

Answer run_dialog_action(UiApp& app, std::string_view id, const json::Value& args) {
  if (id == "app.newDocumentDialog") return open(app, "newDocument");
  if (id == "app.findChange") return open(app, "findChange");
  if (id == "app.qrCode") return open(app, "qrCode");
  if (id == "app.menus") return open(app, "menus", object(std::pair{"query", ""}));
  if (id == "app.userDictionary") return open(app, "userDictionary", object(std::pair{"word", ""}));
  if (id == "app.keyboardShortcuts")
    return open(app, "keyboardShortcuts", object(std::pair{"query", ""}, std::pair{"recording", ""}));
  const DocSlot* slot = active_slot(app);
  if (id == "app.insertTableDialog") {
    if (slot == nullptr || !slot->selection.text)
      return fail("place the insertion point in a text frame to create a table");
    return open(app, "insertTable", args.is_object() ? args : json::Value(json::Object{}));
  }
  if (id == "app.insertXrefDialog") {
    if (slot == nullptr || !slot->selection.text)
      return fail("place the insertion point in text to insert a cross-reference");
    return open(app, "insertXref");
  }
  if (id == "app.findFontDialog" || id == "app.rubyDialog" || id == "app.footnoteOptionsDialog") {
    if (slot == nullptr) return fail("no document open");
    if (id == "app.findFontDialog") return open(app, "findFont");
    if (id == "app.rubyDialog") return open(app, "ruby", object(std::pair{"text", ruby_at_selection(*slot)}));
    return open(app, "footnoteOptions", footnote_options_to_json(slot->document->footnoteOptions));
  }
  if (id == "app.fittingOptions") return fitting_options(app);
  if (id == "app.layerOptions") {
    CommandResult layers = run_command(app.engine, "object.pdfLayers", json::Object{});
    if (!layers) return fail(fmt_command_error(layers.error()));
    return open(app, "layerOptions", object(std::pair{"layers", std::move(*layers)}));
  }
  if (id == "app.colorSettings") return open(app, "colorSettings", ask(app, "color.settings"));
  if (id == "app.preferences") return open(app, "preferences", preferences_form(app));
  return std::nullopt;
}

}  // namespace pm::actions
