#pragma once
// A document layer. The document lists its layers frontmost first; items
// name their layer by id.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/id.h"
#include "base/json/mapping.h"

namespace pm {

struct Layer {
  Id id = 0;
  std::string name;
  std::array<std::uint8_t, 3> color{};
  bool visible = true;
  bool locked = false;
  bool printable = true;
  bool showGuides = true;
  // Text wrap of the layer's items is ignored while the layer is hidden.
  bool suppressWrapWhenHidden = false;

  friend bool operator==(const Layer&, const Layer&) = default;

  static constexpr std::string_view type_name = "Layer";
  template <class V>
  static void fields(V& v) {
    v("id", &Layer::id, json::required);
    v("name", &Layer::name, json::required);
    v("color", &Layer::color, json::required);
    v("visible", &Layer::visible);
    v("locked", &Layer::locked);
    v("printable", &Layer::printable);
    v("showGuides", &Layer::showGuides);
    v("suppressWrapWhenHidden", &Layer::suppressWrapWhenHidden);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Layer)
