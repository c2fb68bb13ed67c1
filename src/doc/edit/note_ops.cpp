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

namespace {

// The endnote list of story `id`: the heading, then the endnotes of
// `stories` in their order, the first of each story numbered `first`.
Story endnote_list(const Document& doc, Id id,
                   const std::vector<std::pair<const Story*, std::uint64_t>>& stories) {
  const EndnoteOptions& options = doc.endnoteOptions;
  Story out = story_new(id);
  out.paras.mut()[0].style = options.headingStyle;
  const CharFormat plain = char_format_default();
  story_insert_formatted_text(out, 0, options.heading, plain);

  ParaFormat note_format = para_format_default();
  note_format.style = options.paraStyle;
  for (const auto& [s, first] : stories) {
    std::uint64_t number = first;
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

// Puts `built` in place of story `id`'s text, keeping the story's frames
// and settings; nothing when it holds that already.
void replace_list_text(Document& doc, Id id, Story built) {
  const auto found = doc.stories.find(id);
  if (found == doc.stories.end()) return;
  const Story& current = *found->second;
  if (built.text == current.text && built.paras == current.paras && built.chars == current.chars) return;
  Story& story = make_mut(found->second);
  built.id = story.id;
  built.frames = std::move(story.frames);
  built.direction = story.direction;
  built.vertical = story.vertical;
  built.link = story.link;
  built.rev = story.rev + 1;
  story = std::move(built);
}

}  // namespace

Story collect_endnotes(const Document& doc, Id story) {
  std::vector<std::pair<const Story*, std::uint64_t>> stories;
  std::uint64_t number = doc.endnoteOptions.startAt;
  const std::vector<Shared<Story>> order = stories_in_reading_order(doc);
  for (const auto& s : order) {
    stories.emplace_back(s.get(), number);
    number += s->endnotes.size();
  }
  return endnote_list(doc, story, stories);
}

void list_endnotes_of(Document& doc, const std::vector<std::pair<Id, std::vector<Id>>>& lists) {
  if (lists.empty()) return;
  std::unordered_map<Id, std::uint64_t> first;  // each story's first endnote number, in one walk
  std::uint64_t number = doc.endnoteOptions.startAt;
  for (const auto& s : stories_in_reading_order(doc)) {
    first.emplace(s->id, number);
    number += s->endnotes.size();
  }
  for (const auto& [list, group] : lists) {
    std::vector<std::pair<const Story*, std::uint64_t>> stories;
    for (Id id : group)
      if (const auto s = doc.stories.find(id); id != list && s != doc.stories.end() && first.count(id))
        stories.emplace_back(s->second.get(), first.at(id));
    std::sort(stories.begin(), stories.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    Story built = endnote_list(doc, list, stories);
    replace_list_text(doc, list, std::move(built));
  }
}

namespace {
std::size_t cell_footnotes(const Story& story, bool in_cell) {
  std::size_t n = in_cell ? story.notes.size() : 0;
  for (const auto& [id, table] : story.tables)
    if (table)
      for (const Cell& cell : table->cells) n += cell_footnotes(cell.text, true);
  return n;
}
}  // namespace

std::size_t count_cell_footnotes(const Document& doc) {
  std::size_t n = 0;
  for (const auto& [id, story] : doc.stories)
    if (story) n += cell_footnotes(*story, false);
  return n;
}

void update_endnote_story(Document& doc) {
  if (!doc.endnoteStory) return;
  const Id id = *doc.endnoteStory;
  const auto found = doc.stories.find(id);
  if (found == doc.stories.end()) {
    doc.endnoteStory.reset();
    return;
  }
  replace_list_text(doc, id, collect_endnotes(doc, id));
}

}  // namespace pm
