#include "doc/text/story_ops.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "geom/shapes.h"

namespace pm {

namespace {

constexpr Id kAnchorIdShift = 24;
constexpr Id kAnchorLowMask = (Id{1} << kAnchorIdShift) - 1;

// Count of `needle` in `text`; forms of UTF-8 characters never overlap.
std::size_t count_bytes(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

template <class T>
void erase_clamped(std::vector<Shared<T>>& list, std::size_t index, std::size_t count) {
  const std::size_t from = std::min(index, list.size());
  const std::size_t to = std::min(from + count, list.size());
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from),
             list.begin() + static_cast<std::ptrdiff_t>(to));
}

// The entries go in at once, so that a paste of many marks does not move
// the list's tail once for each.
template <class T, class Make>
void insert_fresh(std::vector<Shared<T>>& list, std::size_t index, std::size_t count, Make make) {
  std::vector<Shared<T>> fresh;
  fresh.reserve(count);
  for (std::size_t k = 0; k < count; ++k) fresh.push_back(make());
  const std::size_t at = std::min(list.size(), index);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
              std::make_move_iterator(fresh.end()));
}

// New entries of a list whose ids count up from one above its largest, as
// adding them one by one would number them; the list is read once.
template <class T>
auto counting_ids(const std::vector<Shared<T>>& list, auto make) {
  Id next = 0;
  for (const auto& n : list) next = std::max(next, n->id);
  return [next = next + 1, make]() mutable { return make(next++); };
}

template <class T>
std::optional<std::size_t> offset_of_entry(const Story& story, const std::vector<Shared<T>>& list, Id id,
                                           char32_t kind) {
  std::size_t index = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->id == id) {
      index = i;
      break;
    }
  }
  if (index == list.size()) return std::nullopt;
  const std::string needle = marker_text(kind);
  std::string_view text = story.text;
  std::size_t at = text.find(needle);
  for (std::size_t skipped = 0; at != std::string_view::npos && skipped < index; ++skipped)
    at = text.find(needle, at + needle.size());
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

template <class T, class Make>
void sync_list(std::vector<Shared<T>>& list, std::size_t count, Make make) {
  if (list.size() > count) list.resize(count);
  while (list.size() < count) list.push_back(make());
}

}  // namespace

std::string marker_text(char32_t c) { return utf8::encode(c); }

// --- New stories and default formats ----------------------------------------

ParaFormat para_format_default() { return ParaFormat{}; }

CharFormat char_format_default() { return CharFormat{}; }

const CharFormat& shared_char_format_default() {
  static const CharFormat* const instance = new CharFormat(char_format_default());
  return *instance;
}

Story story_new(Id id) {
  Story s;
  s.id = id;
  s.paras.push_back(para_format_default());
  s.chars.push_back(CharRun{0, char_format_default()});
  return s;
}

Story clone_story(const Story& story) { return story; }

std::vector<std::pair<std::size_t, std::size_t>> story_paragraph_ranges(const Story& story) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::string_view text = story.text;
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
    out.emplace_back(start, lf);
    start = lf + 1;
  }
  out.emplace_back(start, text.size());
  return out;
}

// --- Offsets and counts -------------------------------------------------------

std::size_t story_round_offset(const Story& story, std::uint64_t offset) {
  return utf8::floor_char_boundary(
      story.text, static_cast<std::size_t>(std::min<std::uint64_t>(offset, story.text.size())));
}

std::size_t count_lf(std::string_view text, std::size_t end) {
  end = std::min(end, text.size());
  // memchr leaps from one line feed to the next many bytes at a time.
  std::size_t n = 0;
  const char* at = text.data();
  const char* const stop = text.data() + end;
  while (at < stop) {
    const void* hit = std::memchr(at, '\n', static_cast<std::size_t>(stop - at));
    if (!hit) break;
    ++n;
    at = static_cast<const char*>(hit) + 1;
  }
  return n;
}

std::size_t count_char(std::string_view text, char32_t c) { return count_bytes(text, utf8::encode(c)); }

std::size_t story_count_marker_before(const Story& story, char32_t c, std::uint64_t offset) {
  const std::size_t at = story_round_offset(story, offset);
  return count_char(std::string_view(story.text).substr(0, at), c);
}

std::size_t story_count_footnote_markers_before(const Story& story, std::uint64_t offset) {
  return story_count_marker_before(story, kMarkFootnote, offset);
}

std::size_t story_count_endnote_markers_before(const Story& story, std::uint64_t offset) {
  return story_count_marker_before(story, kMarkEndnote, offset);
}

// --- Fresh entries --------------------------------------------------------------

Id next_text_anchor_id(const Story& story) {
  const Id base = (story.id << kAnchorIdShift) + 1;
  Id best = base;
  bool any = false;
  for (const auto& a : story.anchors) {
    if ((a->id >> kAnchorIdShift) != story.id) continue;
    best = any ? std::max(best, a->id + 1) : a->id + 1;
    any = true;
  }
  return std::max(base, best);
}

std::string text_anchor_name(Id id) { return cat("Anchor ", id & kAnchorLowMask); }

Id next_note_id(const std::vector<Shared<Footnote>>& list) {
  Id best = 0;
  for (const auto& n : list) best = std::max(best, n->id);
  return best + 1;
}

Id next_editorial_id(const std::vector<Shared<EditorialNote>>& list) {
  Id best = 0;
  for (const auto& n : list) best = std::max(best, n->id);
  return best + 1;
}

Shared<Footnote> fresh_footnote(const std::vector<Shared<Footnote>>& list) {
  return share(Footnote{next_note_id(list), story_new(0)});
}

Shared<TextAnchor> fresh_text_anchor(const Story& story) {
  const Id id = next_text_anchor_id(story);
  return share(TextAnchor{id, text_anchor_name(id)});
}

namespace {

// Fresh anchors for `story`, numbered as fresh_text_anchor one after another
// would, its anchors read once.
auto fresh_text_anchors(const Story& story) {
  return [next = next_text_anchor_id(story)]() mutable {
    const Id id = next++;
    return share(TextAnchor{id, text_anchor_name(id)});
  };
}

auto fresh_footnotes(const std::vector<Shared<Footnote>>& list) {
  return counting_ids(list, [](Id id) { return share(Footnote{id, story_new(0)}); });
}

auto fresh_editorial_notes(const std::vector<Shared<EditorialNote>>& list) {
  return counting_ids(list, [](Id id) { return share(EditorialNote{id, {}, {}}); });
}

}  // namespace

AnchoredObject anchored_object_default() {
  AnchoredObject o;
  o.item = new_item(0, std::nullopt, Shape::Rectangle, rect_path(Rect{0, 0, 0, 0}));
  o.position = AnchorInline{0.0};
  return o;
}

void story_insert_footnote_entries(Story& story, std::size_t index, std::size_t count) {
  insert_fresh(story.notes, index, count, fresh_footnotes(story.notes));
}

void story_insert_endnote_entries(Story& story, std::size_t index, std::size_t count) {
  insert_fresh(story.endnotes, index, count, fresh_footnotes(story.endnotes));
}

void story_insert_fresh_marks(Story& story, char32_t kind, std::size_t index, std::size_t count) {
  switch (kind) {
    case kMarkFootnote:
      return story_insert_footnote_entries(story, index, count);
    case kMarkEndnote:
      return story_insert_endnote_entries(story, index, count);
    case kMarkAnchor:
      return insert_fresh(story.anchors, index, count, fresh_text_anchors(story));
    case kMarkXref:
      return insert_fresh(story.xrefs, index, count, [] { return share(CrossRef{}); });
    case kMarkIndex:
      return insert_fresh(story.indexRefs, index, count, [] { return share(IndexRef{}); });
    case kMarkObject:
      return insert_fresh(story.objects, index, count, [] { return share(anchored_object_default()); });
    case kMarkEditorial:
      return insert_fresh(story.editorial, index, count, fresh_editorial_notes(story.editorial));
    default:
      return;
  }
}

void story_erase_marks(Story& story, char32_t kind, std::size_t index, std::size_t count) {
  switch (kind) {
    case kMarkFootnote:
      return erase_clamped(story.notes, index, count);
    case kMarkEndnote:
      return erase_clamped(story.endnotes, index, count);
    case kMarkAnchor:
      return erase_clamped(story.anchors, index, count);
    case kMarkXref:
      return erase_clamped(story.xrefs, index, count);
    case kMarkIndex:
      return erase_clamped(story.indexRefs, index, count);
    case kMarkObject:
      return erase_clamped(story.objects, index, count);
    case kMarkEditorial:
      return erase_clamped(story.editorial, index, count);
    default:
      return;
  }
}

// --- Table anchor paragraphs ----------------------------------------------------

void story_fix_table_paragraphs(Story& story) {
  if (story.tables.empty() && std::none_of(story.paras.begin(), story.paras.end(),
                                           [](const ParaFormat& p) { return p.table.has_value(); }))
    return;
  const auto ranges = story_paragraph_ranges(story);
  const std::string anchor = marker_text(kMarkTable);
  const std::string_view text = story.text;
  std::unordered_set<Id> kept;
  for (std::size_t i = 0; i < story.paras.size(); ++i) {
    const std::optional<Id>& link = story.paras[i].table;
    if (!link) continue;
    // A paragraph past the text's paragraphs holds no text, so no anchor. A
    // second U+E009 beside the anchor is a plain character: the table stays.
    const bool has_anchor =
        i < ranges.size() && text.substr(ranges[i].first, ranges[i].second - ranges[i].first).find(anchor) !=
                                 std::string_view::npos;
    if (has_anchor && story.tables.count(*link) && !kept.count(*link))
      kept.insert(*link);
    else
      story.paras.mut()[i].table.reset();
  }
  std::erase_if(story.tables, [&](const auto& entry) { return !kept.count(entry.first); });
}

// --- Mark operations --------------------------------------------------------------

std::optional<std::size_t> story_anchor_offset(const Story& story, Id anchor) {
  return offset_of_entry(story, story.anchors, anchor, kMarkAnchor);
}

std::optional<std::size_t> story_footnote_offset(const Story& story, Id footnote) {
  return offset_of_entry(story, story.notes, footnote, kMarkFootnote);
}

Footnote* story_footnote_text_mut(Story& story, Id footnote) {
  for (auto& note : story.notes) {
    if (note->id != footnote) continue;
    story.rev += 1;
    return &footnote_make_mut(note);
  }
  return nullptr;
}

Footnote& footnote_make_mut(Shared<Footnote>& note) { return make_mut(note); }

void story_sync_footnotes(Story& story) {
  const std::size_t count = count_char(story.text, kMarkFootnote);
  if (story.notes.size() > count) story.notes.resize(count);
  story_insert_footnote_entries(story, story.notes.size(), count - story.notes.size());
}

void story_sync_marks(Story& story) {
  const std::string_view text = story.text;
  sync_list(story.anchors, count_char(text, kMarkAnchor), fresh_text_anchors(story));
  sync_list(story.xrefs, count_char(text, kMarkXref), [] { return share(CrossRef{}); });
  sync_list(story.indexRefs, count_char(text, kMarkIndex), [] { return share(IndexRef{}); });
  sync_list(story.editorial, count_char(text, kMarkEditorial), fresh_editorial_notes(story.editorial));
  sync_list(story.objects, count_char(text, kMarkObject), [] { return share(anchored_object_default()); });
}

}  // namespace pm
