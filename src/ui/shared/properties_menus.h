#pragma once
// The menus the properties panel opens below its buttons ("Change Case",
// "Align To", "Arrange", "Convert Shape") and the frame of its long
// drop-down lists. A click performs the entry's action and closes the popup.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;

// An entry of a fixed menu: what it shows, and the value or command id it
// sends.
struct PropertiesMenuEntry {
  std::string_view label;
  std::string_view value;
};
extern const std::array<PropertiesMenuEntry, 3> kChangeCaseEntries;    // capitalization values
extern const std::array<PropertiesMenuEntry, 5> kAlignToEntries;       // align-to targets
extern const std::array<PropertiesMenuEntry, 4> kArrangeEntries;       // command ids
extern const std::array<PropertiesMenuEntry, 9> kConvertShapeEntries;  // target shapes

// "type.char" {"attrs": {"capitalization": value}}.
void change_case_menu(UiApp& app);
// Replaces `choice` with the target picked; runs nothing.
void align_to_menu(UiApp& app, std::string& choice);
// The entry's command with {}: it acts on the selection.
void arrange_menu(UiApp& app);
// "object.convertShape" {"to": shape}.
void convert_shape_menu(UiApp& app);

// How tall the long lists grow before they scroll.
inline constexpr float kFontFamilyListMaxHeight = 360;
inline constexpr float kStyleListMaxHeight = 320;
// The frame of a long drop-down list inside its popup: at least as wide as
// its button (when `button_width` > 0), the list scrolling past
// `max_height`.
void wide_list_popup(float button_width, float max_height, const std::function<void()>& list);

}  // namespace pm
