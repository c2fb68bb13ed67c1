#pragma once
// The story editor: a floating window with the whole text of one story, the
// style of each paragraph beside it, and how much of it does not fit its
// frames. Each frame's change becomes one "story.replaceRange".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/story_editor/story_editor_body.h"
#include "ui/story_editor/story_text_row.h"

namespace pm {

struct UiApp;

// Runs of characters that are not Unicode white space.
std::size_t story_word_count(std::string_view text);
// Characters (not bytes) from the overset offset, clamped to the text, to
// the end.
std::size_t overset_char_count(std::string_view text, std::uint64_t offset);
// The text without the story's marker characters (U+E000 to U+E1FF), which
// only the commands that make the records behind them may insert.
std::string drop_story_markers(std::string_view text);
// "Story Editor — 3 words", in the interface language.
std::string story_editor_title(std::size_t words);

// "12 characters don't fit", in the interface language.
std::string overset_count_text(std::size_t count);
// The overset row: "OVERSET" in red and "{count} characters don't fit".
void show_overset_marker(std::size_t count);
// Draws the window for one frame while a story is open in it.
void show_story_editor(UiApp& app);

}  // namespace pm
