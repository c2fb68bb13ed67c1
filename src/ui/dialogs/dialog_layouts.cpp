#include "ui/dialogs/dialog_layouts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"

namespace pm {

const std::array<StyleOptionsSection, 9> kParagraphStyleOptionsSections{{
    {"general", "General"},
    {"chars", "Basic Character Formats"},
    {"indents", "Indents and Spacing"},
    {"hyph", "Hyphenation"},
    {"justify", "Justification"},
    {"nested", "Drop Caps and Nested Styles"},
    {"grep", "GREP Style"},
    {"color", "Character Color"},
    {"export", "Export Tagging"},
}};

namespace {

void child(const char* id, ImVec2 size, const Pane& pane) {
  if (ImGui::BeginChild(id, size) && pane) pane();
  ImGui::EndChild();
}

// A list and a page side by side with a line between, `height` high; the
// list is `list_width` wide.
template <class List, class Page>
void list_and_page(const char* id, float height, float list_width, List&& list, Page&& page) {
  ImGui::BeginChild(id, ImVec2(0, height));
  if (ImGui::BeginChild("##sections", ImVec2(list_width, height))) list();
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  // Long translated rows scroll sideways rather than lose their last control.
  if (ImGui::BeginChild("##page", ImVec2(0, height), false, ImGuiWindowFlags_HorizontalScrollbar)) page();
  ImGui::EndChild();
  ImGui::EndChild();
}

}  // namespace

void xref_format_lists_layout(const Pane& styles, const Pane& paragraphs) {
  child("xr_styles", ImVec2(180, 240), styles);
  ImGui::SameLine(0, 8);
  child("xr_paras", ImVec2(330, 240), paragraphs);
}

void preferences_body_layout(const Pane& section_list, const Pane& section_page) {
  list_and_page(
      "##preferences_body", 240, 150,
      [&] {
        if (section_list) section_list();
      },
      [&] {
        if (section_page) section_page();
      });
}

bool color_picker_body_layout(std::array<float, 3>& rgb, const Pane& fields) {
  const bool changed = ImGui::ColorPicker3(
      "##picker", rgb.data(),
      ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs);
  ImGui::SameLine();
  child("cp_rgb", ImVec2(0, 0), fields);
  return changed;
}

std::vector<std::string> active_character_style_names(const UiApp& app) {
  std::vector<std::string> names;
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return names;
  for (const CharacterStyle& s : app.engine.docs[*active].document->styles->character)
    names.push_back(s.name);
  return names;
}

void paragraph_style_options_layout(
    const UiApp& app, const std::function<void(std::span<const StyleOptionsSection>)>& section_list,
    const std::function<void(const std::vector<std::string>&)>& section_page) {
  const std::vector<std::string> names = active_character_style_names(app);
  list_and_page(
      "##paragraph_style_options_body", 380, 170,
      [&] {
        if (section_list) section_list(kParagraphStyleOptionsSections);
      },
      [&] {
        if (section_page) section_page(names);
      });
}

}  // namespace pm
