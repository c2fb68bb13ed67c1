#pragma once
// The story editor's body: the paragraph-style column beside a multi-line
// field over the story's text, and the one byte range a frame's change
// replaces. The toolkit's field holds 16-bit characters only, so characters
// beyond U+FFFF show as U+FFFD there; the range is mapped back onto the
// story's own bytes so that such characters are never rewritten.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "doc/story.h"

namespace pm {

// What one edit replaces: old[start, end) becomes `text`.
struct TextEditRange {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
  friend bool operator==(const TextEditRange&, const TextEditRange&) = default;
};

// The smallest replacement turning `old_text` into `new_text`: the longest
// common prefix, then the longest common suffix that does not overlap it,
// both moved back onto character boundaries (an ambiguous insertion lands
// as late as possible). Equal texts give an empty replacement at the end.
TextEditRange minimal_text_edit(std::string_view old_text, std::string_view new_text);

// The text as the toolkit's field holds it: each character beyond U+FFFF
// as U+FFFD.
std::string field_text_of(std::string_view text);
// The story's range for a range of its field text (offsets of
// field_text_of(story_text)).
TextEditRange story_range_of_field_edit(std::string_view story_text, const TextEditRange& field_range);

// The story editor's size held to 8..36 points (14 when not a number).
float story_editor_text_size(float size);

// The style names of the story's paragraphs, 130 points wide, 11-point text
// in `color`, with one blank row per whole 60 bytes of a paragraph so that
// the column stays roughly level with the wrapped text beside it.
void story_style_column_ui(const Story& story, std::string_view language, ImU32 color);
// The style column, a separator and the field; leaves the range of this
// frame's change (in the story's bytes) in `pending`, replacing an earlier
// one. An edit made elsewhere while the field has the focus replaces what
// the field shows, so the next keystroke is measured against the story as
// it is.
void story_editor_body_ui(const Story& story, std::string_view language, float text_size, ImU32 column_color,
                          std::optional<TextEditRange>& pending);
// The same for a story held by a document: what the field and the column
// show is read again only when the story (or the language) changes.
void story_editor_body_ui(const Shared<Story>& story, std::string_view language, float text_size,
                          ImU32 column_color, std::optional<TextEditRange>& pending);

}  // namespace pm
