#include "doc/edit/note_ops.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/edit/story_ops_pages.h"
#include "doc/text/list_number.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

std::vector<Shared<Story>> stories_in_reading_order(const Document& doc) {
  std::vector<Shared<Story>> out;
  out.reserve(doc.stories.size());
  for (const auto& [id, story] : doc.stories) out.push_back(story);
  sort_by_reading_key(out, doc);
  return out;
}

std::uint32_t first_footnote_number(const Document& doc, Id story) {
  const FootnoteOptions& options = doc.footnoteOptions;
  const auto found = doc.stories.find(story);
  if (options.restart != NoteRestart::Never || found == doc.stories.end()) return options.startAt;
  std::uint64_t n = options.startAt;
  for (const auto& before : stories_before(doc, story, story_reading_key(doc, *found->second)))
    n += before->notes.size();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

std::uint32_t story_list_offset(const Document& doc, Id story, std::string_view list) {
  const auto& lists = doc.settings.lists;
  const bool continues = std::any_of(lists.begin(), lists.end(), [&](const NumberedList& l) {
    return l.name == list && l.continueAcrossStories;
  });
  const auto found = doc.stories.find(story);
  if (!continues || found == doc.stories.end()) return 0;
  auto before = stories_before(doc, story, story_reading_key(doc, *found->second));
  sort_by_reading_key(before, doc);
  std::uint32_t counter = 0;
  for (const auto& s : before) {
    for (const ParaFormat& para : s->paras) {
      const ResolvedPara resolved = resolve_para_format(*doc.styles, para);
      if (resolved.para.listType != ListType::Numbers || resolved.para.listName != list) continue;
      if (resolved.para.startAt)
        counter = std::max<std::uint32_t>(*resolved.para.startAt, 1);
      else
        counter += 1;
    }
  }
  return counter;
}

std::string format_note_number(const FootnoteOptions& options, std::uint32_t n, bool for_note) {
  std::string number = format_list_number(options.style, n);
  const bool affixed = options.affixIn == AffixIn::Both ||
                       (options.affixIn == AffixIn::Reference && !for_note) ||
                       (options.affixIn == AffixIn::Text && for_note);
  if (!affixed) return number;
  return options.prefix + number + options.suffix;
}

Story collect_endnotes(const Document& doc, Id story) {
  const EndnoteOptions& options = doc.endnoteOptions;
  Story out = story_new(story);
  out.paras.mut()[0].style = options.headingStyle;
  const CharFormat plain = char_format_default();
  story_insert_formatted_text(out, 0, options.heading, plain);

  ParaFormat note_format = para_format_default();
  note_format.style = options.paraStyle;
  std::uint64_t number = options.startAt;
  for (const auto& s : stories_in_reading_order(doc)) {
    for (const auto& note : s->endnotes) {
      if (!out.text.empty()) story_insert_formatted_text(out, out.text.size(), "\n", plain);
      out.paras.set(out.paras.size() - 1, note_format);
      const std::string label =
          options.prefix +
          format_list_number(options.style,
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX))) +
          options.suffix + options.separator;
      story_insert_formatted_text(out, out.text.size(), label, plain);
      std::size_t offset = 0;
      for (const CharRun& run : note->text.chars) {
        const std::size_t end = std::min<std::size_t>(offset + run.len, note->text.text.size());
        std::string piece = note->text.text.substr(offset, end - offset);
        std::replace(piece.begin(), piece.end(), '\n', ' ');
        story_insert_formatted_text(out, out.text.size(), piece, run.format);
        offset = end;
      }
      ++number;
    }
  }
  story_merge_runs(out);
  return out;
}

void update_endnote_story(Document& doc) {
  if (!doc.endnoteStory) return;
  const Id id = *doc.endnoteStory;
  const auto found = doc.stories.find(id);
  if (found == doc.stories.end()) {
    doc.endnoteStory.reset();
    return;
  }
  Story built = collect_endnotes(doc, id);
  const Story& current = *found->second;
  if (built.text == current.text && built.paras == current.paras && built.chars == current.chars) return;
  Story& story = make_mut(doc.stories[id]);
  built.id = story.id;
  built.frames = std::move(story.frames);
  built.direction = story.direction;
  built.vertical = story.vertical;
  built.link = story.link;
  built.rev = story.rev + 1;
  story = std::move(built);
}

}  // namespace pm
