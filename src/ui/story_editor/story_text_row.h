#pragma once
// The story editor's row under its older names; the body itself lives in
// ui/story_editor/story_editor_body.h.

#include <optional>
#include <string_view>

#include "ui/story_editor/story_editor_body.h"

namespace pm {

// minimal_text_edit, or none when the texts are equal.
std::optional<TextEditRange> text_edit_range(std::string_view old_text, std::string_view new_text);
void story_style_column(const Story& story, std::string_view language, ImU32 color);
void story_text_row(const Story& story, std::string_view language, ImU32 muted, float text_size,
                    std::optional<TextEditRange>& slot);

}  // namespace pm
