#pragma once
// The two lists of the cross-reference dialog that choose a paragraph: the
// paragraph styles (a filter, "style") and the paragraphs that pass it
// ("target", "{story}:{index}"). They keep nothing of their own: each frame
// they are drawn again from the document and the dialog's fields.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct Document;

// The filter that lets every paragraph through; stored untranslated.
inline constexpr std::string_view kAllParagraphs = "[All Paragraphs]";

// The filter the dialog's "style" field names: "[All Paragraphs]" when it
// is absent, empty or not text.
std::string xref_style_filter(const json::Value& fields);

// One paragraph the list offers.
struct XrefParagraphRow {
  std::string key;    // "{story id}:{paragraph index}", the index counting every paragraph
  std::string label;  // its plain text, at most 52 characters
};
// The rows for a filter: the framed stories in id order, each paragraph of
// the filter's style (any style for "[All Paragraphs]") whose text without
// markers is not empty.
std::vector<XrefParagraphRow> xref_paragraph_rows(const Document& doc, std::string_view filter);

// One selectable row per entry, the filter's highlighted; a click stores the
// entry in "style".
void xref_style_list_ui(std::span<const std::string> entries, std::string_view filter, json::Value& fields);
// One selectable row per paragraph, the "target"'s highlighted; a click
// stores its key in "target".
void xref_paragraph_list_ui(const Document& doc, std::string_view filter, json::Value& fields);
// Both lists side by side: styles (180 × 240, "xr_styles"), 8 points, then
// paragraphs (330 × 240, "xr_paras").
void xref_destination_row_ui(std::span<const std::string> entries, std::string_view filter,
                             const Document& doc, json::Value& fields);

}  // namespace pm
