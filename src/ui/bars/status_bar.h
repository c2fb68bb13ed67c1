#pragma once
// The content of the status bar along the bottom of the window: the zoom
// menu, page navigation around a page field, the preflight profile, the
// error dot and count, the notices kept until read and the status message.
// Without a document, or over the start screen, only the notices and the
// message.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;

// The four palette colours the bar is drawn in.
struct StatusBarColors {
  ImU32 field_fill = IM_COL32(10, 15, 17, 255);
  ImU32 text = IM_COL32(233, 231, 224, 255);
  ImU32 secondary_text = IM_COL32(154, 163, 165, 255);
  ImU32 field_border = IM_COL32(52, 62, 66, 255);
};

// What the canvas and the preflight checks tell the bar this frame.
struct StatusBarInputs {
  std::optional<std::size_t> current_page;  // the page under the view's centre
  std::size_t error_count = 0;              // preflight issues of severity "error"
};

// What the user asked of the bar this frame: the page to centre the canvas
// on (an index without a page is for the canvas to ignore).
struct StatusBarRequest {
  std::optional<std::size_t> go_to_page;
};

// The pages the four navigation buttons go to, from the current page of a
// document of `count` pages (unsigned: Next and Last of an empty document
// name no page).
struct StatusNavigation {
  std::size_t first = 0;
  std::size_t previous = 0;
  std::size_t next = 0;
  std::size_t last = 0;
};
StatusNavigation status_navigation(std::size_t current, std::size_t count);

// "100.00% ▾" for a zoom factor of 1.
std::string status_zoom_label(double zoom_factor);
// "12 errors ▾", "1 error ▾", "No errors ▾", in the interface language.
std::string status_error_label(std::size_t count, bool french);

// "3 warnings ▾", "1 warning ▾", in the interface language: the button that
// opens the active document's list of what its openings and exports left
// out.
std::string status_warning_label(std::size_t count, bool french);
// The list itself: each kept report of the active document, newest first,
// what it said and then each warning whole, wrapped at the width given.
void show_document_reports(const UiApp& app);

// The status message as the bar shows it: its lines one after the other,
// joined by " · ", cut after 400 bytes, with "…" when anything was left out.
std::string shown_status_message(std::string_view message);
// The message as the bar's hover shows it: whole, lines kept, cut after
// 4,000 bytes.
std::string status_message_tooltip(std::string_view message);
// The message in the interface's language, line by line, as drawing it would
// translate it: as far as the hover shows it (what follows may be left out).
std::string status_message_in_language(bool french, std::string_view message);

// The error dot's colours.
inline constexpr ImU32 kStatusErrorDot = IM_COL32(235, 50, 50, 255);
inline constexpr ImU32 kStatusCleanDot = IM_COL32(60, 200, 90, 255);

// Draws the bar's items left to right in the current window, centred in the
// height it offers.
StatusBarRequest show_status_bar_content(UiApp& app, const StatusBarColors& colors,
                                         const StatusBarInputs& inputs);

}  // namespace pm
