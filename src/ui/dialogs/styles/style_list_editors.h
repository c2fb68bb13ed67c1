#pragma once
// The three list editors of the paragraph style options: nested styles,
// nested line styles and GREP styles. Each reads its list from the dialog
// field (else from the style's own value), draws one row per entry and
// writes the whole array back only when the user changed something, so an
// untouched list is not sent on OK.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;

struct StyleListEditorInput {
  const UiApp& app;
  json::Value& fields;
  const json::Value& para;  // the style's paragraph values, or null
  const std::vector<std::string>& character_styles;
};

void nested_styles_editor(const StyleListEditorInput& in);
void nested_line_styles_editor(const StyleListEditorInput& in);
void grep_styles_editor(const StyleListEditorInput& in);

// One row each: edits the entry in place, raises `changed`, and records its
// index in `removal` when its "×" is clicked.
void nested_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                      const UiApp& app, bool& changed, std::optional<std::size_t>& removal);
void nested_line_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                           const UiApp& app, bool& changed, std::optional<std::size_t>& removal);
void grep_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                    const UiApp& app, bool& changed, std::optional<std::size_t>& removal);

// Whether the pattern a GREP row shows is invalid; compiles only when the
// row's text differs from the last one checked under `row`.
bool grep_row_pattern_invalid(unsigned row, std::string_view pattern);
// How many patterns the rows have compiled so far (for the tests).
std::size_t grep_row_pattern_checks();

}  // namespace pm
