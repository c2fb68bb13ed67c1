#pragma once
// What the text commands act on: the place in a story that a point in a
// text frame designates, the caret placed from it, the story a story
// command means, and the pieces of text a formatting command reaches.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/edit/selection.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Where a point in a text frame falls: the story, and the cell or footnote
// of it when the point lies in one; the offset is into that text.
struct TextHit {
  Id story = 0;
  std::uint64_t offset = 0;
  std::optional<TextRefPart> part;
  TextRef ref() const { return {story, part}; }
};

// One piece of text a command acts on; start == end is a caret.
struct TextTarget {
  TextRef ref;
  std::size_t start = 0;
  std::size_t end = 0;
};

// "no document open"; success with a text selection or a selected text
// frame; else "select text or a text frame".
Result<void> require_text_or_frame(const Engine& engine);

// The point is in spread coordinates. None for an unknown frame, one that is
// not a text frame or one its story's composition does not reach.
std::optional<TextHit> hit_test_text_frame(const Engine& engine, Id frame, double x, double y);
bool hit_inside_selection(const TextHit& hit, const TextSelection& selection);

// Places the caret (or, with `extend`, moves the focus or selects cells) at
// {frame, point}. An empty frame becomes a text frame first through
// "object.content". Parameter errors name the command `id`.
CommandResult caret_from_point(Engine& engine, std::string_view id, const json::Value& args, bool extend);

// "story", else the story of the text frame "frame" (and nothing more when
// it is not one), else of the first selected item, else of the text
// selection.
std::optional<Id> story_or_frame_target(const Engine& engine, const json::Value& args);

// The selected cells, else the stories of the selected text frames (when no
// text is selected), else the text selection. Empty without a document.
std::vector<TextTarget> resolve_text_targets(const Engine& engine);

// The {"table", "row", "col"} object of a nested text position.
json::Value text_ref_part_to_json(const TextRefPart& part);

}  // namespace pm
