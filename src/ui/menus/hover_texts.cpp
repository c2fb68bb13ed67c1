#include "ui/menus/hover_texts.h"

#include <imgui.h>

#include "ui/i18n/translate.h"
#include "ui/rtl/rtl_widgets.h"

namespace pm {

namespace {

// The text of each control, and its text in the other state where it has one.
struct HoverEntry {
  std::string_view text;
  std::string_view when_state;
};

constexpr HoverEntry kHoverTexts[kHoverControlCount] = {
    {"Select", {}},
    {"Hide", "Show"},
    {"Lock", "Unlock"},
    {"Delete", {}},
    {"Float panel", {}},
    {"Close", {}},
    {"Dock panel", {}},
    {"Flip Horizontal", {}},
    {"Rotate 90° Clockwise", {}},
    {"Flip Vertical", {}},
    {"Show Favorites Only", {}},
    {"Show in the text", {}},
    {"Add the selection", {}},
    {"Pick a file in the folder holding the moved graphics", {}},
    {"All Caps", {}},
    {"Strikethrough", {}},
    {"Superscript", {}},
    {"Underline", {}},
    {"More Options", {}},
    {"Hyperlink from the selected text or frames", {}},
    {"Tag the selection", {}},
    {"Separated by commas", {}},
    {"Include when exporting", {}},
    {"Style source", {}},
    {"Open", {}},
    {"Reverse the gradient", {}},
    {"Fit frame height to text", {}},
    {"Default Fill and Stroke (D)", {}},
    {"Swap Fill and Stroke (Shift+X)", {}},
    {"Fill (X)", {}},
    {"Stroke (X)", {}},
    {"Apply None (/)", {}},
    {"Normal (W)", "Preview (W)"},
    {"Show / hide text with this condition", {}},
    {"Spreads of up to 10 pages", {}},
};

}  // namespace

std::string_view hover_english_text(HoverControl control, bool state) {
  const HoverEntry& entry = kHoverTexts[static_cast<std::size_t>(control)];
  return state && !entry.when_state.empty() ? entry.when_state : entry.text;
}

std::string_view hover_display_text(HoverControl control, bool french, bool state) {
  return localize_text(french, hover_english_text(control, state));
}

void show_fixed_hover_text(HoverControl control, bool french, bool state) {
  if (!ImGui::IsItemHovered()) return;
  std::string_view text = hover_display_text(control, french, state);
  ImGui::BeginTooltip();
  {
    // Already localized with the control's own flag.
    VerbatimTexts verbatim;
    ui::rtl_label_str(text);
  }
  ImGui::EndTooltip();
}

}  // namespace pm
