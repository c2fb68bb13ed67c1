// IDML colours, tints and gradients into the swatch list, and the one place
// where an IDML colour reference becomes a swatch name.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_readers.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

// Elements of this local name that have a "Self"; the others are skipped.
template <class F>
void for_each_with_self(IdmlElements elements, std::string_view local, F&& f) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != local) continue;
    if (auto self = find_xml_attribute(e, "Self")) f(e, std::string(*self));
  }
}

bool is_blank_idml_name(std::optional<std::string_view> name) {
  return !name || name->empty() || *name == "$ID/";
}

// L*a*b* relative to D50 through XYZ to sRGB.
Color idml_lab_color(double l, double a, double b) {
  constexpr double kEpsilon = 0.008856452, kKappa = 903.2963;
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const double y = l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
  const auto xz = [&](double f) { return f * f * f > kEpsilon ? f * f * f : (116 * f - 16) / kKappa; };
  const Rgb3 rgb = xyz_to_srgb(static_cast<float>(xz(fx) * 0.96422), static_cast<float>(y),
                               static_cast<float>(xz(fz) * 0.82521));
  return Rgb{rgb[0], rgb[1], rgb[2]};
}

// The colour of a "Color" element, or none when it has too few values.
std::optional<Color> idml_color_value(const XmlElement& e) {
  const auto v = parse_number_list(find_xml_attribute(e, "ColorValue").value_or(""));
  const std::string_view space = find_xml_attribute(e, "Space").value_or("");
  const auto f = [&](std::size_t i, double scale) { return static_cast<float>(v[i] / scale); };
  if (space == "RGB") {
    if (v.size() < 3) return std::nullopt;
    return Rgb{f(0, 255), f(1, 255), f(2, 255)};
  }
  if (space == "LAB") {
    if (v.size() < 3) return std::nullopt;
    return idml_lab_color(v[0], v[1], v[2]);
  }
  if (v.size() < 4) return std::nullopt;
  return Cmyk{f(0, 100), f(1, 100), f(2, 100), f(3, 100)};
}

long idml_round(float x) { return std::lround(x); }

// The name a hidden colour gets when something refers to it.
std::string hidden_color_name(const Color& c) {
  if (const auto* rgb = std::get_if<Rgb>(&c))
    return cat("R=", idml_round(rgb->r * 255), " G=", idml_round(rgb->g * 255),
               " B=", idml_round(rgb->b * 255));
  if (const auto* cmyk = std::get_if<Cmyk>(&c)) return cmyk_swatch_name(cmyk->c, cmyk->m, cmyk->y, cmyk->k);
  return cat("K=", idml_round(std::get<Gray>(c).k * 100));
}

Color gradient_stop_color(const IdmlImportContext& ctx, const std::vector<PendingSwatch>& pending,
                          std::optional<std::string_view> ref) {
  if (!ref) return Rgb{};
  const std::string id(*ref);
  if (auto it = ctx.hiddenColors.find(id); it != ctx.hiddenColors.end()) return it->second;
  if (id == "Color/Registration") return Cmyk{1, 1, 1, 1};
  if (id == "Color/Black") return Cmyk{0, 0, 0, 1};
  if (id == "Color/Paper") return Rgb{1, 1, 1};
  const auto p =
      std::find_if(pending.begin(), pending.end(), [&](const PendingSwatch& s) { return s.id == id; });
  if (p == pending.end()) return Rgb{};
  if (const auto* c = std::get_if<SwatchColor>(&p->swatch.value)) return c->color;
  if (const auto* t = std::get_if<SwatchTint>(&p->swatch.value)) {
    std::vector<Swatch> all = ctx.swatches;
    for (const PendingSwatch& s : pending) all.push_back(s.swatch);
    return resolve_swatch_color(all, t->base, t->tint).value_or(Rgb{});
  }
  return Rgb{};
}

}  // namespace

void import_colors(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending) {
  for_each_with_self(elements, "Color", [&](const XmlElement& e, const std::string& id) {
    auto color = idml_color_value(e);
    if (!color) return;
    const auto type = find_xml_attribute(e, "Model") == "Spot" ? ColorType::Spot : ColorType::Process;
    if (id == "Color/Registration" || id == "Color/Black") return;
    if (id == "Color/Paper") {
      if (const auto* cmyk = std::get_if<Cmyk>(&*color);
          cmyk && *cmyk == Cmyk{} && idml_label_value(e, kIdmlPaperAsWrittenKey) != "true")
        color = Rgb{1, 1, 1};
      for (Swatch& s : ctx.swatches)
        if (s.name == "[Paper]") s.value = SwatchPaper{*color};
      return;
    }
    std::string name = idml_record_name(e, std::string(find_xml_attribute(e, "Name").value_or("")));
    if (find_xml_attribute(e, "Visible") == "false" || is_blank_idml_name(name) ||
        find_xml_attribute(e, "Model") == "Registration") {
      ctx.hiddenColors.insert_or_assign(id, *color);
      return;
    }
    name = ctx.own_name("swatch", e, std::move(name));
    ctx.swatchIds.insert_or_assign(id, name);
    const bool spelled_out = name.size() >= 2 && (name.starts_with("C=") || name.starts_with("R="));
    pending.push_back({id, Swatch{name, SwatchColor{*color, type}, false, !spelled_out, false}});
  });
}

void import_tints(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending) {
  for_each_with_self(elements, "Tint", [&](const XmlElement& e, const std::string& id) {
    const auto base_ref = find_xml_attribute(e, "BaseColor");
    const std::string base = base_ref ? swatch_ref(ctx, *base_ref) : "[Black]";
    const double percent = xml_attr_f64(e, "TintValue").value_or(100);
    const auto own = find_xml_attribute(e, "Name");
    std::string name = is_blank_idml_name(own)
                           ? cat(base, " ", format_idml_number(percent), "%")
                           : ctx.own_name("swatch", e, idml_record_name(e, std::string(*own)));
    ctx.swatchIds.insert_or_assign(id, name);
    pending.push_back({id, Swatch{std::move(name), SwatchTint{base, static_cast<float>(percent / 100)}, false,
                                  true, false}});
  });
}

void import_gradients(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending) {
  for_each_with_self(elements, "Gradient", [&](const XmlElement& e, const std::string& id) {
    Gradient g;
    for (const XmlElement* s : children_named(e.children, "GradientStop")) {
      GradientStop stop;
      stop.color = gradient_stop_color(ctx, pending, find_xml_attribute(*s, "StopColor"));
      stop.offset = static_cast<float>(xml_attr_f64(*s, "Location").value_or(0) / 100);
      // IDML's midpoint describes the span that ends at a stop; ours, the one
      // that begins at it.
      if (auto mid = xml_attr_f64(*s, "Midpoint"); mid && !g.stops.empty())
        g.stops.back().midpoint = static_cast<float>(*mid / 100);
      g.stops.push_back(std::move(stop));
    }
    g.kind = find_xml_attribute(e, "Type") == "Radial" ? GradientKind::Radial : GradientKind::Linear;
    const auto name = find_xml_attribute(e, "Name");
    if (find_xml_attribute(e, "Visible") == "false" || is_blank_idml_name(name)) {
      ctx.hiddenGradients.insert_or_assign(
          id, Swatch{"Gradient", SwatchGradient{std::move(g)}, false, false, false});
      return;
    }
    std::string own = ctx.own_name("swatch", e, idml_record_name(e, std::string(*name)));
    ctx.swatchIds.insert_or_assign(id, own);
    pending.push_back({id, Swatch{std::move(own), SwatchGradient{std::move(g)}, false, true, false}});
  });
}

void merge_pending_swatches(IdmlImportContext& ctx, IdmlElements elements,
                            std::vector<PendingSwatch> pending) {
  const std::vector<std::string> order = color_group_member_refs(elements);
  if (!order.empty() && pending.size() >= 2) {
    std::unordered_map<std::string_view, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    const auto rank_of = [&](const PendingSwatch& p) {
      auto it = rank.find(p.id);
      return it == rank.end() ? order.size() : it->second;
    };
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const PendingSwatch& a, const PendingSwatch& b) { return rank_of(a) < rank_of(b); });
  }
  std::unordered_set<std::string> in_use;
  for (const Swatch& s : ctx.swatches) in_use.insert(s.name);
  for (PendingSwatch& p : pending) {
    if (in_use.contains(p.swatch.name)) {
      p.swatch.name = unique_name_in_set(p.swatch.name, in_use);
      ctx.swatchIds.insert_or_assign(p.id, p.swatch.name);
    }
    in_use.insert(p.swatch.name);
    ctx.swatches.push_back(std::move(p.swatch));
  }
}

std::string swatch_ref(IdmlImportContext& ctx, std::string_view reference) {
  const std::string ref(reference);
  if (auto it = ctx.swatchIds.find(ref); it != ctx.swatchIds.end()) return it->second;
  if (ref.empty() || ref == "n") return "[None]";
  if (auto it = ctx.hiddenGradients.find(ref); it != ctx.hiddenGradients.end()) {
    Swatch s = std::move(it->second);
    ctx.hiddenGradients.erase(it);
    s.name = unique_name_in_list(s.name, ctx.swatches);
    std::string name = s.name;
    ctx.swatches.push_back(std::move(s));
    ctx.swatchIds.insert_or_assign(ref, name);
    return name;
  }
  if (auto it = ctx.hiddenColors.find(ref); it != ctx.hiddenColors.end()) {
    std::string name = hidden_color_name(it->second);
    if (std::none_of(ctx.swatches.begin(), ctx.swatches.end(),
                     [&](const Swatch& s) { return s.name == name; }))
      ctx.swatches.push_back(Swatch{name, SwatchColor{it->second, ColorType::Process}, false, false, false});
    ctx.swatchIds.insert_or_assign(ref, name);
    return name;
  }
  return "[None]";
}

std::string swatch_ref_of(IdmlImportContext& ctx, const XmlElement& element, std::string_view attribute,
                          std::string_view reference) {
  // Only while the reference is still the None it was written as.
  if (reference == "Swatch/None")
    if (auto kept = idml_label_value(element, cat(kIdmlSwatchKeyPrefix, attribute)))
      if (auto name = program_name_from_exact_value(*kept)) return std::move(*name);
  return swatch_ref(ctx, reference);
}

CellStroke read_idml_cell_stroke(IdmlImportContext& ctx, const XmlElement& element, std::string_view prefix,
                                 CellStroke start) {
  const std::string p(prefix);
  if (auto w = xml_attr_f64(element, p + "StrokeWeight")) start.weight = std::max(*w, 0.0);
  if (auto c = find_xml_attribute(element, p + "StrokeColor"))
    start.color = swatch_ref_of(ctx, element, p + "StrokeColor", *c);
  if (auto t = xml_attr_f64(element, p + "StrokeTint"))
    start.tint = *t < 0 ? 1.0f : static_cast<float>(*t / 100);
  if (auto k = find_xml_attribute(element, p + "StrokeType")) start.kind = stroke_type_from_idml(*k);
  // Only while the word still names the kind kept.
  if (auto kept = idml_label_value(element, cat(kIdmlStrokeKindKeyPrefix, p)))
    if (auto kind = json::read_text<StrokeType>(*kept); kind && kind->index() == start.kind.index())
      start.kind = std::move(*kind);
  return start;
}

Fitting fitting_from_idml(std::optional<std::string_view> word) {
  if (!word || *word == "FillProportionally") return Fitting::FillProportionally;
  if (*word == "Proportionally") return Fitting::FitProportionally;
  if (*word == "ContentToFrame") return Fitting::FitContentToFrame;
  if (*word == "CenterContent") return Fitting::CenterContent;
  return Fitting::None;
}

std::optional<std::string> read_linked_file(std::string_view path) {
  auto bytes = platform::read_regular_file(path_from_utf8(path), platform::kLargeFileLimit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace pm
