#include "engine/cmd/style/composite_font_commands.h"

#include <cmath>

#include "base/json/mapping.h"
#include "doc/edit/style_ops.h"
#include "engine/cmd/style/color_args.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

bool valid_scale(double v) { return std::isfinite(v) && v > 0 && v <= 100; }

bool valid_definition(const CompositeFont& font) {
  if (trim_white_space(font.name).empty()) return false;
  if (font.entries.empty() || font.entries.size() > 1024) return false;
  bool base = false;
  for (const CompositeFontEntry& e : font.entries) {
    base |= e.characters.empty();
    if (trim_white_space(e.family).empty()) return false;
    if (!valid_scale(e.relativeSize) || !valid_scale(e.horizontalScale) || !valid_scale(e.verticalScale))
      return false;
    if (!std::isfinite(e.baselineShift) || std::abs(e.baselineShift) > 100) return false;
  }
  return base;
}

}  // namespace

Result<CompositeFont> composite_font_from_json(json::Value value) {
  return json::read<CompositeFont>(std::move(value));
}

Result<CompositeFontEntry> composite_font_entry_from_json(json::Value value) {
  return json::read<CompositeFontEntry>(std::move(value));
}

json::Value composite_fonts_to_json(const std::vector<CompositeFont>& fonts) {
  json::Array out;
  for (const CompositeFont& f : fonts) out.push_back(json::to_value(f));
  return json::Value(std::move(out));
}

CommandResult handle_style_composite_font_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  return composite_fonts_to_json(slot->document->styles->compositeFonts);
}

CommandResult handle_style_composite_font_set(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.compositeFont.set";
  auto font = composite_font_from_json(std::move(args));
  if (!font) return Err(invalid_params_error(kId, font.error().message));
  if (!valid_definition(*font))
    return Err(invalid_params_error(kId, "invalid name, base entry, font, scale or baseline shift"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<CompositeFont>& fonts = styles_mut(doc).compositeFonts;
    auto it = std::find_if(fonts.begin(), fonts.end(),
                           [&](const CompositeFont& f) { return f.name == font->name; });
    if (it != fonts.end())
      *it = *font;
    else
      fonts.push_back(*font);
    json::Object out;
    out.insert_or_assign("name", json::Value(font->name));
    return json::Value(std::move(out));
  });
}

}  // namespace pm
