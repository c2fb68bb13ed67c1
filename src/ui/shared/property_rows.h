#pragma once
// Pieces the properties panel repeats: the labelled row of its document
// section, the body of its two-button row, the rows of one style group and
// the hint row under the style lists, the values shown for a variable
// font's axes and the paragraph styles its text section offers. Also the
// section heading of dialogs and the name test of the command form.

#include <imgui.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct ParagraphStyle;
struct VariationAxisInfo;
struct VariationSetting;

// 8 points of space, a row at least 23 points high whose first 100 points
// hold the label (11.5 points, the palette's strong text colour, vertically
// centred) and the content after it, then 6 points of space.
void labelled_property_row(std::string_view label, const std::function<void()>& content);
// Two small text buttons of `width`, 10 points apart; reports their clicks.
void two_button_row_body(std::string_view first, std::string_view second, float width, bool& first_clicked,
                         bool& second_clicked);
// Runs `row` for each name whose text before its last "/" is exactly the
// group path; names without "/" belong to no group.
void style_group_rows(std::span<const std::string> names, std::string_view group,
                      const std::function<void(const std::string& name)>& row);
// The hint "Alt+click clears overrides" at 10.5 points in `color`, then the
// list's new-style control in a child region.
void style_list_hint_row(bool french, ImU32 color, const std::function<void()>& new_style_control);

// One axis as the character section shows it.
struct AxisValue {
  std::string tag;
  float value = 0;
  friend bool operator==(const AxisValue&, const AxisValue&) = default;
};
// Each axis with the face's value for its tag (the first one given), or
// its default.
std::vector<AxisValue> variable_axis_values(std::span<const VariationAxisInfo> axes,
                                            std::span<const VariationSetting> face_coords);
// The paragraph style names but "[No Paragraph Style]".
std::vector<std::string> paragraph_style_choices(std::span<const ParagraphStyle> styles);

// 4 points of space and the heading in the interface language, semibold at
// 12 points.
void dialog_section_heading(std::string_view heading, bool french);
// A non-empty run of ASCII letters, digits and "_" not starting with a digit.
bool is_identifier(std::string_view text);

}  // namespace pm
