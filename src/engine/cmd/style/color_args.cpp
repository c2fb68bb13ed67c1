#include "engine/cmd/style/color_args.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/convert.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/transform.h"

namespace pm {

namespace {

using json::Value;

// A number above 1 is on the 0..`scale` range; 1 or less is a fraction.
float component(double v, double scale) { return static_cast<float>(v > 1 ? v / scale : v); }

// Rounded half away from zero; NaN gives 0 and huge values stay defined.
long long rounded(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<long long>(std::clamp(std::round(v), -9.0e15, 9.0e15));
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

Gradient default_gradient() {
  Gradient g;
  g.kind = GradientKind::Linear;
  g.stops = {GradientStop{0, Rgb{1, 1, 1}, 1, 0.5f}, GradientStop{1, Rgb{0, 0, 0}, 1, 0.5f}};
  return g;
}

float percent(const Value* v, double fallback) {
  const double p = v && v->is_number() ? v->as_f64() : fallback;
  return static_cast<float>(std::clamp(p, 0.0, 100.0) / 100.0);
}

const SwatchGradient* gradient_of(const Swatch& s) { return std::get_if<SwatchGradient>(&s.value); }

}  // namespace

const Swatch* find_swatch(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<Color> arg_color(const json::Value& value) {
  if (value.is_string()) return parse_color_text(value.as_string());
  if (value.is_array()) {
    const json::Array& a = value.as_array();
    if (a.size() < 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number()) return std::nullopt;
    return Rgb{component(a[0].as_f64(), 255), component(a[1].as_f64(), 255), component(a[2].as_f64(), 255)};
  }
  if (value.is_object()) {
    // A grey (an amount of black) stays grey, so that a gradient's grey
    // stops survive an edit of another stop.
    if (const Value* gray = value.find("gray"); gray && gray->is_number() && !value.find("c"))
      return Gray{component(gray->as_f64(), 100)};
    float v[4];
    int i = 0;
    for (const char* key : {"c", "m", "y", "k"}) {
      const Value* m = value.find(key);
      if (!m || !m->is_number()) return std::nullopt;
      v[i++] = component(m->as_f64(), 100);
    }
    return Cmyk{v[0], v[1], v[2], v[3]};
  }
  return std::nullopt;
}

std::string unnamed_color_name(const Color& color) {
  if (const Cmyk* c = std::get_if<Cmyk>(&color)) return cmyk_swatch_name(c->c, c->m, c->y, c->k);
  const Rgb3 rgb = color_to_srgb(color);
  return cat("R=", rounded(double(rgb[0]) * 255), " G=", rounded(double(rgb[1]) * 255),
             " B=", rounded(double(rgb[2]) * 255));
}

std::string unique_swatch_name(const Document& doc, std::string_view base) {
  if (!find_swatch(doc, base)) return std::string(base);
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = cat(base, " ", n);
    if (!find_swatch(doc, candidate)) return candidate;
  }
}

json::Value gradient_result_json(std::string_view swatch, const Gradient& gradient) {
  json::Array stops;
  for (const GradientStop& s : gradient.stops) {
    json::Object stop;
    stop.insert_or_assign("location", Value(static_cast<double>(rounded(double(s.offset) * 1000)) / 10));
    stop.insert_or_assign("color", Value(color_to_hex(s.color)));
    stop.insert_or_assign("opacity", Value(rounded(double(s.opacity) * 100)));
    stop.insert_or_assign("midpoint", Value(rounded(double(s.midpoint) * 100)));
    stops.push_back(Value(std::move(stop)));
  }
  json::Object out;
  out.insert_or_assign("swatch", Value(swatch));
  out.insert_or_assign("kind", Value(gradient.kind == GradientKind::Radial ? "radial" : "linear"));
  out.insert_or_assign("stops", Value(std::move(stops)));
  return Value(std::move(out));
}

std::optional<std::string> color_arg_string(const json::Value& args, std::string_view key) {
  if (auto s = json_get_str(args, key)) return std::string(*s);
  return std::nullopt;
}

std::vector<std::string> color_arg_names(const json::Value& args, std::string_view key) {
  std::vector<std::string> out;
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_array()) return out;
  for (const Value& e : v->as_array())
    if (e.is_string()) out.push_back(e.as_string());
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = text.size(), end = 0;
  for (auto [offset, cp] : utf8::chars(text)) {
    if (is_white_space(cp)) continue;
    if (start == text.size()) start = offset;
    end = offset + utf8::decode(text, offset).size;
  }
  if (start >= end) return {};
  return text.substr(start, end - start);
}

CommandResult handle_object_color(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "object.color";
  std::optional<Color> color;
  if (args.is_object() && !args.as_object().empty())
    if (const Value* v = args.find("color")) color = arg_color(*v);
  if (!color) return Err(invalid_params_error(kId, "missing or bad color"));
  const bool stroke = json_get_str(args, "target") == std::optional<std::string_view>("stroke");
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    // Any process swatch of an equal colour serves, listed or not.
    const auto same = std::find_if(doc.swatches.begin(), doc.swatches.end(), [&](const Swatch& s) {
      const SwatchColor* sc = std::get_if<SwatchColor>(&s.value);
      return sc && sc->color_type == ColorType::Process && sc->color == *color;
    });
    std::string name;
    if (same != doc.swatches.end()) {
      name = same->name;
    } else {
      name = unique_swatch_name(doc, unnamed_color_name(*color));
      doc.swatches.push_back(Swatch{name, SwatchColor{*color, ColorType::Process}, false, false, true});
    }
    for (Id id : *ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      if (stroke) {
        item->stroke.swatch = name;
        item->stroke.tint = 1;
      } else {
        item->fill.swatch = name;
        item->fill.tint = 1;
      }
    }
    json::Object out;
    out.insert_or_assign("swatch", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_object_gradient(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "object.gradient";
  std::optional<GradientKind> kind;
  if (auto k = json_get_str(args, "kind")) {
    if (*k == "linear")
      kind = GradientKind::Linear;
    else if (*k == "radial")
      kind = GradientKind::Radial;
    else
      return Err(invalid_params_error(kId, cat("unknown kind ", *k)));
  }
  std::optional<std::vector<GradientStop>> stops;
  if (const Value* v = json_object_get(args, "stops"); v && v->is_array()) {
    stops.emplace();
    for (const Value& e : v->as_array()) {
      const Value* c = e.is_object() ? e.find("color") : nullptr;
      std::optional<Color> color = c ? arg_color(*c) : std::nullopt;
      if (!color) return Err(invalid_params_error(kId, "a stop needs a color"));
      GradientStop stop;
      stop.color = *color;
      stop.offset = percent(e.find("location"), 0);
      stop.opacity = percent(e.find("opacity"), 100);
      stop.midpoint = std::clamp(percent(e.find("midpoint"), 50), 0.13f, 0.87f);
      stops->push_back(stop);
    }
    if (stops->size() < 2) return Err(invalid_params_error(kId, "a gradient needs at least two stops"));
    std::stable_sort(stops->begin(), stops->end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
  }
  const bool reverse = arg_bool(args, "reverse").value_or(false);
  std::optional<double> angle;
  if (const Value* v = json_object_get(args, "angle"); v && v->is_number()) angle = v->as_f64();
  const std::optional<Point> from = arg_point(args, "from");
  const std::optional<Point> to = arg_point(args, "to");
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Value result;
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found) continue;
      const Swatch* base_swatch = find_swatch(doc, found->fill.swatch);
      if (base_swatch && !gradient_of(*base_swatch)) base_swatch = nullptr;
      const Gradient base = base_swatch ? gradient_of(*base_swatch)->gradient : default_gradient();
      Gradient g = base;
      if (kind) g.kind = *kind;
      if (stops) g.stops = *stops;
      if (reverse) {
        std::reverse(g.stops.begin(), g.stops.end());
        for (GradientStop& s : g.stops) s.offset = 1 - s.offset;
      }
      std::string name;
      if (base_swatch && g == base) {
        name = base_swatch->name;
      } else {
        const auto same = std::find_if(doc.swatches.begin(), doc.swatches.end(), [&](const Swatch& s) {
          const SwatchGradient* sg = gradient_of(s);
          return sg && sg->gradient == g;
        });
        if (same != doc.swatches.end()) {
          name = same->name;
        } else {
          name = unique_swatch_name(doc, "Gradient");
          doc.swatches.push_back(Swatch{name, SwatchGradient{g}, false, false, true});
        }
      }
      // Spread coordinates map into the item's own through the inverse of
      // its transform followed by those of the groups around it.
      std::optional<Affine> to_item;
      if (from && to)
        if (auto loc = find_item_location(doc, id))
          to_item = affine_invert(affine_multiply(item_world_transform(doc, *loc), found->xf));
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      item->fill.swatch = name;
      item->fill.tint = 1;
      if (angle) {
        item->fill.gradientAngle = *angle;
        item->fill.gradientVector.reset();
      }
      if (to_item) {
        const Point a = to_item->apply(*from), b = to_item->apply(*to);
        if (std::hypot(b.x - a.x, b.y - a.y) > 0.000001) item->fill.gradientVector = {a.x, a.y, b.x, b.y};
      }
      if (result.is_null()) result = gradient_result_json(name, g);
    }
    return result;
  });
}

}  // namespace pm
