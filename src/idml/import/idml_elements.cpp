#include "idml/import/idml_elements.h"

#include <algorithm>

#include "base/utf8.h"
#include "idml/idml_names.h"

namespace pm {

const XmlElement* first_child_named(const XmlElement& element, std::string_view name) {
  for (const XmlNode& n : element.children)
    if (const XmlElement* c = n.element(); c && xml_local_name(c->name) == name) return c;
  return nullptr;
}

std::vector<const XmlElement*> children_named(std::span<const XmlNode> children, std::string_view name) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& n : children)
    if (const XmlElement* e = n.element(); e && xml_local_name(e->name) == name) out.push_back(e);
  return out;
}

std::vector<const XmlElement*> master_spread_elements(IdmlElements elements) {
  std::vector<const XmlElement*> out;
  for (const XmlElement& e : elements)
    if (xml_local_name(e.name) == "MasterSpread") out.push_back(&e);
  return out;
}

std::vector<Shared<Item>> import_child_page_items(IdmlImportContext& ctx, std::span<const XmlNode> children,
                                                  const IdmlPageItemReader& read) {
  static constexpr std::array<std::string_view, 6> kPageItems{"Oval",      "Group",     "Polygon",
                                                              "Rectangle", "TextFrame", "GraphicLine"};
  static constexpr std::array<double, 6> kIdentity{1, 0, 0, 1, 0, 0};
  std::vector<Shared<Item>> out;
  for (const XmlNode& n : children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    const std::string_view local = xml_local_name(e->name);
    if (std::find(kPageItems.begin(), kPageItems.end(), local) == kPageItems.end()) continue;
    if (auto item = read(ctx, *e, kIdentity)) out.push_back(share(std::move(*item)));
  }
  return out;
}

void clone_element_children(std::vector<XmlNode>& out, std::span<const XmlNode> children) {
  for (const XmlNode& n : children)
    if (const XmlElement* e = n.element()) out.emplace_back(*e);
}

std::vector<std::string> read_color_group_swatches(std::span<const XmlNode> group_children,
                                                   const IdmlNameMap& swatch_ids) {
  std::vector<std::string> out;
  for (const XmlElement* member : children_named(group_children, "ColorGroupSwatch")) {
    const auto ref = find_xml_attribute(*member, "SwatchItemRef");
    if (!ref) continue;
    if (auto it = swatch_ids.find(std::string(*ref)); it != swatch_ids.end()) out.push_back(it->second);
  }
  return out;
}

std::vector<std::string> color_group_member_refs(IdmlElements elements) {
  std::vector<std::string> out;
  for (const XmlElement& group : elements) {
    if (xml_local_name(group.name) != "ColorGroup") continue;
    for (const XmlElement* member : children_named(group.children, "ColorGroupSwatch"))
      if (const auto ref = find_xml_attribute(*member, "SwatchItemRef")) out.emplace_back(*ref);
  }
  return out;
}

namespace {
template <class Taken>
std::string first_free_name(std::string_view name, Taken&& taken) {
  if (!taken(name)) return std::string(name);
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = std::string(name) + " " + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}
}  // namespace

std::string unique_name_in_list(std::string_view name, std::span<const Swatch> swatches) {
  return first_free_name(name, [&](std::string_view n) {
    return std::any_of(swatches.begin(), swatches.end(), [&](const Swatch& s) { return s.name == n; });
  });
}

std::string unique_name_in_set(std::string_view name, const std::unordered_set<std::string>& names) {
  return first_free_name(name, [&](std::string_view n) { return names.contains(std::string(n)); });
}

std::optional<std::string_view> idml_label_value(const XmlElement& element, std::string_view key) {
  const XmlElement* label = xml_child(element, "Label");
  if (!label) return std::nullopt;
  for (const XmlNode& n : label->children)
    if (const XmlElement* pair = n.element(); pair && xml_local_name(pair->name) == "KeyValuePair")
      if (find_xml_attribute(*pair, "Key") == key) return find_xml_attribute(*pair, "Value");
  return std::nullopt;
}

std::string idml_record_name(const XmlElement& element, std::string name) {
  if (auto value = idml_label_value(element, kIdmlExactNameKey))
    if (auto exact = program_name_from_exact_value(*value)) return std::move(*exact);
  return name;
}

std::string normalize_content_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp == 0xFEFF) {
      // dropped
    } else if (d.cp == '\n' || d.cp == '\r' || d.cp == 0x2029) {
      out += "\u2028";
    } else {
      out.append(text.substr(i, d.size));
    }
    i += d.size;
  }
  return out;
}

}  // namespace pm
