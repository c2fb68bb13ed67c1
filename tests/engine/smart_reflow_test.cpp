// Smart text reflow: after a document edit the pages follow the primary
// story, within the command's one undo step.

#include "engine/smart_reflow.h"

#include <gtest/gtest.h>

#include <string>

#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/file/text_place.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using test::obj;

struct Fixture {
  Engine engine;
  Id story = 0;
};

// One page with a small frame near its top holding `text`, the caret at the
// text's end; the story is primary unless told otherwise.
Fixture one_page(const std::string& text, bool primary = true) {
  Document doc = test::sample_document(1, 0);
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 100}, std::nullopt, text, para_format_default());
  EXPECT_TRUE(made.has_value());
  if (primary) doc.settings.primaryStory = made->second;
  Fixture f{test::engine_with(command_registry(), std::move(doc)), made->second};
  TextSelection caret;
  caret.frame = made->first;
  caret.ref.story = made->second;
  caret.anchor = caret.focus = text.size();
  f.engine.active_slot()->selection.text = caret;
  return f;
}

const Document& doc_of(const Engine& engine) { return *engine.active_slot()->document; }

std::string words(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += i % 12 == 11 ? "word\n" : "word ";
  return out;
}

std::string error_of(const CommandResult& r) { return r ? std::string("ok") : fmt_command_error(r.error()); }

TEST(SmartReflow, TypingPastTheFrameAddsPagesAndUndoTakesThemAway) {
  Fixture f = one_page("Start ");
  const std::size_t steps = f.engine.active_slot()->undo.size();
  auto typed = run_command(f.engine, "text.insert", obj({{"text", words(4'500)}}));
  ASSERT_TRUE(typed) << error_of(typed);
  const Document& doc = doc_of(f.engine);
  const std::size_t pages = document_page_count(doc);
  EXPECT_GT(pages, 1u);
  const Story& story = *story_by_id(doc, f.story);
  EXPECT_EQ(story.frames.size(), pages);
  EXPECT_FALSE(story_fit_state(doc, f.story).overset.has_value());
  // No blank page after the text.
  const ComposedStory composed = compose_story(doc, f.story, ComposeOptions{});
  ASSERT_FALSE(composed.frames.empty());
  EXPECT_EQ(composed.frames.back().frameId, story.frames.back());
  EXPECT_LT(composed.frames.back().textStart, composed.frames.back().textEnd);
  // The added pages are part of the typing's one undo step.
  EXPECT_EQ(f.engine.active_slot()->undo.size(), steps + 1);
  EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Type");
  ASSERT_TRUE(run_command(f.engine, "edit.undo", obj({})));
  EXPECT_EQ(document_page_count(doc_of(f.engine)), 1u);
  EXPECT_EQ(story_by_id(doc_of(f.engine), f.story)->frames.size(), 1u);
}

TEST(SmartReflow, EmptiedLastFramesGoWithTheirPagesButNeverTheOnlyPage) {
  Fixture f = one_page("Start ");
  ASSERT_TRUE(run_command(f.engine, "text.insert", obj({{"text", words(4'500)}})));
  const std::size_t pages = document_page_count(doc_of(f.engine));
  ASSERT_GT(pages, 2u);
  const std::size_t steps = f.engine.active_slot()->undo.size();

  // Deleting almost all the text empties every frame but the first.
  auto changed = run_command(f.engine, "find.change", obj({{"find", "word\\s"}, {"grep", true}}));
  ASSERT_TRUE(changed) << error_of(changed);
  const Document& doc = doc_of(f.engine);
  EXPECT_EQ(document_page_count(doc), 1u);
  EXPECT_EQ(story_by_id(doc, f.story)->frames.size(), 1u);
  EXPECT_EQ(story_by_id(doc, f.story)->text, "Start ");
  EXPECT_EQ(f.engine.active_slot()->undo.size(), steps + 1);

  ASSERT_TRUE(run_command(f.engine, "edit.undo", obj({})));
  EXPECT_EQ(document_page_count(doc_of(f.engine)), pages);
}

TEST(SmartReflow, APageHoldingSomethingElseOrNotLastStays) {
  Fixture f = one_page("Start ");
  ASSERT_TRUE(run_command(f.engine, "text.insert", obj({{"text", words(4'500)}})));
  const std::size_t pages = document_page_count(doc_of(f.engine));
  ASSERT_GT(pages, 2u);
  // A rectangle on the last page keeps it, and so every page before it.
  {
    DocSlot& slot = *f.engine.active_slot();
    Document doc = doc_of(f.engine);
    const std::size_t last = doc.spreads.size() - 1;
    const Page page = doc.spreads[last]->pages.back();
    Item rect = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle,
                         rect_path({page.x + 10, 10, page.x + 20, 20}));
    const Id rect_id = rect.id;
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, last, std::move(rect)).has_value());
    ASSERT_EQ(item_page_index(doc, rect_id), pages - 1);
    slot.document = share(std::move(doc));
  }
  ASSERT_TRUE(run_command(f.engine, "find.change", obj({{"find", "word\\s"}, {"grep", true}})));
  EXPECT_EQ(document_page_count(doc_of(f.engine)), pages);
}

TEST(SmartReflow, OffOrWithoutAPrimaryStoryNothingMoves) {
  for (bool primary : {true, false}) {
    Fixture f = one_page("Start ", primary);
    if (primary) f.engine.prefs.smartTextReflow = false;
    ASSERT_TRUE(run_command(f.engine, "text.insert", obj({{"text", words(1'000)}})));
    EXPECT_EQ(document_page_count(doc_of(f.engine)), 1u) << primary;
    EXPECT_TRUE(story_fit_state(doc_of(f.engine), f.story).overset.has_value());
  }
}

TEST(SmartReflow, AStoryThatFitsKeepsTheSameDocument) {
  // Reflow that changes nothing makes no new version, so a command that
  // changed nothing still records no undo step.
  Fixture f = one_page(words(1'000));
  const Shared<Document> before = f.engine.active_slot()->document;
  smart_text_reflow(f.engine);
  EXPECT_GT(document_page_count(doc_of(f.engine)), 1u);
  const Shared<Document> grown = f.engine.active_slot()->document;
  EXPECT_FALSE(same(grown, before));
  smart_text_reflow(f.engine);
  EXPECT_TRUE(same(f.engine.active_slot()->document, grown));
}

// The sample's "Color, Ink & Paper": the 220 pt frame in the title style,
// found by its text rather than by the numbers the sample happens to give.
struct SampleTitle {
  Id frame = 0, story = 0;
};
SampleTitle sample_title(const Document& doc) {
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items)
      if (const auto* tf = std::get_if<TextFrame>(&item->content))
        if (const Shared<Story> story = story_by_id(doc, tf->story);
            story && story->text == "Color, Ink & Paper")
          return {item->id, tf->story};
  ADD_FAILURE() << "the sample has no \"Color, Ink & Paper\" frame";
  return {};
}

// A table row taller than any page cannot be made to fit: the reflow says
// so once and adds no page for it, however many commands follow.
TEST(SmartReflow, AStoryThatCannotFitAddsItsPagesOnceAndSaysSo) {
  Engine engine = test::engine_with(command_registry());
  ASSERT_TRUE(run_command(engine, "file.newSample", obj({})));
  const auto [frame, title] = sample_title(doc_of(engine));
  ASSERT_TRUE(run_command(engine, "object.primaryTextFrame",
                          obj({{"on", true}, {"ids", json::Array{json::Value(frame)}}})));
  std::string para;
  while (para.size() < 624) para += "lorem ipsum ";
  para.resize(624);
  ASSERT_TRUE(run_command(engine, "story.setText", obj({{"story", title}, {"text", para + "\n" + para}})));
  ASSERT_TRUE(run_command(engine, "text.select", obj({{"story", title}, {"anchor", 0}, {"focus", 1000}})));
  const std::size_t before = document_page_count(doc_of(engine));
  auto converted = run_command(engine, "table.convertFromText", obj({}));
  ASSERT_TRUE(converted) << error_of(converted);
  const std::size_t after = document_page_count(doc_of(engine));
  EXPECT_LE(after, before + 1) << before;
  const json::Value* warnings = converted->is_object() ? converted->find("warnings") : nullptr;
  ASSERT_TRUE(warnings && warnings->is_array() && !warnings->as_array().empty())
      << json::to_compact(*converted);
  EXPECT_NE(warnings->as_array().front().as_string().find("cannot be made to fit"), std::string::npos);
  for (int i = 0; i < 4; ++i) {
    auto renamed =
        run_command(engine, "object.rename", obj({{"id", frame}, {"name", "Frame " + std::to_string(i)}}));
    ASSERT_TRUE(renamed) << error_of(renamed);
    EXPECT_EQ(document_page_count(doc_of(engine)), after) << i;
    const json::Value* again = renamed->is_object() ? renamed->find("warnings") : nullptr;
    EXPECT_TRUE(!again || again->as_array().empty()) << i;  // said once
  }
}

// A table stands in a paragraph of its own, so an empty paragraph follows
// it; in the sample's title style that one does not fit under a 2 x 2
// table in the 220 pt frame. It holds no text: no page is added for it.
TEST(SmartReflow, OnlyTheEmptyParagraphAfterATableOversetAddsNoPage) {
  Engine engine = test::engine_with(command_registry());
  ASSERT_TRUE(run_command(engine, "file.newSample", obj({})));
  const auto [frame, title] = sample_title(doc_of(engine));
  ASSERT_TRUE(run_command(engine, "object.primaryTextFrame",
                          obj({{"on", true}, {"ids", json::Array{json::Value(frame)}}})));
  ASSERT_TRUE(
      run_command(engine, "story.setText", obj({{"story", title}, {"text", "one\ttwo\nthree\tfour"}})));
  ASSERT_TRUE(run_command(engine, "text.select", obj({{"story", title}, {"anchor", 0}, {"focus", 18}})));
  const std::size_t pages = document_page_count(doc_of(engine));
  auto converted = run_command(engine, "table.convertFromText", obj({}));
  ASSERT_TRUE(converted) << error_of(converted);
  const Document& doc = doc_of(engine);
  const ComposedStory c = compose_story(doc, title, ComposeOptions{});
  EXPECT_EQ(c.overset, std::optional<std::uint64_t>(story_by_id(doc, title)->text.size()));
  EXPECT_EQ(document_page_count(doc), pages);
  const Shared<Document> now = engine.active_slot()->document;
  smart_text_reflow(engine);
  EXPECT_TRUE(same(engine.active_slot()->document, now));
}

}  // namespace
}  // namespace pm
