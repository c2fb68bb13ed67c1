#include "ui/canvas/overlays/action_support_ops.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/xref_ops.h"
#include "geom/units.h"
#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

namespace {

Shared<Item> first_selected(const Document& doc, const Selection& selection) {
  return selection.items.empty() ? nullptr : item_by_id(doc, selection.items.front());
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<Id> selected_story(const Document& doc, const Selection& selection) {
  if (selection.text) return selection.text->ref.story;
  for (Id id : selection.items)
    if (Shared<Item> item = item_by_id(doc, id))
      if (const auto* tf = std::get_if<TextFrame>(&item->content)) return tf->story;
  return std::nullopt;
}

std::optional<SelectedFrameBounds> selected_frame_bounds(const Document& doc, const Selection& selection) {
  if (selection.items.empty()) return std::nullopt;
  Shared<Item> item = item_by_id(doc, selection.items.front());
  if (!item) return std::nullopt;
  const auto* tf = std::get_if<TextFrame>(&item->content);
  std::optional<ItemLocation> loc = find_item_location(doc, item->id);
  if (tf == nullptr || !loc) return std::nullopt;
  return SelectedFrameBounds{item_bounds(*item), tf->story, *loc};
}

std::optional<Graphic> selected_graphic(const Document& doc, const Selection& selection) {
  Shared<Item> item = first_selected(doc, selection);
  if (!item) return std::nullopt;
  if (const auto* g = std::get_if<Graphic>(&item->content)) return *g;
  return std::nullopt;
}

std::optional<Rect> item_layout_bounds(const Document& doc, std::span<const SpreadPlacement> placements,
                                       Id id) {
  Shared<Item> item = item_by_id(doc, id);
  std::optional<ItemLocation> loc = find_item_location(doc, id);
  if (!item || !loc) return std::nullopt;
  const SpreadPlacement* placement = find_placement(placements, SpreadRef{loc->list, loc->spread});
  if (placement == nullptr) return std::nullopt;
  return transformed_box(placement->transform, item_bounds(*item));
}

std::optional<std::string> ruby_text_at_selection(const Document& doc, const TextSelection& selection) {
  const Story* story = resolve_text_ref(doc, selection.ref);
  if (story == nullptr || story->chars.empty()) return std::nullopt;
  std::uint64_t s = std::min(selection.anchor, selection.focus) + (selection.is_caret() ? 0 : 1);
  const CharRun* found = nullptr;
  std::uint64_t h = 0;
  for (const CharRun& run : story->chars) {
    const std::uint64_t l = h + run.len;
    if (s < l || (s == l && h < s)) {
      found = &run;
      break;
    }
    h = l;
  }
  if (found == nullptr) found = &story->chars.back();
  return found->format.over.ruby;
}

json::Value measurement_json(double points) {
  return json::Value(format_measurement(points, Unit::Points, 3));
}

json::Value path_bytes_json(std::string_view path, std::uint64_t bytes) {
  json::Object o;
  o.insert_or_assign("bytes", json::Value(bytes));
  o.insert_or_assign("path", json::Value(std::string(path)));
  return json::Value(std::move(o));
}

std::string json_lines(const json::Value& array) {
  std::string out;
  if (!array.is_array()) return out;
  bool first = true;
  for (const json::Value& v : array.as_array()) {
    if (!v.is_string()) continue;
    if (!first) out += '\n';
    out += v.as_string();
    first = false;
  }
  return out;
}

json::Value json_rotation(const json::Value& value) {
  if (!value.is_object()) return json::Value();
  const json::Value* rotation = value.find("rotation");
  return rotation != nullptr ? *rotation : json::Value();
}

std::optional<SeparationPlate> parse_separation_plate(std::string_view text) {
  if (text == "cyan") return SeparationPlate::Cyan;
  if (text == "magenta") return SeparationPlate::Magenta;
  if (text == "yellow") return SeparationPlate::Yellow;
  if (text == "black") return SeparationPlate::Black;
  return std::nullopt;
}

json::Value corner_shape_to_json(CornerShape shape) {
  static constexpr std::string_view kNames[] = {"none",  "rounded", "inverseRounded",
                                                "inset", "bevel",   "fancy"};
  const auto i = static_cast<std::size_t>(shape);
  return json::Value(std::string(i < std::size(kNames) ? kNames[i] : "none"));
}

bool has_non_slug_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return !(c < 0x80 && (std::isalnum(c) || c == '-'));
  });
}

bool query_matches(std::string_view query, std::string_view first, std::string_view second) {
  if (query.empty()) return true;
  const std::string q = lower(query);
  return lower(first).find(q) != std::string::npos || lower(second).find(q) != std::string::npos;
}

void add_style_entry(std::vector<PaletteStyleEntry>& out, std::string_view query, std::string_view name,
                     std::string_view command, std::string_view kind) {
  if (name.starts_with("[") || !query_matches(query, name, "")) return;
  json::Object args;
  args.insert_or_assign("name", json::Value(std::string(name)));
  out.push_back({std::string(name), std::string(command), json::Value(std::move(args)), std::string(kind)});
}

}  // namespace pm::overlay
