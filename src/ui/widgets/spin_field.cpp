#include "ui/widgets/spin_field.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fonts/text.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr double kMillimeter = 2.834645669291339;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text as one decimal number ("12", "-3.5", ".5"), finite.
std::optional<double> plain_decimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string text(s);
  if (text[0] == '+') text.erase(0, 1);
  // from_chars wants a digit before the point.
  if (!text.empty() && text[0] == '.') text.insert(0, "0");
  if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

double default_spin_step(const SpinFormat& format) {
  const Unit* unit = std::get_if<Unit>(&format);
  if (!unit) return 1;
  switch (*unit) {
    case Unit::Inches:
    case Unit::InchesDecimal:
      return 4.5;  // a sixteenth of an inch
    case Unit::Millimeters:
    case Unit::Centimeters:
    case Unit::Q:
    case Unit::Ha:
      return kMillimeter;
    case Unit::Points:
    case Unit::Picas:
    case Unit::Ciceros:
    case Unit::Agates:
    case Unit::Pixels:
      return 1;
  }
  return 1;
}

double clamp_spin(double x, double min, double max) {
  if (x < min) return min;
  if (x > max) return max;
  return x;
}

std::string format_spin_value(const SpinFormat& format, double value) {
  if (!std::isfinite(value)) value = 0;
  if (const Unit* unit = std::get_if<Unit>(&format)) return format_measurement(value, *unit, 3);
  const SpinCustom& custom = std::get<SpinCustom>(format);
  const int decimals = static_cast<int>(std::min<std::uint32_t>(custom.decimals, 65535));
  // The largest double has 309 digits before the point.
  std::string s(static_cast<std::size_t>(decimals) + 320, '\0');
  auto r = std::to_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed, decimals);
  s.resize(static_cast<std::size_t>(r.ptr - s.data()));
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    while (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  s += custom.suffix;
  return s;
}

std::string with_decimal_comma(std::string text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text[i] == '.' && digit(text[i - 1]) && digit(text[i + 1])) text[i] = ',';
  }
  return text;
}

std::string format_spin_display(const SpinField& request, double value) {
  std::string text = format_spin_value(request.format, value);
  // French readers write a decimal comma; the field reads it back.
  if (french_interface()) text = with_decimal_comma(std::move(text));
  if (request.parenthesised) return "(" + text + ")";
  return text;
}

std::optional<double> parse_spin_text(const SpinFormat& format, std::string_view text, bool decimal_comma) {
  std::string s(text);
  if (decimal_comma) std::replace(s.begin(), s.end(), ',', '.');
  if (const Unit* unit = std::get_if<Unit>(&format)) {
    Result<double> v = parse_measurement_text(s, *unit);
    if (!v) return std::nullopt;
    return *v;
  }
  // A suffix, a thousands comma or any other letter typed with the number
  // is dropped; what stays is a number or an expression.
  std::string reduced;
  for (char c : s) {
    if ((c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' ||
        c == '.' || c == '/')
      reduced.push_back(c);
  }
  std::string_view trimmed = trim_spaces(reduced);
  if (Result<double> v = parse_measurement_text(trimmed, Unit::Points)) return *v;
  return plain_decimal(trimmed);
}

std::string_view clean_spin_text(std::string_view text) {
  text = fonttext::trim(text);
  while (!text.empty() && text.front() == '(') text.remove_prefix(1);
  while (!text.empty() && text.back() == ')') text.remove_suffix(1);
  return text;
}

}  // namespace pm

// ---------------------------------------------------------------- the widget

namespace pm {

namespace widget {

void replace_active_text(ImGuiID edit_id, const std::string& text, bool keep_caret) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(edit_id);
  if (!state) return;
  const int bytes = static_cast<int>(text.size());
  state->TextW.resize(bytes + 1);
  ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, text.c_str(), text.c_str() + text.size());
  int chars = 0;
  while (chars < state->TextW.Size && state->TextW[chars] != 0) ++chars;
  state->CurLenW = chars;
  state->TextA.resize(bytes + 1);
  std::copy(text.c_str(), text.c_str() + bytes + 1, state->TextA.Data);
  state->CurLenA = bytes;
  state->TextAIsValid = true;
  if (keep_caret) {
    state->Stb.cursor = std::min(state->Stb.cursor, chars);
    state->Stb.select_start = std::min(state->Stb.select_start, chars);
    state->Stb.select_end = std::min(state->Stb.select_end, chars);
    state->Stb.has_preferred_x = 0;
  } else {
    state->Stb.cursor = chars;
    state->ClearSelection();
  }
}

}  // namespace widget

namespace {

constexpr float kHeight = 21;
constexpr float kColumn = 18;  // step arrows and preset button
constexpr ImU32 kFocusedFill = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kFocusedText = IM_COL32(0x14, 0x14, 0x14, 255);
constexpr ImU32 kFocusedOutline = IM_COL32(0x45, 0xA0, 0xF5, 255);

ImGuiID derived_id(ImGuiID seed, std::string_view text) { return ui::ahash_str_seeded(seed, text); }

ImGuiID step_id(ImGuiID field, std::int32_t direction) {
  return ImHashData(&direction, sizeof direction, derived_id(field, "spin"));
}

std::optional<double> finite(std::optional<double> v) {
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> spin_field(const SpinField& request) { return spin_field_checked(request).value; }

SpinCommit spin_field_commit(const SpinField& request) {
  SpinOutcome outcome = spin_field_checked(request);
  return SpinCommit{outcome.value, std::move(outcome.unreadable)};
}

ui::Response spin_field_entry_ui(bool enabled, const ImRect& frame, const std::function<void()>& entry) {
  const ImRect inner(ImVec2(frame.Min.x + 5, frame.Min.y + 1), ImVec2(frame.Max.x - 1, frame.Max.y - 1));
  ImGui::SetCursorScreenPos(inner.Min);
  ImGui::SetNextItemWidth(std::max(inner.GetWidth(), 1.0f));
  if (!enabled) ImGui::BeginDisabled();
  if (entry) entry();
  if (!enabled) ImGui::EndDisabled();
  return ui::Response::last_item(ImGui::IsItemEdited());
}

SpinOutcome spin_field_checked(const SpinField& request) {
  SpinOutcome outcome;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const UiPalette p = widget_palette();
  const ImGuiID field_id = widget::auto_id(request.id_salt);
  const ImGuiID edit_id = derived_id(field_id, "##edit");
  const ImGuiID preset_id = derived_id(field_id, "##presets");
  const std::optional<double> value = finite(request.value);
  const double step =
      request.step && std::isfinite(*request.step) ? *request.step : default_spin_step(request.format);
  const bool french = french_interface();

  ImGui::BeginGroup();
  const ImVec2 pos = window->DC.CursorPos;
  const ImVec2 end(pos.x + request.width, pos.y + kHeight);
  widget::allocate(ImVec2(request.width, kHeight), 0, false);
  ImDrawList& list = *window->DrawList;
  const bool focused = ctx.ActiveId == edit_id;
  const ImU32 body_fill = focused ? kFocusedFill : widget_color(p, palette_slot::field_fill);
  const ImU32 text_color = focused           ? kFocusedText
                           : request.enabled ? widget_color(p, palette_slot::text)
                                             : widget_color(p, palette_slot::text_disabled);
  const ImU32 icon_color =
      widget_color(p, request.enabled ? palette_slot::icon : palette_slot::text_disabled);
  const ImU32 border = widget_color(p, palette_slot::border);
  std::optional<double> reported;

  float body_x0 = pos.x;
  if (request.show_stepper) {
    ui::painter_add_rect(list, pos, ImVec2(pos.x + kColumn, end.y), 0,
                         widget_color(p, palette_slot::field_fill));
    const float m = pos.y + kHeight / 2;
    for (std::int32_t direction : {1, -1}) {
      const ImRect half = direction > 0 ? ImRect(pos, ImVec2(pos.x + kColumn, m))
                                        : ImRect(ImVec2(pos.x, m), ImVec2(pos.x + kColumn, end.y));
      ui::Response r = widget::interact(half, step_id(field_id, direction), request.enabled);
      if (request.enabled && r.hovered)
        ui::painter_add_rect(list, ImVec2(half.Min.x + 1, half.Min.y + 1),
                             ImVec2(half.Max.x - 1, half.Max.y - 1), 0,
                             widget_color(p, palette_slot::hover_fill));
      widget::paint_chevron(list, half.GetCenter(), 4, direction > 0 ? -1.5f : 1.5f, icon_color);
      if (request.enabled && r.clicked) {
        const double k = ImGui::GetIO().KeyShift ? 10 : 1;
        reported = clamp_spin(direction * step * k + value.value_or(0), request.min, request.max);
      }
    }
    body_x0 += kColumn;
  }

  float body_x1 = end.x;
  bool preset_clicked = false;
  if (!request.presets.empty()) {
    const ImRect column(ImVec2(end.x - kColumn, pos.y), end);
    ui::Response r = widget::interact(column, preset_id, true);
    preset_clicked = r.clicked;
    ui::painter_add_rect(list, column.Min, column.Max, 0,
                         widget_color(p, r.hovered ? palette_slot::hover_fill : palette_slot::field_fill));
    widget::paint_chevron(list, column.GetCenter(), 4, 2, widget_color(p, palette_slot::icon));
    body_x1 -= kColumn;
  }

  // Body: the text being typed while focused, else the value's own text.
  ui::painter_add_rect(list, ImVec2(body_x0, pos.y), ImVec2(body_x1, end.y), 0, body_fill);
  std::string text = ui::memory_get_temp_string(ctx, field_id)
                         .value_or(value ? format_spin_display(request, *value) : std::string());

  // Arrow keys step from what is typed, or else from the value.
  if (focused && request.enabled) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool plain = !io.KeyCtrl && !io.KeyAlt && !io.KeySuper;
    const bool up = plain && widget::key_pressed(ImGuiKey_UpArrow);
    const bool down = plain && !up && widget::key_pressed(ImGuiKey_DownArrow);
    if (up || down) {
      const double base =
          parse_spin_text(request.format, clean_spin_text(text), french).value_or(value.value_or(0));
      const double k = io.KeyShift ? 10 : 1;
      reported = clamp_spin(base + (up ? 1 : -1) * step * k, request.min, request.max);
      text = format_spin_display(request, *reported);
      widget::replace_active_text(edit_id, text, false);
    }
  }

  {
    widget::ScopedFont font("", 11);
    const float body_h = kHeight - 2;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(0, std::max((body_h - ImGui::GetFontSize()) / 2, 0.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, text_color);
    ImGui::PushOverrideID(field_id);
    (void)spin_field_entry_ui(request.enabled, ImRect(ImVec2(body_x0, pos.y), ImVec2(body_x1, end.y)),
                              [&] { ImGui::InputText("##edit", &text); });
    ImGui::PopID();
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(2);
  }
  const bool left = ImGui::IsItemDeactivated();
  const bool still_focused = ctx.ActiveId == edit_id;

  // Commit.
  if (still_focused) {
    ui::memory_insert_temp_string(ctx, field_id, text);
  } else {
    // Leaving the field with the text it showed changes nothing, even where
    // the shown value is rounded.
    const bool as_shown = value && text == format_spin_display(request, *value);
    if (left && !as_shown) {
      const std::optional<double> v = parse_spin_text(request.format, clean_spin_text(text), french);
      const bool outside = v && (!std::isfinite(*v) || *v > request.max || *v < request.min ||
                                 (request.above_min && *v <= request.min));
      if (!v && !clean_spin_text(text).empty()) outcome.unreadable = text;
      if (request.refuse_outside && (outside || outcome.unreadable)) {
        outcome.refused = text;
      } else if (v) {
        const double clamped = clamp_spin(*v, request.min, request.max);
        if (!value || std::fabs(*value - clamped) > 1e-9) reported = clamped;
      }
    }
    ui::memory_remove_temp(ctx, field_id);
  }

  ui::painter_add_rect(list, pos, end, 0, 0, focused || still_focused ? kFocusedOutline : border);
  if (request.show_stepper)
    ui::painter_line(list, ImVec2(pos.x + kColumn, pos.y), ImVec2(pos.x + kColumn, end.y), border, 1);
  if (!request.presets.empty())
    ui::painter_line(list, ImVec2(end.x - kColumn, pos.y), ImVec2(end.x - kColumn, end.y), border, 1);

  // The preset list opens below the button.
  if (!request.presets.empty()) {
    const bool open = ImGui::IsPopupOpen(preset_id, ImGuiPopupFlags_None);
    if (preset_clicked) {
      if (open)
        ImGui::ClosePopupToLevel(ctx.BeginPopupStack.Size, true);
      else
        ImGui::OpenPopupEx(preset_id, ImGuiPopupFlags_None);
    }
    if (ImGui::IsPopupOpen(preset_id, ImGuiPopupFlags_None)) {
      ImGui::SetNextWindowPos(ImVec2(end.x - kColumn, end.y));
      if (request.width > 0)
        ImGui::SetNextWindowSizeConstraints(ImVec2(request.width, 0), ImVec2(FLT_MAX, FLT_MAX));
      const ImGuiWindowFlags flags =
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;
      if (ImGui::BeginPopupEx(preset_id, flags)) {
        // Numbers and unit suffixes are not interface texts to translate.
        const VerbatimTexts verbatim;
        for (std::size_t i = 0; i < request.presets.size(); ++i) {
          const double preset = request.presets[i];
          const bool selected = value && std::fabs(*value - preset) < 1e-9;
          ImGui::PushID(static_cast<int>(i));
          if (ui::selectable(format_spin_value(request.format, preset) + "##preset", selected).clicked) {
            reported = preset;
            ImGui::CloseCurrentPopup();
          }
          ImGui::PopID();
        }
        ImGui::EndPopup();
      }
    }
  }

  ImGui::EndGroup();
  outcome.value = reported;
  return outcome;
}

std::optional<double> percent_spin_cell(std::string_view key, std::optional<double> value) {
  SpinField field;
  field.value = value;
  field.id_salt = "ps" + std::string(key);
  field.format = SpinCustom{"%", 0};
  field.min = -1.7976931348623157e308;
  field.max = 1.7976931348623157e308;
  field.width = 60;
  ImGui::BeginGroup();
  std::optional<double> out = spin_field(field);
  ImGui::EndGroup();
  return out;
}

}  // namespace pm
