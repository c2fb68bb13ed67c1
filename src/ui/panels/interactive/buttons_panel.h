#pragma once
// The Buttons and Forms panel: the action the first selected item performs
// as a button, and the form field it is.

#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct UiApp;

// The edit texts of the form-field editor, kept between frames.
struct FormFieldEdit {
  std::string name;
  std::string value;
  std::string choices;  // the options joined with ", "
};

// The options typed as "a, b, c": split at every comma, trimmed of white
// space, the empty pieces left out.
std::vector<std::string> form_choices_from_text(std::string_view text);

void show_buttons_panel(UiApp& app);

}  // namespace pm
