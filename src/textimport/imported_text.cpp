#include "textimport/imported_text.h"

#include "base/strings.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

std::string TextImportError::text() const {
  return cat(kind == Kind::Unsupported ? "unsupported text file: " : "can't read the file: ", message);
}

std::string too_many_paragraphs_text(std::string_view what, std::optional<std::uint64_t> paragraphs) {
  const std::string count = paragraphs ? cat(*paragraphs) : cat("more than ", kMaxImportedParagraphs);
  return cat(what, " makes ", count, " paragraphs; one import takes at most ", kMaxImportedParagraphs);
}

void import_append_text(Story& story, std::string_view text, const CharFormat& format) {
  story_insert_formatted_text(story, story.text.size(), text, format);
  if (!story.tables.empty()) story_fix_table_paragraphs(story);
}

CharFormat last_run_format(const Story& story) {
  return story.chars.empty() ? char_format_default() : story.chars.back().format;
}

ImportedText import_plain_text(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf += text[i];
    }
  }
  ImportedText out;
  if (const std::size_t replaced = replace_reserved_marks(lf); replaced > 0)
    out.notices.push_back(reserved_marks_warning(replaced));
  out.story = story_new_with_text(0, lf, para_format_default());
  return out;
}

}  // namespace pm
