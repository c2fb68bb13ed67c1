#include "ui/panels/layers/layers_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kLayerRowHeight = 24;
// Palette positions without a named slot.
constexpr std::size_t kLayersSelectedRowSlot = 15;
constexpr std::size_t kLayersDividerSlot = 21;
constexpr std::size_t kLayersLabelPreviewChars = 24;

ImU32 layers_rgb(const std::array<std::uint8_t, 3>& c) { return IM_COL32(c[0], c[1], c[2], 255); }

json::Value layers_args(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(std::string(k), v);
  return json::Value(std::move(o));
}

json::Value layers_id_array(const std::vector<Id>& ids) {
  json::Array a;
  a.reserve(ids.size());
  for (Id id : ids) a.emplace_back(id);
  return json::Value(std::move(a));
}

ImGuiID layer_open_key(Id layer) { return ImHashData(&layer, sizeof layer, ui::global_id("layer_open")); }

ImGuiID layers_row_widget_id(std::string_view what, std::string_view row_key) {
  return ImGui::GetID(cat(what, row_key).c_str());
}

// A click area of the row that takes the pointer from the row under it.
ui::Response layers_hit(const ImRect& bb, ImGuiID id) {
  ui::Response r;
  r.id = id;
  r.min = bb.Min;
  r.max = bb.Max;
  ImGui::ItemAdd(bb, id);
  bool hovered = false, held = false;
  r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  r.hovered = hovered;
  r.active = held;
  return r;
}

// The row itself: clickable, and giving way to the controls drawn over it.
ui::Response layers_row(float width, ImGuiID id) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImRect bb(p, ImVec2(p.x + width, p.y + kLayerRowHeight));
  ImGui::ItemSize(bb.GetSize());
  ui::Response r;
  r.id = id;
  r.min = bb.Min;
  r.max = bb.Max;
  if (!ImGui::ItemAdd(bb, id)) return r;
  bool hovered = false, held = false;
  r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_AllowItemOverlap);
  ImGui::SetItemAllowOverlap();
  r.hovered = hovered;
  r.active = held;
  r.secondary_clicked = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  return r;
}

void layers_text(ImDrawList& list, std::string_view text, ImVec2 anchor, float size, ImU32 color) {
  const VerbatimTexts verbatim;  // names and document text are never translated
  const ui::GalleyRef g = widget::plain_galley(text, size, color);
  widget::paint_galley_at(list, *g, anchor, 0, 0.5f);
}

bool layers_shift_or_ctrl() {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyShift || io.KeyCtrl;
}

// The current spread's index from the page in view.
std::optional<std::size_t> layers_current_spread(const Document& doc, std::size_t page) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < doc.spreads.size(); ++i) {
    total += doc.spreads[i] ? doc.spreads[i]->pages.size() : 0;
    if (total > page) return i;
  }
  return std::nullopt;
}

std::string layers_text_frame_preview(const Document& doc, Id story_id) {
  const Shared<Story> story = story_by_id(doc, story_id);
  if (!story) return std::string(localize_text(french_interface(), "<text frame>"));
  std::vector<std::string> words;
  std::string word;
  for (auto [offset, cp] : utf8::chars(story->text)) {
    (void)offset;
    const bool blank = (cp >= 0xE000 && cp <= 0xF8FF) || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||
                       is_unicode_white_space(cp);
    if (blank) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      utf8::append(word, cp);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  if (words.empty()) return std::string(localize_text(french_interface(), "<text frame>"));
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  std::string preview = words.front();
  std::size_t preview_chars = utf8::count_chars(preview);
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::size_t n = utf8::count_chars(words[i]);
    if (preview_chars + 1 + n > kLayersLabelPreviewChars) break;
    preview += ' ';
    preview += words[i];
    preview_chars += 1 + n;
  }
  if (preview_chars > kLayersLabelPreviewChars) {
    std::size_t kept = 0, end = 0;
    for (auto [offset, cp] : utf8::chars(preview)) {
      (void)cp;
      if (kept == kLayersLabelPreviewChars) {
        end = offset;
        break;
      }
      ++kept;
    }
    preview.resize(end);
  }
  if (preview.size() < joined.size()) preview += "\u2026";
  return cat("<", preview, ">");
}

void layer_object_row(UiApp& app, const Document& doc, const Item& item, const Layer& layer,
                      const std::vector<Id>& selected, const UiPalette& palette) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float width = std::max(widget::available_width(), 1.0f);
  // A spread may hold thousands of items: rows scrolled out of view only
  // take their place.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (!ImGui::IsRectVisible(at, ImVec2(at.x + width, at.y + kLayerRowHeight))) {
    ImGui::Dummy(ImVec2(width, kLayerRowHeight));
    return;
  }
  const std::string row_key = cat("item", item.id);
  const ui::Response row = layers_row(width, layers_row_widget_id("row", row_key));
  const float x = row.min.x, y = row.min.y, r = row.max.x, c = y + kLayerRowHeight / 2;
  if (row.hovered) list.AddRectFilled(row.min, row.max, ui::palette_color(palette, palette_slot::hover_fill));
  const auto [eye, lock] =
      visibility_lock_toggles(app, x, y, !item.hidden, item.locked, !layer.visible, row_key);
  list.PushClipRect(ImVec2(x, y), ImVec2(r - 26, y + kLayerRowHeight), true);
  layers_text(list, layer_object_label(doc, item), ImVec2(x + 74, c), 11,
              ui::palette_color(palette, item.hidden ? palette_slot::text_muted : palette_slot::text));
  list.PopClipRect();
  const bool is_selected = std::find(selected.begin(), selected.end(), item.id) != selected.end();
  const bool square =
      layer_selection_square(app, row.min, row.max, layers_rgb(layer.color), is_selected, true, row_key);
  if (eye) {
    (void)run_ui_command(
        app, "object.setFlags",
        layers_args({{"ids", layers_id_array({item.id})}, {"hidden", json::Value(!item.hidden)}}));
  } else if (lock) {
    (void)run_ui_command(
        app, "object.setFlags",
        layers_args({{"ids", layers_id_array({item.id})}, {"locked", json::Value(!item.locked)}}));
  } else if (square || row.clicked) {
    (void)run_ui_command(
        app, "selection.set",
        layers_args({{"add", json::Value(layers_shift_or_ctrl())}, {"ids", layers_id_array({item.id})}}));
  }
}

}  // namespace

std::pair<bool, bool> visibility_lock_toggles(UiApp& app, float x, float y, bool visible, bool locked,
                                              bool dimmed, std::string_view row_key) {
  (void)app;
  const UiPalette palette = widget_palette();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 divider = ui::palette_color(palette, kLayersDividerSlot);
  list.AddRectFilled(ImVec2(x + 22, y), ImVec2(x + 23, y + kLayerRowHeight), divider);
  list.AddRectFilled(ImVec2(x + 44, y), ImVec2(x + 45, y + kLayerRowHeight), divider);
  const ImU32 icon = ui::palette_color(palette, dimmed ? palette_slot::text_disabled : palette_slot::icon);
  if (visible) paint_icon_slot(list, ImVec2(x + 3.5f, y + 4.5f), ImVec2(x + 18.5f, y + 19.5f), "eye", icon);
  if (locked) paint_icon_slot(list, ImVec2(x + 26.5f, y + 5.5f), ImVec2(x + 39.5f, y + 18.5f), "lock", icon);
  const ui::Response eye =
      layers_hit(ImRect(x, y, x + 22, y + kLayerRowHeight), layers_row_widget_id("eye", row_key));
  if (eye.hovered) ui::show_tooltip(visible ? "Hide" : "Show");
  const ui::Response lock =
      layers_hit(ImRect(x + 22, y, x + 44, y + kLayerRowHeight), layers_row_widget_id("lock", row_key));
  if (lock.hovered) ui::show_tooltip(locked ? "Unlock" : "Lock");
  return {eye.clicked, lock.clicked};
}

bool layer_selection_square(UiApp& app, ImVec2 row_min, ImVec2 row_max, ImU32 color, bool selected,
                            bool small, std::string_view row_key) {
  (void)app;
  const float half = small ? 3.5f : 4.0f;
  const ImVec2 centre(row_max.x - 12, (row_min.y + row_max.y) / 2);
  const ImVec2 a(centre.x - half, centre.y - half), b(centre.x + half, centre.y + half);
  const ui::Response hit =
      layers_hit(ImRect(a.x - 4, a.y - 4, b.x + 4, b.y + 4), layers_row_widget_id("selsq", row_key));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  if (selected)
    list.AddRectFilled(a, b, color);
  else if (hit.hovered)
    list.AddRect(a, b, color, 0, 0, 1);
  if (hit.hovered) ui::show_tooltip("Select");
  return hit.clicked;
}

std::string layer_object_label(const Document& doc, const Item& item) {
  const bool french = french_interface();
  if (!item.name.empty()) return std::string(localize_default_name(french, item.name));
  // The kind in angle brackets, in the interface language.
  const auto kind = [&](std::string_view english) { return std::string(localize_text(french, english)); };
  if (std::holds_alternative<Graphic>(item.content)) return kind("<image>");
  if (std::holds_alternative<Group>(item.content)) return kind("<group>");
  if (const TextFrame* frame = std::get_if<TextFrame>(&item.content))
    return layers_text_frame_preview(doc, frame->story);
  switch (item.shape) {
    case Shape::Rectangle:
      return kind("<rectangle>");
    case Shape::Oval:
      return kind("<ellipse>");
    case Shape::Polygon:
      return kind("<polygon>");
    case Shape::GraphicLine:
      return kind("<line>");
    case Shape::Path:
    case Shape::Group:
      break;
  }
  return kind("<path>");
}

std::string layers_footer_text(std::string_view page_label, std::size_t layer_count) {
  const std::string_view format = localize_text(french_interface(), "Page: {}, {} Layer{}");
  const std::string args[] = {std::string(page_label), cat(layer_count), layer_count == 1 ? "" : "s"};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "{}") == 0 && next < 3) {
      out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

void layers_footer(UiApp& app, std::optional<std::size_t> page_index, const Document& doc,
                   const UiPalette& palette, Id active_layer) {
  const std::string label = page_label(app.engine, page_index.value_or(0));
  {
    widget::ScopedFont font("", 11);
    const VerbatimTexts verbatim;  // translated above, with its numbers in
    ui::label_colored(layers_footer_text(label, doc.layers.size()),
                      ui::palette_color(palette, palette_slot::text_muted));
  }
  ImGui::SameLine();
  layers_panel_buttons(app, active_layer);
}

void layers_panel_buttons(UiApp& app, Id active_layer) {
  // Right to left: the first button is the rightmost.
  const float right = ImGui::GetCursorScreenPos().x + widget::available_width();
  const float y = ImGui::GetCursorScreenPos().y;
  ImGui::SetCursorScreenPos(ImVec2(right - 20, y));
  if (icon_button("trash", 20, false, "Delete Layer").clicked)
    (void)run_ui_command(app, "layer.delete", layers_args({{"id", json::Value(active_layer)}}));
  ImGui::SetCursorScreenPos(ImVec2(right - 44, y));
  if (icon_button("plus", 20, false, "Create New Layer").clicked)
    (void)run_ui_command(app, "layer.new", json::Value(json::Object{}));
}

void layer_context_menu(UiApp& app, const Layer& layer) {
  const DocSlot* slot = app.engine.active_slot();
  const Id active = slot ? slot->active_layer : 0;
  auto entry = [&](std::string_view text, std::string_view id, json::Value args) {
    if (ui::menu_item(text).clicked) {
      (void)run_ui_command(app, id, std::move(args));
      ImGui::CloseCurrentPopup();
    }
  };
  const json::Value this_layer = layers_args({{"id", json::Value(layer.id)}});
  entry("Delete Layer", "layer.delete", this_layer);
  entry("Move Selection Here", "object.setLayer", layers_args({{"layer", json::Value(layer.id)}}));
  ImGui::Separator();
  if (slot && layer.id != active)
    entry("Merge into Active Layer", "layer.merge",
          layers_args({{"ids", layers_id_array({active, layer.id})}, {"into", json::Value(active)}}));
  for (auto [text, flag] : {std::pair{"Hide Others", "hide"}, std::pair{"Lock Others", "lock"},
                            std::pair{"Show All Layers", "show"}, std::pair{"Unlock All Layers", "unlock"}})
    entry(text, "layer.others", layers_args({{"id", json::Value(layer.id)}, {flag, json::Value(true)}}));
  entry("Delete Unused Layers", "layer.deleteUnused", json::Value(json::Object{}));
}

void show_layers_panel(UiApp& app) {
  const UiPalette palette = widget_palette();
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return;
  const Shared<Document> doc_ref = slot->document;
  const Document& doc = *doc_ref;
  const Id active = slot->active_layer;
  const std::vector<Id> selected = slot->selection.items;

  std::vector<Id> selected_layers;
  for (Id id : selected)
    if (const Shared<Item> item = item_by_id(doc, id)) selected_layers.push_back(item->layer);

  const std::optional<std::size_t> page = page_at_view_centre(app);
  const std::optional<std::size_t> spread = layers_current_spread(doc, page.value_or(0));
  std::vector<Shared<Item>> front_first;
  if (spread && doc.spreads[*spread]) {
    const std::vector<Shared<Item>>& items = doc.spreads[*spread]->items;
    front_first.assign(items.rbegin(), items.rend());
  }

  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ImGui::PushID("layers");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  for (auto it = doc.layers.rbegin(); it != doc.layers.rend(); ++it) {
    const Layer& layer = *it;
    const std::string row_key = cat("layer", layer.id);
    const bool open = ui::memory_get_temp<bool>(ctx, layer_open_key(layer.id)).value_or(layer.id == active);
    const float width = std::max(widget::available_width(), 1.0f);
    const ui::Response row = layers_row(width, layers_row_widget_id("row", row_key));
    const float x = row.min.x, y = row.min.y, r = row.max.x, c = y + kLayerRowHeight / 2;
    if (layer.id == active)
      list.AddRectFilled(row.min, row.max, ui::palette_color(palette, kLayersSelectedRowSlot));
    else if (row.hovered)
      list.AddRectFilled(row.min, row.max, ui::palette_color(palette, palette_slot::hover_fill));
    const auto [eye, lock] = visibility_lock_toggles(app, x, y, layer.visible, layer.locked, false, row_key);
    const ImU32 icon = ui::palette_color(palette, palette_slot::icon);
    if (open)
      list.AddTriangleFilled(ImVec2(x + 49, c - 2), ImVec2(x + 57, c - 2), ImVec2(x + 53, c + 3), icon);
    else
      list.AddTriangleFilled(ImVec2(x + 51, c - 4), ImVec2(x + 56, c), ImVec2(x + 51, c + 4), icon);
    const ui::Response tri = layers_hit(ImRect(x + 46, y, x + 60, y + kLayerRowHeight),
                                        ImGui::GetID(cat("tri", layer.id).c_str()));
    list.AddRectFilled(ImVec2(x + 62, y + 7), ImVec2(x + 66, y + 17), layers_rgb(layer.color));
    layers_text(list, localize_default_name(french_interface(), layer.name), ImVec2(x + 72, c), 11.5f,
                ui::palette_color(palette, palette_slot::text_strong));
    if (layer.id == active)
      paint_icon_slot(list, ImVec2(r - 38.5f, c - 6.5f), ImVec2(r - 25.5f, c + 6.5f), "tool-pen", icon);
    const bool has_selection =
        std::find(selected_layers.begin(), selected_layers.end(), layer.id) != selected_layers.end();
    const bool square =
        layer_selection_square(app, row.min, row.max, layers_rgb(layer.color), has_selection, false, row_key);
    if (eye) {
      (void)run_ui_command(
          app, "layer.set",
          layers_args({{"id", json::Value(layer.id)}, {"visible", json::Value(!layer.visible)}}));
    } else if (lock) {
      (void)run_ui_command(
          app, "layer.set",
          layers_args({{"id", json::Value(layer.id)}, {"locked", json::Value(!layer.locked)}}));
    } else if (tri.clicked) {
      ui::memory_insert_temp(ctx, layer_open_key(layer.id), !open);
    } else if (square) {
      std::vector<Id> ids;
      for (const Shared<Item>& item : front_first)
        if (item && item->layer == layer.id) ids.push_back(item->id);
      (void)run_ui_command(app, "selection.set", layers_args({{"ids", layers_id_array(ids)}}));
    } else if (row.clicked) {
      (void)run_ui_command(app, "layer.activate", layers_args({{"id", json::Value(layer.id)}}));
    }
    const std::string menu_id = cat("layer_menu", layer.id);
    if (row.secondary_clicked) ImGui::OpenPopup(menu_id.c_str());
    if (ImGui::BeginPopup(menu_id.c_str())) {
      layer_context_menu(app, layer);
      ImGui::EndPopup();
    }
    if (open)
      for (const Shared<Item>& item : front_first)
        if (item && item->layer == layer.id) layer_object_row(app, doc, *item, layer, selected, palette);
  }
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PopStyleVar();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
  layers_footer(app, page, doc, palette, active);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

}  // namespace pm
