#include "textimport/imported_text.h"

#include <algorithm>
#include <map>

#include "base/strings.h"
#include "doc/text/outside_names.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

std::string TextImportError::text() const {
  return cat(kind == Kind::Unsupported ? "unsupported text file: " : "can't read the file: ", message);
}

std::uint64_t imported_paragraphs_allowed(std::uint64_t bytes, std::uint64_t bytes_per_paragraph) {
  return std::max(kMaxImportedParagraphs, bytes_per_paragraph ? bytes / bytes_per_paragraph : 0);
}

std::string too_many_paragraphs_text(std::string_view what, std::optional<std::uint64_t> paragraphs,
                                     std::uint64_t allowed) {
  const std::string count = paragraphs ? cat(*paragraphs) : cat("more than ", allowed);
  return cat(what, " makes ", count, " paragraphs; one import takes at most ", allowed);
}

namespace {

// Calls fn on `story` and on every story it holds: its cells and notes.
template <class Fn>
void each_story_of(Story& story, const Fn& fn) {
  fn(story);
  for (auto& [id, table] : story.tables)
    make_mut(table).cells.edit_each([&](Cell& cell) { each_story_of(cell.text, fn); });
  for (auto* list : {&story.notes, &story.endnotes})
    for (Shared<Footnote>& note : *list) each_story_of(make_mut(note).text, fn);
}

// Whether `pred` holds for `story` or for a story it holds.
template <class Pred>
bool any_story_of(const Story& story, const Pred& pred) {
  if (pred(story)) return true;
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (any_story_of(cell.text, pred)) return true;
  for (const auto* list : {&story.notes, &story.endnotes})
    for (const Shared<Footnote>& note : *list)
      if (any_story_of(note->text, pred)) return true;
  return false;
}

bool needs_mend(std::string_view name) {
  return name.find('\xEE') != std::string_view::npos || !is_valid_utf8(name);
}

// The names of `styles` mended; `map` gains each name given and the name
// it takes.
void mend_style_names(std::vector<ImportedStyle>& styles, const std::function<bool(std::string_view)>& held,
                      std::map<std::string, std::string, std::less<>>& map, std::vector<std::string>& renamed,
                      OutsideTextMends& mends) {
  // Names with nothing to mend are kept as given and take no number: a file
  // whose names are all such (nearly every file) changes nothing here.
  if (std::none_of(styles.begin(), styles.end(), [](const ImportedStyle& s) { return needs_mend(s.name); }))
    return;
  std::vector<std::string> given;
  given.reserve(styles.size());
  for (const ImportedStyle& s : styles) given.push_back(s.name);
  OutsideNames names = mend_outside_names(given, held);
  // Every name that changed, and every name kept as given that a reference
  // would otherwise mend; a reference to any other name stays as it is
  // without an entry.
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (names.names[i] != given[i] || needs_mend(given[i])) map.insert_or_assign(given[i], names.names[i]);
  for (std::size_t i = 0; i < styles.size(); ++i) styles[i].name = std::move(names.names[i]);
  mends += names.mends;
  for (std::string& said : names.renamed) renamed.push_back(std::move(said));
}

}  // namespace

void mend_imported_names(ImportedText& imported, const std::function<bool(std::string_view)>& held_paragraph,
                         const std::function<bool(std::string_view)>& held_character) {
  using NameMap = std::map<std::string, std::string, std::less<>>;
  NameMap paragraph, character;
  OutsideTextMends mends;
  std::vector<std::string> renamed;
  mend_style_names(imported.paragraphStyles, held_paragraph, paragraph, renamed, mends);
  mend_style_names(imported.characterStyles, held_character, character, renamed, mends);
  // A reference to a style the file brings follows the style's new name; a
  // reference to one it does not bring is mended as text, once a name.
  auto follow = [&mends](NameMap& map, std::string& name) {
    if (auto it = map.find(name); it != map.end()) {
      name = it->second;
    } else if (needs_mend(name)) {
      std::string mended = name;
      mends += mend_outside_text(mended, true);
      map.emplace(name, mended);
      name = std::move(mended);
    }
  };
  for (ImportedStyle& s : imported.paragraphStyles)
    if (s.basedOn) follow(paragraph, *s.basedOn);
  for (ImportedStyle& s : imported.characterStyles)
    if (s.basedOn) follow(character, *s.basedOn);
  // Most files need nothing here: their story is not copied then.
  const auto changed = [](const NameMap& map) {
    return std::any_of(map.begin(), map.end(), [](const auto& entry) { return entry.first != entry.second; });
  };
  const bool some =
      changed(paragraph) || changed(character) || any_story_of(imported.story, [](const Story& story) {
        for (const ParaFormat& format : story.paras)
          if (needs_mend(format.style)) return true;
        for (const CharRun& run : story.chars)
          if (needs_mend(run.format.style)) return true;
        return false;
      });
  if (some)
    each_story_of(imported.story, [&](Story& story) {
      story.paras.edit_each([&](ParaFormat& format) { follow(paragraph, format.style); });
      for (CharRun& run : story.chars.mut()) follow(character, run.format.style);
    });
  add_outside_text_notices(imported.notices, mends);
  for (std::string& said : renamed) imported.notices.push_back(std::move(said));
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
