#include "ui/widgets/color_value_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "color/color.h"
#include "color/convert.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

std::uint8_t value_panel_byte(float unit) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(unit * 255.0f), 0L, 255L));
}

}  // namespace

std::string cmyk_readout_text(Rgba8 color) {
  const Rgb3 s = color_to_srgb(Color(Rgb{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f}));
  const double r = s[0], g = s[1], b = s[2];
  const double k = 1.0 - std::max({r, g, b});
  double c = 0, m = 0, y = 0, kk = 100;
  if (k < 1.0) {
    c = (1 - r - k) / (1 - k) * 100;
    m = (1 - g - k) / (1 - k) * 100;
    y = (1 - b - k) / (1 - k) * 100;
    kk = k * 100;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "C %.0f%%  M %.0f%%  Y %.0f%%  K %.0f%%", std::abs(c), std::abs(m),
                std::abs(y), std::abs(kk));
  return buf;
}

std::string color_hex_digits(Rgba8 color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", color.r, color.g, color.b);
  return buf;
}

std::optional<Rgba8> color_from_entry_text(std::string_view text) {
  const std::optional<Color> c = parse_color_text(text);
  if (!c) return std::nullopt;
  const Rgb3 s = color_to_srgb(*c);
  return Rgba8{value_panel_byte(s[0]), value_panel_byte(s[1]), value_panel_byte(s[2]), 255};
}

void color_value_panel_ui(Rgba8& color) {
  std::array<float, 3> v{float(color.r), float(color.g), float(color.b)};
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 2));  // 6 between columns, 4 between rows
  if (ImGui::BeginTable("cp_rgb", 2, ImGuiTableFlags_SizingFixedFit)) {
    static constexpr const char* kChannelNames[] = {"R", "G", "B"};
    for (std::size_t i = 0; i < 3; ++i) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ui::label(kChannelNames[i]);
      ImGui::TableNextColumn();
      ImGui::SetNextItemWidth(80);
      const std::string id = std::string("##cp_") + kChannelNames[i];
      ImGui::DragFloat(id.c_str(), &v[i], 1.0f, 0.0f, 255.0f, "%.0f");
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  // Truncated, not rounded: a drag to 254.7 shows and keeps 254.
  color.r = static_cast<std::uint8_t>(std::clamp(v[0], 0.0f, 255.0f));
  color.g = static_cast<std::uint8_t>(std::clamp(v[1], 0.0f, 255.0f));
  color.b = static_cast<std::uint8_t>(std::clamp(v[2], 0.0f, 255.0f));
  color.a = 255;
  ImGui::Dummy(ImVec2(0, 6));
  {
    const VerbatimTexts verbatim;
    ui::label(cmyk_readout_text(color));
  }
  ImGui::Dummy(ImVec2(0, 6));
  color_hex_row_ui(color);
}

void color_hex_row_ui(Rgba8& color) {
  {
    const VerbatimTexts verbatim;
    ui::label("#");
  }
  ImGui::SameLine();
  std::string text = color_hex_digits(color);
  ImGui::SetNextItemWidth(70);
  if (ImGui::InputText("##cp_hex", &text))
    if (std::optional<Rgba8> typed = color_from_entry_text(text)) color = *typed;
}

bool color_mode_option_list(int& mode) {
  bool chosen = false;
  const VerbatimTexts verbatim;  // the mode names read the same in every language
  for (int m : {2, 0, 1})
    if (ui::selectable(kColorModeNames[std::size_t(m)], m == mode).clicked) {
      mode = m;
      chosen = true;
    }
  return chosen;
}

}  // namespace pm
