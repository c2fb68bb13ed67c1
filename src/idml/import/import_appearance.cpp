// How a page item looks: object style, fill, stroke, corners, opacity and
// blend mode, the transparency effects and text wrap.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/strings.h"
#include "doc/effects.h"
#include "doc/enums.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"
#include "idml/lib/corner_names.h"

namespace pm {

namespace {

// The model names blend modes as IDML does; an unknown word is Normal.
BlendMode blend_mode_from_idml(std::string_view word) {
  const auto& names = json::EnumInfo<BlendMode>::wire;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == word) return static_cast<BlendMode>(i);
  return BlendMode::Normal;
}

WrapMode wrap_mode_from_idml(std::string_view word) {
  if (word == "BoundingBoxTextWrap") return WrapMode::BoundingBox;
  if (word == "Contour") return WrapMode::Contour;
  if (word == "JumpObjectTextWrap") return WrapMode::JumpObject;
  if (word == "NextColumnTextWrap") return WrapMode::JumpToNextColumn;
  return WrapMode::None;
}

void read_item_fill(IdmlImportContext& ctx, const XmlElement& e, Fill& fill) {
  if (auto color = object_style_attribute(ctx, e.attributes, "FillColor"))
    fill.swatch = swatch_ref_of(ctx, e, "FillColor", *color);
  if (auto tint = object_style_attribute(ctx, e.attributes, "FillTint"))
    if (auto v = parse_idml_f64(*tint)) fill.tint = idml_percent_tint(*v);
  fill.overprint = object_style_attribute(ctx, e.attributes, "OverprintFill") == "true";
  const auto angle = xml_attr_f64(e, "GradientFillAngle");
  if (angle && *angle != 0) fill.gradientAngle = *angle;
  const auto start = find_xml_attribute(e, "GradientFillStart");
  const std::vector<double> s = start ? parse_number_list(*start) : std::vector<double>{};
  const auto length = xml_attr_f64(e, "GradientFillLength");
  if (s.size() == 2 && length && *length > 0) {
    const double theta = angle.value_or(0) * 0.017453292519943295;
    // The model's y axis points down: a positive angle turns the vector up the page.
    const std::array<double, 4> v{s[0], s[1], s[0] + *length * std::cos(theta),
                                  s[1] - *length * std::sin(theta)};
    if (ctx.fits({v[2], v[3]})) fill.gradientVector = v;
  }
}

void read_item_corners(const XmlElement& e, Item& item) {
  const std::array<std::string_view, 4> names = corner_names_for_path(item.path);
  const bool per_corner = std::any_of(names.begin(), names.end(), [&](std::string_view n) {
    return find_xml_attribute(e, cat(n, "CornerOption")).has_value();
  });
  std::optional<std::string_view> shared_option;
  double shared_radius = 0;
  if (!per_corner) {
    shared_option = find_xml_attribute(e, "CornerOption");
    shared_radius = xml_attr_f64(e, "CornerRadius").value_or(0);
  }
  CornerOptions corners;
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto option = find_xml_attribute(e, cat(names[i], "CornerOption"));
    const auto text = option ? option : shared_option;
    Corner& c = corners.corners[i];
    c.shape = text ? corner_shape_from_idml(*text) : CornerShape::None;
    c.size = xml_attr_f64(e, cat(names[i], "CornerRadius")).value_or(shared_radius);
    any |= c.shape != CornerShape::None && c.size > 0;
  }
  if (any) item.corners = corners;
}

// IDML gives a shadow as offsets; the model as an angle and a distance.
DropShadow read_drop_shadow(IdmlImportContext& ctx, const XmlElement& s) {
  DropShadow d;
  const double x = xml_attr_f64(s, "XOffset").value_or(4.95);
  const double y = xml_attr_f64(s, "YOffset").value_or(4.95);
  if (auto color = find_xml_attribute(s, "EffectColor"))
    d.color = swatch_ref_of(ctx, s, "EffectColor", *color);
  if (auto opacity = xml_attr_f64(s, "Opacity"))
    d.opacity = static_cast<float>(std::clamp(*opacity / 100, 0.0, 1.0));
  if (x == 0 && y == 0) {
    d.angle = 135;
  } else {
    d.angle = std::atan2(y, -x) * 57.29577951308232;
    if (d.angle < 0) d.angle += 360;
  }
  d.distance = std::hypot(x, y);  // x * x overflows first
  d.size = xml_attr_f64(s, "Size").value_or(5);
  d.spread = xml_attr_f64(s, "Spread").value_or(0);
  d.on = true;
  d.globalLight = false;
  return d;
}

// The other effects: IDML switches each on with "Applied"; what an applied
// one leaves out keeps the model's default. Opacities are percentages.
const XmlElement* applied_effect(const XmlElement& t, std::string_view name) {
  const XmlElement* e = first_child_named(t, name);
  return e && find_xml_attribute(*e, "Applied") == "true" ? e : nullptr;
}

void effect_number(const XmlElement& e, std::string_view name, double& field) {
  if (auto v = xml_attr_f64(e, name)) field = *v;
}

void effect_opacity(const XmlElement& e, std::string_view name, float& field) {
  if (auto v = xml_attr_f64(e, name)) field = static_cast<float>(std::clamp(*v / 100, 0.0, 1.0));
}

void effect_color(IdmlImportContext& ctx, const XmlElement& e, std::string_view name, std::string& field) {
  if (auto color = find_xml_attribute(e, name)) field = swatch_ref(ctx, *color);
}

void effect_flag(const XmlElement& e, std::string_view name, bool& field) {
  if (auto v = xml_attr_bool(e, name)) field = *v;
}

void read_other_effects(IdmlImportContext& ctx, const XmlElement& t, Effects& fx) {
  if (const XmlElement* e = applied_effect(t, "InnerShadowSetting")) {
    InnerShadow& s = fx.innerShadow;
    s.on = true;
    effect_color(ctx, *e, "EffectColor", s.color);
    effect_opacity(*e, "Opacity", s.opacity);
    effect_number(*e, "Angle", s.angle);
    effect_flag(*e, "UseGlobalLight", s.globalLight);
    effect_number(*e, "Distance", s.distance);
    effect_number(*e, "Size", s.size);
    effect_number(*e, "ChokeAmount", s.choke);
  }
  if (const XmlElement* e = applied_effect(t, "OuterGlowSetting")) {
    OuterGlow& g = fx.outerGlow;
    g.on = true;
    effect_color(ctx, *e, "EffectColor", g.color);
    effect_opacity(*e, "Opacity", g.opacity);
    effect_number(*e, "Size", g.size);
    effect_number(*e, "Spread", g.spread);
  }
  if (const XmlElement* e = applied_effect(t, "InnerGlowSetting")) {
    InnerGlow& g = fx.innerGlow;
    g.on = true;
    effect_color(ctx, *e, "EffectColor", g.color);
    effect_opacity(*e, "Opacity", g.opacity);
    effect_number(*e, "Size", g.size);
    effect_number(*e, "Spread", g.choke);
    g.center = find_xml_attribute(*e, "Source") == "CenterSourced";
  }
  if (const XmlElement* e = applied_effect(t, "BevelAndEmbossSetting")) {
    Bevel& b = fx.bevel;
    b.on = true;
    effect_number(*e, "Size", b.size);
    effect_number(*e, "Depth", b.depth);
    effect_number(*e, "Angle", b.angle);
    effect_flag(*e, "UseGlobalLight", b.globalLight);
    effect_color(ctx, *e, "HighlightColor", b.highlight);
    effect_opacity(*e, "HighlightOpacity", b.highlightOpacity);
    effect_color(ctx, *e, "ShadowColor", b.shadow);
    effect_opacity(*e, "ShadowOpacity", b.shadowOpacity);
  }
  if (const XmlElement* e = applied_effect(t, "SatinSetting")) {
    Satin& s = fx.satin;
    s.on = true;
    effect_color(ctx, *e, "EffectColor", s.color);
    effect_opacity(*e, "Opacity", s.opacity);
    effect_number(*e, "Angle", s.angle);
    effect_number(*e, "Distance", s.distance);
    effect_number(*e, "Size", s.size);
    effect_flag(*e, "InvertEffect", s.invert);
  }
  if (const XmlElement* e = applied_effect(t, "DirectionalFeatherSetting")) {
    DirectionalFeather& d = fx.directionalFeather;
    d.on = true;
    static constexpr std::array<std::string_view, 4> kSides{"TopWidth", "LeftWidth", "BottomWidth",
                                                            "RightWidth"};
    for (std::size_t i = 0; i < 4; ++i) {
      effect_number(*e, kSides[i], d.widths[i]);
      d.widths[i] = std::max(d.widths[i], 0.0);
    }
  }
  if (const XmlElement* e = applied_effect(t, "GradientFeatherSetting")) {
    GradientFeather& g = fx.gradientFeather;
    g.on = true;
    g.radial = find_xml_attribute(*e, "Type") == "Radial";
    effect_number(*e, "Angle", g.angle);
    // The ramp's opacity at its ends: the first and the last stop.
    const auto stops = children_named(e->children, "OpacityGradientStop");
    if (!stops.empty()) {
      effect_opacity(*stops.front(), "Opacity", g.start);
      effect_opacity(*stops.back(), "Opacity", g.end);
    }
    const auto start = find_xml_attribute(*e, "GradientStart");
    const std::vector<double> p = start ? parse_number_list(*start) : std::vector<double>{};
    const auto length = xml_attr_f64(*e, "Length");
    if (p.size() == 2 && length && *length > 0) {
      const double theta = g.angle * 0.017453292519943295;
      const std::array<double, 4> v{p[0], p[1], p[0] + *length * std::cos(theta),
                                    p[1] - *length * std::sin(theta)};
      if (ctx.fits({v[2], v[3]})) g.vector = v;
    }
  }
}

void read_item_transparency(IdmlImportContext& ctx, const XmlElement& e, Item& item) {
  const XmlElement* t = first_child_named(e, "TransparencySetting");
  if (!t) return;
  if (const XmlElement* b = first_child_named(*t, "BlendingSetting")) {
    if (auto v = xml_attr_f64(*b, "Opacity"))
      item.opacity = static_cast<float>(std::clamp(*v / 100.0, 0.0, 1.0));
    if (auto mode = find_xml_attribute(*b, "BlendMode")) item.blend = blend_mode_from_idml(*mode);
  }
  if (const XmlElement* s = first_child_named(*t, "DropShadowSetting");
      s && find_xml_attribute(*s, "Mode") == "Drop")
    item.effects.dropShadow = read_drop_shadow(ctx, *s);
  if (const XmlElement* f = first_child_named(*t, "FeatherSetting")) {
    const auto mode = find_xml_attribute(*f, "Mode");
    if (mode && *mode != "None") item.effects.feather = xml_attr_f64(*f, "Width").value_or(9);
  }
  read_other_effects(ctx, *t, item.effects);
}

TextWrap read_text_wrap(IdmlImportContext& ctx, const XmlElement& p) {
  TextWrap w;
  w.mode = wrap_mode_from_idml(find_xml_attribute(p, "TextWrapMode").value_or(""));
  w.invert = find_xml_attribute(p, "Inverse") == "true";
  w.side = wrap_side_from_idml(find_xml_attribute(p, "TextWrapSide").value_or("BothSides"));
  if (const XmlElement* o = xml_child(p, "TextWrapOffset")) {
    static constexpr std::array<std::string_view, 4> kSides{"Top", "Left", "Bottom", "Right"};
    for (std::size_t i = 0; i < 4; ++i) w.offsets[i] = xml_attr_f64(*o, kSides[i]).value_or(0);
    if (!ctx.fits({w.offsets[0] + w.offsets[2], w.offsets[1] + w.offsets[3]})) w.offsets = {};
  }
  return w;
}

}  // namespace

float idml_percent_tint(double percent) {
  return percent < 0 ? 1.0f : static_cast<float>(std::min(percent / 100, 1.0));
}

std::string object_style_ref(const IdmlImportContext& ctx, std::string_view reference) {
  if (!ctx.objectStyleNames.empty())
    if (auto found = ctx.objectStyleNames.find(std::string(reference)); found != ctx.objectStyleNames.end())
      return found->second;
  if (reference.starts_with("ObjectStyle/")) reference.remove_prefix(12);
  return program_name_from_idml(kIdmlObjectStyleNames, unescape_idml_name(reference));
}

void read_item_appearance(IdmlImportContext& ctx, const XmlElement& e, Item& item, bool group) {
  const auto style = find_xml_attribute(e, "AppliedObjectStyle");
  item.objectStyle = style ? object_style_ref(ctx, *style) : "[None]";
  if (!group) {
    read_item_fill(ctx, e, item.fill);
    item.stroke = read_idml_stroke(ctx, e.attributes, true);
    for (auto [attribute, name] :
         {std::pair{"StrokeColor", &item.stroke.swatch}, {"GapColor", &item.stroke.gapSwatch}})
      if (auto given = object_style_attribute(ctx, e.attributes, attribute); given == "Swatch/None")
        *name = swatch_ref_of(ctx, e, attribute, *given);
    if (!(item.stroke.weight > 0)) {
      item.stroke.swatch = "[None]";
      item.stroke.weight = 1;
    }
    // The dash may also come as a list of the item's properties.
    if (auto* dashed = std::get_if<StrokeDashed>(&item.stroke.type); dashed && dashed->pattern.empty())
      if (const XmlElement* list = xml_child(e, "StrokeDashAndGap"))
        for (double length : read_list_item_numbers(list->children, "ListItem"))
          dashed->pattern.push_back(std::max(length, 0.0));
  }
  read_item_corners(e, item);
  read_item_transparency(ctx, e, item);
  if (const XmlElement* wrap = first_child_named(e, "TextWrapPreference"))
    item.wrap = read_text_wrap(ctx, *wrap);
}

}  // namespace pm
