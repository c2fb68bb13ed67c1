#pragma once
// The entries of the short drop-down menus of the panels and dialogs. Each
// list draws, inside the open menu, one selectable entry per choice, the
// one equal to the host's current value shown as chosen, and on a click
// either stores the choice where the host keeps it or runs one command.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "fonts/catalogue.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/image_table_lists.h"

namespace pm {

struct UiApp;

// A choice: the value compared and stored (or sent), and its label.
struct TextChoice {
  std::string_view value;
  std::string_view label;
};
struct NumberChoice {
  std::uint8_t value;
  std::string_view label;
};

// The form-field kinds as the hosts hand them in: 255 is "no form field",
// 254 ends the list early.
inline constexpr std::uint8_t kNoFormField = 255;
inline constexpr std::uint8_t kFormKindListEnd = 254;

extern const std::array<TextChoice, 7> kButtonActionChoices;
extern const std::array<NumberChoice, 6> kFormFieldKindChoices;
extern const std::array<NumberChoice, 13> kPageTransitionChoices;
extern const std::array<NumberChoice, 5> kLiquidPageRuleChoices;

// Up to seven (value, label) pairs, an empty value ending the list; labels
// translated. A click stores the value in `action`.
void button_action_list(std::span<const TextChoice> choices, std::string& action);
// A form kind's number as "form.set" names it ("textField" …); empty for
// 255 and anything outside the kinds.
std::string_view form_field_kind_name(std::uint8_t kind);
// Up to six (kind, label) pairs, ended by kind 254; labels translated.
// Kind 255 runs "form.clear" {}, another "form.set" {"kind": its name}.
void form_field_kind_list(UiApp& app, std::span<const NumberChoice> choices, std::uint8_t current);
// The style names as they are. A click runs "style.<kind>.apply" (kind
// "table" or "cell") with {"name", "table": a copy of `table`}.
void table_style_list(UiApp& app, std::string_view kind, std::span<const std::string> names,
                      std::string_view current, const json::Value& table);
// The family list; a click sets `style` to the family's first style (or
// "Regular" when it has none), then `family`.
void glyph_font_family_list(const UiApp& app, std::span<const FontFamilyEntry> entries, const FontSet& fonts,
                            std::string& family, std::string& style);
// The styles of `family`; a click stores the style.
void glyph_font_style_list(const FontSet& fonts, std::string_view family, std::string& style);
// "Linear" and "Radial" (current: 0 linear, 1 radial, 2 freeform, which
// marks neither); a click runs "object.gradient" {"kind"}.
void gradient_type_list(UiApp& app, std::uint8_t current);
// The image table's colour and family lists (image_table_color_list,
// image_table_font_list) are in ui/shared/image_table_lists.h, where the
// image import's dialog reaches them too.
// The names as they are; a click stores the name.
void font_style_list(std::span<const std::string> names, std::string_view current,
                     std::optional<std::string>& result);
// The names but "[No Paragraph Style]", built-in ones shown translated; a
// click stores the name itself.
void paragraph_style_list(std::span<const std::string> names, std::string_view current,
                          std::optional<std::string>& result);
// A dialog field's (value, label) pairs as they are; a click sets the
// field's entry of `fields` to the value.
void dialog_choice_list(std::span<const std::pair<std::string, std::string>> choices, std::string_view key,
                        json::Value& fields);
// 255 "None" then the transitions 0 to 11; labels translated.
void page_transition_list(std::uint8_t& transition);
// The liquid page rules 0 to 4; labels translated.
void liquid_page_rule_list(std::uint8_t& rule);

}  // namespace pm
