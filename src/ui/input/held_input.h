#pragma once
// Input the automation server queued for the window, handed to the toolkit a
// little at a time: a click or drag one pointer event per frame (each after
// a move to its position), typing one key stroke (up to its release) per
// frame, so that the toolkit sees every press as a frame of its own.

#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;

// The window's raw-input hook: moves events from `held_input` to the end of
// the frame's events.
void filter_raw_input(UiApp& app, ui::RawInput& raw_input);

}  // namespace pm
