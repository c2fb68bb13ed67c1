#include "ui/panels/choice_lists.h"

#include <imgui.h>

#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"

namespace pm {

const std::array<TextChoice, 7> kButtonActionChoices{{
    {"none", "Not a button"},
    {"nextPage", "Go To Next Page"},
    {"previousPage", "Go To Previous Page"},
    {"firstPage", "Go To First Page"},
    {"lastPage", "Go To Last Page"},
    {"page", "Go To Page"},
    {"url", "Go To URL"},
}};

const std::array<NumberChoice, 6> kFormFieldKindChoices{{
    {kNoFormField, "Not a form field"},
    {0, "Text Field"},
    {1, "Check Box"},
    {2, "Combo Box"},
    {3, "List Box"},
    {4, "Signature Field"},
}};

const std::array<NumberChoice, 13> kPageTransitionChoices{{
    {255, "None"},
    {0, "Blinds"},
    {1, "Box"},
    {2, "Comb"},
    {3, "Cover"},
    {4, "Dissolve"},
    {5, "Fade"},
    {6, "Push"},
    {7, "Split"},
    {8, "Uncover"},
    {9, "Wipe"},
    {10, "Zoom In"},
    {11, "Zoom Out"},
}};

const std::array<NumberChoice, 5> kLiquidPageRuleChoices{{
    {0, "Off"},
    {1, "Scale"},
    {2, "Re-center"},
    {3, "Guide-based"},
    {4, "Object-based"},
}};

namespace {

// One entry; answers whether it was clicked.
bool choice_entry(std::string_view label, bool chosen, int index) {
  (void)index;  // labels are unique within a list: the toolkit keys entries by them
  const bool clicked = ui::selectable(label, chosen).clicked;
  props::note_control(label);
  return clicked;
}

std::optional<std::uint8_t> number_choice_list(std::span<const NumberChoice> choices, std::uint8_t current) {
  std::optional<std::uint8_t> picked;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choice_entry(choices[i].label, choices[i].value == current, int(i))) picked = choices[i].value;
  return picked;
}

// The form kinds by their number, as "form.set" names them.
constexpr std::array<std::string_view, 5> kFormKindNames{"textField", "checkBox", "comboBox", "listBox",
                                                         "signature"};

}  // namespace

void button_action_list(std::span<const TextChoice> choices, std::string& action) {
  const std::string current = action;
  for (std::size_t i = 0; i < choices.size() && i < 7; ++i) {
    if (choices[i].value.empty()) break;
    if (choice_entry(choices[i].label, choices[i].value == current, int(i))) action = choices[i].value;
  }
}

std::string_view form_field_kind_name(std::uint8_t kind) {
  return kind < kFormKindNames.size() ? kFormKindNames[kind] : std::string_view();
}

void form_field_kind_list(UiApp& app, std::span<const NumberChoice> choices, std::uint8_t current) {
  for (std::size_t i = 0; i < choices.size() && i < 6; ++i) {
    const NumberChoice& c = choices[i];
    if (c.value == kFormKindListEnd) break;
    if (!choice_entry(c.label, c.value == current, int(i))) continue;
    if (c.value == kNoFormField)
      props::send(app, "form.clear", json::Object{});
    else if (const std::string_view name = form_field_kind_name(c.value); !name.empty())
      props::send(app, "form.set", props::obj1("kind", name));
  }
}

void table_style_list(UiApp& app, std::string_view kind, std::span<const std::string> names,
                      std::string_view current, const json::Value& table) {
  const VerbatimTexts verbatim;  // the document's style names
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!choice_entry(names[i], names[i] == current, int(i))) continue;
    json::Value args = props::obj1("name", names[i]);
    args["table"] = table;
    props::send(app, "style." + std::string(kind) + ".apply", std::move(args));
  }
}

void glyph_font_family_list(const UiApp& app, std::span<const FontFamilyEntry> entries, const FontSet& fonts,
                            std::string& family, std::string& style) {
  const std::optional<std::string> picked = font_family_list_ui(app, entries, family);
  if (!picked) return;
  const std::vector<std::string> styles = family_styles(fonts, *picked);
  style = styles.empty() ? std::string("Regular") : styles.front();
  family = *picked;
}

void glyph_font_style_list(const FontSet& fonts, std::string_view family, std::string& style) {
  const std::vector<std::string> styles = family_styles(fonts, family);
  const VerbatimTexts verbatim;  // the font's own style names
  const std::string current = style;
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (choice_entry(styles[i], styles[i] == current, int(i))) style = styles[i];
}

void gradient_type_list(UiApp& app, std::uint8_t current) {
  static constexpr std::array<TextChoice, 2> kinds{{{"linear", "Linear"}, {"radial", "Radial"}}};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (choice_entry(kinds[i].label, current == i, int(i)))
      props::send(app, "object.gradient", props::obj1("kind", kinds[i].value));
}

void font_style_list(std::span<const std::string> names, std::string_view current,
                     std::optional<std::string>& result) {
  pick_name_list(names, current, result);
}

void paragraph_style_list(std::span<const std::string> names, std::string_view current,
                          std::optional<std::string>& result) {
  std::vector<std::string> listed;
  listed.reserve(names.size());
  for (const std::string& n : names)
    if (n != "[No Paragraph Style]") listed.push_back(n);
  pick_style_list(listed, current, french_interface() ? "fr" : "", result);
}

void dialog_choice_list(std::span<const std::pair<std::string, std::string>> choices, std::string_view key,
                        json::Value& fields) {
  const json::Value* now = props::member_of(&fields, key);
  const std::string current = now && now->is_string() ? now->as_string() : std::string();
  const VerbatimTexts verbatim;  // shown as the dialog gives them
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choice_entry(choices[i].second, choices[i].first == current, int(i))) {
      if (!fields.is_object()) fields = json::Object{};
      fields[key] = choices[i].first;
    }
}

void page_transition_list(std::uint8_t& transition) {
  if (std::optional<std::uint8_t> picked = number_choice_list(kPageTransitionChoices, transition))
    transition = *picked;
}

void liquid_page_rule_list(std::uint8_t& rule) {
  if (std::optional<std::uint8_t> picked = number_choice_list(kLiquidPageRuleChoices, rule)) rule = *picked;
}

}  // namespace pm
