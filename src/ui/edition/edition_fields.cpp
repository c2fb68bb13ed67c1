#include "ui/edition/edition_fields.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/decimal_text.h"
#include "ui/shared/panel_support.h"

namespace pm {

namespace {

void edition_set_field(json::Value& fields, std::string_view key, json::Value value) {
  if (!fields.is_object()) fields = json::Object{};
  fields.as_object().insert_or_assign(std::string(key), std::move(value));
}

const json::Value* edition_find_field(const json::Value& fields, std::string_view key) {
  return fields.is_object() ? fields.find(key) : nullptr;
}

}  // namespace

std::string format_field_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // printf rounds the exact binary value, an exact tie to the even digit.
  const int n = std::snprintf(nullptr, 0, "%.1f", value);
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.1f", value);
  while (text.ends_with('0')) text.pop_back();
  while (text.ends_with('.')) text.pop_back();
  return text;
}

std::string format_display_number(double value, bool french) {
  std::string text = format_field_number(value);
  if (french)
    for (char& c : text)
      if (c == '.') c = ',';
  return text;
}

std::optional<double> read_field_number(const json::Value& fields, std::string_view key) {
  const json::Value* v = edition_find_field(fields, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->as_f64();
  if (!v->is_string()) return std::nullopt;
  std::string_view text = trim_unicode_space(v->as_string());
  while (text.ends_with("mm")) text.remove_suffix(2);
  std::string body(trim_unicode_space(text));
  for (char& c : body)
    if (c == ',') c = '.';
  return parse_decimal_text(body);
}

bool edition_text_field(json::Value& fields, std::string_view key, float width) {
  const json::Value* v = edition_find_field(fields, key);
  std::string text = !v ? std::string() : v->is_string() ? v->as_string() : json::to_compact(*v);
  ImGui::SetNextItemWidth(width);
  const std::string id = "##kv." + std::string(key);
  if (!ImGui::InputText(id.c_str(), &text)) return false;
  edition_set_field(fields, key, json::Value(std::move(text)));
  return true;
}

bool edition_checkbox_field(json::Value& fields, std::string_view key, std::string_view label) {
  const json::Value* v = edition_find_field(fields, key);
  bool on = v && v->is_bool() && v->as_bool();
  const bool changed = ui::checkbox(label, &on).changed;
  props::note_control(cat("##check.", key));  // where tests driving the pointer find it
  if (!changed) return false;
  edition_set_field(fields, key, json::Value(on));
  return true;
}

bool edition_radio_field(json::Value& fields, std::string_view key, std::string_view value,
                         std::string_view label, bool enabled) {
  const json::Value* v = edition_find_field(fields, key);
  const bool selected = v && v->is_string() && v->as_string() == value;
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ui::radio_button(label, selected).clicked;
  ImGui::EndDisabled();
  if (clicked && enabled) edition_set_field(fields, key, json::Value(std::string(value)));
  return clicked && enabled;
}

void edition_section_heading(bool french, std::string_view english) {
  ImGui::Dummy(ImVec2(0, 6));
  ui::TextFormat format;
  format.family = "semibold";
  format.size = 10.5f;
  format.color = IM_COL32(255, 0, 186, 255);
  const ui::GalleyRef g =
      ui::ctx_layout_text(*ImGui::GetCurrentContext(), localize_text(french, english), format);
  ui::galley_label(*g, english);
}

std::string path_display_name(std::string_view path) {
  std::string_view p = path;
  while (p.size() > 1 && p.ends_with('/')) p.remove_suffix(1);
  const std::size_t slash = p.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (last.empty() || last == ".." || last == "/") return utf8::sanitize(path);
  return utf8::sanitize(last);
}

}  // namespace pm
