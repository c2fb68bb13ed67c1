#include "doc/edit/note_ops.h"

#include <algorithm>
#include <span>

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

namespace {

thread_local NumberingPass* innermost_numbering = nullptr;

// Counts the story's numbered paragraphs into the counters of the lists
// named (a paragraph with startAt sets its list's counter).
void count_list_paragraphs(const Document& doc, const Story& story, const std::vector<std::string>& lists,
                           std::span<std::uint32_t> counters) {
  for (const ParaFormat& para : story.paras) {
    const ResolvedPara resolved = resolve_para_format(*doc.styles, para);
    if (resolved.para.listType != ListType::Numbers) continue;
    for (std::size_t k = 0; k < lists.size(); ++k) {
      if (resolved.para.listName != lists[k]) continue;
      if (resolved.para.startAt)
        counters[k] = std::max<std::uint32_t>(*resolved.para.startAt, 1);
      else
        counters[k] += 1;
    }
  }
}

// The stories in reading order and each one's place, for the pass.
const std::vector<Shared<Story>>& pass_order(NumberingPass& pass, std::vector<Shared<Story>>& order) {
  order = stories_in_reading_order(pass.doc);
  if (!pass.places) {
    auto& places = pass.places.emplace();
    places.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) places.emplace(order[i]->id, i);
  }
  return order;
}

std::optional<std::size_t> pass_place(const NumberingPass& pass, Id story) {
  const auto found = pass.places->find(story);
  if (found == pass.places->end()) return {};
  return found->second;
}

}  // namespace

NumberingPass::NumberingPass(const Document& d) : doc(d), outer_(innermost_numbering) {
  innermost_numbering = this;
}
NumberingPass::~NumberingPass() { innermost_numbering = outer_; }

NumberingPass* NumberingPass::current(const Document& d) {
  return innermost_numbering && &innermost_numbering->doc == &d ? innermost_numbering : nullptr;
}

std::uint32_t first_footnote_number(const Document& doc, Id story) {
  const FootnoteOptions& options = doc.footnoteOptions;
  const auto found = doc.stories.find(story);
  if (options.restart != NoteRestart::Never || found == doc.stories.end()) return options.startAt;
  std::uint64_t n = options.startAt;
  if (NumberingPass* pass = NumberingPass::current(doc)) {
    if (!pass->footnoteStarts) {
      std::vector<Shared<Story>> order;
      pass_order(*pass, order);
      auto& starts = pass->footnoteStarts.emplace();
      starts.reserve(order.size());
      for (const auto& s : order) {
        starts.push_back(n);
        n += s->notes.size();
      }
    }
    if (const auto place = pass_place(*pass, story))
      return static_cast<std::uint32_t>(std::min<std::uint64_t>((*pass->footnoteStarts)[*place], UINT32_MAX));
    n = options.startAt;
  }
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
  if (NumberingPass* pass = NumberingPass::current(doc)) {
    if (!pass->listStarts) {
      std::vector<Shared<Story>> order;
      pass_order(*pass, order);
      pass->continuedLists.clear();
      for (const NumberedList& l : lists)
        if (l.continueAcrossStories && std::find(pass->continuedLists.begin(), pass->continuedLists.end(),
                                                 l.name) == pass->continuedLists.end())
          pass->continuedLists.push_back(l.name);
      const std::size_t width = pass->continuedLists.size();
      auto& starts = pass->listStarts.emplace();
      starts.reserve(order.size() * width);
      std::vector<std::uint32_t> counters(width, 0);
      for (const auto& s : order) {
        starts.insert(starts.end(), counters.begin(), counters.end());
        count_list_paragraphs(doc, *s, pass->continuedLists, counters);
      }
    }
    const auto& names = pass->continuedLists;
    const auto k = static_cast<std::size_t>(std::find(names.begin(), names.end(), list) - names.begin());
    if (const auto place = pass_place(*pass, story); place && k < names.size())
      return (*pass->listStarts)[*place * names.size() + k];
  }
  auto before = stories_before(doc, story, story_reading_key(doc, *found->second));
  sort_by_reading_key(before, doc);
  std::uint32_t counter = 0;
  const std::vector<std::string> named{std::string(list)};
  for (const auto& s : before) count_list_paragraphs(doc, *s, named, std::span<std::uint32_t>(&counter, 1));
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
