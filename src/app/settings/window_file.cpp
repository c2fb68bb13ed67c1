#include "app/settings/window_file.h"

#include <cmath>

#include "base/json/value.h"
#include "base/json/writer.h"

namespace pm {

namespace {

// A whole number that fits an int: screens are far smaller.
std::optional<int> window_file_int(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  if (!m || !m->is_number()) return std::nullopt;
  const double d = m->as_f64();
  if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 1'000'000) return std::nullopt;
  return int(d);
}

}  // namespace

std::optional<ui::WindowPlace> read_window_place(std::string_view bytes) {
  auto parsed = json::parse(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const std::optional<int> x = window_file_int(*parsed, "x"), y = window_file_int(*parsed, "y");
  const std::optional<int> w = window_file_int(*parsed, "width"), h = window_file_int(*parsed, "height");
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  ui::WindowPlace place{*x, *y, *w, *h, false};
  if (const json::Value* m = parsed->find("maximized")) {
    if (!m->is_bool()) return std::nullopt;
    place.maximized = m->as_bool();
  }
  return place;
}

std::string write_window_place(const ui::WindowPlace& place) {
  json::Object o;
  o.insert_or_assign("x", json::Value(place.x));
  o.insert_or_assign("y", json::Value(place.y));
  o.insert_or_assign("width", json::Value(place.width));
  o.insert_or_assign("height", json::Value(place.height));
  o.insert_or_assign("maximized", json::Value(place.maximized));
  return json::to_pretty(json::Value(std::move(o)));
}

std::vector<std::string> window_place_keys() {
  std::vector<std::string> keys;
  const auto written = json::parse(write_window_place(ui::WindowPlace{}));
  if (written && written->is_object())
    for (const auto& [key, value] : written->as_object()) keys.push_back(key);
  return keys;
}

}  // namespace pm
