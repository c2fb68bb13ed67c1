#include "compose/compose_cache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "base/huge_pages.h"
#include "base/json/writer.h"
#include "compose/chain.h"
#include "compose/compose_story.h"
#include "compose/composer.h"
#include "compose/text_context.h"
#include "compose/xref_text.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/story_marks.h"
#include "doc/text/variable_values.h"
#include "platform/thread_name.h"

namespace pm {

// --- SipHash-1-3 -------------------------------------------------------------

namespace {

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

void SipHasher13::compress(std::uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void SipHasher13::bytes(const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    tail_ |= static_cast<std::uint64_t>(p[i]) << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
}

void SipHasher13::word(std::uint64_t w) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(w >> (8 * i));
  bytes(b, 8);
}

std::uint64_t SipHasher13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  const std::uint64_t last = (static_cast<std::uint64_t>(length_ & 0xff) << 56) | tail_;
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

namespace {

// The contexts this thread is building, by slot: the builders compose
// stories, whose compositions may ask for a context again.
thread_local std::vector<const void*> building_contexts;

// --- digests and identities -----------------------------------------------

template <class T>
std::uint64_t identity(const Shared<T>& p) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.get()));
}

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// A complete rendering of the value: the record's own JSON form.
template <class T>
void feed_rendering(SipHasher13& h, const T& value) {
  json::JsonWriter w(json::JsonWriter::Style::Compact);
  json::write(w, value);
  h.text(w.text());
  h.byte(0xFF);
}

template <class T>
std::uint64_t digest(const T& value) {
  SipHasher13 h;
  feed_rendering(h, value);
  return h.finish();
}

bool layer_visible(const Document& doc, Id layer) {
  for (const Layer& l : doc.layers)
    if (l.id == layer) return l.visible;
  return true;
}

// What composition reads of a spread besides its items' identities: whether
// each wrap item's layer shows, the pages' geometry and labels, and where the
// spread's pages stand in the document.
// `first_page` is the index of the spread's first page among the document's
// pages (0 for a parent spread).
std::uint64_t spread_context_digest(const Document& doc, SpreadList list, std::size_t first_page,
                                    const Spread& spread) {
  SipHasher13 h;
  for (const Shared<Item>& item : spread.items)
    if (item && item->wrap.mode != WrapMode::None) h.byte(layer_visible(doc, item->layer) ? 1 : 0);
  h.byte(0xFF);
  h.word(first_page);
  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const Page& page = spread.pages[i];
    for (const double v : {page.x, page.width, page.height, page.margins.top, page.margins.bottom,
                           page.margins.inside, page.margins.outside})
      h.word(bits(v));
    h.byte(static_cast<std::uint8_t>(page.side));
    h.text(list == SpreadList::Doc ? section_page_label(doc, first_page + i) : std::string());
    h.byte(0xFF);
  }
  if (spread.parent) h.text(spread.parent->prefix);
  h.byte(0xFF);
  return h.finish();
}

// Whether a variable marker of the text names an existing running-header
// variable.
std::size_t total_pages(const Document& doc) {
  std::size_t n = 0;
  for (const auto& s : doc.spreads) n += s->pages.size();
  return n;
}

// Whether the entry's composition may be resumed for the key: everything
// but the story itself and its frame chain is as it was. The composer then
// compares the chains frame by frame (frames added or taken at the end keep
// what they held).
bool resumable_from(const std::vector<std::uint64_t>& old, std::size_t old_chain_end,
                    const std::vector<std::uint64_t>& w, std::size_t chain_begin, std::size_t chain_end) {
  const auto begin = static_cast<std::ptrdiff_t>(chain_begin);
  if (old.size() < old_chain_end || old_chain_end < chain_begin ||
      old.size() - old_chain_end != w.size() - chain_end)
    return false;
  return std::equal(w.begin() + 2, w.begin() + begin, old.begin() + 2) &&
         std::equal(w.begin() + static_cast<std::ptrdiff_t>(chain_end), w.end(),
                    old.begin() + static_cast<std::ptrdiff_t>(old_chain_end));
}

bool starts_with(const std::vector<std::uint64_t>& words, const std::vector<std::uint64_t>& prefix) {
  return words.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

// Whether a whole composition kept to resume from (a cache base) may be
// resumed for the key's words.
template <class B>
bool base_fits(const B& base, const std::vector<std::uint64_t>& w, std::size_t chain_begin,
               std::size_t chain_end) {
  return base.chainBegin == chain_begin &&
         resumable_from(base.words, base.chainEnd, w, chain_begin, chain_end);
}

// Whether the base's frame slots serve the key as they stand: the chain's
// words name everything its frames are collected from (but the story, for
// vertical text and text on a path).
template <class B>
bool same_chain_as(const B& base, const Story& story, const std::vector<std::uint64_t>& w,
                   std::size_t chain_begin, std::size_t chain_end) {
  return !base.trail->slotsReadStory && !story.vertical && base.chainEnd == chain_end &&
         std::equal(w.begin() + static_cast<std::ptrdiff_t>(chain_begin),
                    w.begin() + static_cast<std::ptrdiff_t>(chain_end),
                    base.words.begin() + static_cast<std::ptrdiff_t>(chain_begin));
}

}  // namespace

// --- the key -----------------------------------------------------------------

std::uint64_t ComposeCache::spread_digest(const Shared<Spread>& spread, std::uint64_t context,
                                          const std::function<std::uint64_t()>& compute) {
  {
    std::lock_guard lock(spread_mutex_);
    const auto it = spread_digests_.find(spread.get());
    if (it != spread_digests_.end() && it->second.context == context && !it->second.spread.expired())
      return it->second.digest;
  }
  const std::uint64_t d = compute();
  std::lock_guard lock(spread_mutex_);
  // Entries of freed spreads go once the table has doubled since they last
  // went: it stays within about twice the spreads alive.
  if (spread_digests_.size() >= spread_sweep_at_) {
    std::erase_if(spread_digests_, [](const auto& kv) { return kv.second.spread.expired(); });
    spread_sweep_at_ = std::max<std::size_t>(2 * spread_digests_.size(), kMinSpreadSweep);
  }
  spread_digests_[spread.get()] = SpreadDigest{spread, context, d};
  return d;
}

void ComposeCache::append_chain(const Document& doc, const Story& story, ComposeKey& key,
                                const std::function<void(ComposeKey&)>& compute) {
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(chain_mutex_);
    DocumentPass* pass = DocumentPass::current(doc);
    const auto seen =
        pass && pass->seenBy == this
            ? std::find_if(seen_spreads_.begin(), seen_spreads_.end(),
                           [&](const SeenSpreads& s) { return s.serial == pass->seenSerial; })
            : std::find_if(seen_spreads_.begin(), seen_spreads_.end(), [&](const SeenSpreads& s) {
                return s.spreads == doc.spreads && s.parents == doc.parents;
              });
    if (seen != seen_spreads_.end()) {
      serial = seen->serial;
      std::rotate(seen_spreads_.begin(), seen, seen + 1);
    } else {
      // A few lists: the open documents' snapshots take turns.
      constexpr std::size_t kSeenSpreadLists = 4;
      if (seen_spreads_.size() >= kSeenSpreadLists) seen_spreads_.pop_back();
      serial = ++spreads_serial_;
      seen_spreads_.insert(seen_spreads_.begin(), {doc.spreads, doc.parents, serial});
    }
    if (pass) {
      pass->seenBy = this;
      pass->seenSerial = serial;
    }
    const auto memo = chains_.find(story.id);
    if (memo != chains_.end() && memo->second.spreads == serial && memo->second.frames == story.frames &&
        memo->second.layers == doc.layers && memo->second.sections == doc.sections) {
      key.words.insert(key.words.end(), memo->second.words.begin(), memo->second.words.end());
      key.items.insert(key.items.end(), memo->second.items.begin(), memo->second.items.end());
      return;
    }
  }
  const std::size_t words_from = key.words.size(), items_from = key.items.size();
  compute(key);
  ChainMemo memo{story.frames,
                 serial,
                 doc.layers,
                 doc.sections,
                 {key.words.begin() + static_cast<std::ptrdiff_t>(words_from), key.words.end()},
                 {key.items.begin() + static_cast<std::ptrdiff_t>(items_from), key.items.end()}};
  std::lock_guard lock(chain_mutex_);
  // Stories of documents closed since are dropped once there are more than
  // any document holds.
  constexpr std::size_t kMaxChainMemos = 1 << 13;
  if (chains_.size() >= kMaxChainMemos) chains_.clear();
  chains_[story.id] = std::move(memo);
}

namespace {

// A heap block of `n` bytes as the allocator keeps it: a word of its own,
// rounded up to 16.
constexpr std::size_t heap_block(std::size_t n) { return n == 0 ? 0 : (n + 8 + 15) / 16 * 16; }

template <class T>
std::size_t vector_bytes(const std::vector<T>& v) {
  return heap_block(v.capacity() * sizeof(T));
}

std::size_t string_bytes(const std::string& s) {
  return s.capacity() > 15 ? heap_block(s.capacity() + 1) : 0;
}

}  // namespace

template <class Buffer, class Measure>
std::size_t ComposeCache::line_buffer_bytes(const Buffer& buffer, const Measure& measure) {
  {
    std::lock_guard lock(line_bytes_mutex_);
    const auto it = line_bytes_.find(buffer.get());
    if (it != line_bytes_.end() && !it->second.buffer.expired()) return it->second.bytes;
  }
  const std::size_t bytes = measure(*buffer);
  std::lock_guard lock(line_bytes_mutex_);
  if (line_bytes_.size() >= line_sweep_at_) {
    std::erase_if(line_bytes_, [](const auto& kv) { return kv.second.buffer.expired(); });
    line_sweep_at_ = std::max<std::size_t>(2 * line_bytes_.size(), kMinSpreadSweep);
  }
  line_bytes_[buffer.get()] = LineBufferBytes{buffer, bytes};
  return bytes;
}

// What a composition keeps on the heap: its frames' line buffers (whole,
// with their glyphs, as a buffer taken over from an earlier composition is
// kept alive whole), its styles, and the compositions of its cells and
// notes. A buffer's lines are read once, when it is first measured.
std::size_t composition_bytes(ComposeCache& cache, const ComposedStory& composed) {
  std::size_t n = heap_block(sizeof(ComposedStory) + 16) + vector_bytes(composed.frames) +
                  vector_bytes(composed.runStyles);
  for (const RunStyle& style : composed.runStyles)
    for (const std::string* text :
         {&style.fill, &style.stroke, &style.underlineColor, &style.strikethroughColor})
      n += string_bytes(*text);
  const auto measure = [](const std::vector<ComposedLine>& lines) {
    std::size_t bytes = heap_block(sizeof(lines) + 16) + vector_bytes(lines);
    for (const ComposedLine& line : lines)
      bytes += vector_bytes(line.clusters) + vector_bytes(line.tcyGroups);
    return bytes;
  };
  std::vector<const void*> seen;
  for (const ComposedFrame& frame : composed.frames) {
    seen.clear();
    frame.lines.for_each_source([&](const ComposedLines::Buffer& buffer, std::size_t, std::size_t) {
      if (!buffer || std::find(seen.begin(), seen.end(), buffer.get()) != seen.end()) return;
      seen.push_back(buffer.get());
      n += cache.line_buffer_bytes(buffer, measure);
    });
    n += vector_bytes(frame.decorations) + vector_bytes(frame.columns) + vector_bytes(frame.tables) +
         vector_bytes(frame.footnotes) + vector_bytes(frame.anchoredObjects);
    for (const TablePlacement& table : frame.tables) {
      n += vector_bytes(table.cells) + vector_bytes(table.strokes);
      for (const ComposedCell& cell : table.cells)
        n += cell.composition ? composition_bytes(cache, *cell.composition) : 0;
    }
    for (const PlacedFootnote& note : frame.footnotes)
      n += string_bytes(note.numberText) +
           (note.composition ? composition_bytes(cache, *note.composition) : 0);
  }
  return n;
}

namespace {

// What a trail keeps for the next composition to resume from: its lists
// and the breaks of each paragraph.
std::size_t trail_bytes(const ComposeTrail& t) {
  return heap_block(sizeof(ComposeTrail) + 16) + vector_bytes(t.checkpoints) + vector_bytes(t.keeps) +
         vector_bytes(t.forced) + heap_block(t.startNext.capacity() / 8) + vector_bytes(t.rollbacks) +
         vector_bytes(t.namedLists) + vector_bytes(t.keepOptions) + vector_bytes(t.slots) +
         vector_bytes(t.placed) + t.breaks.held_bytes();
}

}  // namespace

void ComposeCache::evict_stale_entries(std::size_t incoming) {
  const std::uint64_t now = generation_;
  std::vector<std::pair<std::uint64_t, const TableKey*>> stale;
  for (const auto& [key, entry] : table_)
    if (!entry.job && now - entry.lastUse >= kStaleGenerations) stale.emplace_back(entry.lastUse, &key);
  std::sort(stale.begin(), stale.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Down to three quarters, so that the next stores do not sort again.
  const std::size_t target = evict_above_bytes_ / 4 * 3;
  std::vector<TableKey> doomed;
  std::size_t bytes = table_bytes_ + incoming;
  for (const auto& [use, key] : stale) {
    if (bytes <= target) break;
    bytes -= table_.find(*key)->second.bytes;
    doomed.push_back(*key);
  }
  for (const TableKey& key : doomed) {
    const auto it = table_.find(key);
    table_bytes_ -= it->second.bytes;
    table_.erase(it);
  }
}

namespace {

// The words of the story's frame chain: each frame's top-level item, and
// once per spread its wrap items and the digest of its context.
void compute_chain(const Document& doc, const Story& story, ComposeCache* cache, ComposeKey& key) {
  auto& w = key.words;
  std::set<std::pair<SpreadList, std::size_t>> met;
  std::vector<std::size_t> first_pages;      // of the document spreads, when first needed
  std::optional<std::uint64_t> doc_context;  // what a spread's digest reads of the document
  for (const Id frame : story.frames) {
    const std::optional<ItemLocation> loc = find_item_location(doc, frame);
    const auto& spreads = loc ? spread_list(doc, loc->list) : doc.spreads;
    if (!loc || loc->path.empty() || loc->spread >= spreads.size() ||
        loc->path.front() >= spreads[loc->spread]->items.size()) {
      w.push_back(0);
      continue;
    }
    const Spread& spread = *spreads[loc->spread];
    const Shared<Item>& top = spread.items[loc->path.front()];
    w.push_back(identity(top));
    w.push_back(loc->path.front());
    key.items.push_back(top);
    if (!met.insert({loc->list, loc->spread}).second) continue;
    for (const Shared<Item>& item : spread.items) {
      if (!item || item->wrap.mode == WrapMode::None) continue;
      w.push_back(identity(item));
      key.items.push_back(item);
    }
    w.push_back(~std::uint64_t{0});
    // Layer visibility of the wrap items and the page geometry do not change
    // the items' identities, yet composition reads them.
    const std::size_t first_page =
        loc->list == SpreadList::Doc ? spread_first_pages(doc, first_pages)[loc->spread] : 0;
    const auto compute = [&] { return spread_context_digest(doc, loc->list, first_page, spread); };
    if (!cache) {
      w.push_back(compute());
      continue;
    }
    if (!doc_context) {
      SipHasher13 h;
      for (const Layer& layer : doc.layers) {
        h.word(layer.id);
        h.byte(layer.visible ? 1 : 0);
      }
      h.byte(0xFF);
      feed_rendering(h, doc.sections);
      doc_context = h.finish();
    }
    SipHasher13 context;
    context.word(*doc_context);
    context.word(static_cast<std::uint64_t>(loc->list));
    context.word(first_page);
    w.push_back(cache->spread_digest(spreads[loc->spread], context.finish(), compute));
  }
}

}  // namespace

ComposeKey compose_cache_key(const Document& doc, const Shared<Story>& story, ComposeCache* cache) {
  ComposeKey key;
  auto& w = key.words;
  w.push_back(identity(story));
  w.push_back(story->rev);
  w.push_back(identity(doc.styles));
  w.push_back(doc.sections.size());
  w.push_back(doc.font_set_id);
  key.chainBegin = w.size();
  if (cache)
    cache->append_chain(doc, *story, key, [&](ComposeKey& k) { compute_chain(doc, *story, cache, k); });
  else
    compute_chain(doc, *story, nullptr, key);
  key.chainEnd = w.size();
  // Frames without a grid of their own use the document's.
  SipHasher13 grids;
  grids.word(bits(doc.settings.baselineGrid.start));
  grids.word(bits(doc.settings.baselineGrid.increment));
  feed_rendering(grids, doc.settings.baselineGrid);
  feed_rendering(grids, doc.settings.grid);
  w.push_back(grids.finish());
  return key;
}

std::uint64_t document_fingerprint(const Document& doc) {
  // Under a pass, once for all the stories composed: a merge of many
  // records, each with a cross-reference, hashed every story for each.
  DocumentPass* pass = DocumentPass::current(doc);
  if (pass && pass->fingerprint) return *pass->fingerprint;
  SipHasher13 h;
  for (const auto& [id, story] : doc.stories) {
    h.word(id);
    h.word(identity(story));
    h.word(story ? story->rev : 0);
  }
  for (const auto& spread : doc.spreads) h.word(identity(spread));
  h.word(identity(doc.styles));
  feed_rendering(h, doc.textVariables);
  h.word(doc.sections.size());
  const std::uint64_t fingerprint = h.finish();
  if (pass) pass->fingerprint = fingerprint;
  return fingerprint;
}

// --- the table ----------------------------------------------------------------

std::size_t ComposeCache::TableKeyHash::operator()(const TableKey& k) const {
  std::size_t h = std::hash<Id>{}(k.story);
  if (k.label) h ^= std::hash<std::string>{}(*k.label) * 31 + 0x9e3779b97f4a7c15ULL;
  return h;
}

bool ComposeCache::holds_variable_marker(const Shared<Story>& story) const {
  {
    std::lock_guard lock(table_mutex_);
    const auto hit = table_.find({story->id, std::nullopt});
    if (hit != table_.end() && same(hit->second.story, story)) return hit->second.variables;
  }
  return has_variable_marker(story->text);
}

std::size_t ComposeCache::entry_count() const {
  std::lock_guard lock(table_mutex_);
  return table_.size();
}

std::size_t ComposeCache::entry_bytes() const {
  std::lock_guard lock(table_mutex_);
  return table_bytes_;
}

std::uint64_t ComposeCache::generation() const {
  std::lock_guard lock(table_mutex_);
  return generation_;
}

namespace {

// The whole key of the story's composition, and what it found on the way.
struct FullKey {
  ComposeKey key;
  bool variables = false;
  bool runningHeader = false;
};

FullKey full_key(ComposeCache& cache, const Document& doc, const Shared<Story>& story) {
  const Id story_id = story->id;
  FullKey out;
  out.key = compose_cache_key(doc, story, &cache);
  auto& w = out.key.words;
  const bool variables = out.variables = cache.holds_variable_marker(story);
  const bool running_header = out.runningHeader = variables && shows_running_header(doc, story->text);
  if (variables) {
    w.push_back(total_pages(doc));
    w.push_back(digest(doc.textVariables));
    w.push_back(digest(doc.file_name));  // what the File Name variable shows
    if (running_header) w.push_back(document_fingerprint(doc));
  }
  if (!story->xrefs.empty()) {
    w.push_back(document_fingerprint(doc));
    w.push_back(digest(doc.xrefFormats));
  }
  if (!story->notes.empty()) {
    w.push_back(first_footnote_number(doc, story_id));
    w.push_back(digest(doc.footnoteOptions));
  }
  if (!story->endnotes.empty()) w.push_back(static_cast<std::uint32_t>(endnote_number_base(doc, story_id)));
  if (!doc.hyphenationExceptions.empty()) {
    SipHasher13 h;
    h.word(doc.hyphenationExceptions.size());
    for (const std::string& word : doc.hyphenationExceptions) {
      h.text(word);
      h.byte(0xFF);
    }
    w.push_back(h.finish());
  }
  for (std::size_t i = 0; i < doc.conditions.size(); ++i)
    if (!doc.conditions[i].visible) w.push_back(~static_cast<std::uint64_t>(i));
  const AdvancedType& adv = doc.settings.advancedType;
  for (const double v :
       {adv.superscriptSize, adv.superscriptPosition, adv.subscriptSize, adv.subscriptPosition})
    w.push_back(bits(v));
  w.push_back(doc.settings.glyphFallback ? 1 : 0);
  for (const NumberedList& list : doc.settings.lists)
    w.push_back(story_list_offset(doc, story_id, list.name));
  return out;
}

Shared<ComposedStory> empty_composition(Id story_id) {
  ComposedStory empty;
  empty.storyId = story_id;
  return share(std::move(empty));
}

}  // namespace

// A whole composition the cache finishes on its own thread after a view
// was given the part of it it shows.
struct ComposeCache::FinishJob {
  Id story = 0;
  std::shared_ptr<const Document> doc;  // a copy: the caller's goes on changing
  ComposeOptions options;
  std::shared_ptr<const Base> base;  // resumed from, as the part was
  bool sameChain = false;
  // The words of its key (its entry's, while it is the entry's job).
  std::vector<std::uint64_t> words;
  std::size_t chainBegin = 0, chainEnd = 0;
  std::atomic<bool> cancelled{false};
  std::chrono::steady_clock::time_point notBefore;  // when it starts unless hurried
  bool hurry = false;                               // under the queue's mutex
  bool started = false;                             // under the queue's mutex
  // The finish of an earlier state still running when this one was queued:
  // it goes on, and its whole composition becomes the base this one (and
  // the keys after it) resume from. Cancelled with this one.
  std::shared_ptr<FinishJob> before;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

Shared<ComposedStory> compose_cached(ComposeCache& cache, const Document& doc, Id story_id,
                                     const std::optional<std::string>& page_label,
                                     std::optional<std::size_t> through) {
  using Base = ComposeCache::Base;
  const auto found = doc.stories.find(story_id);
  if (found == doc.stories.end() || !found->second) return empty_composition(story_id);
  const Shared<Story>& story = found->second;
  FullKey full = full_key(cache, doc, story);
  ComposeKey& key = full.key;
  auto& w = key.words;
  const bool variables = full.variables;
  const bool running_header = full.runningHeader;
  ComposeCache::TableKey table_key{story_id, page_label};

  // The entry this one replaces, when only the story changed since: the new
  // composition resumes from it (or, while it is a part, from the whole one
  // it resumed from). The same key's part waits for its finish when more
  // than it holds is asked for.
  std::shared_ptr<const Base> earlier;
  std::shared_ptr<ComposeCache::FinishJob> finishing_here;  // of this very key
  bool same_chain = false;
  for (;;) {
    std::shared_ptr<ComposeCache::FinishJob> finishing;
    {
      std::lock_guard lock(cache.table_mutex_);
      ++cache.generation_;
      const auto hit = cache.table_.find(table_key);
      if (hit != cache.table_.end()) {
        ComposeCache::Entry& e = hit->second;
        const std::optional<std::size_t> stopped = e.composition ? e.composition->stoppedAfter : std::nullopt;
        if (e.words == w) {
          if (!stopped || (through && *stopped >= *through)) {
            e.lastUse = cache.generation_;
            return e.composition;
          }
          // A whole one waits for the finish; a view asking for more
          // frames than the part holds gets a longer part at once, and the
          // finish goes on.
          if (through)
            finishing_here = e.job;
          else
            finishing = e.job;
          earlier = e.base;
        } else if (!stopped && e.trail) {
          earlier = std::make_shared<const Base>(
              Base{e.words, e.chainBegin, e.chainEnd, e.story, e.composition, e.trail});
        } else {
          earlier = e.base;
        }
        if (earlier && !base_fits(*earlier, w, key.chainBegin, key.chainEnd)) earlier.reset();
        same_chain = earlier && same_chain_as(*earlier, *story, w, key.chainBegin, key.chainEnd);
      }
    }
    if (!finishing) break;
    cache.wait_finish(*finishing);
    earlier.reset();
  }

  ComposeOptions options;
  if (page_label && variables) {
    const std::size_t pages = total_pages(doc);
    for (std::size_t p = 0; p < pages; ++p) {
      if (section_page_label(doc, p) == *page_label) {
        options.page = p;
        break;
      }
    }
  }
  options.pageLabel = page_label;
  if (running_header) options.varContext = cached_var_context(cache, doc);
  if (!story->xrefs.empty()) options.anchorPages = cached_anchor_page_map(cache, doc);
  // Only what needs no other story's composition is finished apart: the
  // finishing thread never waits for the cache.
  const bool may_stop = through && !page_label && !running_header && story->xrefs.empty();
  if (may_stop) {
    // A frame more than asked: a view that draws the frame after the last
    // it showed (the next page scrolled into its margin) has it already.
    options.stopAfterFrame = *through + 1;
    // Helpers would prepare the paragraphs past the stop for nothing.
    options.prepareAhead = false;
  }
  ComposeTrail trail;
  const ComposeResume resume{earlier ? earlier->story.get() : nullptr,
                             earlier ? earlier->composition.get() : nullptr,
                             earlier ? earlier->trail.get() : nullptr};
  Shared<ComposedStory> composed =
      share(compose_story_resuming(doc, story_id, options, trail, earlier ? &resume : nullptr,
                                   same_chain ? &earlier->trail->slots : nullptr));
  // A context refused because it is being built: hand the composition out,
  // but do not keep it.
  if ((running_header && !options.varContext) || (!story->xrefs.empty() && !options.anchorPages))
    return composed;

  std::shared_ptr<ComposeCache::FinishJob> job;
  const bool new_job = composed->stoppedAfter && !finishing_here;
  if (composed->stoppedAfter && finishing_here) job = finishing_here;
  if (new_job) {
    job = std::make_shared<ComposeCache::FinishJob>();
    job->story = story_id;
    job->doc = std::make_shared<const Document>(doc);
    job->options = options;
    job->options.stopAfterFrame.reset();
    job->options.prepareAhead = true;
    job->base = earlier;
    job->sameChain = same_chain;
    job->words = w;
    job->chainBegin = key.chainBegin;
    job->chainEnd = key.chainEnd;
    constexpr auto kFinishDelay = std::chrono::milliseconds(30);
    job->notBefore = std::chrono::steady_clock::now() + kFinishDelay;
  }

  const std::size_t bytes = composition_bytes(cache, *composed) + trail_bytes(trail) +
                            sizeof(ComposeCache::Entry) + w.size() * sizeof(std::uint64_t);
  std::optional<ComposeCache::Entry> replaced;
  bool same_key = false;  // the entry replaced was a shorter part of this key
  {
    std::lock_guard lock(cache.table_mutex_);
    if (cache.table_bytes_ + bytes > cache.evict_above_bytes_) cache.evict_stale_entries(bytes);
    // clang-format off
    ComposeCache::Entry entry{std::move(w),      key.chainBegin,    key.chainEnd,
                              story,             doc.styles,        std::move(key.items),
                              composed,          cache.generation_,
                              job ? nullptr : share(std::move(trail)),
                              variables,         job ? earlier : nullptr,
                              job,               bytes};
    // clang-format on
    const auto it = cache.table_.find(table_key);
    if (it != cache.table_.end()) {
      // Another thread stored as much for the same key meanwhile (the
      // finish, or a longer part): that one stays.
      const ComposeCache::Entry& e = it->second;
      const std::optional<std::size_t> theirs = e.composition ? e.composition->stoppedAfter : std::nullopt;
      if (e.words == entry.words &&
          (!theirs || (composed->stoppedAfter && *theirs >= *composed->stoppedAfter)))
        return e.composition;
      same_key = e.words == entry.words;
      cache.table_bytes_ += entry.bytes - e.bytes;
      replaced = std::move(it->second);
      it->second = std::move(entry);
    } else {
      cache.table_bytes_ += entry.bytes;
      cache.table_.emplace(std::move(table_key), std::move(entry));
    }
  }
  if (replaced && replaced->job && replaced->job != job) {
    // A finish already under way of an earlier state goes on when this is
    // a part too: its whole composition is what this key and the next
    // ones resume from, and a key that moves no page then makes the whole
    // composition at once. Cancelled at every key instead, a finish never
    // ends while keys come faster than it (a fast typist), and each key
    // starts the whole story's composition again.
    const std::shared_ptr<ComposeCache::FinishJob>& old = replaced->job;
    std::shared_ptr<ComposeCache::FinishJob> going_on;
    {
      std::lock_guard lock(cache.jobs_mutex_);
      going_on = old->started ? old : old->before;
      if (!old->started) old->cancelled = true;
    }
    if (going_on && new_job && !going_on->cancelled.load() &&
        resumable_from(going_on->words, going_on->chainEnd, job->words, job->chainBegin, job->chainEnd) &&
        going_on->chainBegin == job->chainBegin)
      job->before = std::move(going_on);
    else if (going_on)
      going_on->cancelled = true;
  }
  if (new_job) cache.enqueue(job);
  if (!page_label && replaced && !same_key) {
    Shared<ComposedStory> dropped;
    const Shared<ComposedStory> kept = replaced->composition;
    {
      std::lock_guard lock(cache.previous_mutex_);
      ComposeCache::Previous& previous = cache.previous_[story_id];
      dropped = std::move(previous.composition);
      previous = {std::move(replaced->words), std::move(replaced->composition)};
    }
    // A long composition that shares no lines with the one kept (this one
    // was made afresh, after an edit that moved every page after it) frees
    // as much as it held: give those pages back once it is gone, here or,
    // when the renderer or a reader still holds it, at a later store. And
    // every so many recompositions of a long story: each key in a book
    // copies the story's record (its text and paragraph formats, many
    // megabytes), a little longer than the copy before, which seldom fits
    // the room an earlier copy left, so freed room stays resident until then.
    constexpr std::size_t kLongComposition = 64;  // frames
    constexpr std::uint64_t kRecompositionsBetweenReleases = 16;
    const bool long_story = dropped && dropped->frames.size() >= kLongComposition;
    const bool unshared = long_story && kept && kept->tookOverFrom != dropped->serial;
    std::weak_ptr<const ComposedStory> watched;
    if (unshared) watched = dropped;
    // With a finish under way, or after a long story's recomposition that
    // shares no lines with the one kept, what goes is freed on the cleaning
    // thread (a whole book's lines: tens of milliseconds on the caller's,
    // which is drawing a frame). What a resumed composition drops is a few
    // lines and the frame lists: freed here, as the cleaning thread's frees
    // would fight the caller's allocations for the heap's lock (a warm key
    // in a book took half as long again).
    const bool off_thread = job || unshared;
    if (off_thread) {
      std::lock_guard lock(cache.jobs_mutex_);
      cache.doomed_.push_back(std::move(dropped));
      cache.doomed_.push_back(std::make_shared<const ComposeCache::Entry>(std::move(*replaced)));
    }
    dropped.reset();
    bool release = unshared && watched.expired();
    {
      std::lock_guard lock(cache.previous_mutex_);
      if (!watched.expired()) cache.releasing_.push_back(std::move(watched));
      if (std::erase_if(cache.releasing_, [](const auto& w) { return w.expired(); }) > 0) release = true;
      if (long_story && ++cache.long_recompositions_ % kRecompositionsBetweenReleases == 0) release = true;
    }
    if (release && off_thread)
      cache.release_after_finish_ = true;
    else if (release)
      release_free_heap_pages();
    if (off_thread) cache.wake_cleaner();
  }
  return composed;
}

Shared<ComposedStory> compose_story_cached(ComposeCache& cache, const Document& doc, Id story_id,
                                           const std::optional<std::string>& page_label) {
  return compose_cached(cache, doc, story_id, page_label, std::nullopt);
}

Shared<ComposedStory> compose_story_through(ComposeCache& cache, const Document& doc, Id story_id,
                                            std::size_t through_frame,
                                            const std::optional<std::string>& page_label) {
  if (!page_label) {
    std::lock_guard lock(cache.table_mutex_);
    // Stories of documents closed since are dropped once there are many.
    constexpr std::size_t kMaxHints = 1 << 13;
    if (cache.through_hints_.size() >= kMaxHints) cache.through_hints_.clear();
    cache.through_hints_[story_id] = through_frame;
  }
  return compose_cached(cache, doc, story_id, page_label, through_frame);
}

Shared<ComposedStory> compose_story_shown(ComposeCache& cache, const Document& doc, Id story_id) {
  const Shared<Story> story = story_by_id(doc, story_id);
  if (!story) return empty_composition(story_id);
  const std::vector<std::uint64_t> words = full_key(cache, doc, story).key.words;
  std::optional<std::size_t> hint;
  {
    std::lock_guard lock(cache.table_mutex_);
    const auto it = cache.table_.find({story_id, std::nullopt});
    if (it != cache.table_.end() && it->second.words == words) return it->second.composition;
    if (const auto h = cache.through_hints_.find(story_id); h != cache.through_hints_.end()) hint = h->second;
  }
  return compose_cached(cache, doc, story_id, std::nullopt, hint);
}

Shared<ComposedStory> latest_complete_composition(ComposeCache& cache, const Document& doc, Id story_id) {
  // Through the first frame: a part when the whole one takes long, and its
  // finish begins.
  const Shared<ComposedStory> now = compose_cached(cache, doc, story_id, std::nullopt, 0);
  if (!now->stoppedAfter) return now;
  {
    std::lock_guard lock(cache.table_mutex_);
    const auto it = cache.table_.find({story_id, std::nullopt});
    if (it != cache.table_.end() && same(it->second.composition, now) && it->second.base)
      return it->second.base->composition;
  }
  return compose_story_cached(cache, doc, story_id);
}

// --- finishing compositions off the caller's thread -----------------------------

void ComposeCache::wait_finish(FinishJob& job) {
  {
    std::lock_guard lock(jobs_mutex_);
    job.hurry = true;
  }
  jobs_cv_.notify_all();
  std::unique_lock lock(job.mutex);
  job.cv.wait(lock, [&] { return job.done; });
}

ComposeCache::~ComposeCache() {
  {
    std::lock_guard lock(jobs_mutex_);
    stopping_ = true;
    for (const auto& job : jobs_) job->cancelled = true;
    if (running_) running_->cancelled = true;
  }
  jobs_cv_.notify_all();
  if (finisher_.joinable()) finisher_.join();
  if (cleaner_.joinable()) cleaner_.join();
}

void ComposeCache::set_finish_listener(std::function<void()> listener) {
  std::lock_guard lock(jobs_mutex_);
  finish_listener_ = std::move(listener);
}

void ComposeCache::set_finish_start_listener(std::function<void()> listener) {
  std::lock_guard lock(jobs_mutex_);
  finish_start_listener_ = std::move(listener);
}

void ComposeCache::wait_for_finishing() {
  std::unique_lock lock(jobs_mutex_);
  for (const auto& job : jobs_) job->hurry = true;
  jobs_cv_.notify_all();
  jobs_cv_.wait(lock, [&] { return jobs_.empty() && !running_; });
}

void ComposeCache::enqueue(std::shared_ptr<FinishJob> job) {
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) {
      job->cancelled = true;
      std::lock_guard end(job->mutex);
      job->done = true;
      return;
    }
    jobs_.push_back(std::move(job));
    if (!finisher_.joinable()) finisher_ = std::thread([this] { finisher_loop(); });
  }
  jobs_cv_.notify_all();
}

void ComposeCache::wake_cleaner() {
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) return;
    if (!cleaner_.joinable()) cleaner_ = std::thread([this] { cleaner_loop(); });
  }
  jobs_cv_.notify_all();
}

void ComposeCache::cleaner_loop() {
  platform::set_current_thread_name("compose free");
  for (;;) {
    std::vector<std::shared_ptr<const void>> doomed;
    bool stop = false;
    {
      std::unique_lock lock(jobs_mutex_);
      jobs_cv_.wait(lock, [&] { return stopping_ || !doomed_.empty() || release_after_finish_.load(); });
      doomed.swap(doomed_);
      stop = stopping_;
    }
    doomed.clear();
    bool release = release_after_finish_.exchange(false);
    {
      // A composition freed just now, made afresh or not shared with the
      // one kept: its pages go back now, not at the next key.
      std::lock_guard lock(previous_mutex_);
      if (std::erase_if(releasing_, [](const auto& w) { return w.expired(); }) > 0) release = true;
    }
    if (release) release_free_heap_pages();
    if (stop) return;
  }
}

void ComposeCache::finisher_loop() {
  // Its work is for later: the threads drawing frames go first.
  platform::set_current_thread_name("compose finish");
  platform::lower_current_thread_priority();
  for (;;) {
    std::shared_ptr<FinishJob> job, before;
    std::function<void()> starting;
    {
      std::unique_lock lock(jobs_mutex_);
      jobs_cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      // The thread that asked for the part is still drawing the frame
      // that shows it: the finish waits for that, unless a reader waits
      // for the finish (its memory faults would slow the frame twofold).
      const FinishJob& first = *jobs_.front();
      if (!first.cancelled.load())
        jobs_cv_.wait_until(lock, first.notBefore,
                            [&] { return stopping_ || first.hurry || first.cancelled.load(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
      job->started = true;
      // Ended before this one began: what it made is in the entry's base.
      before = std::move(job->before);
      running_ = job;
      starting = finish_start_listener_;
    }
    before.reset();
    if (starting) starting();
    run_job(*job);
    {
      std::lock_guard lock(jobs_mutex_);
      running_.reset();
    }
    jobs_cv_.notify_all();
  }
}

void ComposeCache::run_job(FinishJob& job) {
  Shared<ComposedStory> composed;
  Shared<ComposeTrail> trail;
  std::shared_ptr<const Base> base = job.base;
  bool same_chain = job.sameChain;
  try {
    if (!job.cancelled.load()) {
      {
        // The finish of an earlier state that ran meanwhile left a newer
        // base: nearer to this state, so less to compose again.
        std::lock_guard lock(table_mutex_);
        const auto it = table_.find({job.story, std::nullopt});
        if (it != table_.end() && it->second.job.get() == &job && it->second.base && it->second.base != base)
          base = it->second.base;
      }
      const Shared<Story> story = story_by_id(*job.doc, job.story);
      if (base != job.base) {
        if (story && base_fits(*base, job.words, job.chainBegin, job.chainEnd)) {
          same_chain = same_chain_as(*base, *story, job.words, job.chainBegin, job.chainEnd);
        } else {
          base = job.base;
          same_chain = job.sameChain;
        }
      }
      ComposeTrail made;
      ComposeOptions options = job.options;
      options.cancel = &job.cancelled;
      const ComposeResume resume{base ? base->story.get() : nullptr, base ? base->composition.get() : nullptr,
                                 base ? base->trail.get() : nullptr};
      ComposedStory whole =
          compose_story_resuming(*job.doc, job.story, options, made, base ? &resume : nullptr,
                                 same_chain ? &base->trail->slots : nullptr);
      if (!job.cancelled.load() && !whole.stoppedAfter) {
        composed = share(std::move(whole));
        trail = share(std::move(made));
      }
    }
  } catch (...) {
    // Left to the readers: they compose the story themselves.
    composed.reset();
  }
  bool installed = false;
  std::shared_ptr<const Base> superseded;  // freed here, not under the lock
  if (composed) {
    const std::size_t bytes = composition_bytes(*this, *composed) + (trail ? trail_bytes(*trail) : 0) +
                              sizeof(Entry) + job.words.size() * sizeof(std::uint64_t);
    std::lock_guard lock(table_mutex_);
    const auto it = table_.find({job.story, std::nullopt});
    if (it != table_.end() && it->second.job.get() == &job) {
      table_bytes_ += bytes - it->second.bytes;
      it->second.bytes = bytes;
      it->second.composition = composed;
      it->second.trail = trail;
      superseded = std::move(it->second.base);
      it->second.job.reset();
      installed = true;
    } else if (it != table_.end() && it->second.job && it->second.composition &&
               it->second.composition->stoppedAfter && it->second.base == job.base) {
      // A later state's part replaced ours meanwhile: the whole one made
      // here is the latest complete composition, the one it and the keys
      // after it resume from.
      superseded = std::move(it->second.base);
      it->second.base = std::make_shared<const Base>(
          Base{job.words, job.chainBegin, job.chainEnd, story_by_id(*job.doc, job.story), composed, trail});
    }
  }
  composed.reset();
  trail.reset();
  base.reset();
  superseded.reset();
  job.base.reset();
  job.doc.reset();
  {
    std::lock_guard lock(job.mutex);
    job.done = true;
  }
  job.cv.notify_all();
  if (installed) {
    std::function<void()> listener;
    {
      std::lock_guard lock(jobs_mutex_);
      listener = finish_listener_;
    }
    if (listener) listener();
  }
}

std::optional<Shared<ComposedStory>> find_cached_composition(ComposeCache& cache, const Document& doc,
                                                             Id story_id) {
  const Shared<Story> story = story_by_id(doc, story_id);
  if (!story) return std::nullopt;
  const std::vector<std::uint64_t> words = compose_cache_key(doc, story, &cache).words;
  {
    std::lock_guard lock(cache.table_mutex_);
    const auto it = cache.table_.find({story_id, std::nullopt});
    if (it != cache.table_.end() && starts_with(it->second.words, words)) return it->second.composition;
  }
  std::lock_guard lock(cache.previous_mutex_);
  const auto it = cache.previous_.find(story_id);
  if (it != cache.previous_.end() && starts_with(it->second.words, words)) return it->second.composition;
  return std::nullopt;
}

Shared<ComposedStory> latest_held_composition(ComposeCache& cache, Id story_id) {
  std::lock_guard lock(cache.table_mutex_);
  const auto it = cache.table_.find({story_id, std::nullopt});
  return it != cache.table_.end() ? it->second.composition : nullptr;
}

// --- the document-wide contexts --------------------------------------------------

namespace {

template <class T, class Build>
Shared<T> cached_context(std::mutex& mutex, std::uint64_t& stored_fingerprint, Shared<T>& stored,
                         const Document& doc, Build build) {
  const std::uint64_t fingerprint = document_fingerprint(doc);
  {
    std::lock_guard lock(mutex);
    if (stored && stored_fingerprint == fingerprint) return stored;
  }
  const void* slot = &stored;
  if (std::find(building_contexts.begin(), building_contexts.end(), slot) != building_contexts.end())
    return nullptr;
  building_contexts.push_back(slot);
  Shared<T> built;
  try {
    built = share(build());
  } catch (...) {
    std::erase(building_contexts, slot);
    throw;
  }
  std::erase(building_contexts, slot);
  std::lock_guard lock(mutex);
  stored = built;
  stored_fingerprint = fingerprint;
  return built;
}

}  // namespace

Shared<VarContext> cached_var_context(ComposeCache& cache, const Document& doc) {
  auto& slot = cache.var_context_;
  return cached_context(slot.mutex, slot.fingerprint, slot.context, doc, [&] {
    return build_var_context(doc, [&](Id id) { return compose_story_cached(cache, doc, id); });
  });
}

Shared<AnchorPageMap> cached_anchor_page_map(ComposeCache& cache, const Document& doc) {
  auto& slot = cache.anchor_pages_;
  return cached_context(slot.mutex, slot.fingerprint, slot.context, doc, [&] {
    return build_anchor_page_map(doc, [&](Id id) { return compose_story_cached(cache, doc, id); });
  });
}

// --- what changed ------------------------------------------------------------

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// What a frame holds besides its lines: the same decorations, and no
// tables, footnotes or anchored objects (those are always redrawn).
bool same_extras(const ComposedFrame& a, const ComposedFrame& b) {
  return a.decorations == b.decorations && a.tables.empty() && b.tables.empty() && a.footnotes.empty() &&
         b.footnotes.empty() && a.anchoredObjects.empty() && b.anchoredObjects.empty();
}

// Lines are compared relative to their frame's first text offset: an edit in
// an earlier frame shifts the offsets of every later one, not what it shows.
bool same_frame_content(const ComposedFrame& a, const ComposedFrame& b) {
  if (a.lines.size() != b.lines.size()) return false;
  // Lines peeked: reading them whole would make every frame a resumed
  // composition took over (a whole book after a key that moved every later
  // page). Text offsets count from the frame's first line.
  const std::uint64_t base_a = a.lines.empty() ? 0 : a.lines.peek(0).textStart();
  const std::uint64_t base_b = b.lines.empty() ? 0 : b.lines.peek(0).textStart();
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const auto la = a.lines.peek(i);
    const auto lb = b.lines.peek(i);
    if (la.textStart() - base_a != lb.textStart() - base_b ||
        la.textEnd() - base_a != lb.textEnd() - base_b || !near(la.baseline, lb.baseline) ||
        !near(la->leftX, lb->leftX) || !near(la->endX, lb->endX) ||
        la->clusters.size() != lb->clusters.size())
      return false;
    if (la.kept == lb.kept) continue;  // one line taken over: the same glyphs
    for (std::size_t k = 0; k < la->clusters.size(); ++k) {
      const GlyphCluster& ca = la->clusters[k];
      const GlyphCluster& cb = lb->clusters[k];
      if (ca.glyph != cb.glyph || ca.styleIndex != cb.styleIndex || !near(ca.x, cb.x) ||
          !near(ca.yOffset, cb.yOffset))
        return false;
    }
  }
  return same_extras(a, b);
}

}  // namespace

namespace {

// Each frame id of the frames with the index of its first frame, by id: a
// look-up without a node per frame (this runs twice a key over a book), in
// a list kept from call to call.
void first_frame_by_id(const std::vector<ComposedFrame>& frames,
                       std::vector<std::pair<Id, std::size_t>>& out) {
  out.clear();
  for (std::size_t i = 0; i < frames.size(); ++i) out.emplace_back(frames[i].frameId, i);
  std::sort(out.begin(), out.end());
}

const std::pair<Id, std::size_t>* find_frame(const std::vector<std::pair<Id, std::size_t>>& by_id, Id id) {
  const auto it = std::lower_bound(by_id.begin(), by_id.end(), std::pair<Id, std::size_t>{id, 0});
  return it != by_id.end() && it->first == id ? &*it : nullptr;
}

}  // namespace

std::vector<Id> changed_frame_ids(const ComposedStory& old_story, const ComposedStory& new_story) {
  std::vector<Id> out;
  const bool same_styles = old_story.runStyles == new_story.runStyles;
  thread_local std::vector<std::pair<Id, std::size_t>> old_frames, new_ids;
  first_frame_by_id(old_story.frames, old_frames);
  // Frames the new composition took over whole from the old one hold the
  // same lines.
  const bool took_over = old_story.serial != 0 && new_story.tookOverFrom == old_story.serial;
  for (std::size_t i = 0; i < new_story.frames.size(); ++i) {
    const ComposedFrame& frame = new_story.frames[i];
    const auto* found = find_frame(old_frames, frame.frameId);
    const ComposedFrame* old = found ? &old_story.frames[found->second] : nullptr;
    if (old && same_styles && took_over && i > new_story.tookOverAfter && found->second == i &&
        old->lines.size() == frame.lines.size() && same_extras(*old, frame))
      continue;
    if (!old || !same_styles || !same_frame_content(*old, frame)) out.push_back(frame.frameId);
  }
  first_frame_by_id(new_story.frames, new_ids);
  for (const ComposedFrame& frame : old_story.frames)
    if (!find_frame(new_ids, frame.frameId)) out.push_back(frame.frameId);
  return out;
}

}  // namespace pm
