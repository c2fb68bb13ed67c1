#pragma once
// The adapter over Dear ImGui that interface code calls instead of ImGui's
// own text widgets: the process-wide text hook every widget text passes, the
// widget wrappers, per-context temporary memory keyed by id, widget ids and
// painter helpers. Laid-out text (layout jobs and galleys) is in
// ui/lib/text_layout.h, fonts in ui/lib/fonts.h.

#include <imgui.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pm::ui {

// ---------------------------------------------------------------- text hook

// Given a widget text, answers the text to show instead, or nothing to keep
// it. Runs on the interface thread, never under the slot's lock.
using TextHook = std::function<std::optional<std::string>(std::string_view)>;

// Replaces the process-wide hook (an empty function removes it); takes the
// slot's write lock.
void install_text_hook(TextHook hook);
// The text a widget shows for `text`: the hook's replacement when there is a
// hook and it answers one, else the text itself. The slot's read lock is held
// only while the hook is copied. An empty text is returned as it is, without
// calling the hook (there is nothing to translate).
std::string apply_text_hook(std::string_view text);

// ----------------------------------------------------------------- responses

// What a widget answers, read from ImGui's last-item state.
struct Response {
  ImGuiID id = 0;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool hovered = false;
  bool clicked = false;            // primary button released over the item
  bool secondary_clicked = false;  // secondary button clicked over the item
  bool double_clicked = false;
  bool active = false;   // held (being pressed or dragged)
  bool changed = false;  // the widget's value changed in this frame
  ImVec2 size() const { return {max.x - min.x, max.y - min.y}; }
  // Gives the previous widget's response for ImGui widgets drawn directly.
  static Response last_item(bool changed = false);
};

// ----------------------------------------------------------- widget wrappers
// Each one passes its text through apply_text_hook first. Texts that may hold
// right-to-left characters go through ui/rtl/rtl_widgets.h instead. The text
// is also the widget's id unless `id` is given ("##suffix" may follow the
// text as in ImGui; only the part before "##" is shown and translated).

Response label(std::string_view text);
Response label_colored(std::string_view text, ImU32 color);
// A label that wraps at the window's content width.
Response label_wrapped(std::string_view text);
// The same in a colour: hints, which are sentences, wrap rather than run past
// the panel's edge.
Response label_wrapped_colored(std::string_view text, ImU32 color);
Response button(std::string_view text, ImVec2 size = {0, 0});
Response small_button(std::string_view text);
Response selectable(std::string_view text, bool selected, ImVec2 size = {0, 0},
                    ImGuiSelectableFlags flags = 0);
// A menu entry: answers clicked when chosen. `shortcut` is shown at the right
// as given (already in display form); it does not pass the hook.
Response menu_item(std::string_view text, std::string_view shortcut = {}, bool selected = false,
                   bool enabled = true);
// Opens a sub-menu; call end_menu() when it answers true.
bool begin_menu(std::string_view text, bool enabled = true);
// The padding of a menu's window, pushed where a menu opens from a window
// without padding of its own: items then clear the edges, and a parent's ▶
// arrow clears the submenu opened beside it.
inline const ImVec2 kMenuPadding{8, 6};
// The least room between a menu entry's label and its shortcut: with the
// toolkit's item spacing alone a long label reads as running into its keys.
inline constexpr float kMenuColumnGap = 20;
// Pushed around a menu pop-up from before it opens to after its body (the
// menu lays out its label and shortcut columns with the spacing it opens
// with): the padding above and the column gap. Pop with pop_menu_style().
void push_menu_style();
void pop_menu_style();
// Called first in a popup's body: moves the popup back inside the window
// when its size, known only once drawn, makes it run past an edge.
void keep_popup_inside_window();
// Called at the start of a frame: a click outside the open menus and
// pop-ups (not a modal dialog) closes them and goes on to what lies under
// it, as it would without them, instead of being spent on closing them.
void let_clicks_outside_popups_through();
void end_menu();
// A checkbox with its label; `changed` is set when a click toggled *value.
Response checkbox(std::string_view text, bool* value);
Response radio_button(std::string_view text, bool active);
// Shows `text` as the hover text of the previous item when it is hovered.
void hover_text(std::string_view text);
// Shows `text` as a tooltip now (the caller decides when).
void show_tooltip(std::string_view text);
// A collapsing header; answers true while open.
bool collapsing_header(std::string_view text, ImGuiTreeNodeFlags flags = 0);
// The text that a wrapper shows for `text`: the part before "##", hooked.
std::string widget_display_text(std::string_view text);

// ---------------------------------------------------------------- widget ids

// A widget id made from a parent id and a text (ImGui's seeded string hash).
ImGuiID ahash_str_seeded(ImGuiID seed, std::string_view text);
// An id for a fixed key, the same in every window (seed 0).
inline ImGuiID global_id(std::string_view key) { return ahash_str_seeded(0, key); }

// ------------------------------------------------------- temporary memory
// Per-context values keyed by id, kept until removed or until the context is
// destroyed; not saved. Reached under the memory's own lock, which is never
// held while a caller's code runs.

std::optional<std::string> memory_get_temp_string(ImGuiContext& ctx, ImGuiID id);
void memory_insert_temp_string(ImGuiContext& ctx, ImGuiID id, std::string text);
// Removes what is kept under the id, of any type; nothing when there is none.
void memory_remove_temp(ImGuiContext& ctx, ImGuiID id);

namespace detail {
std::optional<std::any> memory_get_any(ImGuiContext& ctx, ImGuiID id);
void memory_insert_any(ImGuiContext& ctx, ImGuiID id, std::any value);
// The value under the id, made by `make` when absent (or of another type).
std::any memory_get_or_insert_any(ImGuiContext& ctx, ImGuiID id, const std::function<std::any()>& make,
                                  const std::type_info& type);
}  // namespace detail

// A copy of the value of type T kept under the id; none when there is none
// or it has another type.
template <class T>
std::optional<T> memory_get_temp(ImGuiContext& ctx, ImGuiID id) {
  std::optional<std::any> v = detail::memory_get_any(ctx, id);
  if (!v) return std::nullopt;
  if (const T* p = std::any_cast<T>(&*v)) return *p;
  return std::nullopt;
}
template <class T>
void memory_insert_temp(ImGuiContext& ctx, ImGuiID id, T value) {
  detail::memory_insert_any(ctx, id, std::any(std::move(value)));
}
// Shared state kept under the id: the same object on every call until it is
// removed. Made with `T{}` the first time.
template <class T>
std::shared_ptr<T> memory_shared(ImGuiContext& ctx, ImGuiID id) {
  std::any v = detail::memory_get_or_insert_any(
      ctx, id, [] { return std::any(std::make_shared<T>()); }, typeid(std::shared_ptr<T>));
  return std::any_cast<std::shared_ptr<T>>(v);
}

// --------------------------------------------------------------- painter
// Drawing into a draw list (a window's, the foreground's or the background's).

// A filled and/or outlined rectangle; a colour of 0 (fully transparent)
// leaves that part out. The outline lies inside the rectangle's edge.
void painter_add_rect(ImDrawList& list, ImVec2 min, ImVec2 max, float rounding, ImU32 fill, ImU32 stroke = 0,
                      float stroke_width = 1.0f);
// Line segments through the points (an open polyline).
void painter_add(ImDrawList& list, const ImVec2* points, int count, ImU32 color, float width);
void painter_line(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width);
void painter_circle_filled(ImDrawList& list, ImVec2 centre, float radius, ImU32 color);
// A single line of text in the named font family at the size, its top-left
// corner at `pos`, drawn as given: painting is not a widget, so the text does
// not pass the hook (widgets and layout_ui_label do). Answers the text's size.
ImVec2 painter_text(ImDrawList& list, ImVec2 pos, std::string_view text, std::string_view family, float size,
                    ImU32 color);

}  // namespace pm::ui
