#include "ui/rtl/rtl_widgets.h"

#include <imgui_internal.h>

#include <algorithm>

#include "fonts/bidi.h"
#include "ui/rtl/rtl_text.h"

namespace pm::ui {

namespace {

float available_width() {
  float w = ImGui::GetContentRegionAvail().x;
  return w > 0 ? w : std::numeric_limits<float>::infinity();
}

TextFormat body_format() {
  TextFormat f;
  f.size = ImGui::GetFontSize();
  f.color = ImGui::GetColorU32(ImGuiCol_Text);
  return f;
}

// The galley for a text that needs right-to-left layout and has a
// right-to-left level, fitted to the available width with "…"; none
// otherwise (such texts go to the toolkit as they are).
std::optional<GalleyRef> rtl_galley(std::string_view text, const TextFormat& format) {
  if (!needs_rtl_layout(text)) return std::nullopt;
  BidiParagraphInfo bidi = bidi_paragraph(text);
  if (std::none_of(bidi.levels.begin(), bidi.levels.end(), [](std::uint8_t l) { return l % 2 == 1; }))
    return std::nullopt;
  LayoutJob job = LayoutJob::single(text, format, available_width());
  job.wrap.overflow_character = U'\u2026';
  return layout_rtl_text(*ImGui::GetCurrentContext(), job);
}

}  // namespace

std::string_view WidgetText::text() const {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* r = std::get_if<RichText>(&value)) return r->text;
  return {};
}

TextFormat rich_text_format(const RichText& text) {
  TextFormat f = body_format();
  if (text.strong) f.family = "semibold";
  if (!text.family.empty()) f.family = text.family;
  if (text.size) f.size = *text.size;
  if (text.color) f.color = *text.color;
  return f;
}

WidgetText rtl_widget_text_from_str(std::string_view text) {
  if (auto g = rtl_galley(text, body_format())) return WidgetText{*g};
  return WidgetText{std::string(text)};
}

WidgetText rtl_widget_text_from_rich_text(const RichText& text) {
  if (auto g = rtl_galley(text.text, rich_text_format(text))) return WidgetText{*g};
  return WidgetText{text};
}

WidgetText rtl_widget_text_from_widget_text(const WidgetText& text) {
  if (const auto* s = std::get_if<std::string>(&text.value)) return rtl_widget_text_from_str(*s);
  if (const auto* r = std::get_if<RichText>(&text.value)) return rtl_widget_text_from_rich_text(*r);
  return text;
}

void rtl_widget_text_in_place(WidgetText& text) { text = rtl_widget_text_from_widget_text(text); }

namespace {

Response show_galley(const GalleyRef& galley) {
  if (!galley) return label("");
  ImGui::PushID(galley.get());
  Response r = galley_label(*galley, "##text");
  ImGui::PopID();
  return r;
}

// A text that has passed the hook already.
Response show_hooked(const std::string& shown, const TextFormat& format, bool plain) {
  if (auto g = rtl_galley(shown, format)) return show_galley(*g);
  if (plain) {
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    return Response::last_item();
  }
  return show_galley(ctx_layout_text(*ImGui::GetCurrentContext(), shown, format));
}

}  // namespace

Response widget_text_label(const WidgetText& text) {
  if (const auto* g = std::get_if<GalleyRef>(&text.value)) return show_galley(*g);
  if (const auto* r = std::get_if<RichText>(&text.value))
    return show_hooked(apply_text_hook(r->text), rich_text_format(*r), false);
  return show_hooked(apply_text_hook(std::get<std::string>(text.value)), body_format(), true);
}

Response rtl_label_str(std::string_view text) { return widget_text_label(WidgetText{std::string(text)}); }

Response rtl_label_rich_text(const RichText& text) { return widget_text_label(WidgetText{text}); }

Response rtl_label_a(const WidgetText& text) {
  return widget_text_label(rtl_widget_text_from_widget_text(text));
}

Response rtl_label_b(const GalleyRef& galley) { return widget_text_label(WidgetText{galley}); }

}  // namespace pm::ui
