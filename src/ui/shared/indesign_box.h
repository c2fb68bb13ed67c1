#pragma once
// The "COMING FROM INDESIGN?" box that the template chooser and the welcome
// screen show, and the opening of the InDesign guide it asks for. Its texts
// are chosen by the interface language directly, in English or French.

#include <optional>
#include <string>

namespace pm {

struct UiApp;

// Opens the guide with `notice`, dropping any earlier one ("help.indesign").
void open_idml_guide(UiApp& app, std::optional<std::string> notice);

// The box, with 16 points of space above and 18 below.
void indesign_guide_box(UiApp& app);

}  // namespace pm
