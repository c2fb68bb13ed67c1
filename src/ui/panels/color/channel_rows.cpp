#include "ui/panels/color/channel_rows.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/strings.h"
#include "color/convert.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr int kChannelRampSlices = 24;

std::uint8_t channel_byte(float component) {
  return static_cast<std::uint8_t>(std::clamp(component * 255.0f, 0.0f, 255.0f));
}

using ChannelRampColor = std::array<std::uint8_t, 3> (*)(std::size_t, std::size_t);

void channel_row(std::string_view letter, std::size_t channel, float& value, bool& commit, float scale,
                 std::string_view suffix, ChannelRampColor ramp, std::string_view kind) {
  ImGui::PushID(cat(kind, channel).c_str());
  {
    widget::ScopedFont font("mono", 12);
    const VerbatimTexts verbatim;  // channel letters
    ui::label(letter);
  }
  ImGui::SameLine();
  const float w = channel_bar_width(widget::available_width());
  const ui::Response bar = widget::allocate(ImVec2(w, 14), widget::auto_id("bar"), true);
  const float x0 = bar.min.x, top = bar.min.y, bottom = bar.max.y;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (int i = 0; i < kChannelRampSlices; ++i) {
    const std::array<std::uint8_t, 3> c = ramp(channel, std::size_t(i));
    list.AddRectFilled(ImVec2(x0 + float(i) * w / kChannelRampSlices, top + 2),
                       ImVec2(x0 + float(i + 1) * w / kChannelRampSlices + 0.5f, bottom - 2),
                       IM_COL32(c[0], c[1], c[2], 255));
  }
  const float x = channel_marker_x(x0, w, value);
  list.AddTriangleFilled(ImVec2(x, bottom - 3), ImVec2(x - 4, bottom + 3), ImVec2(x + 4, bottom + 3),
                         ImGui::GetColorU32(ImGuiCol_Text));
  // The frame that ends the press reads the pointer too, so that a caller
  // that applies on commit gets where the pointer was let go.
  const bool ended = bar.clicked || ImGui::IsItemDeactivated();
  if ((bar.active || ended) && ImGui::IsMousePosValid() && w > 0)
    value = std::clamp((ImGui::GetIO().MousePos.x - x0) / w, 0.0f, 1.0f);
  if (ended) commit = true;

  ImGui::SameLine();
  int number = channel_field_number(value, scale);
  std::string format = "%d";
  for (char ch : suffix) format += ch == '%' ? std::string("%%") : std::string(1, ch);
  ImGui::SetNextItemWidth(std::max(widget::available_width(), 1.0f));
  if (ImGui::DragInt("##number", &number, 1.0f, 0, static_cast<int>(scale), format.c_str(),
                     ImGuiSliderFlags_AlwaysClamp) &&
      scale > 0)
    value = static_cast<float>(number) / scale;
  // A field left without a change (Escape, a click in and out) sends
  // nothing: the colour would come back in this row's model.
  if (ImGui::IsItemDeactivatedAfterEdit()) commit = true;
  ImGui::PopID();
}

}  // namespace

float channel_bar_width(float available) { return std::max(available - 60.0f, 60.0f); }

float channel_marker_x(float x0, float w, float value) { return x0 + std::clamp(value, 0.0f, 1.0f) * w; }

int channel_field_number(float value, float scale) {
  const long n = std::lround(static_cast<double>(value) * static_cast<double>(scale));
  return static_cast<int>(std::clamp(n, 0L, static_cast<long>(scale)));
}

std::array<std::uint8_t, 3> cmyk_ramp_color(std::size_t channel, std::size_t i) {
  const float v = (static_cast<float>(i) + 0.5f) / kChannelRampSlices;
  Cmyk ink;
  (channel == 0 ? ink.c : channel == 1 ? ink.m : channel == 2 ? ink.y : ink.k) = v;
  const Rgb3 rgb = color_to_srgb(Color(ink));
  return {channel_byte(rgb[0]), channel_byte(rgb[1]), channel_byte(rgb[2])};
}

std::array<std::uint8_t, 3> rgb_ramp_color(std::size_t channel, std::size_t i) {
  const float v = (static_cast<float>(i) + 0.5f) / kChannelRampSlices;
  std::array<std::uint8_t, 3> out{0, 0, 0};
  out[std::min<std::size_t>(channel, 2)] = channel_byte(v);
  return out;
}

void cmyk_channel_row(std::string_view letter, std::size_t channel, float& value, bool& commit, float scale,
                      std::string_view suffix) {
  channel_row(letter, channel, value, commit, scale, suffix, &cmyk_ramp_color, "cmyk");
}

void rgb_channel_row(std::string_view letter, std::size_t channel, float& value, bool& commit, float scale,
                     std::string_view suffix) {
  channel_row(letter, channel, value, commit, scale, suffix, &rgb_ramp_color, "rgb");
}

}  // namespace pm
