#pragma once
// The process-wide cache of composed stories, shared by the interface thread
// and the render worker. Documents are copied on write, so "unchanged" is
// decided by the identities of the shared objects a composition read (story,
// style sheets, the frames' top-level items, the wrap items of their
// spreads) plus a few values and digests of the document-wide settings the
// story depends on. It also keeps the two document-wide contexts composition
// needs and the composition each story had before its latest recomposition,
// so the renderer can tell which frames changed.
//
// Six parts, each behind its own mutex; never two at once, and none while
// composing, building a context or computing a key (but the spread digests'
// and the chain memos', taken only around a look-up or a store of one).
//
// A view asks only for the frames it shows (compose_story_through): a key
// that moves every later page of a long story is composed up to them, and a
// thread of the cache's own finishes the whole composition and puts it in
// place of the part. Its queue is a seventh part with its own mutex (never
// held with another), and each job has one more for its end; a job is
// cancelled when a newer composition of its story replaces its entry,
// unless it has begun and the newer one is a part too: it then goes on,
// and the whole composition it makes is what the newer one's finish and
// the next keys resume from.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "compose/chain.h"
#include "compose/composed.h"
#include "doc/layer.h"
#include "doc/section.h"

namespace pm {

struct ComposeTrail;
struct Document;
struct Item;
struct Spread;
struct Story;
struct Styles;

// The words a composition was made under, and the items whose identities
// the words name (held so their addresses cannot be reused meanwhile).
struct ComposeKey {
  std::vector<std::uint64_t> words;
  std::vector<Shared<Item>> items;
  // The words [chainBegin, chainEnd) name the frame chain.
  std::size_t chainBegin = 0, chainEnd = 0;
};

class ComposeCache {
 public:
  // Entries are kept while the compositions they hold come to no more than
  // about this many bytes (an estimate from their frames, lines and text);
  // beyond it, entries unused for `kStaleGenerations` generations go, the
  // least lately used first, down to three quarters of it. A bound by
  // count instead made every whole-document walk of more stories than it
  // recompose them all.
  static constexpr std::size_t kEvictAboveBytes = std::size_t{512} << 20;
  static constexpr std::uint64_t kStaleGenerations = 64;

  ComposeCache() = default;
  explicit ComposeCache(std::size_t evict_above_bytes) : evict_above_bytes_(evict_above_bytes) {}
  ~ComposeCache();  // cancels the finishing jobs and waits for the one running
  ComposeCache(const ComposeCache&) = delete;
  ComposeCache& operator=(const ComposeCache&) = delete;

  std::size_t entry_count() const;
  std::size_t entry_bytes() const;  // the estimate the bound is held to
  std::uint64_t generation() const;

  // The digest of what composition reads of a spread besides its items'
  // identities, remembered per spread: a key is computed several times a
  // frame, over every frame of a story, and a long story's spreads seldom
  // change. `context` names everything else the digest reads.
  std::uint64_t spread_digest(const Shared<Spread>& spread, std::uint64_t context,
                              const std::function<std::uint64_t()>& compute);

  // Whether the story's text holds a text variable's marker: a scan of the
  // whole text, answered by the story's unlabelled entry while it holds the
  // very same story (a held story never changes).
  bool holds_variable_marker(const Shared<Story>& story) const;

  // Appends the words that name the story's frame chain, and the items they
  // name, to `key`: those of the story's latest key while what they read is
  // the same (the story's frame list, the document's spread lists by
  // identity, its layers and sections), else what `compute` appends.
  void append_chain(const Document& doc, const Story& story, ComposeKey& key,
                    const std::function<void(ComposeKey&)>& compute);

  // Called on the finishing thread each time a whole composition replaced
  // the part a view was given (a window asks for a new frame).
  void set_finish_listener(std::function<void()> listener);
  // Called on the finishing thread as each finish begins, before it
  // composes: a test holds a finish there to have it under way when it
  // chooses, whatever the machine's speed.
  void set_finish_start_listener(std::function<void()> listener);
  // Waits until no composition is being finished or waits to be.
  void wait_for_finishing();

  struct FinishJob;

 private:
  struct TableKey {
    Id story = 0;
    std::optional<std::string> label;  // no label and an empty one differ
    friend bool operator==(const TableKey&, const TableKey&) = default;
  };
  struct TableKeyHash {
    std::size_t operator()(const TableKey& k) const;
  };
  // A complete composition the next one may resume from.
  struct Base {
    std::vector<std::uint64_t> words;
    std::size_t chainBegin = 0, chainEnd = 0;
    Shared<Story> story;
    Shared<ComposedStory> composition;
    Shared<ComposeTrail> trail;
  };
  struct Entry {
    std::vector<std::uint64_t> words;
    std::size_t chainBegin = 0, chainEnd = 0;
    Shared<Story> story;
    Shared<Styles> styles;
    std::vector<Shared<Item>> items;
    Shared<ComposedStory> composition;
    std::uint64_t lastUse = 0;
    Shared<ComposeTrail> trail;  // lets the next composition after an edit resume from this one
    bool variables = false;      // whether the story's text holds a variable marker
    // While `composition` stopped early: the complete one it resumed from
    // (none when it did not), which the next composition resumes from, and
    // the job making the whole one.
    std::shared_ptr<const Base> base;
    std::shared_ptr<FinishJob> job;
    std::size_t bytes = 0;  // of `composition`, estimated
  };
  struct Previous {
    std::vector<std::uint64_t> words;
    Shared<ComposedStory> composition;
  };
  template <class T>
  struct ContextSlot {
    std::mutex mutex;
    std::uint64_t fingerprint = 0;
    Shared<T> context;
  };

  mutable std::mutex table_mutex_;
  std::uint64_t generation_ = 0;
  std::unordered_map<TableKey, Entry, TableKeyHash> table_;
  std::size_t table_bytes_ = 0;  // the entries' `bytes`, summed
  std::size_t evict_above_bytes_ = kEvictAboveBytes;
  void evict_stale_entries(std::size_t incoming);  // under table_mutex_, before a store of so many bytes
  // The frame the latest compose_story_through of each story asked for.
  std::unordered_map<Id, std::size_t> through_hints_;

  ContextSlot<VarContext> var_context_;
  ContextSlot<AnchorPageMap> anchor_pages_;

  struct SpreadDigest {
    // Not held: an edit that replaces a spread frees it; a spread made
    // later at the same address finds this one expired.
    std::weak_ptr<const Spread> spread;
    std::uint64_t context = 0;
    std::uint64_t digest = 0;
  };
  std::mutex spread_mutex_;
  std::unordered_map<const Spread*, SpreadDigest> spread_digests_;
  static constexpr std::size_t kMinSpreadSweep = 256;
  std::size_t spread_sweep_at_ = kMinSpreadSweep;

  // What each line buffer keeps on the heap, measured once: the buffers a
  // composition takes over from the one before it are most of its lines,
  // and measuring them again at every store walked every line of a long
  // story at every key typed. Not held, as the spread digests.
  struct LineBufferBytes {
    std::weak_ptr<const void> buffer;
    std::size_t bytes = 0;
  };
  std::mutex line_bytes_mutex_;
  std::unordered_map<const void*, LineBufferBytes> line_bytes_;
  std::size_t line_sweep_at_ = kMinSpreadSweep;
  template <class Buffer, class Measure>
  std::size_t line_buffer_bytes(const Buffer& buffer, const Measure& measure);

  // The spread lists of the documents keyed lately, each under a serial
  // that names it in the chain memos (held: a held spread never changes).
  struct SeenSpreads {
    std::vector<Shared<Spread>> spreads, parents;
    std::uint64_t serial = 0;
  };
  struct ChainMemo {
    std::vector<Id> frames;
    std::uint64_t spreads = 0;  // a SeenSpreads serial
    std::vector<Layer> layers;
    std::vector<Section> sections;
    std::vector<std::uint64_t> words;
    std::vector<Shared<Item>> items;
  };
  std::mutex chain_mutex_;
  std::vector<SeenSpreads> seen_spreads_;  // the latest first
  std::uint64_t spreads_serial_ = 0;
  std::unordered_map<Id, ChainMemo> chains_;

  // The finishing thread and its queue.
  std::mutex jobs_mutex_;
  std::condition_variable jobs_cv_;
  std::deque<std::shared_ptr<FinishJob>> jobs_;
  std::shared_ptr<FinishJob> running_;
  std::vector<std::shared_ptr<const void>> doomed_;  // to free, by the cleaning thread
  bool stopping_ = false;
  std::function<void()> finish_listener_;
  std::function<void()> finish_start_listener_;
  std::atomic<bool> release_after_finish_{false};  // the heap's free pages, by the cleaning thread
  std::thread finisher_;
  void enqueue(std::shared_ptr<FinishJob> job);
  void wait_finish(FinishJob& job);  // hurries it
  // What recompositions drop is freed by a thread of its own, at the
  // priority of the others (the finishing thread's is lower).
  std::thread cleaner_;
  void wake_cleaner();
  void cleaner_loop();
  void finisher_loop();
  void run_job(FinishJob& job);

  std::mutex previous_mutex_;
  std::unordered_map<Id, Previous> previous_;
  // Long compositions let go while something else still held them: the
  // heap's free pages go back once they are freed.
  std::vector<std::weak_ptr<const ComposedStory>> releasing_;
  std::uint64_t long_recompositions_ = 0;

  friend Shared<ComposedStory> compose_story_cached(ComposeCache&, const Document&, Id,
                                                    const std::optional<std::string>&);
  friend std::size_t composition_bytes(ComposeCache&, const ComposedStory&);
  friend Shared<ComposedStory> compose_cached(ComposeCache&, const Document&, Id,
                                              const std::optional<std::string>&, std::optional<std::size_t>);
  friend Shared<ComposedStory> latest_complete_composition(ComposeCache&, const Document&, Id);
  friend Shared<ComposedStory> compose_story_shown(ComposeCache&, const Document&, Id);
  friend Shared<ComposedStory> compose_story_through(ComposeCache&, const Document&, Id, std::size_t,
                                                     const std::optional<std::string>&);
  friend std::optional<Shared<ComposedStory>> find_cached_composition(ComposeCache&, const Document&, Id);
  friend Shared<ComposedStory> latest_held_composition(ComposeCache&, Id);
  friend Shared<VarContext> cached_var_context(ComposeCache&, const Document&);
  friend Shared<AnchorPageMap> cached_anchor_page_map(ComposeCache&, const Document&);
};

// The composition of the story for the document as it is; recomposed only
// when something it depends on changed. Callers drawing a frame for a
// particular page pass that page's label. Never fails: a story the document
// does not hold gives an empty composition, not cached.
Shared<ComposedStory> compose_story_cached(ComposeCache& cache, const Document& doc, Id story_id,
                                           const std::optional<std::string>& page_label = std::nullopt);

// For views: a composition whose frames up to `through_frame` (an index in
// the story's chain) are final, and one more when it is composed anew; a later frame may still be empty, with
// `stoppedAfter` set, while the cache finishes the whole composition off
// this thread. The whole one when the story's layout falls back into step
// before that frame, or when it holds what cannot stop early.
Shared<ComposedStory> compose_story_through(ComposeCache& cache, const Document& doc, Id story_id,
                                            std::size_t through_frame,
                                            const std::optional<std::string>& page_label = std::nullopt);

// For the overlays a view draws over what compose_story_through gave it:
// what the cache holds for the story as it is, part or whole, without
// waiting; else the frames the latest compose_story_through asked for.
Shared<ComposedStory> compose_story_shown(ComposeCache& cache, const Document& doc, Id story_id);

// For figures shown every frame (overset in a status line): the whole
// composition of the story as it is when the cache holds it, else the
// latest whole one it holds for the story (of an earlier state) while it
// finishes the new one, without waiting.
Shared<ComposedStory> latest_complete_composition(ComposeCache& cache, const Document& doc, Id story_id);

// `cache`, when given, remembers the spreads' digests.
ComposeKey compose_cache_key(const Document& doc, const Shared<Story>& story, ComposeCache* cache = nullptr);

// Changes whenever a story, a spread, the style sheets, the text variables
// or the number of sections changes.
std::uint64_t document_fingerprint(const Document& doc);

// The document-wide contexts, rebuilt only when the fingerprint changed. A
// request made while the same context is being built on this thread (the
// builders compose stories, which may ask for the other context, which may
// ask for this one) gets none instead of recursing.
Shared<VarContext> cached_var_context(ComposeCache& cache, const Document& doc);
Shared<AnchorPageMap> cached_anchor_page_map(ComposeCache& cache, const Document& doc);

// The unlabelled composition the cache holds for the story as it is in this
// document, without composing: the current entry, else the one the latest
// recomposition replaced.
std::optional<Shared<ComposedStory>> find_cached_composition(ComposeCache& cache, const Document& doc,
                                                             Id story_id);

// The unlabelled composition the cache holds for the story in whatever
// state it was composed last (part or whole), without composing; none when
// it holds none. For what changes little between two states: where a caret
// about stood.
Shared<ComposedStory> latest_held_composition(ComposeCache& cache, Id story_id);

// Item ids of the frames whose composed content differs between the two
// compositions, then those of old frames that are gone.
std::vector<Id> changed_frame_ids(const ComposedStory& old_story, const ComposedStory& new_story);

// SipHash-1-3 with both keys zero, fed incrementally.
class SipHasher13 {
 public:
  void bytes(const void* data, std::size_t n);
  void word(std::uint64_t w);  // 8 bytes, little-endian
  void text(std::string_view s) { bytes(s.data(), s.size()); }
  void byte(std::uint8_t b) { bytes(&b, 1); }
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v0_ = 0x736f6d6570736575ULL, v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL, v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;
  std::size_t length_ = 0;
};

}  // namespace pm
