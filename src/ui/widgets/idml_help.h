#pragma once
// The window that explains exchanging layouts with InDesign through IDML.
// It carries its English and French guides itself (they are long texts,
// not interface labels) and reports its two buttons through flags that the
// caller acts on.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

namespace pm {

struct IdmlHelpColors {
  ImU32 title = IM_COL32(255, 255, 255, 255);
  ImU32 body = IM_COL32(220, 220, 220, 255);
  ImU32 step = IM_COL32(255, 0, 186, 255);
  ImU32 note = IM_COL32(160, 160, 160, 255);
};

struct IdmlHelpRequests {
  bool open_idml = false;
  bool close = false;
};

// The window's title in the language.
std::string_view idml_help_title(bool french);
// The scroll area's height limit for a screen area that high: 0.62 of it,
// kept within 200..440 points.
float idml_help_scroll_limit(float screen_height);

// The whole content for one frame: title, the note (when given) in a frame,
// the guide in a scroll area, the buttons.
void idml_help_window_body(bool french, const IdmlHelpColors& colors, const std::optional<std::string>& note,
                           float screen_height, IdmlHelpRequests& requests);
// The introduction, the two step lists and the closing paragraphs.
void idml_help_guide(bool french, const IdmlHelpColors& colors);
// "Open an InDesign File (IDML)…" and "Close".
void idml_help_buttons(bool french, IdmlHelpRequests& requests);

}  // namespace pm
