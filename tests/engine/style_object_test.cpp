// Object styles: applying one to frames (and its paragraph style to their
// stories) and capturing a new one from the selection.

#include <gtest/gtest.h>

#include <variant>

#include "doc/edit/doc_items.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

struct ObjectStyleFixture : ::testing::Test {
  test::TextDoc t = test::text_document("one\ntwo");
  Engine engine;

  void SetUp() override {
    ObjectStyle full;
    full.name = "Full";
    full.fill = fill_with_swatch("[Paper]");
    full.stroke = t.doc.spreads.front()->items.front()->stroke;
    full.stroke->weight = 7;
    TextFrameOptions options;
    options.columns = 3;
    full.textFrame = options;
    full.paragraphStyle = "Head";
    ObjectStyle child;
    child.name = "Child";
    child.basedOn = "Full";
    styles_mut(t.doc).object.push_back(full);
    styles_mut(t.doc).object.push_back(child);
    styles_mut(t.doc).paragraph.push_back(ParagraphStyle{"Head", std::nullopt, std::nullopt, {}, {}, {}});
    Story& story = story_make_mut(t.doc, t.doc.stories.at(t.story));
    story.paras.mut().front().para.leftIndent = 5;
    engine = test::engine_with(test::text_command_table(), t.doc);
  }
  const Document& doc() { return *engine.active_slot()->document; }
  const Item& item(Id id) { return *item_by_id(doc(), id); }
};

TEST_F(ObjectStyleFixture, ApplySetsWhatTheStyleGoverns) {
  // With something selected the runner leaves unknown ids to the handler.
  engine.active_slot()->selection.items = {t.frame};
  const Fill empty_fill = item(t.empty_frame).fill;
  EXPECT_EQ(run(engine, "style.object.apply",
                R"({"name": "Child", "ids": [)" + std::to_string(t.empty_frame) + "]}"),
            "null");
  EXPECT_EQ(item(t.empty_frame).objectStyle, "Child");
  EXPECT_EQ(item(t.empty_frame).fill, empty_fill);  // the parent's fill does not count

  const std::string ids =
      "[" + std::to_string(t.empty_frame) + ", \"4\", -1, 2.5, 99999, " + std::to_string(t.frame) + "]";
  EXPECT_EQ(run(engine, "style.object.apply", R"({"name": "Full", "ids": )" + ids + "}"), "null");
  const Item& graphic = item(t.empty_frame);
  EXPECT_EQ(graphic.objectStyle, "Full");
  EXPECT_EQ(graphic.fill, fill_with_swatch("[Paper]"));
  EXPECT_EQ(graphic.stroke.weight, 7);
  const Item& frame = item(t.frame);
  EXPECT_EQ(std::get<TextFrame>(frame.content).options.columns, 3u);
  EXPECT_EQ(std::get<TextFrame>(frame.content).story, t.story);
  const Story& story = *doc().stories.at(t.story);
  for (const ParaFormat& p : story.paras) EXPECT_EQ(p.style, "Head");
  EXPECT_EQ(story.paras.front().para.leftIndent, 5.0);  // overrides stay

  const std::uint64_t revision = engine.active_slot()->revision;
  EXPECT_EQ(run(engine, "style.object.apply", R"({"name": "Full", "ids": []})"), "null");
  EXPECT_EQ(engine.active_slot()->revision, revision + 1);
  EXPECT_EQ(run(engine, "style.object.apply", R"({"name": 5, "ids": [1]})"),
            "invalid parameters for `style.object.apply`: missing name");
  EXPECT_EQ(run(engine, "style.object.apply", R"({"name": "full", "ids": [1]})"),
            "invalid parameters for `style.object.apply`: no object style `full`");
  EXPECT_EQ(engine.active_slot()->revision, revision + 1);
}

TEST_F(ObjectStyleFixture, ApplyNoneChangesOnlyTheRecordedName) {
  engine.active_slot()->selection.items = {t.frame};
  const Item before = item(t.frame);
  EXPECT_EQ(run(engine, "style.object.apply", R"({"name": "[None]"})"), "null");
  Item after = item(t.frame);
  EXPECT_EQ(after.objectStyle, "[None]");
  after.objectStyle = before.objectStyle;
  EXPECT_EQ(after, before);
}

TEST_F(ObjectStyleFixture, CreateCapturesTheFirstSelectedItem) {
  Document d = doc();
  item_by_id_mut(d, t.frame)->fill = fill_with_swatch("[Black]");
  engine.active_slot()->document = share(std::move(d));
  engine.active_slot()->selection.items = {t.frame, t.empty_frame};
  const std::string recorded = item(t.frame).objectStyle;
  EXPECT_EQ(run(engine, "style.object.create", "{}"), R"({"name":"Object Style 1"})");
  const ObjectStyle& captured = doc().styles->object.back();
  EXPECT_EQ(captured.fill, fill_with_swatch("[Black]"));
  EXPECT_EQ(captured.stroke, item(t.frame).stroke);
  EXPECT_EQ(captured.textFrame, std::get<TextFrame>(item(t.frame).content).options);
  EXPECT_FALSE(captured.paragraphStyle.has_value());
  EXPECT_EQ(item(t.frame).objectStyle, recorded);  // not applied

  const struct {
    const char* args;
    const char* result;
  } cases[] = {
      {"{}", R"({"name":"Object Style 1 2"})"},
      {R"({"name": "Full"})", R"({"name":"Full 2"})"},
      {R"({"name": "Full", "fromSelection": false})", R"({"name":"Full 3"})"},
      {R"({"name": "", "fromSelection": "no", "fill": "[Paper]", "paragraphStyle": "Head"})",
       R"({"name":""})"},
      {R"({"name": "F", "fill": null, "paragraphStyle": 3})", R"({"name":"F"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(engine, "style.object.create", c.args), c.result) << c.args;
  const auto& list = doc().styles->object;
  const ObjectStyle& bare = list[list.size() - 3];
  EXPECT_EQ(bare, (ObjectStyle{"Full 3", {}, {}, {}, {}, {}}));
  const ObjectStyle& mixed = list[list.size() - 2];
  EXPECT_EQ(mixed.fill, fill_with_swatch("[Paper]"));
  EXPECT_EQ(mixed.paragraphStyle, std::optional<std::string>("Head"));
  EXPECT_TRUE(mixed.textFrame.has_value());  // still captured
  EXPECT_EQ(list.back().fill, fill_with_swatch("[Black]"));
  EXPECT_FALSE(list.back().paragraphStyle.has_value());
}

}  // namespace
}  // namespace pm
