#pragma once
// What the panel tests share: the texts a frame showed (every widget text
// passes the toolkit's text hook, which this records before translating),
// the ids of toolkit widgets under the test window, and a click on a widget
// found by its id.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm::test {

// Records each text shown while alive; texts are translated as the
// interface does.
class ShownTexts {
 public:
  ShownTexts() {
    ui::install_text_hook([this](std::string_view t) -> std::optional<std::string> {
      std::optional<std::string> shown = ui_text_hook(t);
      texts_.push_back(shown ? *shown : std::string(t));
      return shown;
    });
  }
  ~ShownTexts() { ui::install_text_hook({}); }
  ShownTexts(const ShownTexts&) = delete;
  ShownTexts& operator=(const ShownTexts&) = delete;

  void clear() { texts_.clear(); }
  const std::vector<std::string>& all() const { return texts_; }
  bool has(std::string_view t) const { return std::find(texts_.begin(), texts_.end(), t) != texts_.end(); }
  // The texts among `wanted` in the order they were shown (first showing).
  std::vector<std::string> order_of(std::initializer_list<std::string_view> wanted) const {
    std::vector<std::string> out;
    for (const std::string& t : texts_)
      if (std::find(wanted.begin(), wanted.end(), t) != wanted.end() &&
          std::find(out.begin(), out.end(), t) == out.end())
        out.push_back(t);
    return out;
  }

 private:
  std::vector<std::string> texts_;
};

// The id of a widget under the test window, through the pushed ids: a text
// part is hashed as ImGui hashes a string, an int part as PushID(int).
struct IdPart {
  IdPart(const char* t) : text(t) {}
  IdPart(std::string t) : text(std::move(t)) {}
  IdPart(int i) : number(i) {}
  std::optional<std::string> text;
  std::optional<int> number;
};
inline ImGuiID probe_id(std::initializer_list<IdPart> path) {
  ImGuiID seed = ImHashStr("test", 0, 0);  // the harness window's id
  for (const IdPart& p : path)
    seed = p.text ? ImHashStr(p.text->c_str(), 0, seed) : ImHashData(&*p.number, sizeof(int), seed);
  return seed;
}
// The id part of a toolkit button, selectable or checkbox with this text.
inline std::string toolkit_label(std::string_view text) { return "###" + std::string(text); }

// Clicks the widget of that id, found by moving the pointer over the
// panel's area; answers whether it was found.
template <class Body>
bool click_widget(WidgetHarness& ui, ImGuiID id, Body&& body, ImVec2 from = {12, 10},
                  ImVec2 to = {790, 420}) {
  const std::optional<ImVec2> at = find_hovered(ui, id, from, to, body, 7);
  if (!at) return false;
  ui.click(*at, body);
  return true;
}

// Whether the widget of that id is drawn disabled: found under the pointer
// (the toolkit reports a disabled widget hovered too) and marked so; none
// when it is not drawn at all.
template <class Body>
std::optional<bool> widget_disabled(WidgetHarness& ui, ImGuiID id, Body&& body, ImVec2 from = {12, 10},
                                    ImVec2 to = {790, 420}) {
  if (!find_hovered(ui, id, from, to, body, 7)) return std::nullopt;
  return ImGui::GetCurrentContext()->HoveredIdDisabled;
}

}  // namespace pm::test
