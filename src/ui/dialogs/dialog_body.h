#pragma once
// The one entry point for a dialog's content: the width limits of its
// window, its title, the body that belongs to its id and the button row
// every dialog ends with. Bodies change only the open dialog's fields (a few
// run their commands at once); the host applies or drops the dialog after
// reading the answer the button row recorded.

#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;
struct OpenDialog;

// What the button row recorded in this frame.
enum class DialogAnswer : std::uint8_t { None, Confirm, Cancel };

struct DialogBodyContext {
  OpenDialog& dialog;
  UiApp& app;
  std::string title;  // the host's window title, in English
  DialogAnswer answer = DialogAnswer::None;
};

// The narrowest and widest the dialog's window may be, in points.
struct DialogWidthLimits {
  float min = 380;
  float max = 640;
};
DialogWidthLimits dialog_body_width(std::string_view id);

// Draws the title, the body of the dialog's id (nothing for an id without
// one) and the button row into the current window.
void dialog_body(DialogBodyContext& context);

// "  OK  " (filled with the palette's accent) and "Cancel". A click on OK,
// or Enter while no multi-line editor holds the keyboard, confirms; then a
// click on Cancel, or Escape, cancels, so both in one frame cancel.
void dialog_button_row(DialogBodyContext& context);

}  // namespace pm
