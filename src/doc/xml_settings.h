#pragma once
// The document's XML structure settings: root element, tags, the map from
// paragraph styles to tags and the loaded DTD.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"

namespace pm {

struct XmlTag {
  std::string name;
  std::array<std::uint8_t, 3> color{};

  friend bool operator==(const XmlTag&, const XmlTag&) = default;

  static constexpr std::string_view type_name = "XmlTag";
  template <class V>
  static void fields(V& v) {
    v("name", &XmlTag::name, json::required);
    v("color", &XmlTag::color, json::required);
  }
};

struct XmlSettings {
  std::string root;
  std::vector<XmlTag> tags;
  // A paragraph style's name, then the tag its paragraphs map to.
  std::vector<std::pair<std::string, std::string>> styleMap;
  std::string dtd;  // empty when none is loaded

  bool empty() const { return root.empty() && tags.empty() && styleMap.empty() && dtd.empty(); }
  friend bool operator==(const XmlSettings&, const XmlSettings&) = default;

  static constexpr std::string_view type_name = "XmlSettings";
  template <class V>
  static void fields(V& v) {
    v("root", &XmlSettings::root);
    v("tags", &XmlSettings::tags);
    v("styleMap", &XmlSettings::styleMap);
    v("dtd", &XmlSettings::dtd).when(json::if_not_empty);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::XmlTag)
PM_JSON_EXTERN_RECORD(pm::XmlSettings)
