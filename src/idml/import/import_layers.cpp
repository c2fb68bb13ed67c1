// Colour groups, layers and footnote options of an IDML package.

#include <algorithm>

#include "base/json/mapping.h"
#include "doc/edit/options_default.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_readers.h"

namespace pm {

void import_color_groups(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "ColorGroup") continue;
    if (find_xml_attribute(e, "IsRootColorGroup") == "true") continue;
    ctx.colorGroups.push_back(ColorGroup{
        ctx.own_name("colour group", e,
                     idml_record_name(e, std::string(find_xml_attribute(e, "Name").value_or("Color Group")))),
        read_color_group_swatches(e.children, ctx.swatchIds)});
  }
}

namespace {

ScreenColor idml_layer_color(const XmlElement& layer, std::size_t index) {
  const ScreenColor fallback = kIdmlUiColors[index % kIdmlUiColors.size()].color;
  const XmlElement* prop = xml_child(layer, "LayerColor");
  if (!prop) return fallback;
  if (find_xml_attribute(*prop, "type") == "list") {
    const auto v = read_list_item_numbers(prop->children, "ListItem");
    if (v.size() != 3) return kIdmlUiColors[0].color;
    ScreenColor c;
    for (std::size_t i = 0; i < 3; ++i) c[i] = static_cast<std::uint8_t>(std::clamp(v[i], 0.0, 255.0));
    return c;
  }
  return ui_color_from_idml(trim_unicode_white_space(xml_text_content(*prop))).value_or(fallback);
}

}  // namespace

void import_layers(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Layer") continue;
    Layer layer;
    layer.id = ctx.next_id();
    layer.color = idml_layer_color(e, ctx.layers.size());
    layer.name = ctx.own_name(
        "layer", e, idml_record_name(e, std::string(find_xml_attribute(e, "Name").value_or("Layer"))));
    layer.visible = find_xml_attribute(e, "Visible") != "false";
    layer.locked = find_xml_attribute(e, "Locked") == "true";
    layer.printable = find_xml_attribute(e, "Printable") != "false";
    layer.showGuides = find_xml_attribute(e, "ShowGuides") != "false";
    layer.suppressWrapWhenHidden = find_xml_attribute(e, "IgnoreWrap") == "true";
    if (auto self = find_xml_attribute(e, "Self"))
      ctx.layerIds.insert_or_assign(std::string(*self), layer.id);
    ctx.layers.push_back(std::move(layer));
  }
  if (ctx.layers.empty()) {
    Layer layer;
    layer.id = ctx.next_id();
    layer.name = "Layer 1";
    layer.color = kIdmlUiColors[0].color;
    ctx.layers.push_back(std::move(layer));
  }
}

namespace {

template <class T, std::size_t N>
T idml_word_or_last(const std::pair<std::string_view, T> (&table)[N], std::string_view word) {
  for (const auto& [w, v] : table)
    if (w == word) return v;
  return table[N - 1].second;
}

void read_footnote_option(IdmlImportContext& ctx, const XmlElement& e, FootnoteOptions& o) {
  const auto text = [&](std::string_view name) -> std::optional<std::string> {
    auto v = xml_attr_owned(e, name);
    if (!v) return std::nullopt;
    return std::string(trim_unicode_white_space(*v));
  };
  if (auto v = xml_attr_f64(e, "StartAt"))
    o.startAt = static_cast<std::uint32_t>(std::clamp(*v, 0.0, 4294967295.0));
  o.prefix = std::string(find_xml_attribute(e, "Prefix").value_or(""));
  o.suffix = std::string(find_xml_attribute(e, "Suffix").value_or(""));
  if (auto v = find_xml_attribute(e, "FootnoteTextStyle")) o.paraStyle = paragraph_style_ref(ctx, *v);
  if (auto v = find_xml_attribute(e, "FootnoteMarkerStyle")) o.refCharStyle = character_style_ref(ctx, *v);
  if (auto v = find_xml_attribute(e, "SeparatorText")) o.separator = std::string(*v);
  o.spaceBetween = xml_attr_f64(e, "SpaceBetween").value_or(0);
  o.spaceBefore = xml_attr_f64(e, "Spacer").value_or(0);
  if (auto v = text("FootnoteFirstBaselineOffset")) {
    static constexpr std::pair<std::string_view, FirstBaseline> kTable[] = {
        {"CapHeight", FirstBaseline::CapHeight},
        {"LeadingOffset", FirstBaseline::Leading},
        {"XHeight", FirstBaseline::XHeight},
        {"FixedHeight", FirstBaseline::Fixed},
        {"", FirstBaseline::Ascent}};
    o.firstBaseline = idml_word_or_last(kTable, *v);
  }
  o.firstBaselineMin = xml_attr_f64(e, "FootnoteMinimumFirstBaselineOffset").value_or(0);
  o.spanColumns = xml_attr_bool(e, "EnableStraddling").value_or(false);
  o.rule.on = xml_attr_bool(e, "RuleOn").value_or(true);
  o.rule.weight = xml_attr_f64(e, "RuleLineWeight").value_or(1);
  o.rule.tint = static_cast<float>(std::clamp(xml_attr_f64(e, "RuleTint").value_or(100) / 100, 0.0, 1.0));
  o.rule.leftIndent = xml_attr_f64(e, "RuleLeftIndent").value_or(0);
  o.rule.width = xml_attr_f64(e, "RuleWidth").value_or(72);
  o.rule.offset = xml_attr_f64(e, "RuleOffset").value_or(0);
  if (auto v = text("RuleColor")) o.rule.color = swatch_ref_of(ctx, e, "RuleColor", *v);
  if (auto v = text("FootnoteNumberingStyle")) o.style = number_style_from_idml(*v);
  if (auto v = text("RestartNumbering")) {
    static constexpr std::pair<std::string_view, NoteRestart> kTable[] = {
        {"PageRestart", NoteRestart::Page},
        {"SpreadRestart", NoteRestart::Spread},
        {"SectionRestart", NoteRestart::Section},
        {"", NoteRestart::Never}};
    o.restart = idml_word_or_last(kTable, *v);
  }
  if (auto v = text("ShowPrefixSuffix")) {
    static constexpr std::pair<std::string_view, AffixIn> kTable[] = {
        {"PrefixSuffixReference", AffixIn::Reference},
        {"PrefixSuffixMarker", AffixIn::Text},
        {"PrefixSuffixBoth", AffixIn::Both},
        {"", AffixIn::None}};
    o.affixIn = idml_word_or_last(kTable, *v);
  }
  if (auto v = text("MarkerPositioning")) {
    static constexpr std::pair<std::string_view, Position> kTable[] = {
        {"SuperscriptMarker", Position::Superscript},
        {"SubscriptMarker", Position::Subscript},
        {"", Position::Normal}};
    o.refPosition = idml_word_or_last(kTable, *v);
  }
  // An OpenType position, while the word is still the one its writer gives it.
  if (auto kept = idml_label_value(e, kIdmlRefPositionKey))
    if (auto position = json::read_text<Position>(*kept)) {
      const Position written = *position == Position::OtSuperscript ? Position::Superscript
                               : *position == Position::OtSubscript ? Position::Subscript
                                                                    : Position::Normal;
      if (written == o.refPosition && written != *position) o.refPosition = *position;
    }
}

}  // namespace

void import_footnote_options(IdmlImportContext& ctx, IdmlElements elements) {
  const auto it = std::find_if(elements.begin(), elements.end(), [](const XmlElement& e) {
    return xml_local_name(e.name) == "FootnoteOption";
  });
  if (it == elements.end()) return;
  FootnoteOptions o = footnote_options_default();
  read_footnote_option(ctx, *it, o);
  ctx.footnoteOptions = std::move(o);
}

}  // namespace pm
