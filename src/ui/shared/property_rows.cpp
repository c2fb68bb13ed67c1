#include "ui/shared/property_rows.h"

#include <imgui_internal.h>

#include "doc/styles.h"
#include "fonts/font_lists.h"
#include "fonts/font_types.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/rtl/rtl_text.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kRowHeight = 23;
constexpr float kLabelCell = 100;

}  // namespace

void labelled_property_row(std::string_view label, const std::function<void()>& content) {
  const UiPalette palette = widget_palette();
  ImGui::Dummy(ImVec2(0, 8));
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::BeginGroup();
  const ImVec2 cell = window->DC.CursorPos;
  ImGui::Dummy(ImVec2(kLabelCell, kRowHeight));
  ui::TextFormat format;
  format.size = 11.5f;
  format.color = widget_color(palette, palette_slot::text_strong);
  ui::GalleyRef galley = ui::layout_ui_label(*ImGui::GetCurrentContext(), label, format);
  if (galley && !galley->rows.empty() && galley->size().x > 0) {
    const float top = cell.y + kRowHeight / 2 - galley->size().y / 2;
    ui::painter_galley(*window->DrawList, ImVec2(cell.x, top), *galley);
  }
  ImGui::SameLine(0, 0);
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0, 6));
}

void two_button_row_body(std::string_view first, std::string_view second, float width, bool& first_clicked,
                         bool& second_clicked) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, ImGui::GetStyle().ItemSpacing.y));
  first_clicked = small_text_button(first, width).clicked;
  ImGui::SameLine();
  second_clicked = small_text_button(second, width).clicked;
  ImGui::PopStyleVar();
}

void style_group_rows(std::span<const std::string> names, std::string_view group,
                      const std::function<void(const std::string& name)>& row) {
  for (const std::string& name : names) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    if (std::string_view(name).substr(0, slash) == group) row(name);
  }
}

void style_list_hint_row(bool french, ImU32 color, const std::function<void()>& new_style_control) {
  ui::RichText hint;
  hint.text = std::string(localize_text(french, "\u2325-click clears overrides"));
  hint.size = 10.5f;
  hint.color = color;
  {
    // Already in the interface language: the label must not translate it again.
    const VerbatimTexts verbatim;
    ui::widget_text_label(ui::rtl_widget_text_from_rich_text(hint));
  }
  ImGui::BeginGroup();
  new_style_control();
  ImGui::EndGroup();
}

std::vector<AxisValue> variable_axis_values(std::span<const VariationAxisInfo> axes,
                                            std::span<const VariationSetting> face_coords) {
  std::vector<AxisValue> out;
  out.reserve(axes.size());
  for (const VariationAxisInfo& axis : axes) {
    AxisValue v{axis.tag, axis.default_value};
    if (axis.tag.size() == 4) {
      const std::uint32_t tag = std::uint32_t(std::uint8_t(axis.tag[0])) << 24 |
                                std::uint32_t(std::uint8_t(axis.tag[1])) << 16 |
                                std::uint32_t(std::uint8_t(axis.tag[2])) << 8 | std::uint8_t(axis.tag[3]);
      for (const VariationSetting& s : face_coords) {
        if (s.tag == tag) {
          v.value = s.value;
          break;
        }
      }
    }
    out.push_back(std::move(v));
  }
  return out;
}

std::vector<std::string> paragraph_style_choices(std::span<const ParagraphStyle> styles) {
  std::vector<std::string> out;
  for (const ParagraphStyle& s : styles)
    if (s.name != "[No Paragraph Style]") out.push_back(s.name);
  return out;
}

void dialog_section_heading(std::string_view heading, bool french) {
  ImGui::Dummy(ImVec2(0, 4));
  ui::RichText text;
  text.text = std::string(localize_text(french, heading));
  text.family = "semibold";
  text.size = 12;
  const VerbatimTexts verbatim;
  ui::rtl_label_rich_text(text);
}

bool is_identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace pm
