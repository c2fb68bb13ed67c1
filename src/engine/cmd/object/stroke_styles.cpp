// The document's named stroke styles: listing, making and deleting them.

#include <algorithm>

#include "base/json/mapping.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

constexpr std::string_view kNew = "strokeStyle.new";

std::vector<double> numbers_of(const Value& array) {
  std::vector<double> out;
  for (const Value& e : array.as_array())
    if (e.is_number()) out.push_back(e.as_f64());
  return out;
}

// Each element whose numbers are exactly two gives a band, both clamped
// into 0..1; the others are skipped.
std::vector<std::pair<double, double>> parse_stripe_bands(const Value* v) {
  std::vector<std::pair<double, double>> out;
  if (!v || !v->is_array()) return out;
  for (const Value& e : v->as_array()) {
    if (!e.is_array()) continue;
    const auto pair = numbers_of(e);
    if (pair.size() == 2) out.emplace_back(std::clamp(pair[0], 0.0, 1.0), std::clamp(pair[1], 0.0, 1.0));
  }
  return out;
}

std::size_t remove_stroke_styles_named(Document& doc, std::string_view name) {
  return std::erase_if(doc.strokeStyles, [&](const StrokeStyleDef& s) { return s.name == name; });
}

}  // namespace

Value stroke_type_to_json(const StrokeType& type) { return json::to_value(type); }

CommandResult handle_stroke_style_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const StrokeStyleDef& style : slot->document->strokeStyles) {
    json::Object entry;
    entry.insert_or_assign("name", Value(style.name));
    entry.insert_or_assign("kind", stroke_type_to_json(style.kind));
    out.emplace_back(std::move(entry));
  }
  return Value(std::move(out));
}

CommandResult handle_stroke_style_new(Engine& engine, Value args) {
  auto raw = json_get_str(args, "name");
  const std::string name(raw ? trim_unicode_white_space(*raw) : std::string_view());
  if (name.empty()) return Err(invalid_params_error(kNew, "`name` required"));
  const std::string type(json_get_str(args, "type").value_or("stripes"));
  StrokeType kind;
  if (type == "dot") {
    kind = StrokeDotted{};
  } else if (type == "dash") {
    std::vector<double> pattern{12, 4};
    if (const Value* p = json_object_get(args, "pattern"))
      pattern = p->is_array() ? numbers_of(*p) : std::vector<double>{};
    if (std::none_of(pattern.begin(), pattern.end(), [](double d) { return d > 0; }))
      return Err(invalid_params_error(kNew, "a dash `pattern` needs a positive length"));
    kind = StrokeDashed{pattern};
  } else if (type == "stripes") {
    auto bands = parse_stripe_bands(json_object_get(args, "bands"));
    const bool bad = bands.empty() || std::any_of(bands.begin(), bands.end(), [](const auto& b) {
                       return b.second <= 0 || b.first + b.second > 1.000000001;
                     });
    if (bad)
      return Err(
          invalid_params_error(kNew, "stripes need `bands`: [[start, width], \u2026] inside 0\u20131"));
    kind = StrokeStripes{bands};
  } else {
    return Err(invalid_params_error(kNew, "unknown type `" + type + "` (stripes, dash, dot)"));
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    remove_stroke_styles_named(doc, name);
    doc.strokeStyles.push_back(StrokeStyleDef{name, kind});
    json::Object out;
    out.insert_or_assign("name", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_stroke_style_delete(Engine& engine, Value args) {
  const std::string name(json_get_str(args, "name").value_or(""));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (remove_stroke_styles_named(doc, name) == 0)
      return Err(invalid_params_error("strokeStyle.delete", "no stroke style `" + name + "`"));
    return Value();
  });
}

}  // namespace pm
