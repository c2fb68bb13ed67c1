// Stroke styles and inks of an IDML package, the stroke reader with its
// object-style fallback, and the style-reference resolvers.

#include <algorithm>
#include <variant>

#include "base/strings.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_readers.h"

namespace pm {

void import_stroke_styles(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    const std::string_view local = xml_local_name(e.name);
    if (local != "DashedStrokeStyle" && local != "DottedStrokeStyle" && local != "StripedStrokeStyle")
      continue;
    const auto name = find_xml_attribute(e, "Name");
    if (!find_xml_attribute(e, "Self") || !name) continue;
    StrokeType type;
    if (local == "DashedStrokeStyle") {
      type = StrokeDashed{parse_number_list(find_xml_attribute(e, "DashArray").value_or(""))};
    } else if (local == "DottedStrokeStyle") {
      type = StrokeDotted{};
    } else {
      // IDML gives each stripe's start and end in percent of the weight.
      const auto edges = parse_number_list(find_xml_attribute(e, "StripeArray").value_or(""));
      StrokeStripes stripes;
      for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
        stripes.bands.emplace_back(edges[i] / 100, (edges[i + 1] - edges[i]) / 100);
      type = std::move(stripes);
    }
    ctx.strokeStyles.push_back(StrokeStyleDef{
        ctx.own_name("stroke style", e, idml_record_name(e, std::string(*name))), std::move(type)});
  }
}

void import_inks(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Ink") continue;
    const auto name = find_xml_attribute(e, "Name");
    if (!name || name->starts_with("$ID/")) continue;
    if (*name == "Process Cyan" || *name == "Process Magenta" || *name == "Process Yellow" ||
        *name == "Process Black")
      continue;
    ctx.inkNames.emplace_back(*name);
    if (find_xml_attribute(e, "ConvertToProcess") == "true") ctx.inks.toProcess.emplace_back(*name);
    const auto alias = find_xml_attribute(e, "AliasInkName");
    if (alias && !alias->empty() && *alias != *name && !alias->starts_with("$ID/"))
      ctx.inks.aliases.emplace_back(std::string(*name), std::string(*alias));
  }
}

std::optional<std::string> object_style_attribute(const IdmlImportContext& ctx,
                                                  const XmlAttributes& attributes, std::string_view name) {
  if (auto v = find_xml_attribute(attributes, name)) return std::string(*v);
  const auto applied = find_xml_attribute(attributes, "AppliedObjectStyle");
  if (!applied) return std::nullopt;
  std::string id(*applied);
  for (int i = 0; i < 16; ++i) {
    const auto it = ctx.objectStyleElements.find(id);
    if (it == ctx.objectStyleElements.end()) return std::nullopt;
    if (auto v = find_xml_attribute(it->second, name)) return std::string(*v);
    auto based_on = xml_attr_owned(it->second, "BasedOn");
    if (!based_on) return std::nullopt;
    id = based_on->starts_with("ObjectStyle/") ? std::move(*based_on)
                                               : "ObjectStyle/" + escape_idml_name_part(*based_on);
  }
  return std::nullopt;
}

Stroke read_idml_stroke(IdmlImportContext& ctx, const XmlAttributes& attributes, bool useObjectStyles) {
  const auto get = [&](std::string_view name) -> std::optional<std::string> {
    if (useObjectStyles) return object_style_attribute(ctx, attributes, name);
    if (auto v = find_xml_attribute(attributes, name)) return std::string(*v);
    return std::nullopt;
  };
  const auto number = [&](std::string_view name) -> std::optional<double> {
    auto v = get(name);
    return v ? parse_idml_f64(*v) : std::nullopt;
  };
  Stroke s = no_stroke();
  if (auto v = get("StrokeColor")) s.swatch = swatch_ref(ctx, *v);
  if (auto v = number("StrokeWeight")) s.weight = *v;
  if (auto v = number("StrokeTint")) s.tint = idml_percent_tint(*v);
  if (auto v = get("StrokeType")) s.type = stroke_type_from_idml(*v);
  // A custom dash is the item's own "dash gap dash gap …"; without one the
  // dashed kind draws its default dash.
  if (auto* dashed = std::get_if<StrokeDashed>(&s.type))
    if (auto v = get("StrokeDashAndGap"))
      for (double length : parse_number_list(*v)) dashed->pattern.push_back(std::max(length, 0.0));
  if (auto v = get("StrokeAlignment"))
    s.align = *v == "InsideAlignment"    ? StrokeAlign::Inside
              : *v == "OutsideAlignment" ? StrokeAlign::Outside
                                         : StrokeAlign::Center;
  if (auto v = get("EndCap"))
    s.cap = *v == "RoundEndCap" ? Cap::Round : *v == "ProjectingEndCap" ? Cap::Projecting : Cap::Butt;
  if (auto v = get("EndJoin"))
    s.join = *v == "RoundEndJoin" ? Join::Round : *v == "BevelEndJoin" ? Join::Bevel : Join::Miter;
  if (auto v = number("MiterLimit")) s.miterLimit = *v;
  if (auto v = get("LeftLineEnd")) s.start = arrowhead_from_idml(*v);
  if (auto v = get("RightLineEnd")) s.end = arrowhead_from_idml(*v);
  if (auto v = get("GapColor")) s.gapSwatch = swatch_ref(ctx, *v);
  if (auto v = number("GapTint")) s.gapTint = idml_percent_tint(*v);
  if (auto v = get("OverprintStroke")) s.overprint = *v == "true";
  if (auto v = get("OverprintGap")) s.gapOverprint = *v == "true";
  return s;
}

namespace {
std::string idml_style_ref(const IdmlNameMap& names, std::string_view reference, std::string_view prefix,
                           IdmlNameTable table) {
  if (auto it = names.find(std::string(reference)); it != names.end()) return it->second;
  while (reference.starts_with(prefix)) reference.remove_prefix(prefix.size());
  return program_name_from_idml(table, unescape_idml_name(reference));
}
}  // namespace

std::string character_style_ref(const IdmlImportContext& ctx, std::string_view reference) {
  return idml_style_ref(ctx.characterStyleNames, reference, "CharacterStyle/", kIdmlCharacterStyleNames);
}

std::string paragraph_style_ref(const IdmlImportContext& ctx, std::string_view reference) {
  return idml_style_ref(ctx.paragraphStyleNames, reference, "ParagraphStyle/", kIdmlParagraphStyleNames);
}

}  // namespace pm
