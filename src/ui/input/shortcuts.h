#pragma once
// The per-frame dispatch of key presses to actions, commands and tools; the
// shortcuts' text form and which one an id has are in
// ui/shared/shortcut_texts.h.

#include <imgui.h>

#include <string_view>
#include <vector>

#include "ui/lib/key_events.h"
#include "ui/shared/shortcut_texts.h"

namespace pm {

struct UiApp;

// Runs what this frame's key presses ask for. Nothing while a text field has
// the keyboard, a dialog is open or Quick Apply is open.
void dispatch_shortcuts(UiApp& app, ImGuiContext& ctx);
// The same over a given list of events (the frame's, for the above).
void dispatch_key_events(UiApp& app, const std::vector<ui::KeyEvent>& events, bool text_field_focused);
// Escape pressed while a popup (a pick list, a menu, a dialog's drop-down)
// is open closes the topmost one, unless it is a modal, and is taken out of
// `events` and of the toolkit's keys for the frame; true when it did.
bool close_top_popup_on_escape(ImGuiContext& ctx, std::vector<ui::KeyEvent>& events);

}  // namespace pm
