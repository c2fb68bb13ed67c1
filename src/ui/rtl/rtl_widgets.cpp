#include "ui/rtl/rtl_widgets.h"

#include <imgui_internal.h>

#include <algorithm>

#include "fonts/bidi.h"
#include "ui/i18n/translate.h"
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

thread_local std::optional<RtlWrapMode> t_wrap_mode;

// The galley for a right-to-left text, fitted to the region with "…"; none
// otherwise (such texts go to the toolkit as they are).
std::optional<GalleyRef> rtl_galley(std::string_view text, const TextFormat& format) {
  if (!is_rtl_text(text)) return std::nullopt;
  LayoutJob job = LayoutJob::single(text, format);
  job.wrap = rtl_region_wrapping();
  return layout_rtl_text(*ImGui::GetCurrentContext(), job);
}

}  // namespace

bool is_rtl_text(std::string_view text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return false;
  BidiParagraphInfo bidi = bidi_paragraph(text);
  return std::any_of(bidi.levels.begin(), bidi.levels.end(), [](std::uint8_t l) { return l % 2 == 1; });
}

ScopedRtlWrapMode::ScopedRtlWrapMode(RtlWrapMode mode) : previous_(t_wrap_mode) { t_wrap_mode = mode; }

ScopedRtlWrapMode::~ScopedRtlWrapMode() { t_wrap_mode = previous_; }

TextWrapping rtl_region_wrapping() {
  RtlWrapMode mode = RtlWrapMode::Wrap;
  if (t_wrap_mode) {
    mode = *t_wrap_mode;
  } else if (ImGuiWindow* window = ImGui::GetCurrentWindow();
             window && window->DC.LayoutType == ImGuiLayoutType_Horizontal) {
    mode = RtlWrapMode::Extend;
  }
  TextWrapping wrap;
  wrap.overflow_character = U'\u2026';
  if (mode == RtlWrapMode::Extend) return wrap;
  wrap.max_width = available_width();
  if (mode == RtlWrapMode::Truncate) {
    wrap.max_rows = 1;
    wrap.break_anywhere = true;
  }
  return wrap;
}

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

namespace {

// A label of the text; when it comes out as a galley cut short, hovering
// shows `full`, the caller's text exactly as given.
Response label_with_full_text(const WidgetText& text, std::string_view full) {
  GalleyRef galley;
  if (const auto* g = std::get_if<GalleyRef>(&text.value)) {
    galley = *g;
  } else {
    const bool rich = std::holds_alternative<RichText>(text.value);
    const TextFormat format = rich ? rich_text_format(std::get<RichText>(text.value)) : body_format();
    const std::string hooked = apply_text_hook(text.text());
    std::optional<GalleyRef> laid_out = rtl_galley(hooked, format);
    if (!laid_out) return show_hooked(hooked, format, !rich);
    galley = *laid_out;
  }
  Response r = show_galley(galley);
  if (r.hovered && galley && galley->elided && !full.empty()) {
    const VerbatimTexts verbatim;
    show_tooltip(full);
  }
  return r;
}

}  // namespace

Response rtl_label_str(std::string_view text) {
  return label_with_full_text(WidgetText{std::string(text)}, text);
}

Response rtl_label_rich_text(const RichText& text) {
  return label_with_full_text(WidgetText{text}, text.text);
}

Response rtl_label_a(const WidgetText& text) {
  return label_with_full_text(rtl_widget_text_from_widget_text(text), text.text());
}

Response rtl_label_b(const GalleyRef& galley) { return widget_text_label(WidgetText{galley}); }

}  // namespace pm::ui
