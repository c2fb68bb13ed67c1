// The application preferences and the document's own settings, changed by
// merging the caller's members into their JSON form and reading it back.

#include <algorithm>
#include <array>

#include "base/json/mapping.h"
#include "doc/settings.h"
#include "engine/cmd/layout/layout.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/prefs.h"

namespace pm {

namespace {

using json::Value;

// The settings "document.preferences" may name, in the command's own order.
constexpr std::array<std::string_view, 13> kDocumentPreferenceNames{
    "horizontalUnits", "verticalUnits",  "keyboardIncrement", "baselineGrid", "grid",
    "pasteboard",      "marginColor",    "columnColor",       "bleedColor",   "slugColor",
    "advancedType",    "overprintBlack", "glyphFallback"};

// An enumeration value in one of its two accepted forms: its name, or an
// object holding only that name with the value null.
bool enum_shaped(const Value& v) {
  if (v.is_string()) return true;
  return v.is_object() && v.as_object().size() == 1 && v.as_object().begin()->second.is_null();
}

}  // namespace

Result<json::Value, CommandError> merge_settings_json(std::string_view id, json::Value current,
                                                      const json::Value& changes,
                                                      std::span<const std::string_view> allowed) {
  if (!current.is_object() || !changes.is_object()) return current;
  json::Object& form = current.as_object();
  for (const auto& [name, value] : changes.as_object()) {
    auto it = form.find(name);
    const bool listed = allowed.empty() || std::find(allowed.begin(), allowed.end(), name) != allowed.end();
    if (it == form.end() || !listed) return Err(invalid_params_error(id, "unknown preference " + name));
    if (value.is_object() && it->second.is_object()) {
      for (const auto& [key, member] : value.as_object())
        it->second.as_object().insert_or_assign(key, member);
    } else {
      it->second = value;
    }
  }
  return current;
}

CommandResult handle_edit_transparency_blend_space(Engine& engine, json::Value args) {
  std::optional<BlendSpace> space;
  if (const Value* v = args.find("space"); v && enum_shaped(*v))
    if (auto s = json::read<BlendSpace>(*v)) space = *s;
  if (!space) return Err(invalid_params_error("edit.transparencyBlendSpace", "`space`: cmyk or rgb"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.settings.blendSpace = *space;
    json::Object o;
    o.insert_or_assign("space", Value(*space == BlendSpace::Rgb ? "rgb" : "cmyk"));
    return Value(std::move(o));
  });
}

CommandResult handle_prefs_set(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "prefs.set";
  auto merged = merge_settings_json(kId, prefs_to_json(engine.prefs), args);
  if (!merged) return Err(merged.error());
  auto prefs = prefs_from_json(*merged);
  if (!prefs) return Err(invalid_params_error(kId, prefs.error().message));
  // The polygon tool draws 3 to 100 sides; the stored value keeps to that.
  const std::uint32_t sides = prefs_polygon_sides(*prefs);
  if (sides != prefs->polygonSides) {
    prefs->polygonSides = sides;
    merged->as_object().insert_or_assign("polygonSides", Value(sides));
  }
  engine.prefs = std::move(*prefs);
  return std::move(*merged);
}

CommandResult handle_document_preferences(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "document.preferences";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  auto merged =
      merge_settings_json(kId, json::to_value(slot->document->settings), args, kDocumentPreferenceNames);
  if (!merged) return Err(merged.error());
  auto settings = json::read<DocSettings>(*merged);
  if (!settings) return Err(invalid_params_error(kId, settings.error().message));
  if (args.is_object() && !args.as_object().empty()) {
    auto edited = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
      doc.settings = *settings;
      return Value();
    });
    if (!edited) return edited;
  }
  json::Object out;
  for (std::string_view name : kDocumentPreferenceNames)
    if (auto it = merged->as_object().find(name); it != merged->as_object().end())
      out.insert_or_assign(std::string(name), it->second);
  return Value(std::move(out));
}

}  // namespace pm
