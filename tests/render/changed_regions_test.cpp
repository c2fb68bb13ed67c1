#include "render/changed_regions.h"

#include <set>
#include <string>
#include <utility>

#include "compose/story_doc_fixtures.h"
#include "doc/long_doc.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "render/render_fixtures.h"

namespace pm::test {
namespace {

TEST(ChangedRegions, SameSnapshotGivesNothing) {
  const auto doc = share(probe_doc());
  const auto r = changed_regions(doc, doc, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->empty());
}

TEST(ChangedRegions, MovedItemGivesOldAndNewBoxesWithMargin) {
  Document base = probe_doc();
  Item it = rect_item(base, {10, 10, 30, 30});
  it.stroke = default_stroke();  // 1 pt: margin 3
  const Id id = add_item(base, it);
  const auto before = share(Document(base));
  Document moved = *before;
  item_by_id_mut(moved, id)->xf = Affine::translate(40, 0);
  const auto r = changed_regions(before, share(std::move(moved)), nullptr);
  ASSERT_TRUE(r.has_value());
  std::vector<ChangedRegion> want{{0, 0, 7, 7, 33, 33}, {0, 0, 47, 7, 73, 33}};
  auto sorted = *r;
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.x0 < b.x0; });
  EXPECT_EQ(sorted, want);
}

// A paragraph that gains a line moves the text of every later page: a view
// that shows only the first page gets the regions of that page alone, the
// same ones a view of every page gets there, and the story is composed
// only through the pages it shows until the whole composition follows.
TEST(ChangedRegions, FramesTheViewDoesNotShowGiveNoRegion) {
  Document doc = pages_doc(8);
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += i ? "\n" : "";
    for (int w = 0; w < 30 + (i * 7) % 23; ++w) text += w ? " word" : "word";
  }
  const auto [frames, story] = threaded_frames(doc, 8, {36, 36, 336, 336}, text);
  ComposeCache cache;
  const auto before = share(Document(doc));
  (void)compose_story_cached(cache, *before, story);
  Document edited = *before;
  story_insert_text(story_mut(edited, story), 3, "more words to make the first paragraph a line longer ");
  const auto after = share(std::move(edited));

  std::set<std::uint64_t> asked;
  const auto first_page = changed_regions(before, after, &cache, [&](const ChangedRegion& r) {
    asked.insert(r.index);
    return r.index == 0;
  });
  EXPECT_TRUE(compose_story_shown(cache, *after, story)->stoppedAfter);
  const Shared<ComposedStory> now = compose_story_cached(cache, *after, story);
  ASSERT_FALSE(now->overset);
  const auto all = changed_regions(before, after, &cache);
  ASSERT_TRUE(all && first_page);
  std::set<std::uint64_t> spreads;
  std::vector<ChangedRegion> on_first;
  for (const ChangedRegion& r : *all) {
    spreads.insert(r.index);
    if (r.index == 0) on_first.push_back(r);
  }
  EXPECT_GT(spreads.size(), 5u);
  EXPECT_TRUE(std::includes(asked.begin(), asked.end(), spreads.begin(), spreads.end()));
  EXPECT_EQ(*first_page, on_first);
  EXPECT_FALSE(on_first.empty());
}

// A story whose text depends on its page (a text variable, a cross-reference,
// the table of contents) repaints everything when any story changes. After
// each key that is worked out from the stories the key changed: a key that
// brings one in, or one typed while one is there, still repaints all.
TEST(ChangedRegions, AStoryThatDependsOnItsPageRepaintsEverythingAfterEachKey) {
  Document doc = pages_doc(2);
  const Id a = threaded_frames(doc, 1, {36, 36, 336, 136}, "alpha").second;
  const Id b = threaded_frames(doc, 1, {36, 236, 336, 336}, "beta").second;
  Shared<Document> now = share(std::move(doc));
  const auto key = [&](Id story, std::size_t at, std::string_view text, bool toc = false) {
    Document next = *now;
    if (text.empty())
      story_delete_range(story_mut(next, story), at, at + 3);  // the marker's three bytes
    else
      story_insert_text(story_mut(next, story), at, text);
    if (toc) next.toc = Toc{a, "Contents", {}, true};
    const Shared<Document> before = std::exchange(now, share(std::move(next)));
    return changed_regions(before, now, nullptr).has_value();
  };
  const std::string variable = marker_text(kMarkFirstVariable);
  EXPECT_TRUE(key(a, 0, "x"));
  EXPECT_TRUE(key(a, 0, "x"));
  EXPECT_FALSE(key(b, 0, variable));  // brings one in
  EXPECT_FALSE(key(a, 0, "x"));       // in another story, while it is there
  EXPECT_FALSE(key(a, 0, "x"));
  EXPECT_TRUE(key(b, 0, ""));  // takes it out
  EXPECT_TRUE(key(a, 0, "x"));
  EXPECT_FALSE(key(b, 0, "x", true));  // `a` becomes the table of contents
  EXPECT_FALSE(key(b, 0, "x"));
}

TEST(ChangedRegions, EverythingCases) {
  const auto before = share(probe_doc());
  Document swatch = *before;
  Swatch s;
  s.name = "New";
  s.value = SwatchColor{Rgb{0.5f, 0.5f, 0.5f}, ColorType::Process};
  swatch.swatches.push_back(s);
  EXPECT_FALSE(changed_regions(before, share(std::move(swatch)), nullptr).has_value());

  Document shadow = *before;
  Item it = rect_item(shadow, {10, 10, 30, 30});
  it.effects.dropShadow.on = true;
  add_item(shadow, it);
  EXPECT_FALSE(changed_regions(before, share(std::move(shadow)), nullptr).has_value());

  Document layer = *before;
  layer.layers.front().name = "Renamed";
  EXPECT_FALSE(changed_regions(before, share(std::move(layer)), nullptr).has_value());
}

TEST(ChangedRegions, ItemMargins) {
  struct Case {
    double weight;
    bool arrow;
    double margin;
  };
  for (const Case c : {Case{1, false, 3}, Case{1, true, 7.5}, Case{0.2, true, 4.75}}) {
    Document doc = probe_doc();
    Item it = rect_item(doc, {10, 10, 30, 30});
    it.stroke = default_stroke();
    it.stroke.weight = c.weight;
    if (c.arrow) it.stroke.end = Arrowhead::Triangle;
    const auto r = item_change_region(it);
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->x0, 10 - c.margin);
    EXPECT_DOUBLE_EQ(r->y1, 30 + c.margin);
  }
}

}  // namespace
}  // namespace pm::test
