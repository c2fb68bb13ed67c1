#pragma once
// The fixed hover texts of controls across panels, bars and dialogs. Each
// control captures the French flag when it is built; hovering shows its
// English text localized with that flag, through the right-to-left path.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pm {

enum class HoverControl : std::uint8_t {
  LayerSelect,
  LayerVisibility,  // state: the layer is hidden
  LayerLock,        // state: the layer is locked
  NestedStyleDelete,
  PanelFloat,
  PanelClose,
  PanelDock,
  FlipHorizontal,
  RotateClockwise,
  FlipVertical,
  FavoriteFontsOnly,
  ShowChangeInText,
  ArticleAddSelection,
  RelinkToFolder,
  AllCaps,
  Strikethrough,
  Superscript,
  Underline,
  MoreOptions,
  NewHyperlink,
  TagSelection,
  FormFieldChoices,
  ArticleInclude,
  BookStyleSource,
  BookOpen,
  ReverseGradient,
  FitFrameHeight,
  DefaultFillStroke,
  SwapFillStroke,
  FillProxy,
  StrokeProxy,
  ApplyNone,
  ScreenMode,  // state: preview is on
  ConditionVisibility,
  AddToPreviousSpread,
};
inline constexpr std::size_t kHoverControlCount =
    static_cast<std::size_t>(HoverControl::AddToPreviousSpread) + 1;

// The control's English hover text in the given state.
std::string_view hover_english_text(HoverControl control, bool state = false);
// What the hover pop-up says.
std::string_view hover_display_text(HoverControl control, bool french, bool state = false);
// Shows the hover pop-up for the last drawn item while it is hovered.
void show_fixed_hover_text(HoverControl control, bool french, bool state = false);

}  // namespace pm
