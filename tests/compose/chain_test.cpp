#include "compose/chain.h"

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "compose/story_doc_fixtures.h"
#include "compose/text_context.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_pages.h"
#include "doc/section.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using test::add_frame;
using test::body_format;
using test::frame_options;
using test::numbered_lines;
using test::pages_doc;
using test::threaded_frames;

// A wrapping rectangle on spread 0, on `layer` (0: the document's first).
Id add_wrap_item(Document& doc, Rect r, WrapMode mode, std::array<double, 4> offsets = {}, Id layer = 0) {
  Item item;
  item.id = ++doc.nextId;
  item.layer = layer ? layer : doc.layers.front().id;
  item.path = rect_path(r);
  item.wrap.mode = mode;
  item.wrap.offsets = offsets;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, item).has_value());
  return item.id;
}

TEST(FrameChain, ContentRectIsTheFrameLessItsInsets) {
  struct Case {
    const char* name;
    std::array<double, 4> inset;  // top, left, bottom, right
    Rect expected;
  };
  const Case cases[] = {
      {"no insets", {0, 0, 0, 0}, {100, 100, 300, 200}},
      {"insets", {5, 10, 15, 20}, {110, 105, 280, 185}},
      {"insets larger than the frame", {80, 150, 80, 150}, {250, 180, 250, 180}},
  };
  for (const Case& c : cases) {
    Document doc = pages_doc(1);
    const auto [frame, story] = add_frame(doc, 0, {100, 100, 300, 200}, "Text");
    frame_options(doc, frame).inset = c.inset;
    const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
    ASSERT_EQ(slots.size(), 1u) << c.name;
    EXPECT_EQ(slots[0].contentRect, c.expected) << c.name;
    EXPECT_GE(slots[0].contentRect.width(), 0) << c.name;
    EXPECT_GE(slots[0].contentRect.height(), 0) << c.name;
    EXPECT_EQ(slots[0].frameId, frame) << c.name;
  }
}

TEST(FrameChain, MissingAndNonTextFramesAreLeftOut) {
  Document doc = pages_doc(2);
  const auto [frames, story] = threaded_frames(doc, 2, {36, 36, 300, 300}, "Text");
  Item graphic;
  graphic.id = ++doc.nextId;
  graphic.layer = doc.layers.front().id;
  graphic.path = rect_path({0, 0, 10, 10});
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, graphic).has_value());
  test::story_mut(doc, story).frames = {frames[0], 999999, graphic.id, frames[1]};

  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].frameId, frames[0]);
  EXPECT_EQ(slots[1].frameId, frames[1]);
  EXPECT_TRUE(collect_story_frames(doc, 424242).empty());

  const ComposedStory composed = compose_story(doc, story, {});
  ASSERT_EQ(composed.frames.size(), 2u);
  EXPECT_EQ(composed.frames[1].frameId, frames[1]);
}

TEST(FrameChain, WrapObstaclesOfOtherItemsOnTheSpread) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {36, 36, 500, 800}, "Text");
  Layer hidden{++doc.nextId, "Hidden", {0, 0, 0}, false};
  doc.layers.push_back(hidden);
  add_wrap_item(doc, {100, 100, 200, 150}, WrapMode::BoundingBox, {6, 6, 6, 6});
  add_wrap_item(doc, {300, 300, 350, 350}, WrapMode::Contour);
  add_wrap_item(doc, {400, 400, 450, 450}, WrapMode::None);
  add_wrap_item(doc, {400, 500, 450, 550}, WrapMode::BoundingBox, {}, hidden.id);
  const Id hidden_item = add_wrap_item(doc, {400, 600, 450, 650}, WrapMode::JumpObject);
  item_by_id_mut(doc, hidden_item)->hidden = true;

  std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ASSERT_EQ(slots.size(), 1u);
  const std::vector<WrapObstacle> expected{{94, 94, 206, 156, WrapMode::BoundingBox},
                                           {300, 300, 350, 350, WrapMode::Contour}};
  EXPECT_EQ(slots[0].obstacles, expected);

  frame_options(doc, frame).ignoreWrap = true;
  slots = collect_story_frames(doc, story);
  EXPECT_TRUE(slots[0].obstacles.empty());
}

TEST(FrameChain, PageLabelSideAndBoxes) {
  NewDocumentOptions o;
  o.width = 400;
  o.height = 600;
  o.pages = 3;
  o.facingPages = true;
  o.margins = {10, 20, 30, 40};  // top, bottom, inside, outside
  Document doc = document_new(o);
  ASSERT_GE(doc.spreads.size(), 2u);
  const Spread& spread = *doc.spreads[1];
  ASSERT_EQ(spread.pages.size(), 2u);
  const Page& left = spread.pages[0];
  ASSERT_EQ(left.side, PageSide::Left);
  // Straddles both pages, centre on the left one.
  const auto [frame, story] = add_frame(doc, 1, {left.x + 100, 50, left.x + 500, 150}, "Text");

  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ASSERT_EQ(slots.size(), 1u);
  const FrameSlot& s = slots[0];
  EXPECT_EQ(s.pageKey, std::optional<std::uint64_t>(1));
  EXPECT_EQ(s.pageLabel, std::optional<std::string>("2"));
  EXPECT_TRUE(s.leftHandPage);
  EXPECT_TRUE(s.onPage);
  EXPECT_EQ(s.pageBox, (Rect{left.x, 0, left.x + 400, 600}));
  // A left page: outside margin on the left.
  EXPECT_EQ(s.marginBox, (Rect{left.x + 40, 10, left.x + 400 - 30, 600 - 20}));
}

TEST(FrameChain, APassWorksOutPagesOnceAndOnlyForItsDocument) {
  // Under a pass the chains read as without one, and a document other than
  // the pass's (here a copy with a page put in front) keeps its own pages.
  Document doc = pages_doc(5);
  std::vector<Id> stories;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    stories.push_back(
        add_frame(doc, s, {doc.spreads[s]->pages.back().x + 10, 10, doc.spreads[s]->pages.back().x + 90, 90},
                  "Text")
            .second);
  Document moved = doc;
  ASSERT_TRUE(insert_pages(moved, std::nullopt, 1, std::nullopt));
  const auto labels = [&](const Document& d) {
    std::vector<std::optional<std::string>> out;
    for (Id story : stories)
      for (const FrameSlot& slot : collect_story_frames(d, story)) out.push_back(slot.pageLabel);
    return out;
  };
  const auto keys = [&](const Document& d, ComposeCache& cache) {
    std::vector<std::vector<std::uint64_t>> out;
    for (Id story : stories) out.push_back(compose_cache_key(d, story_by_id(d, story), &cache).words);
    return out;
  };
  ComposeCache plain_cache, pass_cache;
  const auto doc_labels = labels(doc), moved_labels = labels(moved);
  const auto doc_keys = keys(doc, plain_cache), moved_keys = keys(moved, plain_cache);
  ASSERT_NE(doc_labels, moved_labels);
  {
    const DocumentPass pass(doc);
    EXPECT_EQ(labels(doc), doc_labels);
    EXPECT_EQ(keys(doc, pass_cache), doc_keys);
    EXPECT_EQ(labels(moved), moved_labels);
    EXPECT_EQ(keys(moved, pass_cache), moved_keys);
    const DocumentPass inner(moved);
    EXPECT_EQ(labels(moved), moved_labels);
    EXPECT_EQ(labels(doc), doc_labels);
  }
  EXPECT_EQ(DocumentPass::current(doc), nullptr);
}

TEST(FrameChain, APassGivesTheEndnoteNumbersFingerprintAndPagesOfNoPass) {
  // A story a page, made from the last page to the first so that the
  // reading order is not the order of the ids; the story on page p holds
  // p + 1 endnotes. What the pass works out once for all stories reads as
  // without it, and a document other than the pass's keeps its own.
  Document doc = pages_doc(4);
  doc.endnoteOptions.startAt = 3;
  std::vector<Id> stories(doc.spreads.size());
  const std::string endnote = marker_text(kMarkEndnote);
  for (std::size_t s = doc.spreads.size(); s-- > 0;) {
    const double x = doc.spreads[s]->pages.back().x;
    stories[s] = add_frame(doc, s, {x + 10, 10, x + 190, 190}, "Text").second;
    std::string notes;
    for (std::size_t k = 0; k <= s; ++k) notes += endnote;
    story_insert_text(*story_by_id_mut(doc, stories[s]), 0, notes);
  }
  Document moved = doc;
  ASSERT_TRUE(insert_pages(moved, std::nullopt, 1, std::nullopt));
  struct Seen {
    std::vector<std::uint64_t> bases;
    std::vector<std::optional<TextPagePosition>> places;
    std::uint64_t fingerprint = 0;
    bool operator==(const Seen&) const = default;
  };
  const auto seen = [&](const Document& d) {
    Seen out;
    for (Id story : stories) {
      out.bases.push_back(endnote_number_base(d, story));
      out.places.push_back(locate_text_on_page(d, compose_story(d, story, ComposeOptions{}), 0));
    }
    out.fingerprint = document_fingerprint(d);
    return out;
  };
  const Seen plain = seen(doc), plain_moved = seen(moved);
  EXPECT_EQ(plain.bases, (std::vector<std::uint64_t>{3, 4, 6, 9}));
  ASSERT_TRUE(plain.places[2].has_value());
  EXPECT_EQ(plain.places[2]->page, 2u);
  EXPECT_EQ(endnote_number_base(doc, 999), 13u);  // a story the document lacks counts after all
  {
    const DocumentPass pass(doc);
    EXPECT_EQ(seen(doc), plain);
    EXPECT_EQ(seen(doc), plain);  // asked again, from what the pass kept
    EXPECT_EQ(seen(moved), plain_moved);
    EXPECT_EQ(endnote_number_base(doc, 999), 13u);
  }
}

TEST(FrameChain, FrameOnAParentSpreadShowsThePrefix) {
  Document doc = pages_doc(1);
  const auto r =
      new_text_frame(doc, SpreadList::Parent, 0, {0, 0, 100, 100}, std::nullopt, "x", body_format());
  ASSERT_TRUE(r.has_value());
  std::vector<FrameSlot> slots = collect_story_frames(doc, r->second);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].pageLabel, std::optional<std::string>(doc.parents[0]->parent->prefix));
  EXPECT_FALSE(slots[0].pageKey.has_value());
  EXPECT_FALSE(slots[0].onPage);

  make_mut(doc.parents[0]).parent.reset();
  slots = collect_story_frames(doc, r->second);
  EXPECT_EQ(slots[0].pageLabel, std::optional<std::string>("A"));
}

TEST(FrameChain, BaselineGridIsFrameRelative) {
  Document doc = pages_doc(1);
  doc.settings.baselineGrid.start = 36;
  doc.settings.baselineGrid.increment = 12;
  const auto [frame, story] = add_frame(doc, 0, {0, 0, 100, 100}, "x");
  item_by_id_mut(doc, frame)->xf = Affine::translate(50, 100);
  EXPECT_EQ(collect_story_frames(doc, story)[0].grid, (std::pair<double, double>{-64, 12}));
  frame_options(doc, frame).baselineGrid = std::pair<double, double>{10, 0};
  EXPECT_FALSE(collect_story_frames(doc, story)[0].grid.has_value());
}

TEST(FrameChain, VerticalStoryTurnsTheFrame) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {100, 200, 300, 260}, "x");
  test::story_mut(doc, story).vertical = true;
  add_wrap_item(doc, {250, 210, 270, 220}, WrapMode::BoundingBox);
  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_TRUE(slots[0].vertical);
  EXPECT_EQ(slots[0].contentRect, (Rect{0, 0, 60, 200}));
  EXPECT_FALSE(slots[0].grid.has_value());
  // (x, y) -> (y - 200, 300 - x)
  ASSERT_EQ(slots[0].obstacles.size(), 1u);
  EXPECT_EQ(slots[0].obstacles[0], (WrapObstacle{10, 30, 20, 50, WrapMode::BoundingBox}));
}

TEST(FrameChain, TypeOnAPathMeasuresThePath) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {0, 0, 300, 50}, "ab");
  Item* item = item_by_id_mut(doc, frame);
  item->path = line_path({0, 0}, {300, 0});
  TextFrameOptions& o = std::get<TextFrame>(item->content).options;
  o.path = PathType{20, false, PathAlign::Baseline};
  o.columns = 3;
  o.inset = {5, 5, 5, 5};
  Story& s = test::story_mut(doc, story);
  s.chars = {CharRun{1, {}}, CharRun{1, {}}};
  s.chars.mut()[1].format.over.size = 24.0;

  const std::vector<FrameSlot> slots = collect_story_frames(doc, story);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_NEAR(slots[0].contentRect.x1, 280, 1e-6);
  EXPECT_NEAR(slots[0].contentRect.y1, 38.4, 1e-9);
  EXPECT_EQ(slots[0].options.columns, 1u);
  EXPECT_EQ(slots[0].options.inset, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(slots[0].options.path.has_value());
}

// --- the composition entry ---------------------------------------------------

TEST(ComposeStory, ThreeThreadedTwoColumnFramesOversetAtTheFirstLineLeft) {
  // 100 pt columns hold 8 lines of 10 pt type on 12 pt (first baseline at
  // the ascent, then one leading each): 3 frames × 2 columns × 8 lines.
  Document doc = pages_doc(3);
  const auto [frames, story] = threaded_frames(doc, 3, {36, 36, 336, 136}, numbered_lines(60), 2);
  const ComposedStory composed = compose_story(doc, story, {});
  ASSERT_EQ(composed.frames.size(), 3u);
  ASSERT_TRUE(composed.overset.has_value());
  EXPECT_EQ(*composed.overset, 48u * 9);
  for (std::size_t f = 0; f < 3; ++f) {
    const ComposedFrame& frame = composed.frames[f];
    EXPECT_EQ(frame.frameId, frames[f]);
    ASSERT_EQ(frame.lines.size(), 16u) << f;
    EXPECT_EQ(frame.columns.size(), 2u);
    EXPECT_EQ(frame.lines[7].column, 0u);
    EXPECT_EQ(frame.lines[8].column, 1u);
    EXPECT_EQ(frame.textStart, f * 16 * 9);
    EXPECT_EQ(frame.textEnd, (f + 1) * 16 * 9 - 1);  // the line feed belongs to no line
  }
  EXPECT_EQ(composed.storyId, story);
  EXPECT_EQ(composed.textLength, 60u * 9 - 1);
}

TEST(ComposeStory, EmptyStoryGivesOneEmptyLine) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {36, 36, 336, 136}, "");
  const ComposedStory composed = compose_story(doc, story, {});
  EXPECT_FALSE(composed.overset.has_value());
  ASSERT_EQ(composed.frames.size(), 1u);
  ASSERT_EQ(composed.frames[0].lines.size(), 1u);
  const ComposedLine& line = composed.frames[0].lines[0];
  EXPECT_EQ(line.textStart, 0u);
  EXPECT_EQ(line.textEnd, 0u);
  EXPECT_TRUE(line.clusters.empty());
  EXPECT_GT(line.ascent, 0);
  EXPECT_NEAR(line.baseline, 36 + line.ascent, 1e-9);
  EXPECT_EQ(line.leading, 12);
  EXPECT_TRUE(line.firstLine);
  EXPECT_TRUE(line.endsHere);
}

TEST(ComposeStory, WithoutFramesEverythingIsOverset) {
  for (const char* text : {"", "Some text"}) {
    Document doc = pages_doc(1);
    const auto [frame, story] = add_frame(doc, 0, {36, 36, 336, 136}, text);
    test::story_mut(doc, story).frames.clear();
    const ComposedStory composed = compose_story(doc, story, {});
    EXPECT_TRUE(composed.frames.empty());
    EXPECT_EQ(composed.overset, std::optional<std::uint64_t>(0)) << text;
  }
}

TEST(ComposeStory, OversizedInsetsLeaveNoRoom) {
  Document doc = pages_doc(1);
  const auto [frame, story] = add_frame(doc, 0, {36, 36, 336, 136}, "Text");
  frame_options(doc, frame).inset = {60, 0, 60, 0};
  const ComposedStory composed = compose_story(doc, story, {});
  ASSERT_EQ(composed.frames.size(), 1u);
  EXPECT_TRUE(composed.frames[0].lines.empty());
  EXPECT_EQ(composed.overset, std::optional<std::uint64_t>(0));
}

TEST(ComposeStory, UnknownStoryIsEmpty) {
  Document doc = pages_doc(1);
  const ComposedStory composed = compose_story(doc, 777, {});
  EXPECT_EQ(composed.storyId, 777u);
  EXPECT_FALSE(composed.overset.has_value());
  EXPECT_TRUE(composed.frames.empty());
  EXPECT_TRUE(composed.runStyles.empty());
  EXPECT_EQ(composed.revision, 0u);
  EXPECT_EQ(composed.textLength, 0u);
}

}  // namespace
}  // namespace pm
