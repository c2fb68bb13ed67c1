#pragma once
// The side-by-side panes of four dialog bodies: the cross-reference format
// dialog's two lists, the preferences dialog's section list and page, the
// colour picker and its fields, the paragraph style options' section list
// and page. The dialogs draw the panes; these fix their sizes and order.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct UiApp;

using Pane = std::function<void()>;

// The paragraph-style list ("xr_styles", 180 × 240), 8 points of space, the
// paragraph list ("xr_paras", 330 × 240).
void xref_format_lists_layout(const Pane& styles, const Pane& paragraphs);
// A body exactly 240 points high: the section list 150 wide, a line, the page.
void preferences_body_layout(const Pane& section_list, const Pane& section_page);
// The hue, saturation and value picker of `rgb` (0 to 1, no alpha), then the
// fields ("cp_rgb"). Answers whether the picker changed the colour.
bool color_picker_body_layout(std::array<float, 3>& rgb, const Pane& fields);

// The sections of the paragraph style options, by key and title.
struct StyleOptionsSection {
  std::string_view key;
  std::string_view title;
};
extern const std::array<StyleOptionsSection, 9> kParagraphStyleOptionsSections;

// The active document's character style names in document order; empty
// without a document.
std::vector<std::string> active_character_style_names(const UiApp& app);

// A body exactly 380 points high: the section list, a line, the page, which
// is given the names of the character styles for its pickers.
void paragraph_style_options_layout(
    const UiApp& app, const std::function<void(std::span<const StyleOptionsSection>)>& section_list,
    const std::function<void(const std::vector<std::string>&)>& section_page);

}  // namespace pm
