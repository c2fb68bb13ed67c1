#pragma once
// The Track Changes panel: the document's tracking switch, its tracked
// changes (added and deleted runs of text), and accepting or rejecting them
// one by one or all at once.

#include <string>
#include <string_view>

namespace pm {

struct UiApp;

// The first 40 characters of a run's text, each line feed among them shown
// as "¶".
std::string tracked_change_excerpt(std::string_view text);

void show_track_changes_panel(UiApp& app);

}  // namespace pm
