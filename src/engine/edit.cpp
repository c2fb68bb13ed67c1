#include "engine/edit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/json/mapping.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/document_fields.inc"  // the long-text check walks the document record
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/hyperlink_ranges.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/story_pairs.h"
#include "doc/styles.h"
#include "doc/text/outside_text.h"
#include "doc/text/paragraph_bound.h"
#include "engine/live_captions.h"
#include "engine/merge_placeholders.h"

namespace pm {

Document clone_document(const Document& doc) {
  // The record's own copy does exactly this: lists and maps are new, their
  // shared elements are the same objects.
  return doc;
}

namespace {
// The changed part of a spread, at the depth the file holds it: its own
// fields and the items between the `front` and `back` kept at both ends.
void write_spread_edit(json::JsonWriter& w, const Spread& s, std::size_t front, std::size_t back) {
  w.begin_object();
  w.key("spreads");
  w.begin_array();
  w.begin_object();
  w.key("id");
  json::write(w, s.id);
  w.key("pages");
  json::write(w, s.pages);
  w.key("items");
  w.begin_array();
  for (std::size_t k = front; k + back < s.items.size(); ++k) json::write(w, s.items[k]);
  w.end_array();
  if (s.parent) {
    w.key("parent");
    json::write(w, *s.parent);
  }
  w.end_object();
  w.end_array();
  w.end_object();
}

// The first text past kMaxRecordTextBytes that `write(writer)` writes and
// `held` (the texts the document held before the edit) does not hold.
template <class Write>
std::optional<json::JsonWriter::Fault> new_long_text(const Write& write,
                                                     const std::vector<std::string_view>* held) {
  json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
  w.watch_long_texts(kMaxRecordTextBytes, held);
  write(w);
  return w.first_fault();
}

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Walks the document's record (Document::fields): each field but the
// stories and spreads whose value the edit changed is written, watched
// for a new long text. Only `when` follows a field in that table.
struct LongRecordTexts {
  const Document& before;
  const Document& work;
  const std::vector<std::string_view>* held;
  std::optional<json::JsonWriter::Fault> fault;

  struct Chain {
    template <class Condition>
    Chain& when(const Condition&) {
      return *this;
    }
  };
  template <class M, class... Rules>
  Chain operator()(std::string_view key, M Document::*member, const Rules&...) {
    // The stories' text is held to the paragraph bound, and their records
    // and the spreads are walked as they changed (check_record_texts).
    if (fault || key == "stories" || key == "spreads" || key == "parents") return {};
    const M& now = work.*member;
    const M& was = before.*member;
    if (now == was) return {};
    // Of a list, the records between those kept at both ends.
    std::size_t front = 0, back = 0;
    if constexpr (is_vector<M>::value) {
      while (front < now.size() && front < was.size() && now[front] == was[front]) ++front;
      while (back + front < now.size() && back + front < was.size() &&
             now[now.size() - 1 - back] == was[was.size() - 1 - back])
        ++back;
    }
    const auto write = [&](json::JsonWriter& w, const M& value) {
      w.begin_object();
      w.key(key);
      if constexpr (is_vector<M>::value) {
        w.begin_array();
        for (std::size_t k = front; k + back < value.size(); ++k) json::write(w, value[k]);
        w.end_array();
      } else if constexpr (std::is_same_v<M, DataMerge>) {
        // The records of a data source are data, as a story's text is:
        // merged, they are held to the paragraph bound.
        DataMerge named = value;
        for (DataSource& source : named.sources) source.rows = {};
        json::write(w, named);
      } else {
        json::write(w, value);
      }
      w.end_object();
    };
    fault = new_long_text([&](json::JsonWriter& w) { write(w, now); }, held);
    return {};
  }
};

// A text longer than kMaxRecordTextBytes that the edit put into a record
// outside the stories (a name, a hyperlink's address; every text field of
// the record mapping alike): our IDML writes each as one attribute, whose
// tag its reader would refuse past kIdmlMaxMarkup.
// The changed parts written, watched for a text `held` does not hold.
std::optional<json::JsonWriter::Fault> long_text_made(const Document& before, const Document& work,
                                                      const DocumentChange& change,
                                                      const std::vector<std::string_view>* held) {
  LongRecordTexts walk{before, work, held, std::nullopt};
  Document::fields(walk);
  std::optional<json::JsonWriter::Fault> fault = std::move(walk.fault);
  for (const SpreadEdit& e : change.spreads) {
    if (fault) return fault;
    if (e.now)
      fault =
          new_long_text([&](json::JsonWriter& w) { write_spread_edit(w, *e.now, e.front, e.back); }, held);
  }
  // The records a story holds beside its text (its anchors, whose names
  // our IDML writes as destinations, cross-references, index entries and
  // anchored objects): those the edit made or changed.
  const auto marks_fault = [&](const auto& now, const auto& was) {
    std::unordered_set<const void*> kept;
    for (const auto& record : was) kept.insert(record.get());
    for (const auto& record : now)
      if (!kept.count(record.get()))
        if (auto f = new_long_text([&](json::JsonWriter& w) { json::write(w, *record); }, held)) return f;
    return std::optional<json::JsonWriter::Fault>();
  };
  const auto same_records = [](const auto& now, const auto& was) {
    return std::equal(now.begin(), now.end(), was.begin(), was.end(),
                      [](const auto& a, const auto& b) { return same(a, b); });
  };
  for (const StoryEdit& e : change.stories) {
    if (fault) return fault;
    if (!e.now) continue;
    static const Story kNone;
    const Story& was = e.was ? *e.was : kNone;
    if (!same_records(e.now->anchors, was.anchors)) fault = marks_fault(e.now->anchors, was.anchors);
    if (!fault && !same_records(e.now->xrefs, was.xrefs)) fault = marks_fault(e.now->xrefs, was.xrefs);
    if (!fault && !same_records(e.now->indexRefs, was.indexRefs))
      fault = marks_fault(e.now->indexRefs, was.indexRefs);
    if (!fault && !same_records(e.now->objects, was.objects))
      fault = marks_fault(e.now->objects, was.objects);
  }
  return fault;
}

// A text longer than kMaxRecordTextBytes that the edit put into a record
// (a name, a hyperlink's address; every text field of the record mapping
// alike, outside the stories' text): our IDML writes each as one
// attribute, whose tag its reader would refuse past kIdmlMaxMarkup. A text
// the document held before (a stored document read so), wherever it stood,
// is not this edit's: the project reader takes it, and refusing would only
// keep it from being used or mended.
Result<void, CommandError> check_record_texts(const Document& before, const Document& work,
                                              const DocumentChange& change) {
  std::optional<json::JsonWriter::Fault> fault = long_text_made(before, work, change, nullptr);
  if (fault) {
    std::vector<std::string_view> held;
    json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
    w.watch_long_texts(kMaxRecordTextBytes, nullptr, &held);
    json::write(w, before);
    if (!held.empty()) fault = long_text_made(before, work, change, &held);
  }
  if (!fault) return {};
  const std::string where =
      fault->field.empty() ? std::string() : cat(" in field `", fault->field, "` of ", fault->record);
  return Err(CommandError::msg(cat("the change was not made: it would leave ", fault->value, where,
                                   "; a record's name or other text holds at most ", kMaxRecordTextBytes,
                                   " bytes")));
}

Result<void, CommandError> check_group_nesting(const DocumentChange& change) {
  if (find_too_deep_group(change))
    return Err(CommandError::msg(cat("groups can nest at most ", kMaxGroupDepth, " deep")));
  return {};
}

Result<void, CommandError> check_writable(const Document& before, const Document& work,
                                          const DocumentChange& change) {
  // Only what the edit changed is written (to nowhere): of a spread edited
  // in place, its own fields and the items between those kept at both ends;
  // the text of stories, which edits rarely fill with numbers, is left to
  // the arguments' own check.
  using Fault = json::JsonWriter::Fault;
  const auto fault_of = [](const auto& part) -> std::optional<Fault> {
    json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
    json::write(w, part);
    return w.first_fault();
  };
  // A fault the part held before this edit (a file opened so) is not this
  // edit's: refusing would only keep it from being mended.
  const auto new_fault = [&](const auto& part, const auto* was) -> std::optional<Fault> {
    std::optional<Fault> f = fault_of(part);
    if (f && was && fault_of(*was)) return std::nullopt;
    return f;
  };
  const auto spread_fault = [](const SpreadEdit& e) -> std::optional<Fault> {
    json::JsonWriter w(json::JsonWriter::Style::Compact, [](std::string_view) {});
    write_spread_edit(w, *e.now, e.front, e.back);
    return w.first_fault();
  };
  std::optional<Fault> fault;
  for (const SpreadEdit& e : change.spreads) {
    if (!e.now) continue;
    fault = spread_fault(e);
    if (fault && e.was && fault_of(*e.was)) fault.reset();
    if (fault) break;
  }
  if (!fault && !same(before.styles, work.styles))
    fault = new_fault(*work.styles, static_cast<const Styles*>(nullptr));
  if (!fault && !(work.settings == before.settings)) fault = new_fault(work.settings, &before.settings);
  if (!fault) return {};
  const std::string where =
      fault->field.empty() ? std::string() : cat(" in field `", fault->field, "` of ", fault->record);
  return Err(CommandError::msg(
      cat("the change was not made: it would leave ", fault->value, where, ", which cannot be saved")));
}

// A paragraph longer than the readers take, which the edit made: no export
// of it would open again. Said in the readers' words. The paragraph is
// measured as the writers write it, each text variable as its text: a
// variable placed, or redefined where it stands, is held to the bound too.
Result<void, CommandError> check_paragraph_bound(const Document& before, const Document& work,
                                                 const DocumentChange& change) {
  const VariableLengths now_variables(work), was_variables(before);
  // A document without variables is written as its stories hold it.
  const bool variables = !work.textVariables.empty() || !before.textVariables.empty();
  for (const StoryEdit& e : change.stories)
    if (e.now)
      if (const std::optional<std::uint64_t> made = too_long_paragraph_made(
              *e.now, e.was, variables ? &now_variables : nullptr, variables ? &was_variables : nullptr)) {
        // The story's own text, or the text its variables stand for.
        if (too_long_paragraph_made(*e.now, e.was))
          return Err(CommandError::msg(
              cat("the change was not made: ", too_long_paragraph_text("the text", *made))));
        return Err(
            CommandError::msg(cat("the change was not made: ", too_long_written_paragraph_text(*made))));
      }
  if (const std::optional<std::uint64_t> made = too_long_paragraph_of_variables(work, before))
    return Err(CommandError::msg(cat("the change was not made: ", too_long_written_paragraph_text(*made))));
  return {};
}

Result<void, CommandError> check_readable(const Document& before, const Document& work,
                                          const DocumentChange& change) {
  if (auto bad = validate_changes(work, before, change); !bad)
    return Err(CommandError::msg(
        cat("the change was not made: the saved document would not open again (", bad.error().message, ")")));
  return {};
}
}  // namespace

namespace detail {
namespace {
// Whether two versions of one story hold the same in every field the
// record mapping holds (so a field added to a story is compared without a
// word here), apart from the revision, which a rebuild raises, and, for
// `records_only`, apart from the words and their formatting.
template <class T>
bool member_equal(const T& a, const T& b) {
  if constexpr (requires { equal_values(a, b); })
    return equal_values(a, b);
  else
    return a == b;
}
struct StoryFieldsEqual {
  const Story& a;
  const Story& b;
  bool records_only = false;
  bool equal = true;
  struct Chain {
    template <class... A>
    Chain when(A&&...) {
      return *this;
    }
    template <class C>
    Chain with() {
      return *this;
    }
    Chain alias(std::string_view) { return *this; }
    Chain as_usize() { return *this; }
  };
  template <class M, class... Rules>
  Chain operator()(std::string_view key, M Story::*member, Rules&&...) {
    const bool words = key == "text" || key == "paras" || key == "chars";
    if (equal && key != "rev" && !(records_only && words)) equal = member_equal(a.*member, b.*member);
    return {};
  }
};
bool same_story_record(const Story& a, const Story& b, bool records_only = false) {
  if (&a == &b) return true;
  StoryFieldsEqual walk{a, b, records_only};
  Story::fields(walk);
  return walk.equal;
}

std::size_t count_endnotes(const Story& story) {
  std::size_t n = story.endnotes.size();
  for (const auto& note : story.notes)
    if (note) n += count_endnotes(note->text);
  for (const auto& [id, table] : story.tables)
    if (table)
      for (const Cell& cell : table->cells) n += count_endnotes(cell.text);
  return n;
}

// What the edit did to the stories, read from the change list: the endnotes
// of the stories it changed or added that no endnote list of `work` shows,
// less those they held; the stories whose text it changed.
struct StoryChanges {
  std::size_t endnotes_added = 0;
  std::vector<Id> retyped;
};
StoryChanges story_changes(const DocumentChange& change, const Document& work) {
  StoryChanges out;
  std::size_t now = 0, was = 0;
  std::optional<EndnoteListIndex> lists;
  const auto listed = [&](Id id) {
    if (!lists) lists.emplace(work);
    return lists->is_list(id) || lists->list_of(id).has_value();
  };
  for (const StoryEdit& e : change.stories) {
    const std::size_t then = e.was ? count_endnotes(*e.was) : 0;
    const std::size_t held = e.now ? count_endnotes(*e.now) : 0;
    const bool shown =
        work.endnoteLists.empty() ? work.endnoteStory.has_value() : then == held || listed(e.id);
    if (!shown) {
      was += then;
      now += held;
    }
    if (e.was && e.now && e.was->text != e.now->text) out.retyped.push_back(e.id);
  }
  out.endnotes_added = now > was ? now - was : 0;
  return out;
}

// Whether the story is a live caption's text that the refresh after the
// command would write over: its frame follows a picture that is there, and
// the picture's caption reads otherwise.
// The item of that id on the document spreads, group members included.
// Walked, not looked up: the index of a document just copied would be made
// again for it, at many times the cost.
const Item* spread_item(const std::vector<Shared<Item>>& items, Id id) {
  for (const Shared<Item>& item : items) {
    if (item->id == id) return item.get();
    if (const auto* group = std::get_if<Group>(&item->content))
      if (const Item* found = spread_item(group->items, id)) return found;
  }
  return nullptr;
}

bool live_caption_overwrites(const Document& doc, const Story& story) {
  if (story.frames.empty()) return false;
  // The refresh follows the captions of the document spreads only.
  const Item* frame = nullptr;
  for (const auto& spread : doc.spreads)
    if ((frame = spread_item(spread->items, story.frames.front()))) break;
  if (!frame || !frame->liveCaption || !std::holds_alternative<TextFrame>(frame->content)) return false;
  const Shared<Item> source = item_by_id(doc, frame->liveCaption->source);
  const auto at = source ? find_item_location(doc, source->id) : std::nullopt;
  if (!at) return false;
  const Affine to_spread = affine_multiply(item_world_transform(doc, *at), source->xf);
  return expand_caption_template(doc, *source, to_spread, frame->liveCaption->template_) != story.text;
}

// The records of `list` that lie over story `story`'s text as they were in
// `before`, each at its place in the list then: those the edit moved or made
// there are dropped, those it took out come back.
template <class T, class Over>
void keep_as_before(const std::vector<T>& before, std::vector<T>& work, Over over) {
  std::vector<std::size_t> then;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (over(before[i])) then.push_back(i);
  if (then.empty() && std::none_of(work.begin(), work.end(), over)) return;
  std::vector<Id> ids;
  for (std::size_t i : then) ids.push_back(before[i].id);
  std::sort(ids.begin(), ids.end());
  const auto held_then = [&](const T& t) { return std::binary_search(ids.begin(), ids.end(), t.id); };
  std::vector<T> kept;
  kept.reserve(work.size() + then.size());
  auto next = then.begin();
  const auto put_back = [&] {
    while (next != then.end() && *next <= kept.size()) kept.push_back(before[*next++]);
  };
  for (T& t : work) {
    if (over(t) || held_then(t)) continue;
    put_back();
    kept.push_back(std::move(t));
  }
  put_back();
  for (; next != then.end(); ++next) kept.push_back(before[*next]);
  work = std::move(kept);
}

// What belongs to a generated story's text beside it (the hyperlinks over
// it, the merge placeholders in it) is left out with its text: as before
// the edit.
void keep_story_records(const Document& before, Document& work, Id story) {
  keep_as_before(before.hyperlinks, work.hyperlinks, [&](const Hyperlink& h) {
    const auto* t = std::get_if<HyperlinkSourceText>(&h.source);
    return t && t->story == story;
  });
  keep_as_before(before.dataMerge.placeholders, work.dataMerge.placeholders, [&](const Placeholder& p) {
    const auto* t = std::get_if<PlaceholderAnchorText>(&p.anchor);
    return t && t->story == story;
  });
}

// An endnote list the edit changed, as the edit made it: a list the
// document held before too.
struct EditedList {
  Id id = 0;
  Shared<Story> made;
};
std::vector<EditedList> edited_lists(const Document& before, const Document& work) {
  std::vector<EditedList> out;
  if (!work.endnoteStory && work.endnoteLists.empty()) return out;
  constexpr std::size_t kAskedOneByOne = 8;
  std::optional<std::vector<Id>> then_lists;
  std::size_t asked = 0;
  const auto edited = [&](Id id, const Shared<Story>& was, const Shared<Story>& now) {
    if (!was || !now || same(was, now)) return;
    bool listed = false;
    if (++asked <= kAskedOneByOne) {
      listed = is_endnote_list(before, id);
    } else {
      if (!then_lists) then_lists = endnote_list_ids(before);
      listed = std::binary_search(then_lists->begin(), then_lists->end(), id);
    }
    if (listed) out.push_back({id, now});
  };
  if (work.endnoteLists.empty()) {
    const Id id = *work.endnoteStory;
    const auto now = work.stories.find(id);
    const auto then = before.stories.find(id);
    if (now != work.stories.end() && then != before.stories.end()) edited(id, then->second, now->second);
    return out;
  }
  // Many lists: the stories the edit changed are found in one walk, and
  // asked of the lists one by one while they are few.
  std::vector<StoryEdit> changed;
  for_each_story_pair(before.stories, work.stories,
                      [&](Id id, const Shared<Story>& was, const Shared<Story>& now) {
                        if (!same(was, now) && was && now) changed.push_back({id, now.get(), was.get()});
                        return true;
                      });
  std::optional<std::vector<Id>> lists;
  for (const StoryEdit& e : changed) {
    bool is_list = false;
    if (changed.size() <= kAskedOneByOne) {
      is_list = is_endnote_list(work, e.id);
    } else {
      if (!lists) lists = endnote_list_ids(work);
      is_list = std::binary_search(lists->begin(), lists->end(), e.id);
    }
    if (is_list) edited(e.id, before.stories.at(e.id), work.stories.at(e.id));
  }
  return out;
}

// Makes the endnote lists again, and what lies over a list's text follows
// its rebuild. Where the edit changed the list itself (`edited`), its share
// there is undone by the rebuild: what lies over the list goes back to
// where it was before the edit, then follows the rebuild from that text.
// Otherwise what lies over the list is what the edit left there (a link it
// made, deleted or gave another address), and only moves with the text.
void rebuild_endnote_lists(const Document& before, Document& work, const std::vector<EditedList>& edited) {
  const std::vector<EndnoteListRemade> remade = update_endnote_lists(work, before);
  std::vector<Id> taken_back;
  for (const EditedList& e : edited) taken_back.push_back(e.id);
  std::sort(taken_back.begin(), taken_back.end());
  std::vector<Id> touched = taken_back;
  for (const EndnoteListRemade& r : remade) touched.push_back(r.list);
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  if (touched.empty()) return;
  const std::vector<Id> then_lists = touched.size() > 8 ? endnote_list_ids(before) : std::vector<Id>{};
  const auto was_list = [&](Id id) {
    return then_lists.empty() ? is_endnote_list(before, id)
                              : std::binary_search(then_lists.begin(), then_lists.end(), id);
  };
  std::vector<StoryTextChange> moves;
  for (Id id : touched) {
    // A list the edit made has nothing over it yet.
    if (!was_list(id)) continue;
    const auto now = work.stories.find(id);
    const auto then = before.stories.find(id);
    if (now == work.stories.end() || then == before.stories.end()) continue;
    const bool take_back = std::binary_search(taken_back.begin(), taken_back.end(), id);
    const auto again = std::lower_bound(remade.begin(), remade.end(), id,
                                        [](const EndnoteListRemade& r, Id list) { return r.list < list; });
    const bool remade_here = again != remade.end() && again->list == id;
    const Shared<Story>& was = remade_here ? again->was : now->second;
    if (take_back) {
      if (same(now->second, then->second)) continue;
      keep_story_records(before, work, id);
    } else if (same(now->second, was)) {
      continue;
    }
    moves.push_back({id, take_back ? std::string_view(then->second->text) : std::string_view(was->text),
                     now->second->text});
  }
  if (moves.empty()) return;
  follow_hyperlinks_in_stories(work, moves);
  std::vector<Id> retyped;  // ascending, as `touched`
  for (const StoryTextChange& m : moves)
    if (m.was != m.now) retyped.push_back(m.story);
  const auto in_a_list = [&](const Placeholder& p) {
    const auto* t = std::get_if<PlaceholderAnchorText>(&p.anchor);
    return t && std::binary_search(retyped.begin(), retyped.end(), t->story);
  };
  if (std::any_of(work.dataMerge.placeholders.begin(), work.dataMerge.placeholders.end(), in_a_list))
    revalidate_merge_placeholders(work);
}

// Whether the edit changed anything but the stories `left_out`: the
// document apart from its stories, or another story's record.
bool changed_apart_from(const Document& before, const Document& work, const std::vector<Id>& left_out) {
  // The ids an edit issued are no change of their own.
  Document spine = work;
  spine.nextId = before.nextId;
  if (!equal_apart_from_stories(before, spine)) return true;
  const auto is_left_out = [&](Id id) {
    return std::find(left_out.begin(), left_out.end(), id) != left_out.end();
  };
  auto was = before.stories.begin();
  for (const auto& [id, story] : work.stories) {
    while (was != before.stories.end() && was->first < id) {
      if (!is_left_out(was->first)) return true;  // a story taken out
      ++was;
    }
    const bool held = was != before.stories.end() && was->first == id;
    if (!is_left_out(id) && (!held || !same_story_record(*was->second, *story))) return true;
    if (held) ++was;
  }
  for (; was != before.stories.end(); ++was)
    if (!is_left_out(was->first)) return true;
  return false;
}

// The hyperlinks over the text of a story the edit took out (its frames
// cut or deleted, with their layer) go with it, as a cut through text takes
// those over its text: undo brings them back.
void drop_links_of_removed_stories(const DocumentChange& change, Document& work) {
  if (work.hyperlinks.empty()) return;
  std::vector<Id> gone;
  for (const StoryEdit& e : change.stories)
    if (e.was && !e.now) gone.push_back(e.id);
  if (gone.empty()) return;
  std::sort(gone.begin(), gone.end());
  std::erase_if(work.hyperlinks, [&](const Hyperlink& link) {
    const auto* on = std::get_if<HyperlinkSourceText>(&link.source);
    return on && std::binary_search(gone.begin(), gone.end(), on->story);
  });
}

constexpr std::string_view kEndnotesRefused =
    "the change was not made: the endnote frame lists the endnotes; edit the endnotes themselves";
constexpr std::string_view kCaptionRefused =
    "the change was not made: a live caption's text is made from its picture";
}  // namespace

Result<void, CommandError> refresh_and_check_edit(const Document& before, Document& work,
                                                  std::vector<std::string>& warnings, Selection* selection) {
  follow_hyperlinks_with_text(before, work);
  revalidate_merge_placeholders(work);
  // What the edit made of the endnote lists, to tell whether the rebuild
  // keeps it: the whole record, formatting included.
  const std::vector<EditedList> edited = edited_lists(before, work);
  rebuild_endnote_lists(before, work, edited);
  DocumentChange change = document_change(work, before);
  StoryChanges changes = story_changes(change, work);
  // Live captions whose new text the refresh after the command would write
  // over.
  std::vector<Id> captions;
  for (Id id : changes.retyped)
    if (live_caption_overwrites(work, *work.stories.at(id))) captions.push_back(id);
  // Records the edit put into a generated story or took out of it (an
  // object anchored there, a note) would be lost with its share, or left
  // without their mark: that story's part is refused, and with it the
  // edit, whose other part they came from or went to.
  std::vector<Id> lists_undone;
  for (const EditedList& e : edited) {
    const auto rebuilt = work.stories.find(e.id);
    if (rebuilt == work.stories.end() || !same_story_record(*rebuilt->second, *e.made, true))
      return Err(CommandError::msg(std::string(kEndnotesRefused)));
    if (!same_story_record(*rebuilt->second, *e.made)) lists_undone.push_back(e.id);
  }
  const bool endnotes_undone = !lists_undone.empty();
  for (Id id : captions)
    if (!same_story_record(*before.stories.at(id), *work.stories.at(id), true))
      return Err(CommandError::msg(std::string(kCaptionRefused)));
  if (!captions.empty()) {
    // A caption's share is left out: its text from before, and the endnote
    // list made again without what the edit put there.
    for (Id id : captions) {
      work.stories[id] = before.stories.at(id);
      keep_story_records(before, work, id);
    }
    // The list was taken back to before the edit above, if at all.
    rebuild_endnote_lists(before, work, {});
    if (selection && selection->text && !selection->text->nested() &&
        std::find(captions.begin(), captions.end(), selection->text->ref.story) != captions.end()) {
      const std::string& text = before.stories.at(selection->text->ref.story)->text;
      for (std::size_t* at : {&selection->text->anchor, &selection->text->focus})
        *at = utf8::floor_char_boundary(text, std::min(*at, text.size()));
    }
  }
  if (endnotes_undone || !captions.empty()) {
    // Each generated story alone: its share of the edit is left out (the
    // rebuild has put the endnote story back) and named, and the rest of
    // the edit goes through. An edit that was nothing but that share is
    // refused, so that it is not answered as made.
    std::vector<Id> left_out = captions;
    left_out.insert(left_out.end(), lists_undone.begin(), lists_undone.end());
    if (!changed_apart_from(before, work, left_out))
      return Err(CommandError::msg(std::string(endnotes_undone ? kEndnotesRefused : kCaptionRefused)));
    if (endnotes_undone)
      warnings.push_back(
          "the endnote frame lists the endnotes: what the change made there was left out; edit the endnotes "
          "themselves");
    if (!captions.empty())
      warnings.push_back(
          cat(captions.size(),
              " live caption(s) keep the text made from their picture: what the change made there "
              "was left out"));
    if (!captions.empty()) {
      change = document_change(work, before);
      changes = story_changes(change, work);
    }
  }
  drop_links_of_removed_stories(change, work);
  if (changes.endnotes_added)
    warnings.push_back(
        cat(changes.endnotes_added, " endnote(s) show nowhere: the document has no endnote frame"));
  PM_TRY(check_group_nesting(change));
  PM_TRY(check_paragraph_bound(before, work, change));
  PM_TRY(check_writable(before, work, change));
  PM_TRY(check_record_texts(before, work, change));
  return check_readable(before, work, change);
}

void add_edit_warnings(json::Value& answer, std::vector<std::string>&& warnings) {
  if (answer.is_null()) answer = json::Value(json::Object{});
  if (!answer.is_object()) return;
  json::Object& fields = answer.as_object();
  const json::Value* given = answer.find("warnings");
  json::Array list = given && given->is_array() ? given->as_array() : json::Array{};
  for (std::string& w : warnings) list.emplace_back(std::move(w));
  fields.insert_or_assign("warnings", json::Value(std::move(list)));
}

void commit_edit(DocSlot& slot, Document&& work, Selection&& selection) {
  slot.document = share(std::move(work));
  slot.selection = std::move(selection);
  bump_revision(slot);
}
}  // namespace detail

Result<void, CommandError> check_new_document(const Document& doc) {
  // The reader's checks only: what a file cannot hold (a number that is not
  // finite) the save itself refuses, and writing a merge of many records to
  // find it would cost as much as the save.
  if (auto bad = validate_document(doc); !bad)
    return Err(CommandError::msg(cat("the document was not made: the saved document would not open again (",
                                     bad.error().message, ")")));
  const VariableLengths variables(doc);
  for (const auto& [id, story] : doc.stories)
    if (const std::optional<std::uint64_t> made =
            too_long_paragraph_made(*story, nullptr, doc.textVariables.empty() ? nullptr : &variables)) {
      if (too_long_paragraph_made(*story, nullptr))
        return Err(CommandError::msg(
            cat("the document was not made: ", too_long_paragraph_text("the text", *made))));
      return Err(
          CommandError::msg(cat("the document was not made: ", too_long_written_paragraph_text(*made))));
    }
  return {};
}

std::uint64_t changes_left_out(const Document& before, const Document& after,
                               const std::vector<std::pair<Id, std::uint64_t>>& counted) {
  std::uint64_t left_out = 0;
  for (const auto& [id, n] : counted) {
    const auto kept = after.stories.find(id);
    const auto then = before.stories.find(id);
    if (kept != after.stories.end() && then != before.stories.end() && same(kept->second, then->second))
      left_out += n;
  }
  return left_out;
}

}  // namespace pm
