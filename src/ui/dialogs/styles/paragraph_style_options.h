#pragma once
// The Paragraph Style Options dialog: loading the style, its sections'
// rows, the choice lists of the nested-style and export rows, and applying
// it as "style.paragraph.edit" (and "style.exportTag").

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void paragraph_style_options_content(UiApp& app, OpenDialog& dialog);
CommandResult apply_paragraph_style_options(UiApp& app, const OpenDialog& dialog);

// The alignments in list order, as JSON names with their labels.
struct AlignChoice {
  std::string_view name;
  std::string_view label;
};
extern const AlignChoice kAlignChoices[9];
// The alignment a row value selects: a name, or a one-member object named
// after one; "left" otherwise.
std::string_view alignment_of(const json::Value& value);

// The choice lists of the nested-style and export rows: each lists its
// choices, marks the current one and, on a click, edits the row object (or
// the field map) and raises the change flag.
void row_character_style_choices(const UiApp& app, const std::vector<std::string>& names,
                                 std::string_view current, json::Value& row, bool& changed);
void nested_until_choices(const UiApp& app, std::string_view current, json::Value& row, bool& changed);
void nested_through_choices(const UiApp& app, bool current, json::Value& row, bool& changed);
void export_tag_choices(const UiApp& app, std::string_view current, json::Value& fields);

// What a click in those lists stores, apart from drawing.
void pick_nested_until(json::Value& row, std::string_view kind);

}  // namespace pm
