#include "ui/shared/list_builders.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "color/convert.h"
#include "color/gradient.h"
#include "doc/styles.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "fonts/font_lists.h"
#include "fonts/text.h"
#include "ui/state/action_table.h"

namespace pm {

bool shortcut_row_matches(const ShortcutRow& row, std::string_view search) {
  if (search.empty()) return true;
  return fonttext::lower(row.title).find(search) != std::string::npos ||
         fonttext::lower(row.id).find(search) != std::string::npos;
}

std::vector<ShortcutRow> shortcut_rows_from_commands(std::span<const CommandSpec> commands,
                                                     std::string_view search) {
  std::vector<ShortcutRow> rows;
  for (const CommandSpec& c : commands) {
    if (!c.shortcut && c.menu.empty()) continue;
    ShortcutRow row{std::string(c.id), std::string(c.title), {}};
    for (std::size_t i = 0; i < c.menu.size(); ++i) {
      if (i > 0) row.path += " \u203a ";
      row.path += c.menu[i];
    }
    if (shortcut_row_matches(row, search)) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ShortcutRow> shortcut_rows_from_actions(std::span<const UiActionInfo> actions,
                                                    std::string_view search) {
  std::vector<ShortcutRow> rows;
  for (const UiActionInfo& a : actions) {
    ShortcutRow row{std::string(a.id), std::string(a.title), {}};
    if (shortcut_row_matches(row, search)) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> shortcut_pairs(std::span<const std::string_view> action_ids,
                                                                std::span<const CommandSpec> commands,
                                                                const ShortcutLookup& shortcut_for) {
  std::vector<std::pair<std::string, std::string>> pairs;
  auto add = [&](std::string_view id) {
    if (std::optional<std::string> s = shortcut_for(id)) pairs.emplace_back(std::string(id), std::move(*s));
  };
  for (std::string_view id : action_ids) add(id);
  for (const CommandSpec& c : commands) add(c.id);
  return pairs;
}

std::string ui_face_key(const UiFaceName& face) { return "pressmere-ui-" + face.family + "-" + face.style; }

std::optional<std::string> next_unregistered_face_key(std::span<const UiFaceName> faces,
                                                      std::size_t& position, std::set<std::string>& taken) {
  return next_unregistered_face_key(faces, {}, position, taken);
}

std::optional<std::string> next_unregistered_face_key(std::span<const UiFaceName> first,
                                                      std::span<const UiFaceName> second,
                                                      std::size_t& position, std::set<std::string>& taken) {
  while (position < first.size() + second.size()) {
    const UiFaceName& face = position < first.size() ? first[position] : second[position - first.size()];
    ++position;
    std::string key = ui_face_key(face);
    if (taken.insert(key).second) return key;
  }
  return std::nullopt;
}

std::vector<std::string_view> font_family_display_names(std::span<const FontMenuEntry> families,
                                                        bool names_in_english) {
  std::vector<std::string_view> out;
  out.reserve(families.size());
  for (const FontMenuEntry& f : families)
    out.push_back(names_in_english || !f.localized_family ? std::string_view(f.family)
                                                          : std::string_view(*f.localized_family));
  return out;
}

std::vector<std::string> based_on_style_names(std::span<const ParagraphStyle> styles,
                                              std::string_view edited) {
  std::vector<std::string> out;
  for (const ParagraphStyle& s : styles)
    if (s.name != edited) out.push_back(s.name);
  return out;
}

namespace {

json::Value percent(float fraction) {
  const double v = double(fraction) * 100;
  if (!std::isfinite(v)) return json::Value();
  return json::Value(v);
}

std::string hex_color(const Color& color) {
  const Rgb3 rgb = color_to_srgb(color);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (float channel : rgb) {
    const float c = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    const int byte = std::clamp(int(std::round(double(c) * 255)), 0, 255);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace

json::Value gradient_stops_to_json(std::span<const GradientStop> stops) {
  json::Array out;
  for (const GradientStop& s : stops) {
    json::Object o;
    o.emplace("location", percent(s.offset));
    o.emplace("color", json::Value(hex_color(s.color)));
    o.emplace("opacity", percent(s.opacity));
    o.emplace("midpoint", percent(s.midpoint));
    out.push_back(json::Value(std::move(o)));
  }
  return json::Value(std::move(out));
}

void sanitize_list_label(std::string_view text, std::string& out) {
  for (auto [offset, cp] : utf8::chars(text)) {
    const bool blank = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xE000 && cp <= 0xF8FF);
    utf8::append(out, blank ? U' ' : cp);
  }
}

json::Value automation_document_list(std::span<const DocSlot> slots) {
  json::Array out;
  for (const DocSlot& slot : slots) {
    json::Object o;
    o.emplace("title", json::Value(document_name(slot)));
    o.emplace("dirty", json::Value(slot.document != slot.saved));
    out.push_back(json::Value(std::move(o)));
  }
  return json::Value(std::move(out));
}

std::vector<std::string> path_texts(std::span<const std::filesystem::path> paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const std::filesystem::path& p : paths) out.push_back(utf8_from_path(p));
  return out;
}

}  // namespace pm
