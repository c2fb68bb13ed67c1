#include "idml/idml_cjk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pm {

namespace {

// Fraction dropped, clamped to the 16-bit range; absent gives 0.
std::int16_t idml_i16(std::optional<double> v) {
  if (!v) return 0;
  return static_cast<std::int16_t>(std::clamp(std::trunc(*v), -32768.0, 32767.0));
}

template <class F>
void for_each_entry(std::span<const XmlNode> children, std::string_view entry, F&& f) {
  for (const XmlNode& n : children)
    if (const XmlElement* e = n.element(); e && xml_local_name(e->name) == entry) f(*e);
}

}  // namespace

std::vector<MojikumiAki> read_mojikumi_overrides(std::span<const XmlNode> children, std::string_view entry) {
  std::vector<MojikumiAki> out;
  for_each_entry(children, entry, [&](const XmlElement& e) {
    MojikumiAki a;
    a.targetClass = idml_i16(xml_attr_f64(e, "TargetMojikumiClass"));
    a.sideClass = idml_i16(xml_attr_f64(e, "SideMojikumiClass"));
    a.after = xml_attr_bool(e, "SideIsAfterTarget").value_or(false);
    a.minimum = xml_attr_f64(e, "Minimum").value_or(0.0);
    a.desired = xml_attr_f64(e, "Desired").value_or(0.0);
    a.maximum = xml_attr_f64(e, "Maximum").value_or(0.0);
    a.priority = idml_i16(xml_attr_f64(e, "CompressionPriority"));
    a.doesNotFloat = xml_attr_bool(e, "AkiDoesNotFloat").value_or(false);
    out.push_back(a);
  });
  return out;
}

std::vector<CompositeFontEntry> read_composite_font_entries(std::span<const XmlNode> children,
                                                            std::string_view entry) {
  std::vector<CompositeFontEntry> out;
  for_each_entry(children, entry, [&](const XmlElement& e) {
    CompositeFontEntry c;
    c.name = find_xml_attribute(e, "Name").value_or("");
    c.characters = find_xml_attribute(e, "CustomCharacters").value_or("");
    c.family = xml_attr_owned(e, "AppliedFont").value_or("");
    std::string_view style = find_xml_attribute(e, "FontStyle").value_or("Regular");
    while (style.starts_with("$ID/")) style.remove_prefix(4);
    c.style = std::string(style);
    c.relativeSize = xml_attr_f64(e, "RelativeSize").value_or(100.0) / 100;
    c.horizontalScale = xml_attr_f64(e, "HorizontalScale").value_or(100.0) / 100;
    c.verticalScale = xml_attr_f64(e, "VerticalScale").value_or(100.0) / 100;
    c.baselineShift = xml_attr_f64(e, "BaselineShift").value_or(0.0) / 100;
    c.scaleOption = xml_attr_bool(e, "ScaleOption").value_or(true);
    out.push_back(std::move(c));
  });
  return out;
}

std::optional<std::string> kenten_character_for_kind(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {"None", ""},
      {"KentenSesameDot", "\uFE45"},
      {"KentenWhiteSesameDot", "\uFE46"},
      {"KentenFisheye", "\u25C9"},
      {"KentenBlackCircle", "\u25CF"},
      {"KentenWhiteCircle", "\u25CB"},
      {"KentenBlackTriangle", "\u25B2"},
      {"KentenWhiteTriangle", "\u25B3"},
      {"KentenBlackBullseye", "\u25C9"},
      {"KentenWhiteBullseye", "\u25CE"},
  };
  for (const auto& [k, mark] : kMarks)
    if (k == kind) return std::string(mark);
  return std::nullopt;
}

}  // namespace pm
