// Placing the caret from a point, moving it, selecting, dragging text, and
// the story commands.

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "compose/queries.h"
#include "compose/story_doc_fixtures.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/validate.h"
#include "doc/text/story_edit.h"
#include "engine/cmd/text/story.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

struct TextCaret : ::testing::Test {
  test::TextDoc t = test::text_document("hello world\nsecond para");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  std::string frame = std::to_string(t.frame);
  std::string story = std::to_string(t.story);

  void caret(std::size_t anchor, std::size_t focus) {
    engine.active_slot()->selection = Selection{};
    engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), anchor, focus};
  }
  const TextSelection& sel() { return *engine.active_slot()->selection.text; }
  // The spread point just above the baseline where a caret at `offset` stands.
  std::string point_at(std::size_t offset) {
    const Document& doc = *engine.active_slot()->document;
    auto composed = compose_story_cached(*engine.cache, doc, t.story);
    const auto c = caret_position(*composed, offset);
    EXPECT_TRUE(c.has_value());
    const Point p =
        text_frame_content_box(doc, *item_by_id(doc, t.frame)).apply({c->x + 0.5, c->baseline - 2});
    return R"({"frame": )" + frame + R"(, "point": [)" + std::to_string(p.x) + ", " + std::to_string(p.y) +
           "]}";
  }
};

TEST_F(TextCaret, PlacingExtendingAndDraggingFromPoints) {
  EXPECT_EQ(run(engine, "text.placeCaret", point_at(2)), R"({"cell":null,"pos":2,"story":)" + story + "}");
  EXPECT_EQ(sel().frame, t.frame);
  EXPECT_EQ(run(engine, "text.extendTo", point_at(14)), R"({"cell":null,"pos":14,"story":)" + story + "}");
  EXPECT_EQ(sel().anchor, 2u);
  // A press inside the selection arms a drag and keeps the selection.
  EXPECT_EQ(run(engine, "text.placeCaret", point_at(5)), R"({"dragging":true,"story":)" + story + "}");
  EXPECT_EQ(run(engine, "text.extendTo", point_at(20)), R"({"dragging":true,"story":)" + story + "}");
  EXPECT_EQ(sel().focus, 14u);
  // Released after moving: "llo world\nse" goes to the end.
  std::string drop = point_at(23);
  drop.back() = ',';
  EXPECT_EQ(run(engine, "text.release", drop + R"( "moved": true})"), R"({"at":11,"moved":12})");
  EXPECT_EQ(test::story_of(engine, t.story).text, "hecond parallo world\nse");
  EXPECT_EQ(sel().anchor, 11u);
  EXPECT_EQ(sel().focus, 23u);
  EXPECT_EQ(run(engine, "text.release", point_at(1)), "null");  // no press armed
  EXPECT_EQ(run(engine, "text.placeCaret", R"({"point": [1, 1]})"),
            "invalid parameters for `text.placeCaret`: missing frame");
  EXPECT_EQ(run(engine, "text.placeCaret", R"({"frame": 424242})"),
            "invalid parameters for `text.placeCaret`: not a text frame");
}

TEST_F(TextCaret, SelectWordAndExitToFrame) {
  EXPECT_EQ(run(engine, "text.selectWord", point_at(8)), "null");
  EXPECT_EQ(sel().anchor, 6u);
  EXPECT_EQ(sel().focus, 11u);
  EXPECT_EQ(run(engine, "text.exitToFrame"), "null");
  EXPECT_FALSE(engine.active_slot()->selection.text);
  EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{t.frame});
}

TEST_F(TextCaret, MoveTable) {
  const struct {
    std::size_t anchor, focus;
    const char* args;
    std::size_t new_anchor, new_focus;
  } cases[] = {
      {3, 3, R"({"dir": "right"})", 4, 4},
      {3, 3, "{}", 4, 4},
      {2, 5, R"({"dir": "right"})", 5, 5},
      {5, 2, R"({"dir": "left"})", 2, 2},
      {3, 4, R"({"dir": "right", "extend": true})", 3, 5},
      {2, 2, R"({"dir": "right", "word": true})", 5, 5},
      {5, 5, R"({"dir": "right", "word": true})", 11, 11},
      {9, 9, R"({"dir": "left", "word": true})", 6, 6},
      {14, 14, R"({"dir": "lineStart"})", 12, 12},
      {3, 3, R"({"dir": "lineEnd"})", 11, 11},
      {14, 14, R"({"dir": "storyEnd", "extend": true})", 14, 23},
      {14, 14, R"({"dir": "storyStart"})", 0, 0},
      {20, 20, R"({"dir": "down"})", 20, 20},
      {2, 2, R"({"dir": "up"})", 2, 2},
      {0, 0, R"({"dir": "left"})", 0, 0},
  };
  for (const auto& c : cases) {
    caret(c.anchor, c.focus);
    EXPECT_EQ(run(engine, "text.move", c.args), R"({"pos":)" + std::to_string(c.new_focus) + "}") << c.args;
    EXPECT_EQ(sel().anchor, c.new_anchor) << c.args;
  }
  caret(15, 15);
  run(engine, "text.move", R"({"dir": "up"})");
  EXPECT_LT(sel().focus, 12u);
  caret(1, 1);
  run(engine, "text.move", R"({"dir": "down"})");
  EXPECT_GT(sel().focus, 11u);
  EXPECT_EQ(run(engine, "text.move", R"({"dir": "sideways"})"),
            "invalid parameters for `text.move`: unknown dir `sideways`");
}

// Right after a key that moves every later page only the frames in view are
// composed, and the rest is finished off the thread: caret moves and clicks
// among those frames give what they give on the whole story, and those past
// them wait for it.
TEST(TextCaretInALongStory, RightAfterAPageMovingKeyMovesAsOnTheWholeStory) {
  Document doc = test::pages_doc(8);
  const auto [frames, story] = test::threaded_frames(doc, 8, {36, 36, 336, 336}, test::word_paragraphs());
  Engine engine = test::engine_with(test::text_command_table(), doc);
  (void)compose_story_cached(*engine.cache, *engine.active_slot()->document, story);
  std::string words;
  for (int i = 0; i < 3; ++i) words += "more words that make the first paragraph longer ";
  story_insert_text(test::story_mut(doc, story), 3, words);
  engine.active_slot()->document = share(Document(doc));
  const Shared<ComposedStory> part = compose_story_through(*engine.cache, doc, story, 1);
  ASSERT_TRUE(part->stoppedAfter);
  const std::size_t last = *part->stoppedAfter;
  ASSERT_LT(last + 2, part->frames.size());

  Engine whole = test::engine_with(test::text_command_table(), doc);
  const Shared<ComposedStory> all = compose_story_cached(*whole.cache, doc, story);
  // From the first line and the last line of each frame up to two past
  // the part's: every way the caret moves.
  std::vector<std::uint64_t> offsets;
  for (std::size_t f = 0; f <= last + 2; ++f) {
    offsets.push_back(all->frames[f].lines.front().textStart + 4);
    offsets.push_back(all->frames[f].lines.back().textStart + 2);
  }
  const char* moves[] = {R"({"dir": "down"})",
                         R"({"dir": "up"})",
                         R"({"dir": "left"})",
                         R"({"dir": "right"})",
                         R"({"dir": "lineStart"})",
                         R"({"dir": "lineEnd"})",
                         R"({"dir": "down", "extend": true})"};
  const auto place = [&](Engine& e, std::uint64_t at) {
    e.active_slot()->selection = Selection{};
    e.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(story), at, at};
  };
  for (const std::uint64_t at : offsets)
    for (const char* move : moves) {
      place(engine, at);
      place(whole, at);
      EXPECT_EQ(test::run(engine, "text.move", move), test::run(whole, "text.move", move))
          << move << " from " << at;
    }
  // A click on a line of a frame in the part, and of one past it.
  for (const std::size_t f : {std::size_t{1}, last + 2}) {
    const ComposedLine& line = all->frames[f].lines[3];
    const Point p =
        text_frame_content_box(doc, *item_by_id(doc, frames[f])).apply({line.leftX + 20, line.baseline - 2});
    const std::string click = R"({"frame": )" + std::to_string(frames[f]) + R"(, "point": [)" +
                              std::to_string(p.x) + ", " + std::to_string(p.y) + "]}";
    place(engine, 0);
    place(whole, 0);
    EXPECT_EQ(test::run(engine, "text.placeCaret", click), test::run(whole, "text.placeCaret", click)) << f;
  }
}

// Keys come faster than frames are drawn: the view composed an earlier
// state (and the background finish may still be at work), yet a caret key
// moves from the line the caret is on now.
TEST(TextCaretInALongStory, CaretKeysRightAfterKeysQueuedAheadOfTheFramesMoveAsAfterWaiting) {
  Document doc = test::pages_doc(8);
  const auto [frames, story] = test::threaded_frames(doc, 8, {36, 36, 336, 336}, test::word_paragraphs());
  Engine engine = test::engine_with(test::text_command_table(), doc);
  const auto composed_now = [&] {
    return compose_story_cached(*engine.cache, *engine.active_slot()->document, story);
  };
  // The caret in the middle of a line of the second frame.
  const std::uint64_t start = composed_now()->frames[1].lines[5].textStart + 6;
  engine.active_slot()->selection = Selection{};
  engine.active_slot()->selection.text = TextSelection{frames[1], text_ref_story(story), start, start};
  // The view composes through the frames it shows; its render, a few keys
  // behind, through two more.
  std::vector<Shared<Document>> states{engine.active_slot()->document};
  const auto draw = [&] {
    (void)compose_story_through(*engine.cache, *engine.active_slot()->document, story, 2);
    const Shared<Document>& rendered = states[states.size() > 5 ? states.size() - 5 : 0];
    (void)compose_story_through(*engine.cache, *rendered, story, 4);
  };
  draw();
  const std::string typed = "quick brown foxes jump over lazy dogs and keep on running ";
  const char* moves[] = {R"({"dir": "up"})", R"({"dir": "down"})", R"({"dir": "lineStart"})",
                         R"({"dir": "lineEnd"})"};
  for (int round = 0; round < 3; ++round) {
    // A frame drawn every seventh key only.
    for (std::size_t i = 0; i < typed.size(); ++i) {
      test::run(engine, "text.insert", R"({"text": ")" + typed.substr(i, 1) + R"("})");
      states.push_back(engine.active_slot()->document);
      if (i % 7 == 6) draw();
    }
    const Document now = *engine.active_slot()->document;
    const TextSelection caret = *engine.active_slot()->selection.text;
    Engine waited = test::engine_with(test::text_command_table(), now);
    (void)compose_story_cached(*waited.cache, now, story);
    for (const char* move : moves) {
      engine.active_slot()->selection.text = caret;
      waited.active_slot()->selection.text = caret;
      EXPECT_EQ(test::run(engine, "text.move", move), test::run(waited, "text.move", move))
          << move << " after round " << round;
    }
    engine.active_slot()->selection.text = caret;
  }
}

TEST_F(TextCaret, SelectClampsToCharacters) {
  run(engine, "story.setText", R"({"story": )" + story + R"(, "text": "a\u00e9b"})");
  EXPECT_EQ(run(engine, "text.select", R"({"story": )" + story + R"(, "anchor": 2, "focus": 99})"), "null");
  EXPECT_EQ(sel().anchor, 1u);
  EXPECT_EQ(sel().focus, 4u);
  EXPECT_FALSE(sel().frame);
  EXPECT_EQ(run(engine, "text.select", R"({"story": 4242})"),
            "invalid parameters for `text.select`: no such story");
}

TEST_F(TextCaret, StoryCommands) {
  EXPECT_EQ(run(engine, "story.get"), "invalid parameters for `story.get`: no story");
  caret(3, 3);
  const json::Value info = test::parse(run(engine, "story.get"));
  EXPECT_EQ(test::compact(info), R"({"direction":"leftToRight","frames":[)" + frame + R"(],"id":)" + story +
                                     R"(,"length":23,"lines":2,"overset":null,"paragraphs":2,)"
                                     R"("text":"hello world\nsecond para","vertical":false})");
  const struct {
    const char* args;
    const char* text;
  } cases[] = {
      {R"("start": 5, "end": 2, "text": "!"})", "hello! world\nsecond para"},
      {R"("start": 99, "text": "."})", "hello world\nsecond para."},
      {R"("start": 0, "end": 5, "text": "\u00e9\u00e9\u00e9"})", "\u00e9\u00e9\u00e9 world\nsecond para"},
      {R"("start": 6, "end": 6, "text": "x\ny"})", "hello x\nyworld\nsecond para"},
  };
  for (const auto& c : cases) {
    run(engine, "story.setText", R"({"story": )" + story + R"(, "text": "hello world\nsecond para"})");
    EXPECT_EQ(run(engine, "story.replaceRange", R"({"story": )" + story + ", " + c.args),
              R"({"length":)" + std::to_string(std::string_view(c.text).size()) + "}");
    EXPECT_EQ(test::story_of(engine, t.story).text, c.text);
  }
  EXPECT_EQ(test::story_of(engine, t.story).paras.size(), 3u);
  caret(10, 10);
  EXPECT_EQ(run(engine, "story.setText", R"({"story": )" + story + R"(, "text": "a\nb\nc"})"), "null");
  EXPECT_EQ(sel().focus, 5u);
  EXPECT_EQ(test::story_of(engine, t.story).paras.size(), 3u);
  EXPECT_EQ(run(engine, "story.setText", R"({"text": "x"})"),
            "invalid parameters for `story.setText`: missing story");
  EXPECT_EQ(run(engine, "story.setText", R"({"story": 4242})"), "no such story 4242");
  EXPECT_EQ(run(engine, "story.setDirection", R"({"direction": "up"})"),
            "invalid parameters for `story.setDirection`: unknown variant `up`, expected `leftToRight` or "
            "`rightToLeft`");
  EXPECT_EQ(run(engine, "story.setDirection", R"({"direction": "rightToLeft"})"), "null");
  EXPECT_EQ(test::story_of(engine, t.story).direction, TextDirection::RightToLeft);
  // A frame too small for its text reports where the overflow begins.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "word ";
  run(engine, "story.setText", R"({"story": )" + story + R"(, "text": ")" + many + R"("})");
  EXPECT_TRUE(
      test::parse(run(engine, "story.get", R"({"frame": )" + frame + "}")).find("overset")->is_number());
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// Replacing a text frame's content by id must not leave a story naming a
// frame that no longer shows it: the saved file would not validate.
TEST(TextFrameRelease, ReplacedFramesLeaveTheirThread) {
  test::TextDoc t = test::text_document("threaded text");
  const auto second =
      new_text_frame(t.doc, SpreadList::Doc, 0, {36, 400, 300, 600}, std::nullopt, "", para_format_default());
  ASSERT_TRUE(second.has_value() && thread_frames(t.doc, t.frame, second->first).has_value());
  const auto alone = new_text_frame(t.doc, SpreadList::Doc, 0, {36, 650, 300, 800}, std::nullopt, "solo",
                                    para_format_default());
  ASSERT_TRUE(alone.has_value());
  auto replace = [](Document& doc, Id id) { item_by_id_mut(doc, id)->content = Graphic{}; };

  Document unmended = t.doc;
  replace(unmended, t.frame);
  EXPECT_FALSE(validate_document(unmended).has_value());

  release_text_frame(t.doc, t.frame);
  replace(t.doc, t.frame);
  EXPECT_EQ(t.doc.stories.at(t.story)->frames, std::vector<Id>{second->first});
  release_text_frame(t.doc, alone->first);
  replace(t.doc, alone->first);
  EXPECT_FALSE(t.doc.stories.contains(alone->second));
  release_text_frame(t.doc, t.empty_frame);  // not a text frame: nothing to do
  EXPECT_TRUE(validate_document(t.doc).has_value()) << validate_document(t.doc).error().message;
}

}  // namespace
}  // namespace pm
