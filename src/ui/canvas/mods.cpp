#include "ui/canvas/mods.h"

#include <array>
#include <string_view>

#include "base/json/mapping.h"

namespace pm::canvas {

Result<Mods> mods_from_json(const json::Value& value) {
  Mods m;
  const std::array<bool*, 5> flags{&m.shift, &m.alt, &m.cmd, &m.ctrl, &m.space};
  static constexpr std::array<std::string_view, 5> kKeys{"shift", "alt", "cmd", "ctrl", "space"};
  if (value.is_object()) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const json::Value* v = value.find(kKeys[i]);
      if (v == nullptr) continue;
      if (!v->is_bool()) return Err(json::invalid_type(*v, "a boolean"));
      *flags[i] = v->as_bool();
    }
    return m;
  }
  if (value.is_array()) {
    const auto& items = value.as_array();
    if (items.size() > flags.size())
      return Err(json::invalid_length(items.size(), "struct Mods with 5 elements"));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].is_bool()) return Err(json::invalid_type(items[i], "a boolean"));
      *flags[i] = items[i].as_bool();
    }
    return m;
  }
  return Err(json::invalid_type(value, "struct Mods"));
}

}  // namespace pm::canvas
