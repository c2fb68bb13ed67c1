#pragma once
// Widget texts and labels that may hold names typed by users: texts that need
// right-to-left layout become galleys laid out by layout_rtl_text with the
// available width and "…" as overflow; others go to the toolkit as they are.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"

namespace pm::ui {

// A text with its own look.
struct RichText {
  std::string text;
  std::string family;          // empty: the body face
  std::optional<float> size;   // none: the context's font size
  std::optional<ImU32> color;  // none: the style's text colour
  bool strong = false;         // semibold
};

// What a widget shows: plain text, rich text or a laid-out galley.
struct WidgetText {
  std::variant<std::string, RichText, GalleyRef> value;
  bool is_galley() const { return std::holds_alternative<GalleyRef>(value); }
  // The text (empty for a galley).
  std::string_view text() const;
};

// The area is the current window: the available width is the content region
// left at the cursor.
WidgetText rtl_widget_text_from_str(std::string_view text);
WidgetText rtl_widget_text_from_rich_text(const RichText& text);
WidgetText rtl_widget_text_from_widget_text(const WidgetText& text);
// Replaces `text` by its right-to-left form where needed.
void rtl_widget_text_in_place(WidgetText& text);

// Labels: a galley label for texts that need right-to-left layout, else the
// toolkit's label (passing the text hook).
Response rtl_label_str(std::string_view text);
Response rtl_label_rich_text(const RichText& text);
Response rtl_label_a(const WidgetText& text);
Response rtl_label_b(const GalleyRef& galley);

// Shows a widget text as a label (plain and rich texts pass the hook).
Response widget_text_label(const WidgetText& text);
// The text format a rich text stands for in the current context.
TextFormat rich_text_format(const RichText& text);

}  // namespace pm::ui
