#include "doc/edit/note_ops.h"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "doc/document.h"
#include "doc/edit/story_ops_pages.h"
#include "doc/spread.h"
#include "doc/story_pairs.h"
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

bool is_endnote_list(const Document& doc, Id story) {
  if (doc.endnoteStory == story) return true;
  return std::any_of(doc.endnoteLists.begin(), doc.endnoteLists.end(),
                     [&](const EndnoteList& l) { return l.story == story; });
}

std::vector<Id> endnote_lists(const Document& doc) {
  std::vector<Id> out;
  if (doc.endnoteStory && doc.stories.count(*doc.endnoteStory)) out.push_back(*doc.endnoteStory);
  for (const EndnoteList& l : doc.endnoteLists)
    if (doc.stories.count(l.story)) out.push_back(l.story);
  return out;
}

std::vector<Id> endnote_list_ids(const Document& doc) {
  std::vector<Id> out;
  out.reserve(doc.endnoteLists.size() + 1);
  if (doc.endnoteStory) out.push_back(*doc.endnoteStory);
  for (const EndnoteList& l : doc.endnoteLists) out.push_back(l.story);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<Id> endnote_list_of(const Document& doc, Id story) {
  if (is_endnote_list(doc, story)) return std::nullopt;
  for (const EndnoteList& l : doc.endnoteLists)
    if (std::find(l.stories.begin(), l.stories.end(), story) != l.stories.end() && doc.stories.count(l.story))
      return l.story;
  if (doc.endnoteStory && doc.stories.count(*doc.endnoteStory)) return doc.endnoteStory;
  return std::nullopt;
}

EndnoteListIndex::EndnoteListIndex(const Document& doc) {
  if (doc.endnoteStory && doc.stories.count(*doc.endnoteStory)) main_ = doc.endnoteStory;
  if (main_) lists_.insert(*main_);
  for (const EndnoteList& l : doc.endnoteLists) {
    if (!doc.stories.count(l.story)) continue;
    lists_.insert(l.story);
    for (Id story : l.stories) owner_.emplace(story, l.story);
  }
}

std::optional<Id> EndnoteListIndex::list_of(Id story) const {
  if (lists_.count(story)) return std::nullopt;
  if (const auto found = owner_.find(story); found != owner_.end()) return found->second;
  return main_;
}

namespace {

using NumberedStories = std::vector<std::pair<Shared<Story>, std::uint64_t>>;

// The stories that hold endnotes, in reading order, each with its first
// endnote's number: the numbers their references show.
NumberedStories numbered_endnote_stories(const Document& doc) {
  std::vector<Shared<Story>> with = stories_with_endnotes(doc);
  sort_by_reading_key(with, doc);
  NumberedStories out;
  out.reserve(with.size());
  std::uint64_t number = doc.endnoteOptions.startAt;
  for (Shared<Story>& s : with) {
    const std::size_t count = s->endnotes.size();
    out.emplace_back(std::move(s), number);
    number += count;
  }
  return out;
}

// Makes the lists `which` (ascending) again from the numbered stories. The
// stories a further list names are read off it; only the document's own
// list asks which stories no list names.
std::vector<EndnoteListRemade> remake_lists(Document& doc, const std::vector<Id>& which,
                                            const NumberedStories& numbered) {
  std::vector<EndnoteListRemade> out;
  if (which.empty()) return out;
  const auto remade = [&](Id list) { return std::binary_search(which.begin(), which.end(), list); };
  std::vector<std::pair<Id, Id>> named;  // (story, further list), ascending
  for (const EndnoteList& l : doc.endnoteLists)
    if (remade(l.story) && doc.stories.count(l.story))
      for (Id story : l.stories) named.emplace_back(story, l.story);
  std::sort(named.begin(), named.end());
  const std::optional<Id> main =
      doc.endnoteStory && remade(*doc.endnoteStory) && doc.stories.count(*doc.endnoteStory) ? doc.endnoteStory
                                                                                            : std::nullopt;
  std::optional<EndnoteListIndex> owners;
  if (main) owners.emplace(doc);
  std::unordered_map<Id, std::vector<std::pair<const Story*, std::uint64_t>>> shown;
  for (const auto& [story, first] : numbered) {
    const auto at = std::lower_bound(named.begin(), named.end(), std::pair<Id, Id>{story->id, 0});
    if (at != named.end() && at->first == story->id)
      shown[at->second].emplace_back(story.get(), first);
    else if (main && owners->list_of(story->id) == main)
      shown[*main].emplace_back(story.get(), first);
  }
  for (Id list : which) {
    const auto found = doc.stories.find(list);
    if (found == doc.stories.end()) continue;
    const Shared<Story> was = found->second;
    replace_list_text(doc, list, endnote_list(doc, list, shown[list]));
    if (!same(doc.stories.at(list), was)) out.push_back({list, was});
  }
  return out;
}

bool same_notes(const std::vector<Shared<Footnote>>* a, const std::vector<Shared<Footnote>>* b) {
  static const std::vector<Shared<Footnote>> none;
  const auto& x = a ? *a : none;
  const auto& y = b ? *b : none;
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) { return same(p, q); });
}

// The lists whose story is gone are forgotten, and so are the stories gone
// from the lists that stay; whether a list went.
bool forget_gone_lists(Document& doc) {
  const auto gone = [&](Id id) { return !doc.stories.count(id); };
  const bool list_gone = std::any_of(doc.endnoteLists.begin(), doc.endnoteLists.end(),
                                     [&](const EndnoteList& l) { return gone(l.story); });
  const bool story_gone = std::any_of(
      doc.endnoteLists.begin(), doc.endnoteLists.end(),
      [&](const EndnoteList& l) { return std::any_of(l.stories.begin(), l.stories.end(), gone); });
  if (!list_gone && !story_gone) return false;
  std::vector<EndnoteList>& lists = doc.endnoteLists.mut();
  std::erase_if(lists, [&](const EndnoteList& l) { return gone(l.story); });
  for (EndnoteList& l : lists) std::erase_if(l.stories, gone);
  if (lists.empty()) doc.endnoteLists.clear();
  return list_gone;
}

// Stories asked of the lists one by one while they are few; past that, of
// an index of them.
constexpr std::size_t kAskedOneByOne = 8;

// The list that shows a story in `doc`.
class ListLookup {
 public:
  explicit ListLookup(const Document& doc) : doc_(doc) {}
  std::optional<Id> operator()(Id story) {
    if (!index_ && ++asked_ <= kAskedOneByOne) return endnote_list_of(doc_, story);
    if (!index_) index_.emplace(doc_);
    return index_->list_of(story);
  }

 private:
  const Document& doc_;
  std::optional<EndnoteListIndex> index_;
  std::size_t asked_ = 0;
};

}  // namespace

Story collect_list_endnotes(const Document& doc, Id list) {
  const EndnoteListIndex owners(doc);
  std::vector<std::pair<const Story*, std::uint64_t>> shown;
  const NumberedStories numbered = numbered_endnote_stories(doc);
  for (const auto& [story, first] : numbered)
    if (owners.list_of(story->id) == list) shown.emplace_back(story.get(), first);
  return endnote_list(doc, list, shown);
}

std::vector<EndnoteListRemade> remake_endnote_lists(Document& doc) {
  std::vector<Id> which = endnote_lists(doc);
  std::sort(which.begin(), which.end());
  return remake_lists(doc, which, numbered_endnote_stories(doc));
}

std::vector<EndnoteListRemade> update_endnote_lists(Document& doc, const Document& before) {
  if (doc.endnoteLists.empty() && before.endnoteLists.empty()) {
    std::vector<EndnoteListRemade> out;
    Shared<Story> was;
    if (doc.endnoteStory)
      if (const auto found = doc.stories.find(*doc.endnoteStory); found != doc.stories.end())
        was = found->second;
    update_endnote_story(doc);
    if (was && !same(doc.stories.at(*doc.endnoteStory), was)) out.push_back({*doc.endnoteStory, was});
    return out;
  }
  // The stories the edit changed: one walk of both maps side by side.
  struct Changed {
    Id id;
    const Story* was;
    const Story* now;
  };
  std::vector<Changed> changed;
  bool taken_out = false;
  for_each_story_pair(before.stories, doc.stories,
                      [&](Id id, const Shared<Story>& was, const Shared<Story>& now) {
                        if (same(was, now)) return true;
                        changed.push_back({id, was.get(), now.get()});
                        taken_out = taken_out || !now;
                        return true;
                      });
  // A change of the lists themselves, or of the options, reaches every list.
  bool every = !(doc.endnoteLists == before.endnoteLists) || !(doc.endnoteOptions == before.endnoteOptions);
  if (doc.endnoteStory && !doc.stories.count(*doc.endnoteStory)) doc.endnoteStory.reset();
  std::vector<Id> dirty;
  // The stories a list that went named show in the document's own list.
  if (taken_out && forget_gone_lists(doc) && doc.endnoteStory) dirty.push_back(*doc.endnoteStory);
  if (doc.endnoteStory && doc.endnoteStory != before.endnoteStory) dirty.push_back(*doc.endnoteStory);
  // The changed stories that are lists (each a story the document holds),
  // asked of the lists one by one while they are few.
  std::optional<std::vector<Id>> lists;
  const auto is_list = [&](Id story) {
    if (changed.size() <= kAskedOneByOne) return is_endnote_list(doc, story);
    if (!lists) lists = endnote_list_ids(doc);
    return std::binary_search(lists->begin(), lists->end(), story);
  };
  // Which list shows a story: a story the edit took out is forgotten by
  // the lists already, so it is asked of the lists as they stood before.
  ListLookup now_shown{doc}, then_shown{before};
  const auto list_of = [&](Id story, bool taken) { return taken ? then_shown(story) : now_shown(story); };
  bool renumbered = false;
  for (const Changed& c : changed) {
    if (c.now && is_list(c.id)) {
      dirty.push_back(c.id);  // the edit's share there is taken back
      continue;
    }
    const auto* was = c.was ? &c.was->endnotes : nullptr;
    const auto* now = c.now ? &c.now->endnotes : nullptr;
    const std::size_t was_count = was ? was->size() : 0, now_count = now ? now->size() : 0;
    if (was_count != now_count) renumbered = true;
    if (!same_notes(was, now))
      if (const std::optional<Id> list = list_of(c.id, !c.now)) dirty.push_back(*list);
    // A story with endnotes whose first frame moved may stand elsewhere in
    // the reading order.
    if (c.was && c.now && (was_count || now_count) &&
        (c.was->frames.empty() ? std::optional<Id>() : std::optional<Id>(c.was->frames.front())) !=
            (c.now->frames.empty() ? std::optional<Id>() : std::optional<Id>(c.now->frames.front())))
      renumbered = true;
  }
  const bool spreads_moved =
      !std::equal(doc.spreads.begin(), doc.spreads.end(), before.spreads.begin(), before.spreads.end(),
                  [](const Shared<Spread>& a, const Shared<Spread>& b) { return same(a, b); });
  std::optional<NumberedStories> numbered;
  if (every) {
    dirty = endnote_lists(doc);
  } else if (renumbered || spreads_moved) {
    // Where a story's first number moved, its list shows other numbers.
    numbered = numbered_endnote_stories(doc);
    std::unordered_map<Id, std::uint64_t> first_then;
    for (const auto& [story, first] : numbered_endnote_stories(before)) first_then.emplace(story->id, first);
    for (const auto& [story, first] : *numbered) {
      const auto then = first_then.find(story->id);
      if (then == first_then.end() || then->second != first)
        if (const std::optional<Id> list = list_of(story->id, false)) dirty.push_back(*list);
    }
  }
  std::sort(dirty.begin(), dirty.end());
  dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
  if (dirty.empty()) return {};
  if (!numbered) numbered = numbered_endnote_stories(doc);
  return remake_lists(doc, dirty, *numbered);
}

}  // namespace pm
