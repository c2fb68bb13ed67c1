#include "ui/lib/toolkit.h"

#include <imgui_internal.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "ui/lib/fonts.h"
#include "ui/lib/text_layout.h"

namespace pm::ui {

// ---------------------------------------------------------------- text hook

namespace {

struct HookSlot {
  std::shared_mutex lock;
  TextHook hook;
};

HookSlot& hook_slot() {
  static HookSlot* slot = new HookSlot;  // never freed: detached threads may outlive statics
  return *slot;
}

}  // namespace

void install_text_hook(TextHook hook) {
  HookSlot& slot = hook_slot();
  std::unique_lock lock(slot.lock);
  slot.hook = std::move(hook);
}

std::string apply_text_hook(std::string_view text) {
  if (text.empty()) return {};
  TextHook hook;
  {
    HookSlot& slot = hook_slot();
    std::shared_lock lock(slot.lock);
    hook = slot.hook;
  }
  if (hook) {
    if (std::optional<std::string> replaced = hook(text)) return std::move(*replaced);
  }
  return std::string(text);
}

std::string widget_display_text(std::string_view text) {
  std::size_t hashes = text.find("##");
  return apply_text_hook(hashes == std::string_view::npos ? text : text.substr(0, hashes));
}

// ----------------------------------------------------------------- responses

Response Response::last_item(bool changed) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  Response r;
  r.id = g.LastItemData.ID;
  r.min = g.LastItemData.Rect.Min;
  r.max = g.LastItemData.Rect.Max;
  r.hovered = ImGui::IsItemHovered();
  r.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  r.secondary_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  r.double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.active = ImGui::IsItemActive();
  r.changed = changed;
  return r;
}

// ----------------------------------------------------------- widget wrappers

namespace {

// ImGui's label argument: the shown text, then "###" and the original text,
// so that the widget's id stays the untranslated text's.
std::string imgui_label(std::string_view text) {
  std::string shown = widget_display_text(text);
  if (!text.empty()) {
    shown += "###";
    shown += text;
  }
  return shown;
}

Response pressed(bool clicked) {
  Response r = Response::last_item();
  r.clicked = clicked;
  return r;
}

}  // namespace

Response label(std::string_view text) {
  std::string shown = widget_display_text(text);
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  return Response::last_item();
}

Response label_colored(std::string_view text, ImU32 color) {
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  Response r = label(text);
  ImGui::PopStyleColor();
  return r;
}

Response label_wrapped(std::string_view text) {
  std::string shown = widget_display_text(text);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
  return Response::last_item();
}

Response label_wrapped_colored(std::string_view text, ImU32 color) {
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  Response r = label_wrapped(text);
  ImGui::PopStyleColor();
  return r;
}

Response button(std::string_view text, ImVec2 size) {
  return pressed(ImGui::Button(imgui_label(text).c_str(), size));
}

Response small_button(std::string_view text) {
  return pressed(ImGui::SmallButton(imgui_label(text).c_str()));
}

Response selectable(std::string_view text, bool selected, ImVec2 size, ImGuiSelectableFlags flags) {
  return pressed(ImGui::Selectable(imgui_label(text).c_str(), selected, flags, size));
}

Response menu_item(std::string_view text, std::string_view shortcut, bool selected, bool enabled) {
  std::string keys(shortcut);
  return pressed(
      ImGui::MenuItem(imgui_label(text).c_str(), keys.empty() ? nullptr : keys.c_str(), selected, enabled));
}

bool begin_menu(std::string_view text, bool enabled) {
  return ImGui::BeginMenu(imgui_label(text).c_str(), enabled);
}

void end_menu() { ImGui::EndMenu(); }

void let_clicks_outside_popups_through() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.empty() || g.HoveredWindow == nullptr) return;
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsMouseClicked(ImGuiMouseButton_Right)) return;
  for (const ImGuiPopupData& popup : g.OpenPopupStack) {
    if (popup.Window == nullptr) continue;
    if (popup.Window->Flags & ImGuiWindowFlags_Modal) return;
    if (g.HoveredWindow->RootWindow == popup.Window->RootWindow) return;  // a click inside
  }
  ImGui::ClosePopupToLevel(0, true);
}

void push_menu_style() {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kMenuColumnGap, ImGui::GetStyle().ItemSpacing.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kMenuPadding);
}

void pop_menu_style() { ImGui::PopStyleVar(2); }

void keep_popup_inside_window() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 max(std::max(vp->Pos.x, vp->Pos.x + vp->Size.x - w->Size.x),
                   std::max(vp->Pos.y, vp->Pos.y + vp->Size.y - w->Size.y));
  const ImVec2 pos(std::clamp(w->Pos.x, vp->Pos.x, max.x), std::clamp(w->Pos.y, vp->Pos.y, max.y));
  if (pos.x != w->Pos.x || pos.y != w->Pos.y) ImGui::SetWindowPos(pos);
}

Response checkbox(std::string_view text, bool* value) {
  bool changed = ImGui::Checkbox(imgui_label(text).c_str(), value);
  return Response::last_item(changed);
}

Response radio_button(std::string_view text, bool active) {
  return pressed(ImGui::RadioButton(imgui_label(text).c_str(), active));
}

void show_tooltip(std::string_view text) {
  std::string shown = widget_display_text(text);
  if (shown.empty()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::EndTooltip();
}

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered()) show_tooltip(text);
}

bool collapsing_header(std::string_view text, ImGuiTreeNodeFlags flags) {
  return ImGui::CollapsingHeader(imgui_label(text).c_str(), flags);
}

// ---------------------------------------------------------------- widget ids

ImGuiID ahash_str_seeded(ImGuiID seed, std::string_view text) {
  return ImHashStr(text.data(), text.size(), seed);
}

// ------------------------------------------------------- temporary memory

namespace {

struct ContextMemory {
  std::mutex lock;
  std::unordered_map<ImGuiID, std::any> values;
};

struct MemoryTable {
  std::mutex lock;
  std::unordered_map<ImGuiContext*, std::shared_ptr<ContextMemory>> by_context;
};

MemoryTable& memory_table() {
  static MemoryTable* table = new MemoryTable;
  return *table;
}

void forget_context(ImGuiContext* ctx, ImGuiContextHook*) {
  std::shared_ptr<ContextMemory> dropped;  // destroyed after the table's lock is released
  MemoryTable& table = memory_table();
  std::lock_guard lock(table.lock);
  auto it = table.by_context.find(ctx);
  if (it == table.by_context.end()) return;
  dropped = std::move(it->second);
  table.by_context.erase(it);
}

std::shared_ptr<ContextMemory> memory_of(ImGuiContext& ctx) {
  MemoryTable& table = memory_table();
  std::lock_guard lock(table.lock);
  std::shared_ptr<ContextMemory>& slot = table.by_context[&ctx];
  if (!slot) {
    slot = std::make_shared<ContextMemory>();
    // The memory goes with the context.
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    ImGui::AddContextHook(&ctx, &hook);
  }
  return slot;
}

}  // namespace

namespace detail {

std::optional<std::any> memory_get_any(ImGuiContext& ctx, ImGuiID id) {
  std::shared_ptr<ContextMemory> mem = memory_of(ctx);
  std::lock_guard lock(mem->lock);
  auto it = mem->values.find(id);
  if (it == mem->values.end()) return std::nullopt;
  return it->second;
}

void memory_insert_any(ImGuiContext& ctx, ImGuiID id, std::any value) {
  std::shared_ptr<ContextMemory> mem = memory_of(ctx);
  std::any old;  // destroyed outside the lock
  std::lock_guard lock(mem->lock);
  std::any& slot = mem->values[id];
  old = std::move(slot);
  slot = std::move(value);
}

std::any memory_get_or_insert_any(ImGuiContext& ctx, ImGuiID id, const std::function<std::any()>& make,
                                  const std::type_info& type) {
  std::shared_ptr<ContextMemory> mem = memory_of(ctx);
  {
    std::lock_guard lock(mem->lock);
    auto it = mem->values.find(id);
    if (it != mem->values.end() && it->second.type() == type) return it->second;
  }
  std::any made = make();
  std::any old;
  std::lock_guard lock(mem->lock);
  std::any& slot = mem->values[id];
  if (slot.type() == type) return slot;  // made meanwhile
  old = std::move(slot);
  slot = made;
  return made;
}

}  // namespace detail

std::optional<std::string> memory_get_temp_string(ImGuiContext& ctx, ImGuiID id) {
  return memory_get_temp<std::string>(ctx, id);
}

void memory_insert_temp_string(ImGuiContext& ctx, ImGuiID id, std::string text) {
  memory_insert_temp(ctx, id, std::move(text));
}

void memory_remove_temp(ImGuiContext& ctx, ImGuiID id) {
  std::shared_ptr<ContextMemory> mem = memory_of(ctx);
  std::any old;
  std::lock_guard lock(mem->lock);
  auto it = mem->values.find(id);
  if (it == mem->values.end()) return;
  old = std::move(it->second);
  mem->values.erase(it);
}

// --------------------------------------------------------------- painter

void painter_add_rect(ImDrawList& list, ImVec2 min, ImVec2 max, float rounding, ImU32 fill, ImU32 stroke,
                      float stroke_width) {
  if ((fill & IM_COL32_A_MASK) != 0) list.AddRectFilled(min, max, fill, rounding);
  if ((stroke & IM_COL32_A_MASK) != 0 && stroke_width > 0) {
    float h = stroke_width * 0.5f;
    list.AddRect({min.x + h, min.y + h}, {max.x - h, max.y - h}, stroke, rounding, 0, stroke_width);
  }
}

void painter_add(ImDrawList& list, const ImVec2* points, int count, ImU32 color, float width) {
  if (count < 2) return;
  list.AddPolyline(points, count, color, ImDrawFlags_None, width);
}

void painter_line(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width) {
  list.AddLine(a, b, color, width);
}

void painter_circle_filled(ImDrawList& list, ImVec2 centre, float radius, ImU32 color) {
  list.AddCircleFilled(centre, radius, color);
}

ImVec2 painter_text(ImDrawList& list, ImVec2 pos, std::string_view text, std::string_view family, float size,
                    ImU32 color) {
  TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  GalleyRef galley = ctx_layout_text(*ImGui::GetCurrentContext(), text, format);
  painter_galley(list, pos, *galley);
  return galley->size();
}

}  // namespace pm::ui
