#include "doc/edit/validate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/common_ends.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/composite_font.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/item.h"
#include "doc/layer.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/story_marks.h"
#include "doc/story_pairs.h"
#include "doc/styles.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// Run lengths come from files: their sum is kept exact even past 2^64, so
// lengths that wrap around to the text's size are still refused.
using RunTotal = unsigned __int128;

std::string decimal(RunTotal v) {
  char buf[40];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  return std::string(p, buf + sizeof buf);
}

}  // namespace

Result<void> validate_story(const Story& s) {
  const std::string_view text = s.text;
  const auto ranges = story_paragraph_ranges(s);
  if (s.paras.size() != ranges.size())
    return Err(
        cat("story ", s.id, ": ", s.paras.size(), " paragraph formats for ", ranges.size(), " paragraphs"));
  if (s.chars.empty() && text.empty()) return Err("no char runs");
  RunTotal covered = 0;
  for (const CharRun& r : s.chars) covered += r.len;
  if (covered != text.size())
    return Err(cat("story ", s.id, ": runs cover ", decimal(covered), " bytes, text has ", text.size()));
  if (!text.empty()) {
    for (const CharRun& r : s.chars)
      if (r.len == 0) return Err("empty run in non-empty story");
  }
  std::uint64_t end = 0;
  for (const CharRun& r : s.chars) {
    end += r.len;
    if (end != 0 && !utf8::is_char_boundary(text, end))
      return Err(cat("run boundary ", end, " splits a character"));
  }
  std::set<Id> anchored;
  for (std::size_t i = 0; i < s.paras.size(); ++i) {
    if (!s.paras[i].table) continue;
    const Id t = *s.paras[i].table;
    auto it = s.tables.find(t);
    if (it == s.tables.end())
      return Err(cat("story ", s.id, ": paragraph ", i, " points at missing table ", t));
    if (it->second->id != t) return Err(cat("story ", s.id, ": table key ", t, " != id ", it->second->id));
    auto [a, b] = ranges[i];
    // A second U+E009 beside the anchor is a plain character, as the table
    // check keeps it.
    if (count_char(text.substr(a, b - a), kMarkTable) == 0)
      return Err(cat("story ", s.id, ": table ", t, " paragraph must hold exactly one anchor"));
    if (!anchored.insert(t).second) return Err(cat("story ", s.id, ": table ", t, " anchored twice"));
    PM_TRY(validate_table(*it->second));
  }
  if (anchored.size() != s.tables.size())
    return Err(cat("story ", s.id, ": ", s.tables.size(), " tables but ", anchored.size(), " anchored"));
  const std::size_t refs = count_char(text, kMarkFootnote);
  if (refs != s.notes.size())
    return Err(cat("story ", s.id, ": ", refs, " footnote references, ", s.notes.size(), " footnotes"));
  std::set<Id> note_ids;
  for (const auto& note : s.notes) {
    if (!note_ids.insert(note->id).second)
      return Err(cat("story ", s.id, ": footnote id ", note->id, " used twice"));
    PM_TRY(validate_story(note->text));
  }
  PM_TRY(validate_story_endnotes(s));
  return validate_story_marks(s);
}

Result<void> validate_story_endnotes(const Story& s) {
  const std::size_t refs = count_char(s.text, kMarkEndnote);
  if (refs != s.endnotes.size())
    return Err(cat("story ", s.id, ": ", refs, " endnote references, ", s.endnotes.size(), " endnotes"));
  return {};
}

Result<void> validate_story_marks(const Story& s) {
  const std::size_t anchors = count_char(s.text, kMarkAnchor);
  const std::size_t xrefs = count_char(s.text, kMarkXref);
  if (anchors != s.anchors.size() || xrefs != s.xrefs.size())
    return Err(cat("story ", s.id, ": ", anchors, " anchor / ", xrefs, " xref marks for ", s.anchors.size(),
                   " anchors / ", s.xrefs.size(), " xrefs"));
  const std::size_t objects = count_char(s.text, kMarkObject);
  if (objects != s.objects.size())
    return Err(
        cat("story ", s.id, ": ", objects, " object marks for ", s.objects.size(), " anchored objects"));
  const std::size_t notes = count_char(s.text, kMarkEditorial);
  if (notes != s.editorial.size())
    return Err(cat("story ", s.id, ": ", notes, " note marks for ", s.editorial.size(), " notes"));
  const std::size_t index = count_char(s.text, kMarkIndex);
  if (index != s.indexRefs.size())
    return Err(cat("story ", s.id, ": ", index, " index marks for ", s.indexRefs.size(), " references"));
  return {};
}

Result<void> validate_table(const Table& t) {
  const std::size_t rows = t.rows.size(), cols = t.columns.size();
  if (rows == 0 || cols == 0) return Err(cat("table ", t.id, ": no rows or columns"));
  if (t.cells.size() != rows * cols)
    return Err(cat("table ", t.id, ": ", t.cells.size(), " cells for ", rows, "\xC3\x97", cols));
  // Each slot that is still its own cell claims the slots of its spans.
  std::vector<std::ptrdiff_t> owner(rows * cols, -1);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const std::size_t slot = r * cols + c;
      if (owner[slot] >= 0 && owner[slot] != static_cast<std::ptrdiff_t>(slot)) continue;
      const Cell& cell = t.cells[slot];
      if (cell.rowSpan == 0 || cell.colSpan == 0)
        return Err(cat("table ", t.id, ": zero span at ", r, ",", c));
      if (r + cell.rowSpan > rows || c + cell.colSpan > cols)
        return Err(cat("table ", t.id, ": span out of bounds at ", r, ",", c));
      for (std::size_t rr = r; rr < r + cell.rowSpan; ++rr) {
        for (std::size_t cc = c; cc < c + cell.colSpan; ++cc) {
          std::ptrdiff_t& o = owner[rr * cols + cc];
          if (o >= 0 && o != static_cast<std::ptrdiff_t>(slot))
            return Err(cat("table ", t.id, ": overlapping merged cells at ", rr, ",", cc));
          o = static_cast<std::ptrdiff_t>(slot);
        }
      }
    }
  }
  // Row kinds may stand in any order: a moved row keeps its kind, and only
  // the leading header rows and trailing footer rows repeat.
  for (const Cell& cell : t.cells) PM_TRY(validate_story(cell.text));
  return {};
}

namespace {

// Every item and group member, depth first, members in order.
void for_each_item(std::span<const Shared<Item>> items, const auto& fn) {
  std::vector<const Item*> todo;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (*it) todo.push_back(it->get());
  while (!todo.empty()) {
    const Item& item = *todo.back();
    todo.pop_back();
    fn(item);
    if (const auto* group = std::get_if<Group>(&item.content))
      for (auto it = group->items.rbegin(); it != group->items.rend(); ++it)
        if (*it) todo.push_back(it->get());
  }
}

template <class Fn>
void for_each_spread_item(const Document& doc, const Fn& fn) {
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const auto& spread : *list)
      if (spread) for_each_item(spread->items, fn);
}

// Calls fn on every item anchored in `story`, its notes and its cells. The
// objects, notes and tables `story` shares with `old` are passed over.
template <class Fn>
void for_each_anchored_item(const Story& story, const Story* old, const Fn& fn) {
  std::unordered_set<const void*> kept;
  if (old) {
    for (const auto& object : old->objects) kept.insert(object.get());
    for (const auto* notes : {&old->notes, &old->endnotes})
      for (const auto& note : *notes) kept.insert(note.get());
    for (const auto& [id, table] : old->tables) kept.insert(table.get());
  }
  std::vector<const Story*> todo{&story};
  while (!todo.empty()) {
    const Story& s = *todo.back();
    todo.pop_back();
    const bool top = &s == &story;
    auto fresh = [&](const void* entry) { return entry && !(top && kept.count(entry)); };
    for (const auto& object : s.objects)
      if (fresh(object.get())) fn(object->item);
    for (const auto* notes : {&s.notes, &s.endnotes})
      for (const auto& note : *notes)
        if (fresh(note.get())) todo.push_back(&note->text);
    for (const auto& [id, table] : s.tables)
      if (fresh(table.get()))
        for (const Cell& cell : table->cells) todo.push_back(&cell.text);
  }
}

}  // namespace

std::optional<Id> find_too_deep_group(const Document& doc, const Document* before) {
  if (before) return find_too_deep_group(document_change(doc, *before));
  std::optional<Id> found;
  auto check = [&](const Item& item) {
    if (!found && item_group_depth(item) > kMaxGroupDepth) found = item.id;
  };
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (std::size_t i = 0; i < list->size() && !found; ++i)
      if (const Shared<Spread>& spread = (*list)[i])
        for (const Shared<Item>& item : spread->items)
          if (item) check(*item);
  for (const auto& [id, story] : doc.stories) {
    if (found) break;
    if (story) for_each_anchored_item(*story, nullptr, check);
  }
  return found;
}

std::optional<Id> find_too_deep_group(const DocumentChange& change) {
  std::optional<Id> found;
  auto check = [&](const Item& item) {
    if (!found && item_group_depth(item) > kMaxGroupDepth) found = item.id;
  };
  // Items kept at both ends of a spread edited in place were checked
  // before: an edit of one item on a full page looks at that item.
  for (const SpreadEdit& e : change.spreads) {
    if (!e.now) continue;
    const auto& items = e.now->items;
    for (std::size_t k = e.front; k + e.back < items.size() && !found; ++k)
      if (items[k]) check(*items[k]);
  }
  for (const StoryEdit& e : change.stories) {
    if (found) break;
    if (e.now) for_each_anchored_item(*e.now, e.was, check);
  }
  return found;
}

namespace {

Result<void> validate_style_metrics(const Styles& styles) {
  auto finite = [](double d) { return std::isfinite(d); };
  for (const CompositeFont& font : styles.compositeFonts) {
    for (const CompositeFontEntry& e : font.entries) {
      bool ok = finite(e.relativeSize) && e.relativeSize > 0 && finite(e.horizontalScale) &&
                e.horizontalScale > 0 && finite(e.verticalScale) && e.verticalScale > 0 &&
                finite(e.baselineShift);
      if (!ok) return Err(cat("invalid composite font metrics: ", font.name));
    }
  }
  for (const MojikumiTable& table : styles.mojikumiTables)
    for (const MojikumiAki& a : table.overrides)
      if (!finite(a.minimum) || !finite(a.desired) || !finite(a.maximum))
        return Err(cat("non-finite mojikumi spacing: ", table.name));
  return {};
}

constexpr Id kMaxId = Id{1} << 53;

}  // namespace

std::vector<SpreadEdit> changed_spreads(const Document& doc, const Document& before) {
  std::vector<SpreadEdit> edits;
  for (const auto* list : {&doc.spreads, &doc.parents}) {
    const auto& was = list == &doc.spreads ? before.spreads : before.parents;
    std::vector<std::size_t> dirty;
    for (std::size_t i = 0; i < std::max(list->size(), was.size()); ++i) {
      const Spread* n = i < list->size() ? (*list)[i].get() : nullptr;
      const Spread* o = i < was.size() ? was[i].get() : nullptr;
      if (n != o) dirty.push_back(i);
    }
    if (dirty.empty()) continue;
    // Spreads moved by pages put in or taken out are found by identity, so
    // that they are not taken as changed.
    std::unordered_set<const Spread*> old_set, new_set;
    for (const auto& s : was) old_set.insert(s.get());
    for (const auto& s : *list) new_set.insert(s.get());
    for (const std::size_t i : dirty) {
      const Spread* n = i < list->size() ? (*list)[i].get() : nullptr;
      const Spread* o = i < was.size() ? was[i].get() : nullptr;
      const bool n_new = n && !old_set.contains(n);
      const bool o_gone = o && !new_set.contains(o);
      if (n_new && o_gone) {
        // Edited in place: the items kept at both ends were checked before.
        SpreadEdit e{n, o, 0, 0};
        const auto& items = n->items;
        const auto& old = o->items;
        while (e.front < old.size() && e.front < items.size() && same(items[e.front], old[e.front]))
          ++e.front;
        while (e.back < old.size() - e.front && e.back < items.size() - e.front &&
               same(items[items.size() - 1 - e.back], old[old.size() - 1 - e.back]))
          ++e.back;
        edits.push_back(e);
      } else {
        if (n_new) edits.push_back({n, nullptr, 0, 0});
        if (o_gone) edits.push_back({nullptr, o, 0, 0});
      }
    }
  }
  return edits;
}

DocumentChange document_change(const Document& doc, const Document& before) {
  DocumentChange change{changed_spreads(doc, before), {}};
  for_each_story_pair(before.stories, doc.stories,
                      [&](Id id, const Shared<Story>& was, const Shared<Story>& now) {
                        if (!same(was, now)) change.stories.push_back({id, now.get(), was.get()});
                        return true;
                      });
  return change;
}

namespace {

// The highest id a document's items, spreads, pages, layers, stories,
// tables and assets use, against its next_id.
Result<void> validate_id_bound(const Document& doc) {
  Id highest = 0;
  auto use = [&](Id id) { highest = std::max(highest, id); };
  for (const auto* list : {&doc.spreads, &doc.parents}) {
    for (const auto& spread : *list) {
      if (!spread) continue;
      use(spread->id);
      for (const Page& page : spread->pages) use(page.id);
    }
  }
  for_each_spread_item(doc, [&](const Item& item) { use(item.id); });
  for (const Layer& layer : doc.layers) use(layer.id);
  for (const auto& [id, story] : doc.stories) {
    use(id);
    if (story)
      for (const auto& [table_id, table] : story->tables) use(table_id);
  }
  for (const auto& [id, asset] : doc.assets) use(id);
  if (highest > doc.nextId) return Err("next_id behind existing ids");
  return {};
}

// What an edit put on the spreads and took off them, group members included.
struct ItemChange {
  std::vector<const Item*> added;
  std::unordered_set<Id> removed;                 // ids of the items taken off
  std::unordered_map<Id, Id> added_frames;        // text frame -> its story
  std::vector<std::pair<Id, Id>> removed_frames;  // text frame, its story
};

// The items of a changed spread between those kept at both ends.
std::span<const Shared<Item>> changed_part(const std::vector<Shared<Item>>& items, const SpreadEdit& e) {
  return std::span<const Shared<Item>>(items).subspan(e.front, items.size() - e.front - e.back);
}

ItemChange item_change(const std::vector<SpreadEdit>& edits) {
  ItemChange c;
  for (const SpreadEdit& e : edits) {
    if (e.now) {
      for_each_item(changed_part(e.now->items, e), [&](const Item& item) {
        c.added.push_back(&item);
        if (const auto* frame = std::get_if<TextFrame>(&item.content))
          c.added_frames.try_emplace(item.id, frame->story);
      });
    }
    if (e.was) {
      for_each_item(changed_part(e.was->items, e), [&](const Item& item) {
        c.removed.insert(item.id);
        if (const auto* frame = std::get_if<TextFrame>(&item.content))
          c.removed_frames.emplace_back(item.id, frame->story);
      });
    }
  }
  return c;
}

// The text frame of `before` with that id, when it has one: a valid
// document issues no id above its next_id.
const TextFrame* before_frame(const Document& before, Id id) {
  if (id > before.nextId) return nullptr;
  const Shared<Item> item = item_by_id(before, id);
  return item ? std::get_if<TextFrame>(&item->content) : nullptr;
}

bool threads(const Shared<Story>& story, Id frame) {
  return story && std::find(story->frames.begin(), story->frames.end(), frame) != story->frames.end();
}

// The reader's checks of item ids and frame threads, for what the edit
// changed: an item id used twice, a text frame its story does not thread,
// a story threading what is no text frame of its own.
Result<void> validate_item_changes(const Document& doc, const Document& before, const ItemChange& c,
                                   const std::vector<StoryEdit>& stories) {
  std::unordered_set<Id> added_ids;
  for (const Item* item : c.added) {
    if (!added_ids.insert(item->id).second) return Err(cat("duplicate item id ", item->id));
    // An item the edit did not take off is still where it was.
    if (!c.removed.contains(item->id) && item->id <= before.nextId && item_by_id(before, item->id))
      return Err(cat("duplicate item id ", item->id));
  }
  for (const auto& [frame, story] : c.added_frames) {
    const auto it = doc.stories.find(story);
    if (it == doc.stories.end() || !threads(it->second, frame))
      return Err(cat("text frame ", frame, " not in its story's thread"));
  }
  // What the story threading `frame` finds there now.
  const auto story_of = [&](Id frame, const Story* old) -> Id {
    if (const auto found = c.added_frames.find(frame); found != c.added_frames.end()) return found->second;
    if (c.removed.contains(frame)) return 0;
    if (old && std::find(old->frames.begin(), old->frames.end(), frame) != old->frames.end()) return old->id;
    const TextFrame* was = before_frame(before, frame);
    return was ? was->story : 0;
  };
  for (const auto& [sid, story, old] : stories) {
    static const std::vector<Id> kNone;
    const auto& now = story ? story->frames : kNone;
    const auto& was = old ? old->frames : kNone;
    if (now == was) continue;
    for (const Id f : now)
      if (const Id other = story_of(f, old); other != sid)
        return Err(cat("frame ", f, " in story ", sid, " points at ", other));
    // A frame the story lets go that still names it.
    for (const Id f : was)
      if (std::find(now.begin(), now.end(), f) == now.end() && !c.removed.contains(f) &&
          !c.added_frames.contains(f))
        return Err(cat("text frame ", f, " not in its story's thread"));
  }
  for (const auto& [frame, story] : c.removed_frames) {
    const auto found = c.added_frames.find(frame);
    if (found != c.added_frames.end() && found->second == story) continue;
    const auto it = doc.stories.find(story);
    if (it != doc.stories.end() && threads(it->second, frame))
      return Err(cat("frame ", frame, " in story ", story, " points at ",
                     found == c.added_frames.end() ? 0 : found->second));
  }
  return {};
}

// The ids an edit added, against the next_id: those of the changed spreads,
// their pages and items, of the layers, stories, tables and assets new to
// `doc`. An id `before` held already is not this edit's; only a next_id that
// went back needs the whole document.
Result<void> validate_id_changes(const Document& doc, const Document& before, const DocumentChange& change,
                                 const ItemChange& c) {
  const std::vector<SpreadEdit>& edits = change.spreads;
  if (doc.nextId < before.nextId) return validate_id_bound(doc);
  const auto behind = [&](Id id) { return id > doc.nextId; };
  const auto behind_error = [] { return Err("next_id behind existing ids"); };
  for (const SpreadEdit& e : edits) {
    if (!e.now) continue;
    if (behind(e.now->id) && !(e.was && e.was->id == e.now->id)) return behind_error();
    for (const Page& page : e.now->pages)
      if (behind(page.id) && !(e.was && std::any_of(e.was->pages.begin(), e.was->pages.end(),
                                                    [&](const Page& p) { return p.id == page.id; })))
        return behind_error();
  }
  for (const Item* item : c.added)
    if (behind(item->id) && !c.removed.contains(item->id)) return behind_error();
  for (const Layer& layer : doc.layers)
    if (behind(layer.id) && std::none_of(before.layers.begin(), before.layers.end(),
                                         [&](const Layer& l) { return l.id == layer.id; }))
      return behind_error();
  // Maps in key order: the keys past next_id are the last ones.
  const auto late_key = [&](const auto& now, const auto& was) {
    for (auto it = now.rbegin(); it != now.rend() && behind(it->first); ++it)
      if (!was.contains(it->first)) return true;
    return false;
  };
  if (late_key(doc.stories, before.stories) || late_key(doc.assets, before.assets)) return behind_error();
  static const std::map<Id, Shared<Table>> kNoTables;
  for (const StoryEdit& e : change.stories)
    if (e.now && late_key(e.now->tables, e.was ? e.was->tables : kNoTables)) return behind_error();
  return {};
}

// What validate_story checks of `s`, worked out from the part of its text
// that differs from `was`, which is taken to pass: the counts of paragraphs
// and marks from the changed bytes, the runs when they changed, the notes
// not shared with `was`. A story with tables, or one that was or is empty,
// is checked whole.
Result<void> validate_story_change(const Story& s, const Story& was) {
  if (!s.tables.empty() || !was.tables.empty() || was.text.empty() || s.text.empty())
    return validate_story(s);
  const std::string_view text = s.text, old = was.text;
  const auto [front, back] = common_text_ends(text, old);
  // A mark is three bytes: one that the change touched lies within two
  // bytes of it.
  const std::size_t from = front >= 2 ? front - 2 : 0;
  const std::size_t tail = std::min<std::size_t>(back, 2);
  const std::string_view now_part = text.substr(from, text.size() - back + tail - from);
  const std::string_view old_part = old.substr(from, old.size() - back + tail - from);
  const auto counted = [&](char32_t mark, std::size_t was_count) {
    return was_count + count_char(now_part, mark) - count_char(old_part, mark);
  };
  const auto lines = [](std::string_view part) {
    return static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
  };
  const std::size_t paragraphs = was.paras.size() + lines(now_part) - lines(old_part);
  if (s.paras.size() != paragraphs)
    return Err(
        cat("story ", s.id, ": ", s.paras.size(), " paragraph formats for ", paragraphs, " paragraphs"));
  if (s.chars.data() != was.chars.data()) {
    RunTotal covered = 0;
    for (const CharRun& r : s.chars) {
      if (r.len == 0) return Err("empty run in non-empty story");
      covered += r.len;
      if (covered <= text.size() && !utf8::is_char_boundary(text, static_cast<std::size_t>(covered)))
        return Err(cat("run boundary ", decimal(covered), " splits a character"));
    }
    if (covered != text.size())
      return Err(cat("story ", s.id, ": runs cover ", decimal(covered), " bytes, text has ", text.size()));
  } else if (text.size() != old.size()) {
    return Err(cat("story ", s.id, ": runs cover ", old.size(), " bytes, text has ", text.size()));
  } else if (front < text.size()) {
    // The same runs over changed bytes: their boundaries there must still
    // fall between characters.
    std::uint64_t end = 0;
    for (const CharRun& r : s.chars) {
      end += r.len;
      if (end >= from && end <= text.size() - back + tail && !utf8::is_char_boundary(text, end))
        return Err(cat("run boundary ", end, " splits a character"));
    }
  }
  const std::size_t refs = counted(kMarkFootnote, was.notes.size());
  if (refs != s.notes.size())
    return Err(cat("story ", s.id, ": ", refs, " footnote references, ", s.notes.size(), " footnotes"));
  if (!std::equal(s.notes.begin(), s.notes.end(), was.notes.begin(), was.notes.end(),
                  [](const auto& a, const auto& b) { return a.get() == b.get(); })) {
    std::unordered_set<const Footnote*> kept;
    for (const auto& note : was.notes) kept.insert(note.get());
    std::set<Id> note_ids;
    for (const auto& note : s.notes) {
      if (!note_ids.insert(note->id).second)
        return Err(cat("story ", s.id, ": footnote id ", note->id, " used twice"));
      if (!kept.contains(note.get())) PM_TRY(validate_story(note->text));
    }
  }
  const std::size_t endnotes = counted(kMarkEndnote, was.endnotes.size());
  if (endnotes != s.endnotes.size())
    return Err(cat("story ", s.id, ": ", endnotes, " endnote references, ", s.endnotes.size(), " endnotes"));
  const std::size_t anchors = counted(kMarkAnchor, was.anchors.size());
  const std::size_t xrefs = counted(kMarkXref, was.xrefs.size());
  if (anchors != s.anchors.size() || xrefs != s.xrefs.size())
    return Err(cat("story ", s.id, ": ", anchors, " anchor / ", xrefs, " xref marks for ", s.anchors.size(),
                   " anchors / ", s.xrefs.size(), " xrefs"));
  const std::size_t objects = counted(kMarkObject, was.objects.size());
  if (objects != s.objects.size())
    return Err(
        cat("story ", s.id, ": ", objects, " object marks for ", s.objects.size(), " anchored objects"));
  const std::size_t notes = counted(kMarkEditorial, was.editorial.size());
  if (notes != s.editorial.size())
    return Err(cat("story ", s.id, ": ", notes, " note marks for ", s.editorial.size(), " notes"));
  const std::size_t index = counted(kMarkIndex, was.indexRefs.size());
  if (index != s.indexRefs.size())
    return Err(cat("story ", s.id, ": ", index, " index marks for ", s.indexRefs.size(), " references"));
  return {};
}

}  // namespace

Result<void> validate_changes(const Document& doc, const Document& before) {
  return validate_changes(doc, before, document_change(doc, before));
}

Result<void> validate_changes(const Document& doc, const Document& before, const DocumentChange& change) {
  if (!same(doc.styles, before.styles) && doc.styles) {
    if (auto bad = validate_style_metrics(*doc.styles);
        !bad && before.styles && validate_style_metrics(*before.styles))
      return bad;
  }
  if (doc.nextId > kMaxId && doc.nextId != before.nextId)
    return Err(cat("next_id ", doc.nextId, " out of range"));
  const ItemChange items = item_change(change.spreads);
  PM_TRY(validate_id_changes(doc, before, change, items));
  for (const StoryEdit& e : change.stories)
    if (e.now && e.now->id != e.id) return Err(cat("story key ", e.id, " != id ", e.now->id));
  PM_TRY(validate_item_changes(doc, before, items, change.stories));
  for (const auto& [id, story, old] : change.stories) {
    if (!story) continue;
    // What the change tells is confirmed whole before it is reported: a
    // fault `old` held already is not this edit's.
    if (auto quick = old ? validate_story_change(*story, *old) : validate_story(*story); !quick)
      if (auto bad = validate_story(*story); !bad && !(old && !validate_story(*old))) return bad;
  }
  return {};
}

namespace {
// Each endnote shows in one list at most: no list is named twice or lists
// a list, and no story's endnotes are listed by two lists.
Result<void> validate_endnote_lists(const Document& doc) {
  if (doc.endnoteLists.empty()) return {};
  std::unordered_set<Id> lists;
  if (doc.endnoteStory) lists.insert(*doc.endnoteStory);
  for (const EndnoteList& list : doc.endnoteLists)
    if (!lists.insert(list.story).second) return Err(cat("endnote list ", list.story, " is named twice"));
  std::unordered_set<Id> listed;
  for (const EndnoteList& list : doc.endnoteLists)
    for (Id story : list.stories) {
      if (lists.count(story)) return Err(cat("endnote list ", list.story, " lists the endnote list ", story));
      if (!listed.insert(story).second)
        return Err(cat("the endnotes of story ", story, " are in two endnote lists"));
    }
  return {};
}
}  // namespace

Result<void> validate_document(const Document& doc) {
  if (doc.styles) PM_TRY(validate_style_metrics(*doc.styles));

  if (const auto deep = find_too_deep_group(doc))
    return Err(cat("item ", *deep, ": groups nested more than ", kMaxGroupDepth, " deep"));

  if (doc.nextId > kMaxId) return Err(cat("next_id ", doc.nextId, " out of range"));
  PM_TRY(validate_id_bound(doc));

  std::set<Id> item_ids;
  Id duplicate = 0;
  bool has_duplicate = false;
  for_each_spread_item(doc, [&](const Item& item) {
    if (!item_ids.insert(item.id).second && !has_duplicate) {
      has_duplicate = true;
      duplicate = item.id;
    }
  });
  if (has_duplicate) return Err(cat("duplicate item id ", duplicate));

  for (const auto& [key, story] : doc.stories)
    if (story && story->id != key) return Err(cat("story key ", key, " != id ", story->id));

  PM_TRY(validate_endnote_lists(doc));

  // Every text frame is in its story's thread, and every thread member is a
  // text frame of that story.
  std::map<Id, Id> frame_story;
  std::optional<Id> stray;
  for_each_spread_item(doc, [&](const Item& item) {
    const auto* frame = std::get_if<TextFrame>(&item.content);
    if (!frame) return;
    frame_story[item.id] = frame->story;
    auto it = doc.stories.find(frame->story);
    bool threaded =
        it != doc.stories.end() && it->second &&
        std::find(it->second->frames.begin(), it->second->frames.end(), item.id) != it->second->frames.end();
    if (!threaded && !stray) stray = item.id;
  });
  if (stray) return Err(cat("text frame ", *stray, " not in its story's thread"));
  for (const auto& [sid, story] : doc.stories) {
    if (!story) continue;
    for (Id fid : story->frames) {
      auto it = frame_story.find(fid);
      Id other = it == frame_story.end() ? 0 : it->second;
      if (other != sid) return Err(cat("frame ", fid, " in story ", sid, " points at ", other));
    }
  }

  for (const auto& [sid, story] : doc.stories)
    if (story) PM_TRY(validate_story(*story));
  return {};
}

}  // namespace pm
