#pragma once
// The Swatches panel: the document's named colours, ungrouped ones first,
// then each colour group (open or closed), a click applying the swatch to
// the selection's fill or to the selected text.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "doc/document.h"

namespace pm {

struct UiApp;

// One line of the list: a swatch (indented inside a group) or a group's
// header.
struct SwatchPanelLine {
  bool group = false;
  std::string name;
  const Swatch* swatch = nullptr;  // a swatch line
  float indent = 0;
  bool open = true;                          // a group line
  const ColorGroup* group_record = nullptr;  // a group line
};

// The lines in order; `open` tells whether a group is open.
std::vector<SwatchPanelLine> swatch_panel_lines(const Document& doc,
                                                const std::function<bool(const std::string&)>& open);
// "RGB", "CMYK" or "Gray" ("● " first for a spot colour), "25%" for a
// tint, "Gradient"; empty for none, paper and registration.
std::string swatch_kind_label(const Swatch& swatch);
// The command a click on the swatch runs: the selected text's fill with a
// caret or a text range, else the objects' fill.
void apply_swatch_click(UiApp& app, const std::string& name, bool text_mode);

void show_swatches_panel(UiApp& app);

}  // namespace pm
