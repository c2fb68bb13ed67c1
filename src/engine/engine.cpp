#include "engine/engine.h"

#include <atomic>
#include <charconv>
#include <variant>
#include <vector>

#include "base/common_ends.h"
#include "base/shared_values.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/hyperlink.h"
#include "doc/text/text_unicode.h"
#include "doc/text/variable_values.h"
#include "engine/guard.h"
#include "engine/recovery_entry.h"
#include "engine/registry.h"

namespace pm {

namespace {
std::atomic<std::uint64_t> g_next_uid{1};

std::size_t page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& spread : doc.spreads) n += spread->pages.size();
  return n;
}

// An unsigned decimal number, digits only; none on anything else or overflow.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<std::size_t> page_of_number(std::optional<std::uint64_t> n, std::size_t count) {
  if (!n || *n == 0 || *n - 1 >= count) return std::nullopt;
  return static_cast<std::size_t>(*n - 1);
}
}  // namespace

DocSlot::DocSlot(const DocSlot&) = default;
DocSlot::DocSlot(DocSlot&&) = default;
DocSlot& DocSlot::operator=(const DocSlot&) = default;
DocSlot& DocSlot::operator=(DocSlot&&) noexcept = default;
DocSlot::~DocSlot() = default;

Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;
Engine::~Engine() = default;

DocSlot* Engine::active_slot() {
  if (!active || *active >= docs.size()) return nullptr;
  return &docs[*active];
}

const DocSlot* Engine::active_slot() const {
  if (!active || *active >= docs.size()) return nullptr;
  return &docs[*active];
}

Engine engine_new() {
  install_guard_hook();
  Engine engine;
  engine.prefs = prefs_default();
  engine.cache = std::make_shared<ComposeCache>();
  engine.commands = command_registry();
  engine.tool = create_tool("selection");
  return engine;
}

DocSlot doc_slot_new(Document document, std::optional<std::filesystem::path> path) {
  DocSlot slot;
  slot.active_layer = document.layers.empty() ? 0 : document.layers.front().id;
  slot.document = share(std::move(document));
  slot.saved = slot.document;
  slot.path = std::move(path);
  slot.uid = g_next_uid.fetch_add(1);
  return slot;
}

void reserve_slot_uids_above(std::uint64_t taken) {
  if (taken == UINT64_MAX) return;
  std::uint64_t next = g_next_uid.load();
  while (next <= taken && !g_next_uid.compare_exchange_weak(next, taken + 1)) {
  }
}

std::uint64_t draw_slot_uid() { return g_next_uid.fetch_add(1); }

void end_data_merge_preview(DocSlot& slot) {
  slot.preview_record.reset();
  if (slot.kept) {
    slot.document = std::move(slot.kept);
    slot.kept.reset();
    bump_revision(slot);
  }
}

std::size_t add_document(Engine& engine, DocSlot slot) {
  if (DocSlot* current = engine.active_slot()) end_data_merge_preview(*current);
  engine.docs.push_back(std::move(slot));
  engine.active = engine.docs.size() - 1;
  return *engine.active;
}

void set_active_document(Engine& engine, std::size_t index) {
  if (index >= engine.docs.size() || engine.active == index) return;
  if (DocSlot* current = engine.active_slot()) end_data_merge_preview(*current);
  engine.active = index;
}

void close_document(Engine& engine, std::size_t index) {
  if (engine.active == index && index < engine.docs.size()) end_data_merge_preview(engine.docs[index]);
  if (index >= engine.docs.size()) return;
  if (engine.recovery_dir) clear_recovery_entry(*engine.recovery_dir, engine.docs[index].uid);
  engine.docs.erase(engine.docs.begin() + static_cast<std::ptrdiff_t>(index));
  if (engine.docs.empty())
    engine.active.reset();
  else
    engine.active = std::min(index, engine.docs.size() - 1);
}

}  // namespace pm

// What a step's story holds beyond the step above it: the middle of its
// text, paragraphs and character runs, between a common start and end.
struct pm::StoryDelta {
  Id story = 0;
  // The step's document is the one above but for this story's text,
  // paragraphs, runs and revision: the step keeps no document of its own
  // (a key in a book would keep its list of spreads and the story's list
  // of frames, kilobytes each).
  bool onlyText = false;
  std::uint64_t rev = 0;
  std::size_t textHead = 0, textTail = 0;
  std::string text;
  std::size_t parasHead = 0, parasTail = 0;
  SharedValues<ParaFormat> paras;
  std::size_t charsHead = 0, charsTail = 0;
  CowVector<CharRun> chars;
  // The step's hyperlinks, when they are those above but for the text
  // ranges in this story, which the edit moved: an offset at or after
  // `linksCut` in the text above is `linksBy` bytes further on there
  // (wrapping), and the few ranges that rule misses (those inside the
  // change) are kept as they were. The step then keeps no list of its own.
  bool linksShifted = false;
  std::uint64_t linksCut = 0, linksBy = 0;
  std::vector<std::pair<std::size_t, HyperlinkSourceText>> linksKept;
};

namespace pm {

namespace {

// The lengths of the common start and the common end of two sequences,
// not overlapping in either.
template <class Seq>
std::pair<std::size_t, std::size_t> common_ends(const Seq& a, const Seq& b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t head = 0;
  while (head < most && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < most - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  return {head, tail};
}

// Lists shared by the two steps (after a key, the paragraph formats) are
// the same from end to end without a look at their elements.
template <class T>
std::pair<std::size_t, std::size_t> common_ends(const CowVector<T>& a, const CowVector<T>& b) {
  if (a.shares_with(b)) return {a.size(), 0};
  return common_ends(a.vec(), b.vec());
}
template <class T>
std::pair<std::size_t, std::size_t> common_ends(const SharedValues<T>& a, const SharedValues<T>& b) {
  if (a.shares_with(b)) return {a.size(), 0};
  return common_ends<SharedValues<T>>(a, b);
}

template <class Seq>
Seq middle(const Seq& s, std::size_t head, std::size_t tail) {
  return Seq(s.begin() + static_cast<std::ptrdiff_t>(head), s.end() - static_cast<std::ptrdiff_t>(tail));
}

std::string spliced(const std::string& above, std::size_t head, std::size_t tail, const std::string& mid) {
  std::string out;
  out.reserve(head + mid.size() + tail);
  out.append(above, 0, head).append(mid).append(above, above.size() - tail, tail);
  return out;
}

// A list the step shares with the step above comes back shared.
template <class T>
CowVector<T> spliced(const CowVector<T>& above, std::size_t head, std::size_t tail, const CowVector<T>& mid) {
  if (mid.empty() && head + tail == above.size()) return above;
  std::vector<T> out;
  out.reserve(head + mid.size() + tail);
  out.insert(out.end(), above.begin(), above.begin() + static_cast<std::ptrdiff_t>(head));
  out.insert(out.end(), mid.begin(), mid.end());
  out.insert(out.end(), above.end() - static_cast<std::ptrdiff_t>(tail), above.end());
  return out;
}
// The same for paragraph formats, whose elements stay shared.
template <class T>
SharedValues<T> spliced(const SharedValues<T>& above, std::size_t head, std::size_t tail,
                        const SharedValues<T>& mid) {
  if (mid.empty() && head + tail == above.size()) return above;
  SharedValues<T> out;
  out.reserve(head + mid.size() + tail);
  out.insert(out.end(), above.begin(), above.begin() + static_cast<std::ptrdiff_t>(head));
  out.insert(out.end(), mid.begin(), mid.end());
  out.insert(out.end(), above.end() - static_cast<std::ptrdiff_t>(tail), above.end());
  return out;
}

// The one story by which two documents differ (the same ids, every other
// story the very same record), if there is one.
std::optional<Id> only_changed_story(const Document& a, const Document& b) {
  if (a.stories.size() != b.stories.size()) return std::nullopt;
  std::optional<Id> changed;
  for (auto i = a.stories.begin(), j = b.stories.begin(); i != a.stories.end(); ++i, ++j) {
    if (i->first != j->first || !i->second || !j->second) return std::nullopt;
    if (same(i->second, j->second)) continue;
    if (changed) return std::nullopt;
    changed = i->first;
  }
  return changed;
}

// A text range of `story` in the step above moved back by the shift.
void unshift(HyperlinkSource& source, Id story, std::uint64_t cut, std::uint64_t by) {
  auto* range = std::get_if<HyperlinkSourceText>(&source);
  if (!range || range->story != story) return;
  for (std::uint64_t* at : {&range->start, &range->end})
    if (*at >= cut) *at -= by;
}

// Whether the hyperlinks of the step below are those above with the text
// ranges of `d.story` moved by the edit, and the ranges that do not follow
// the shift: recorded in `d` when they are.
bool shift_links(const std::vector<Hyperlink>& mine, const std::vector<Hyperlink>& theirs,
                 std::uint64_t theirs_size, StoryDelta& d) {
  if (mine.size() != theirs.size()) return false;
  const std::uint64_t cut = theirs_size - d.textTail;
  const std::uint64_t by = theirs_size - (d.textHead + d.text.size() + d.textTail);
  std::vector<std::pair<std::size_t, HyperlinkSourceText>> kept;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const Hyperlink& m = mine[i];
    const Hyperlink& t = theirs[i];
    if (m.id != t.id || m.source.index() != t.source.index()) return false;
    const auto* mr = std::get_if<HyperlinkSourceText>(&m.source);
    if (!mr || mr->story != d.story) {
      if (!(m == t)) return false;
      continue;
    }
    const auto& tr = std::get<HyperlinkSourceText>(t.source);
    if (tr.story != d.story || m.name != t.name || !(m.dest == t.dest)) return false;
    const auto back = [&](std::uint64_t at) { return at >= cut ? at - by : at; };
    if (mr->start != back(tr.start) || mr->end != back(tr.end)) kept.emplace_back(i, *mr);
  }
  d.linksShifted = true;
  d.linksCut = cut;
  d.linksBy = by;
  d.linksKept = std::move(kept);
  return true;
}

// The step's hyperlinks from those of the step above.
void unshift_links(std::vector<Hyperlink>& links, const StoryDelta& d) {
  for (Hyperlink& link : links) unshift(link.source, d.story, d.linksCut, d.linksBy);
  for (const auto& [i, range] : d.linksKept) links[i].source = range;
}

// Keeps `entry`'s document as a splice of `above`'s when only one story's
// text, paragraphs or runs tell them apart, and the hyperlinks that follow
// that text as a shift of those above.
void compact_below(HistoryEntry& entry, const HistoryEntry& above) {
  if (entry.delta || above.delta || !entry.document || !above.document) return;
  const std::optional<Id> id = only_changed_story(*entry.document, *above.document);
  if (!id) return;
  const Story& mine = *entry.document->stories.at(*id);
  const Story& theirs = *above.document->stories.at(*id);
  StoryDelta d;
  d.story = *id;
  std::tie(d.textHead, d.textTail) = common_text_ends(mine.text, theirs.text);
  d.text = middle(mine.text, d.textHead, d.textTail);
  std::tie(d.parasHead, d.parasTail) = common_ends(mine.paras, theirs.paras);
  d.paras = middle(mine.paras, d.parasHead, d.parasTail);
  std::tie(d.charsHead, d.charsTail) = common_ends(mine.chars, theirs.chars);
  d.chars = middle(mine.chars, d.charsHead, d.charsTail);
  const std::vector<Hyperlink>& links = entry.document->hyperlinks;
  const bool links_apart = !(links == above.document->hyperlinks) &&
                           shift_links(links, above.document->hyperlinks, theirs.text.size(), d);
  if (equal_apart_from_text(mine, theirs) &&
      (links_apart ? equal_apart_from_stories_and_hyperlinks(*entry.document, *above.document)
                   : equal_apart_from_stories(*entry.document, *above.document))) {
    d.onlyText = true;
    d.rev = mine.rev;
    entry.document.reset();
    entry.delta = share(std::move(d));
    return;
  }
  // In place when nothing else holds the step's document and story (after
  // a key, nothing does), else on copies. Emptied so that they keep no
  // room: clearing alone would.
  Document& kept = make_mut(entry.document);
  if (links_apart) std::vector<Hyperlink>().swap(kept.hyperlinks);
  Story& hollow = make_mut(kept.stories.at(*id));
  hollow.text.clear();
  hollow.text.shrink_to_fit();
  hollow.paras.clear();
  hollow.chars.clear();
  entry.delta = share(std::move(d));
}

// Makes `entry`'s document whole again from `above`'s (itself whole).
void restore_below(HistoryEntry& entry, const Document& above) {
  if (!entry.delta) return;
  const StoryDelta& d = *entry.delta;
  const Story& theirs = *above.stories.at(d.story);
  Story story = d.onlyText ? theirs : *entry.document->stories.at(d.story);
  story.text = spliced(theirs.text, d.textHead, d.textTail, d.text);
  story.paras = spliced(theirs.paras, d.parasHead, d.parasTail, d.paras);
  story.chars = spliced(theirs.chars, d.charsHead, d.charsTail, d.chars);
  if (d.onlyText) story.rev = d.rev;
  Document whole = d.onlyText ? above : *entry.document;
  whole.stories.at(d.story) = share(std::move(story));
  if (d.linksShifted) {
    if (!d.onlyText) whole.hyperlinks = above.hyperlinks;
    unshift_links(whole.hyperlinks, d);
  }
  entry.document = share(std::move(whole));
  entry.delta.reset();
}

}  // namespace

void push_history(DocSlot& slot, HistoryEntry entry) {
  slot.undo.push_back(std::move(entry));
  slot.redo.clear();
  if (slot.undo.size() > std::max<std::size_t>(slot.history_limit, 1)) slot.undo.pop_front();
  // The saved snapshot stays whole: undoing back to it gives back that very
  // object, so the document counts as saved again (it costs nothing, the
  // slot holds it anyway).
  if (slot.undo.size() >= 2 && !same(slot.undo[slot.undo.size() - 2].document, slot.saved))
    compact_below(slot.undo[slot.undo.size() - 2], slot.undo.back());
}

HistoryEntry pop_undo_step(DocSlot& slot) {
  HistoryEntry entry = std::move(slot.undo.back());
  slot.undo.pop_back();
  if (!slot.undo.empty()) restore_below(slot.undo.back(), *entry.document);
  return entry;
}

void truncate_undo(DocSlot& slot, std::size_t count) {
  if (slot.undo.size() <= count) return;
  for (std::size_t i = slot.undo.size() - 1; i >= count && i > 0; --i)
    restore_below(slot.undo[i - 1], *slot.undo[i].document);
  slot.undo.resize(count);
}

void erase_undo_steps(DocSlot& slot, std::size_t first, std::size_t last) {
  last = std::min(last, slot.undo.size());
  if (first >= last) return;
  // The step below may be a splice of the first one erased: made whole from
  // it first, worked out down from the newest step on copies.
  if (first > 0 && slot.undo[first - 1].delta) {
    HistoryEntry above = slot.undo.back();
    for (std::size_t i = slot.undo.size() - 1; i-- > first;) {
      HistoryEntry below = slot.undo[i];
      restore_below(below, *above.document);
      above = std::move(below);
    }
    restore_below(slot.undo[first - 1], *above.document);
  }
  slot.undo.erase(slot.undo.begin() + static_cast<std::ptrdiff_t>(first),
                  slot.undo.begin() + static_cast<std::ptrdiff_t>(last));
}

std::string document_name(const DocSlot& slot) {
  if (slot.path && slot.path->has_filename()) return utf8::sanitize(utf8_from_path(slot.path->filename()));
  return slot.document ? slot.document->title : std::string();
}

std::string page_label(const Engine& engine, std::size_t page) {
  const DocSlot* slot = engine.active_slot();
  if (slot && !engine.prefs.absolutePageNumbers) return section_page_label(*slot->document, page);
  return cat(static_cast<std::uint64_t>(page) + 1);
}

std::optional<std::size_t> page_index_from_label(const Engine& engine, std::string_view text) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  const std::size_t count = page_count(*slot->document);
  text = trim_unicode_white_space(text);
  if (!text.empty() && text.front() == '+') {
    std::string_view rest = text.substr(1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    return page_of_number(parse_decimal(rest), count);
  }
  if (!engine.prefs.absolutePageNumbers)
    for (std::size_t i = 0; i < count; ++i)
      if (equals_ascii_ci(section_page_label(*slot->document, i), text)) return i;
  return page_of_number(parse_decimal(text), count);
}

Selection clone_selection(const Selection& selection) { return selection; }

}  // namespace pm
