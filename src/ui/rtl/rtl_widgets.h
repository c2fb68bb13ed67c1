#pragma once
// Widget texts and labels that may hold names typed by users: texts that need
// right-to-left layout become galleys laid out by layout_rtl_text with the
// available width and "…" as overflow; others go to the toolkit as they are.

#include <imgui.h>

#include <cstdint>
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

// Whether a text shows right-to-left: it holds a byte above 127 and the
// bidirectional algorithm (each paragraph at the level of its first strong
// character) gives some byte an odd level. Pure ASCII costs one scan.
bool is_rtl_text(std::string_view text);

// How a right-to-left widget text fits its region: unbounded, wrapped at the
// available width, or cut to one row ending in "…".
enum class RtlWrapMode : std::uint8_t { Extend, Wrap, Truncate };
// Sets the wrap mode of the texts converted on this thread while alive;
// without one, texts wrap, except in a horizontal layout (a menu bar), where
// they extend.
class ScopedRtlWrapMode {
 public:
  explicit ScopedRtlWrapMode(RtlWrapMode mode);
  ~ScopedRtlWrapMode();
  ScopedRtlWrapMode(const ScopedRtlWrapMode&) = delete;
  ScopedRtlWrapMode& operator=(const ScopedRtlWrapMode&) = delete;

 private:
  std::optional<RtlWrapMode> previous_;
};
// The wrapping a converted text gets in the current region.
TextWrapping rtl_region_wrapping();

// The area is the current window: the available width is the content region
// left at the cursor.
WidgetText rtl_widget_text_from_str(std::string_view text);
WidgetText rtl_widget_text_from_rich_text(const RichText& text);
WidgetText rtl_widget_text_from_widget_text(const WidgetText& text);
// Replaces `text` by its right-to-left form where needed.
void rtl_widget_text_in_place(WidgetText& text);

// Labels: a galley label for texts that need right-to-left layout, else the
// toolkit's label (passing the text hook). A galley label cannot be
// selected; when its text was cut short, hovering it shows the text as the
// caller gave it.
Response rtl_label_str(std::string_view text);
Response rtl_label_rich_text(const RichText& text);
Response rtl_label_a(const WidgetText& text);
Response rtl_label_b(const GalleyRef& galley);

// Shows a widget text as a label (plain and rich texts pass the hook).
Response widget_text_label(const WidgetText& text);
// The text format a rich text stands for in the current context.
TextFormat rich_text_format(const RichText& text);

}  // namespace pm::ui
