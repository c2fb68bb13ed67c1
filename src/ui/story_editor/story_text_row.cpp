#include "ui/story_editor/story_text_row.h"

namespace pm {

std::optional<TextEditRange> text_edit_range(std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return std::nullopt;
  return minimal_text_edit(old_text, new_text);
}

void story_style_column(const Story& story, std::string_view language, ImU32 color) {
  story_style_column_ui(story, language, color);
}

void story_text_row(const Story& story, std::string_view language, ImU32 muted, float text_size,
                    std::optional<TextEditRange>& slot) {
  story_editor_body_ui(story, language, text_size, muted, slot);
}

}  // namespace pm
