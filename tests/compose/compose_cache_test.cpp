#include "compose/compose_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "compose/compose_story.h"
#include "compose/story_doc_fixtures.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using test::add_frame;
using test::pages_doc;

// Story A on spread 0 next to a wrapping item on its own layer; story B on
// spread 1; a plain item on spread 1.
struct Fixture {
  Document doc = pages_doc(2);
  Id frameA = 0, storyA = 0, frameB = 0, storyB = 0, wrapItem = 0, wrapLayer = 0, plainItem = 0;

  Fixture() {
    std::tie(frameA, storyA) = add_frame(doc, 0, {36, 36, 336, 336}, "Story A text");
    std::tie(frameB, storyB) = add_frame(doc, 1, {36, 36, 336, 336}, "Story B text");
    wrapLayer = ++doc.nextId;
    doc.layers.push_back(Layer{wrapLayer, "Wrap", {0, 0, 0}});
    wrapItem = add_item(0, {200, 100, 300, 200}, WrapMode::BoundingBox, wrapLayer);
    plainItem = add_item(1, {0, 0, 10, 10}, WrapMode::None, doc.layers.front().id);
  }
  Id add_item(std::size_t spread, Rect r, WrapMode mode, Id layer) {
    Item item;
    item.id = ++doc.nextId;
    item.layer = layer;
    item.path = rect_path(r);
    item.wrap.mode = mode;
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, item).has_value());
    return item.id;
  }
};

void edit_text(Document& doc, Id story) {
  Story& s = *story_by_id_mut(doc, story);
  story_insert_text(s, 0, "x");
}

TEST(ComposeCache, SameSnapshotTwiceIsOneEntry) {
  Fixture f;
  ComposeCache cache;
  const Shared<ComposedStory> first = compose_story_cached(cache, f.doc, f.storyA);
  EXPECT_EQ(cache.generation(), 1u);
  const Shared<ComposedStory> second = compose_story_cached(cache, f.doc, f.storyA);
  EXPECT_TRUE(same(first, second));
  EXPECT_EQ(cache.entry_count(), 1u);
  EXPECT_EQ(cache.generation(), 2u);
  EXPECT_EQ(first->storyId, f.storyA);
  EXPECT_FALSE(first->frames.empty());
}

TEST(ComposeCache, EditingOneStoryLeavesAnotherAHit) {
  Fixture f;
  ComposeCache cache;
  const auto a = compose_story_cached(cache, f.doc, f.storyA);
  const auto b = compose_story_cached(cache, f.doc, f.storyB);
  Document edited = f.doc;
  edit_text(edited, f.storyA);
  EXPECT_TRUE(same(compose_story_cached(cache, edited, f.storyB), b));
  EXPECT_FALSE(same(compose_story_cached(cache, edited, f.storyA), a));
  EXPECT_EQ(cache.entry_count(), 2u);
}

TEST(ComposeCache, WhatMakesAStoryMiss) {
  struct Case {
    const char* name;
    std::function<void(Fixture&, Document&)> change;
    bool hit;
  };
  const Case cases[] = {
      {"nothing", [](Fixture&, Document&) {}, true},
      // clang-format off
      {"an unrelated item on another spread",
       [](Fixture& f, Document& d) { item_by_id_mut(d, f.plainItem)->name = "renamed"; }, true},
      {"another story's text", [](Fixture& f, Document& d) { edit_text(d, f.storyB); }, true},
      {"moving the frame",
       [](Fixture& f, Document& d) { item_by_id_mut(d, f.frameA)->xf = Affine::translate(5, 0); }, false},
      {"the story's text", [](Fixture& f, Document& d) { edit_text(d, f.storyA); }, false},
      {"moving the wrap item",
       [](Fixture& f, Document& d) { item_by_id_mut(d, f.wrapItem)->xf = Affine::translate(0, 50); }, false},
      {"adding a wrap item to the spread",
       [](Fixture& f, Document& d) {
         Item item;
         item.id = ++d.nextId;
         item.layer = f.wrapLayer;
         item.path = rect_path({0, 0, 50, 50});
         item.wrap.mode = WrapMode::Contour;
         ASSERT_TRUE(insert_item(d, SpreadList::Doc, 0, item).has_value());
       },
       false},
      {"hiding the wrap item's layer", [](Fixture&, Document& d) { d.layers.back().visible = false; }, false},
      {"changing the baseline grid", [](Fixture&, Document& d) { d.settings.baselineGrid.increment = 14; }, false},
      {"changing the document grid", [](Fixture&, Document& d) { d.settings.grid.horizontal = 36; }, false},
      {"changing the page margins",
       [](Fixture&, Document& d) { make_mut(d.spreads[0]).pages[0].margins.top = 72; }, false},
      {"adding a page before the frame's",
       [](Fixture&, Document& d) {
         Spread extra = *d.spreads[0];
         // clang-format on
         // clang-format off
         extra.items.clear();
         d.spreads.insert(d.spreads.begin(), share(std::move(extra)));
       },
       false},
      {"hiding a condition",
       [](Fixture&, Document& d) { d.conditions.push_back(Condition{"draft", {0, 0, 0}, false}); }, false},
      {"glyph fallback", [](Fixture&, Document& d) { d.settings.glyphFallback = !d.settings.glyphFallback; },
       false},
      {"an advanced-type value", [](Fixture&, Document& d) { d.settings.advancedType.subscriptSize = 60; }, false},
      {"a hyphenation exception", [](Fixture&, Document& d) { d.hyphenationExceptions.push_back("ex~am~ple"); },
       false},
      {"the style sheets", [](Fixture&, Document& d) { d.styles = share(Styles(*d.styles)); }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    Fixture f;
    ComposeCache cache;
    const auto before = compose_story_cached(cache, f.doc, f.storyA);
    Document changed = f.doc;
    c.change(f, changed);
    const auto after = compose_story_cached(cache, changed, f.storyA);
    EXPECT_EQ(same(before, after), c.hit) << c.name;
  }
}

TEST(ComposeCache, LabelsAreSeparateEntries) {
  Fixture f;
  ComposeCache cache;
  const auto none = compose_story_cached(cache, f.doc, f.storyA);
  const auto empty = compose_story_cached(cache, f.doc, f.storyA, std::string());
  const auto one = compose_story_cached(cache, f.doc, f.storyA, std::string("1"));
  EXPECT_FALSE(same(none, empty));
  EXPECT_FALSE(same(empty, one));
  EXPECT_EQ(cache.entry_count(), 3u);
  EXPECT_TRUE(same(compose_story_cached(cache, f.doc, f.storyA, std::string("1")), one));
}

TEST(ComposeCache, AbsentStoryIsEmptyAndNotStored) {
  Fixture f;
  ComposeCache cache;
  const auto r = compose_story_cached(cache, f.doc, 987654);
  EXPECT_EQ(r->storyId, 987654u);
  EXPECT_TRUE(r->frames.empty());
  EXPECT_FALSE(r->overset.has_value());
  EXPECT_EQ(cache.entry_count(), 0u);
  EXPECT_EQ(cache.generation(), 0u);
  EXPECT_FALSE(find_cached_composition(cache, f.doc, 987654).has_value());
}

TEST(ComposeCache, StaleEntriesGoOnlyBeyondTheBound) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {36, 36, 336, 336}, "");
  test::story_mut(doc, story).frames.clear();  // cheap to compose
  const auto label = [](std::size_t i) { return std::optional<std::string>(std::to_string(i)); };
  {
    // Many more entries than a walk of a long book or a merge touches
    // stay while they are small: the next walk finds them all.
    ComposeCache cache;
    std::vector<Shared<ComposedStory>> results;
    for (std::size_t i = 0; i < 10'000; ++i)
      results.push_back(compose_story_cached(cache, doc, story, label(i)));
    EXPECT_EQ(cache.entry_count(), 10'000u);
    EXPECT_TRUE(same(compose_story_cached(cache, doc, story, label(0)), results[0]));
  }
  // Past the bytes bound the least lately used stale entries go, down to
  // three quarters of it; the 64 latest stay whatever they hold.
  std::size_t each = 0;
  {
    ComposeCache probe;
    compose_story_cached(probe, doc, story, label(0));
    each = probe.entry_bytes();
  }
  ASSERT_GT(each, 0u);
  ComposeCache cache(200 * each);
  std::vector<Shared<ComposedStory>> results;
  for (std::size_t i = 0; i < 200; ++i) results.push_back(compose_story_cached(cache, doc, story, label(i)));
  ASSERT_EQ(cache.entry_count(), 200u);  // at the bound, not past it
  compose_story_cached(cache, doc, story, label(200));
  EXPECT_EQ(cache.entry_count(), 150u);
  EXPECT_LE(cache.entry_bytes(), 150 * each);
  EXPECT_TRUE(same(compose_story_cached(cache, doc, story, label(51)), results[51]));
  EXPECT_FALSE(same(compose_story_cached(cache, doc, story, label(50)), results[50]));
  ComposeCache tiny(each);
  for (std::size_t i = 0; i < 100; ++i) compose_story_cached(tiny, doc, story, label(i));
  EXPECT_EQ(tiny.entry_count(), 64u);
}

TEST(ComposeCache, PreviousCompositionAndChangedFrames) {
  Fixture f;
  ComposeCache cache;
  const auto old_a = compose_story_cached(cache, f.doc, f.storyA);
  Document edited = f.doc;
  edit_text(edited, f.storyA);
  EXPECT_FALSE(find_cached_composition(cache, edited, f.storyA).has_value());
  const auto new_a = compose_story_cached(cache, edited, f.storyA);

  const auto found_old = find_cached_composition(cache, f.doc, f.storyA);
  ASSERT_TRUE(found_old.has_value());
  EXPECT_TRUE(same(*found_old, old_a));
  const auto found_new = find_cached_composition(cache, edited, f.storyA);
  ASSERT_TRUE(found_new.has_value());
  EXPECT_TRUE(same(*found_new, new_a));

  EXPECT_TRUE(changed_frame_ids(*old_a, *old_a).empty());
  EXPECT_EQ(changed_frame_ids(*old_a, *new_a), std::vector<Id>{f.frameA});
  ComposedStory gone = *new_a;
  gone.frames.clear();
  EXPECT_EQ(changed_frame_ids(*old_a, gone), std::vector<Id>{f.frameA});
}

TEST(ComposeCache, AnEditChangesItsOwnFrameNotTheFramesAfterIt) {
  // Four threaded frames of several paragraphs; a character typed in the
  // first shifts every later frame's text offsets, not what they show.
  Document doc = pages_doc(4);
  std::string text;
  for (int i = 0; i < 24; ++i) text += "A paragraph of text that flows on through the threaded frames.\n";
  const auto [frames, story] = test::threaded_frames(doc, 4, {36, 36, 336, 136}, text);
  ComposeCache cache;
  const auto before = compose_story_cached(cache, doc, story);
  ASSERT_FALSE(before->frames[3].lines.empty());
  Document edited = doc;
  story_insert_text(*story_by_id_mut(edited, story), 5, "x");
  const auto after = compose_story_cached(cache, edited, story);
  EXPECT_EQ(changed_frame_ids(*before, *after), std::vector<Id>{frames[0]});

  // The same frames shifted by hand, not taken over by a composition: the
  // offsets alone change nothing, a glyph does.
  ComposedStory shifted = *before;
  shifted.serial = 0;
  for (std::size_t f = 1; f < shifted.frames.size(); ++f) {
    std::vector<ComposedLine> lines(shifted.frames[f].lines.begin(), shifted.frames[f].lines.end());
    for (ComposedLine& line : lines) {
      line.textStart += 7, line.textEnd += 7;
      for (GlyphCluster& c : line.clusters) c.textStart += 7;
    }
    shifted.frames[f].lines = ComposedLines(std::move(lines));
  }
  EXPECT_TRUE(changed_frame_ids(*before, shifted).empty());
  std::vector<ComposedLine> lines(shifted.frames[2].lines.begin(), shifted.frames[2].lines.end());
  lines.back().clusters.back().glyph += 1;
  shifted.frames[2].lines = ComposedLines(std::move(lines));
  EXPECT_EQ(changed_frame_ids(*before, shifted), std::vector<Id>{frames[2]});
}

// What the cache gives after each of a run of edits, each composition
// resumed from the one before (reusing its frame slots while the chain
// stands), equals composing afresh: lines, keep marks, list labels.
// The story composed through the cache, as it is now, equals composing it
// afresh: frames, text ranges, lines and run styles.
// `frames`: only the first that many frames (a part a view was given).
void expect_equals_fresh(const ComposedStory& got, const Document& doc, Id story, const std::string& name,
                         std::optional<std::size_t> frames = std::nullopt) {
  const ComposedStory* const cached = &got;
  const ComposedStory fresh = compose_story(doc, story, {});
  if (!frames) {
    EXPECT_EQ(cached->overset, fresh.overset) << name;
  }
  ASSERT_EQ(cached->frames.size(), fresh.frames.size()) << name;
  for (std::size_t f = 0; f < frames.value_or(fresh.frames.size()); ++f) {
    const ComposedFrame& a = cached->frames[f];
    const ComposedFrame& b = fresh.frames[f];
    EXPECT_EQ(a.textStart, b.textStart) << name << " frame " << f;
    EXPECT_EQ(a.textEnd, b.textEnd) << name << " frame " << f;
    EXPECT_EQ(a.vertical, b.vertical) << name << " frame " << f;
    ASSERT_EQ(a.lines.size(), b.lines.size()) << name << " frame " << f;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
      ComposedLine la = a.lines[i], lb = b.lines[i];
      ASSERT_EQ(la.clusters.size(), lb.clusters.size()) << name << " frame " << f << " line " << i;
      for (std::size_t k = 0; k < la.clusters.size(); ++k) {
        EXPECT_EQ(cached->runStyles.at(la.clusters[k].styleIndex),
                  fresh.runStyles.at(lb.clusters[k].styleIndex))
            << name;
        la.clusters[k].styleIndex = lb.clusters[k].styleIndex = 0;
      }
      EXPECT_EQ(la, lb) << name << " frame " << f << " line " << i;
    }
  }
}

void expect_cached_equals_fresh(ComposeCache& cache, const Document& doc, Id story, const std::string& name) {
  expect_equals_fresh(*compose_story_cached(cache, doc, story), doc, story, name);
}

TEST(ComposeCache, EditsThroughTheCacheEqualComposingAfresh) {
  Document doc = pages_doc(5);
  std::string text;
  for (int i = 0; i < 30; ++i) text += (i ? "\n" : "") + std::to_string(i) + " A paragraph that flows on.";
  const auto [frames, story] = test::threaded_frames(doc, 5, {36, 36, 336, 136}, text);
  const auto para = [&](std::size_t p) -> ParaAttrs& {
    return test::story_mut(doc, story).paras.mut().at(p).para;
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"a letter typed", [&] { story_insert_text(test::story_mut(doc, story), 3, "e"); }},
      {"a paragraph numbered in a named list by its own attributes",
       [&] {
         para(2).listType = ListType::Numbers;
         para(2).listName = "Steps";
         para(6).listType = ListType::Numbers;
         para(6).listName = "Steps";
       }},
      {"a start number of its own", [&] { para(6).startAt = TriState<std::uint32_t>(std::in_place, 7u); }},
      {"keep with next everywhere",
       [&] {
         for (ParaFormat& f : test::story_mut(doc, story).paras.mut()) f.para.keepWithNext = 2;
       }},
      {"a letter typed among the keeps", [&] { story_insert_text(test::story_mut(doc, story), 40, "e"); }},
      {"the story made vertical", [&] { test::story_mut(doc, story).vertical = true; }},
      {"back to horizontal", [&] { test::story_mut(doc, story).vertical = false; }},
      {"a frame moved",
       [&] {
         item_by_id_mut(doc, frames[1])->path = rect_path({40, 50, 300, 140});
       }},
      {"a letter typed after the move", [&] { story_insert_text(test::story_mut(doc, story), 9, "e"); }},
  };
  ComposeCache cache;
  (void)compose_story_cached(cache, doc, story);
  for (const Case& c : cases) {
    c.edit();
    expect_cached_equals_fresh(cache, doc, story, c.name);
  }
}

// Keys that make a paragraph gain or lose a line move every later page;
// one typed at once after such a key, and undoing and redoing them (the
// story's earlier snapshots back), still give what composing afresh gives,
// page numbers included.
TEST(ComposeCache, KeysThatMoveEveryLaterPageEqualComposingAfresh) {
  Document doc = pages_doc(8);
  const auto [frames, story] = test::threaded_frames(doc, 8, {36, 36, 336, 336}, test::word_paragraphs(true));
  ComposeCache cache;
  (void)compose_story_cached(cache, doc, story);
  const auto snapshot = [&] { return doc.stories.at(story); };
  const Shared<Story> at_start = snapshot();
  story_insert_text(test::story_mut(doc, story), 3,
                    "more words that make the first paragraph a line longer ");
  expect_cached_equals_fresh(cache, doc, story, "a paragraph gains a line");
  story_insert_text(test::story_mut(doc, story), 10, "e");
  expect_cached_equals_fresh(cache, doc, story, "a key at once after it");
  const Shared<Story> after_keys = snapshot();
  doc.stories.insert_or_assign(story, at_start);
  expect_cached_equals_fresh(cache, doc, story, "both undone");
  doc.stories.insert_or_assign(story, after_keys);
  expect_cached_equals_fresh(cache, doc, story, "redone");
  story_delete_range(test::story_mut(doc, story), 2, 2 + 160);
  expect_cached_equals_fresh(cache, doc, story, "a paragraph loses lines");
}

// A view asks for the frames it shows after a key that moves every later
// page: it gets those frames as the whole composition holds them, and the
// whole one follows off its thread. Whatever comes at once after the key
// (another key, an undo, a reader of the whole story) gives what waiting
// for the finish gives, which is what composing afresh gives.
TEST(ComposeCache, AViewGetsItsFramesFirstAndTheWholeStoryFollows) {
  Document doc = pages_doc(8);
  const auto [frames, story] = test::threaded_frames(doc, 8, {36, 36, 336, 336}, test::word_paragraphs(true));
  const Shared<Story> at_start = doc.stories.at(story);
  const auto page_moving_key = [&] {
    std::string words;
    for (int i = 0; i < 3; ++i) words += "more words that make the first paragraph longer ";
    story_insert_text(test::story_mut(doc, story), 3, words);
  };
  struct Case {
    const char* name;
    std::function<Shared<ComposedStory>(ComposeCache&)> then;  // what comes at once after the key
  };
  const Case cases[] = {
      {"waiting for the finish",
       [&](ComposeCache& cache) {
         cache.wait_for_finishing();
         return compose_story_shown(cache, doc, story);
       }},
      {"a reader of the whole story",
       [&](ComposeCache& cache) { return compose_story_cached(cache, doc, story); }},
      {"another key",
       [&](ComposeCache& cache) {
         story_insert_text(test::story_mut(doc, story), 10, "e");
         (void)compose_story_through(cache, doc, story, 1);
         return compose_story_cached(cache, doc, story);
       }},
      {"an undo",
       [&](ComposeCache& cache) {
         doc.stories.insert_or_assign(story, at_start);
         (void)compose_story_through(cache, doc, story, 1);
         cache.wait_for_finishing();
         return compose_story_shown(cache, doc, story);
       }},
  };
  for (const Case& c : cases) {
    doc.stories.insert_or_assign(story, at_start);
    ComposeCache cache;
    (void)compose_story_cached(cache, doc, story);
    page_moving_key();
    const Shared<ComposedStory> part = compose_story_through(cache, doc, story, 1);
    ASSERT_TRUE(part->stoppedAfter) << c.name;
    const std::size_t last = *part->stoppedAfter;
    EXPECT_GE(last, 1u) << c.name;
    ASSERT_LT(last + 1, part->frames.size()) << c.name;
    EXPECT_FALSE(part->overset) << c.name;
    expect_equals_fresh(*part, doc, story, c.name + std::string(", the part"), last + 1);
    for (std::size_t f = last + 1; f < part->frames.size(); ++f)
      EXPECT_TRUE(part->frames[f].lines.empty()) << c.name;
    // Shown figures stay whole meanwhile (the ones before the key, or the
    // finished ones).
    EXPECT_FALSE(latest_complete_composition(cache, doc, story)->stoppedAfter) << c.name;
    const Shared<ComposedStory> after = c.then(cache);
    EXPECT_FALSE(after->stoppedAfter) << c.name;
    expect_equals_fresh(*after, doc, story, c.name);
    // Composed once: the whole one is what the cache keeps for a view too.
    EXPECT_EQ(compose_story_through(cache, doc, story, 1).get(), after.get()) << c.name;
  }
  // A key the layout falls back into step from before the frames asked
  // for gives the whole composition at once.
  doc.stories.insert_or_assign(story, at_start);
  ComposeCache cache;
  (void)compose_story_cached(cache, doc, story);
  story_insert_text(test::story_mut(doc, story), 10, "e");
  const Shared<ComposedStory> whole = compose_story_through(cache, doc, story, 1);
  EXPECT_FALSE(whole->stoppedAfter);
  expect_equals_fresh(*whole, doc, story, "an ordinary key");
}

// A key that moves every later page, and the whole story's finish under
// way when the next key (moving no page) comes: the finish goes on, and the
// whole story it makes is what that key's finish resumes from, which then
// only sets the key's paragraph again. Cancelled at every key instead, a
// finish never ended while keys came faster than it.
TEST(ComposeCache, AKeyWhileAFinishRunsLetsItEndAndResumesFromIt) {
  constexpr std::size_t kFrames = 300;
  Document doc = pages_doc(kFrames);
  std::string text;
  for (int i = 0; i < 38; ++i) text += (i ? "\n" : "") + test::word_paragraphs();
  const auto [frames, story] = test::threaded_frames(doc, kFrames, {36, 36, 336, 336}, text);
  // The first finish is held as it begins until the next key came: under
  // way then on any machine, however fast or busy.
  std::promise<void> started, go_on;
  std::shared_future<void> released = go_on.get_future().share();
  std::atomic<int> finishes{0};
  ComposeCache cache;  // after what its thread uses, so that it ends first
  ASSERT_FALSE(compose_story_cached(cache, doc, story)->overset);
  cache.set_finish_start_listener([&] {
    if (finishes++ != 0) return;
    started.set_value();
    released.wait();
  });
  std::string words;
  for (int i = 0; i < 3; ++i) words += "more words that make the first paragraph longer ";
  story_insert_text(test::story_mut(doc, story), 3, words);
  ASSERT_TRUE(compose_story_through(cache, doc, story, 1)->stoppedAfter);
  started.get_future().wait();
  story_insert_text(test::story_mut(doc, story), 10, "e");
  const bool stopped = compose_story_through(cache, doc, story, 1)->stoppedAfter.has_value();
  go_on.set_value();
  ASSERT_TRUE(stopped) << "the key was composed whole at once";
  const Shared<ComposedStory> whole = compose_story_cached(cache, doc, story);
  // The layout fell back into step with the finish before it.
  EXPECT_NE(whole->tookOverFrom, 0u);
  expect_equals_fresh(*whole, doc, story, "the finish of the key after a page-moving one");
  // The next key, moving no page, is composed whole at once.
  story_insert_text(test::story_mut(doc, story), 11, "e");
  const Shared<ComposedStory> next = compose_story_through(cache, doc, story, 1);
  EXPECT_FALSE(next->stoppedAfter);
  expect_equals_fresh(*next, doc, story, "the key after");
}

TEST(ComposeCache, KeysThroughTheCacheEqualKeysComputedAfresh) {
  // The cache remembers each story's chain words; one cache sees a run of
  // snapshots, some seen before, and another document holding the same
  // story id.
  Fixture f;
  std::vector<std::pair<const char*, Document>> docs;
  const auto then = [&](const char* name, const std::function<void(Document&)>& change) {
    Document d = docs.empty() ? f.doc : docs.back().second;
    change(d);
    docs.emplace_back(name, std::move(d));
  };
  // clang-format off
  then("as made", [](Document&) {});
  then("the story's text", [&](Document& d) { edit_text(d, f.storyA); });
  then("the frame moved", [&](Document& d) { item_by_id_mut(d, f.frameA)->xf = Affine::translate(5, 0); });
  docs.push_back(docs.front());
  then("the wrap layer hidden", [](Document& d) { d.layers.back().visible = false; });
  then("a section from page 2", [](Document& d) {
    Section section;
    section.start = 1;
    section.startNumber = 5;
    d.sections.push_back(section);
  });
  then("its prefix shown", [](Document& d) {
    d.sections.back().prefix = "A-";
    d.sections.back().includePrefix = true;
  });
  then("a frame on page 2 threaded after A's", [&](Document& d) {
    const Id next = add_frame(d, 1, {36, 400, 336, 600}, "").first;
    ASSERT_TRUE(thread_frames(d, f.frameA, next).has_value());
  });
  then("A's frame list alone changed",
       [&](Document& d) { test::story_mut(d, f.storyA).frames.push_back(f.frameB); });
  then("a page's margins", [](Document& d) { make_mut(d.spreads[1]).pages[0].margins.top = 72; });
  then("a page before the frames", [](Document& d) {
    Spread extra = *d.spreads[0];
    extra.items.clear();
    d.spreads.insert(d.spreads.begin(), share(std::move(extra)));
  });
  // clang-format on
  Fixture other;  // the same ids, other objects
  item_by_id_mut(other.doc, other.wrapItem)->xf = Affine::translate(0, 40);
  docs.emplace_back("another document", other.doc);
  docs.push_back(docs[2]);

  ComposeCache cache;
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, doc] : docs) {
      for (const Id story : {f.storyA, f.storyB}) {
        const Shared<Story> s = story_by_id(doc, story);
        if (!s) continue;
        const ComposeKey fresh = compose_cache_key(doc, s);
        const ComposeKey cached = compose_cache_key(doc, s, &cache);
        EXPECT_EQ(cached.words, fresh.words) << name << " story " << story << " round " << round;
        EXPECT_EQ(cached.items, fresh.items) << name;
        EXPECT_EQ(cached.chainEnd, fresh.chainEnd) << name;
      }
    }
  }
}

TEST(ComposeCache, AVariableMarkerTypedOrDeletedChangesWhatTheKeyReads) {
  // Whether the text holds a marker is remembered per story object: an
  // edit makes a new one, so the variables' values count from the edit on.
  Fixture f;
  f.doc.textVariables.push_back(TextVariable{"Edition", VarCustom{"first"}, "", ""});
  const std::string marker = marker_text(0xE100 + static_cast<char32_t>(f.doc.textVariables.size() - 1));
  ComposeCache cache;
  const auto set_value = [](Document& d, const char* value) {
    std::get<VarCustom>(d.textVariables.back().kind).text = value;
  };
  Document doc = f.doc;
  auto composed = compose_story_cached(cache, doc, f.storyA);
  set_value(doc, "second");
  EXPECT_TRUE(same(compose_story_cached(cache, doc, f.storyA), composed)) << "no marker yet";

  story_insert_text(test::story_mut(doc, f.storyA), 0, marker);
  composed = compose_story_cached(cache, doc, f.storyA);
  EXPECT_TRUE(same(compose_story_cached(cache, doc, f.storyA), composed));
  set_value(doc, "third");
  const auto with_marker = compose_story_cached(cache, doc, f.storyA);
  EXPECT_FALSE(same(with_marker, composed)) << "a marker typed";
  EXPECT_TRUE(cache.holds_variable_marker(story_by_id(doc, f.storyA)));
  const auto labelled = compose_story_cached(cache, doc, f.storyA, "1");
  set_value(doc, "fourth");
  EXPECT_FALSE(same(compose_story_cached(cache, doc, f.storyA, "1"), labelled)) << "a page's own entry";

  story_delete_range(test::story_mut(doc, f.storyA), 0, marker.size());
  composed = compose_story_cached(cache, doc, f.storyA);
  set_value(doc, "fifth");
  EXPECT_TRUE(same(compose_story_cached(cache, doc, f.storyA), composed)) << "the marker deleted";
  EXPECT_FALSE(cache.holds_variable_marker(story_by_id(doc, f.storyA)));
}

TEST(ComposeCache, ContextsThatNeedEachOtherStillCompose) {
  // H shows a running header of "Heading" paragraphs and holds a text
  // anchor; S has a "Heading" paragraph and refers to that anchor. Building
  // the header index composes S, which needs the anchor pages, whose
  // building composes H, which needs the header index again.
  Document doc = pages_doc(2);
  const auto [frame_h, h] = add_frame(doc, 0, {36, 36, 336, 336}, "Header ");
  const auto [frame_s, s] = add_frame(doc, 1, {36, 36, 336, 336}, "Title\nSee ");
  doc.textVariables.push_back(
      TextVariable{"Running", VarRunningHeader{"Heading", RunningHeaderUse::FirstOnPage, false}, "", ""});
  const char32_t variable = 0xE100 + static_cast<char32_t>(doc.textVariables.size() - 1);
  Story& hs = test::story_mut(doc, h);
  story_insert_text(hs, hs.text.size(), marker_text(variable));
  const Id anchor = story_insert_text_anchor(hs, 0, "top");
  Story& ss = test::story_mut(doc, s);
  ss.paras.mut()[0].style = "Heading";
  story_insert_xref(ss, ss.text.size(), CrossRef{anchor, "Page Number"});

  ComposeCache cache;
  const auto composed_h = compose_story_cached(cache, doc, h);
  EXPECT_FALSE(composed_h->frames.empty());
  EXPECT_TRUE(same(compose_story_cached(cache, doc, h), composed_h));
  const auto composed_s = compose_story_cached(cache, doc, s);
  EXPECT_TRUE(same(compose_story_cached(cache, doc, s), composed_s));
  EXPECT_NE(cached_var_context(cache, doc), nullptr);
  EXPECT_NE(cached_anchor_page_map(cache, doc), nullptr);
}

TEST(SipHash13, EqualInputsEqualDigestsHoweverFed) {
  SipHasher13 a, b, c;
  a.text("hello, composition cache");
  b.text("hello, ");
  b.text("composition cache");
  c.text("hello, composition cachf");
  EXPECT_EQ(a.finish(), b.finish());
  EXPECT_NE(a.finish(), c.finish());
  SipHasher13 w1, w2;
  w1.word(0x0102030405060708ULL);
  const unsigned char le[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  w2.bytes(le, 8);
  EXPECT_EQ(w1.finish(), w2.finish());
}

}  // namespace
}  // namespace pm
