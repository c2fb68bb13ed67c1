#pragma once
// The Conditional Text panel: the document's conditions with their
// visibility, a tick where the selected text carries one, a click that puts
// a condition on the selected text or takes it off, a new-condition row and
// a button that clears every condition from the selected text. The field's
// text is kept in the toolkit's memory under "new_condition_name".

#include <string>
#include <vector>

namespace pm {

struct UiApp;
struct Condition;

void show_conditions_panel(UiApp& app);
void condition_context_menu(UiApp& app, const Condition& condition);
// The field and the "New" button; `text` is the field's content.
void new_condition_row(std::string& text, UiApp& app);
// The names of the conditions the selected text carries ("chars" →
// "conditions" of the selection's text attributes); empty when the
// attributes have another shape.
std::vector<std::string> selected_text_conditions(UiApp& app);

}  // namespace pm
