// Captions: the template's placeholders, where caption frames go, the
// refusals, and live captions following their source inside the command's
// one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/edit/validate.h"
#include "engine/live_captions.h"
#include "geom/path.h"
#include "text_fixtures.h"

namespace pm {
namespace {

// One page with a linked PNG of 3000 × 2000 pixels, 720 × 480 points
// natural size, shown at (100, 200) at `scale`.
struct CaptionDoc {
  Engine engine = engine_new();
  Id image = 0;
  Id text_frame = 0;

  explicit CaptionDoc(double scale = 1) {
    test::TextDoc t = test::text_document("words");
    Document& doc = t.doc;
    text_frame = t.frame;
    Asset asset;
    asset.id = issue_id(doc);
    asset.name = "harbour.png";
    asset.mime = "image/png";
    asset.link = "/photos/harbour.png";
    asset.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 2000};
    const Id asset_id = asset.id;
    doc.assets[asset_id] = share(std::move(asset));
    image = issue_id(doc);
    Item item =
        new_item(image, doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 720 * scale, 480 * scale}));
    item.xf = Affine::translate(100, 200);
    Graphic g;
    g.asset = asset_id;
    g.size = {720, 480};
    g.xf = Affine::scale(scale, scale);
    item.content = g;
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
    engine.commands = test::text_command_table();
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  const Document& doc() const { return *engine.active_slot()->document; }
  std::string run(std::string_view id, const std::string& args = "{}") { return test::run(engine, id, args); }
  std::string expand(std::string_view tpl) const {
    const Shared<Item> item = item_by_id(doc(), image);
    return expand_caption_template(doc(), *item, item->xf, tpl);
  }
  std::string caption_text(Id frame) const {
    const auto& tf = std::get<TextFrame>(item_by_id(doc(), frame)->content);
    return doc().stories.at(tf.story)->text;
  }
  Rect caption_box(Id frame) const { return *path_bounds(item_by_id(doc(), frame)->path); }
  Id make(const std::string& args) {
    const json::Value r = test::parse(run("object.caption", args));
    EXPECT_TRUE(r.find("ids")) << test::compact(r);
    return r.find("ids") ? r.find("ids")->as_array().front().as_u64() : 0;
  }
  std::string target() const { return "\"ids\":[" + std::to_string(image) + "]"; }
};

TEST(Captions, TemplatePlaceholders) {
  CaptionDoc f;
  const std::pair<const char*, const char*> cases[] = {
      {"{dimensions}", "3000 \u00d7 2000"},
      {"{ppi}", "300"},
      {"{format}", "png"},
      {"{path}", "/photos/harbour.png"},
      {"{name}", "harbour.png"},
      {"{name}, {ppi} ppi", "harbour.png, 300 ppi"},
      {"a{nothing}b", "ab"},
      {"{Name}", ""},
      {"x {name", "x {name"},
      {"{label}|{altText}", "|"},
      {"", ""},
  };
  for (const auto& [tpl, want] : cases) EXPECT_EQ(f.expand(tpl), want) << tpl;
  CaptionDoc half(0.5);
  EXPECT_EQ(half.expand("{ppi}"), "600");
  // A template repeating a placeholder ends at the caption's bound.
  std::string many;
  for (int i = 0; i < 200'000; ++i) many += "{path}";
  EXPECT_EQ(f.expand(many).size(), kMaxCaptionBytes);
  std::string lines;
  for (int i = 0; i < 1'000; ++i) lines += "a\n";
  const std::string cut = f.expand(lines);
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), kMaxCaptionParagraphs - 1);
  EXPECT_EQ(cut.size(), 2 * kMaxCaptionParagraphs - 1);
}

TEST(Captions, FramesGoBesideTheItem) {
  CaptionDoc f;
  const Id below = f.make("{" + f.target() + "}");
  EXPECT_EQ(f.caption_text(below), "harbour.png");
  const Rect b = f.caption_box(below);
  EXPECT_EQ(b.x0, 100);
  EXPECT_EQ(b.y0, 680);
  EXPECT_EQ(b.x1, 820);
  EXPECT_EQ(b.y1, 704);
  EXPECT_EQ(f.engine.active_slot()->selection.items, std::vector<Id>{below});
  EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Generate Static Caption");

  const Id left = f.make("{" + f.target() + ",\"position\":\"left\",\"offset\":6}");
  const Rect l = f.caption_box(left);
  EXPECT_EQ(l.x1, 94);
  EXPECT_EQ(l.x0, 94 - 144);
  EXPECT_EQ(l.y0, 200);
  EXPECT_EQ(l.y1, 680);

  const Id thin = f.make("{" + f.target() + ",\"position\":\"above\",\"height\":0.5}");
  EXPECT_EQ(f.caption_box(thin).y1 - f.caption_box(thin).y0, 1);
  const Id typed = f.make("{" + f.target() + ",\"height\":\"7\"}");
  EXPECT_EQ(f.caption_box(typed).y1 - f.caption_box(typed).y0, 24);
  const Id right = f.make("{" + f.target() + ",\"position\":\"right\",\"text\":\"{ppi} ppi\"}");
  EXPECT_EQ(f.caption_box(right).x0, 820);
  EXPECT_EQ(f.caption_text(right), "300 ppi");

  // A text frame has no graphic: the default template gives no text.
  const Id empty = f.make("{\"ids\":[" + std::to_string(f.text_frame) + "]}");
  EXPECT_EQ(f.caption_text(empty), "");
  EXPECT_EQ(f.engine.active_slot()->undo.size(), 6u);
  EXPECT_TRUE(validate_document(f.doc()).has_value());
}

TEST(Captions, RefusalsChangeNothing) {
  CaptionDoc f;
  const Shared<Document> before = f.engine.active_slot()->document;
  const std::uint64_t rev = f.engine.active_slot()->revision;
  EXPECT_EQ(f.run("object.caption", "{" + f.target() + ",\"position\":\"middle\"}"),
            "invalid parameters for `object.caption`: unknown position `middle`");
  EXPECT_EQ(f.run("object.caption", "{" + f.target() + ",\"style\":\"Nope\"}"),
            "invalid parameters for `object.caption`: no paragraph style `Nope`");
  EXPECT_EQ(f.run("object.caption"), "command `object.caption` is not available right now: nothing selected");
  EXPECT_EQ(f.run("object.caption", R"({"ids":[99999]})"),
            "command `object.caption` is not available right now: no object with id 99999");
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  EXPECT_EQ(f.engine.active_slot()->revision, rev);
  EXPECT_TRUE(f.engine.active_slot()->undo.empty());
  // With a selection standing in, missing targets are skipped, and all
  // missing is refused.
  f.engine.active_slot()->selection.items = {99998};
  EXPECT_EQ(f.run("object.caption"), "invalid parameters for `object.caption`: nothing to caption");
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  f.engine.active_slot()->selection.items = {99998, f.image};
  const json::Value made = test::parse(f.run("object.caption"));
  EXPECT_EQ(made.find("ids")->as_array().size(), 1u);
  EXPECT_TRUE(validate_document(f.doc()).has_value());
}

TEST(Captions, LiveCaptionFollowsItsSourceInOneUndoStep) {
  CaptionDoc f;
  const Id caption = f.make("{" + f.target() + ",\"text\":\"{label}\",\"live\":true}");
  ASSERT_TRUE(item_by_id(f.doc(), caption)->liveCaption);
  EXPECT_EQ(f.caption_text(caption), "");
  const std::uint64_t rev = f.engine.active_slot()->revision;
  f.run("object.label", "{" + f.target() + ",\"label\":\"Harbour at dawn\"}");
  ASSERT_EQ(item_by_id(f.doc(), f.image)->label, "Harbour at dawn");
  EXPECT_EQ(f.caption_text(caption), "Harbour at dawn");
  EXPECT_EQ(f.engine.active_slot()->revision, rev + 1);
  EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Script Label");
  EXPECT_TRUE(validate_document(f.doc()).has_value());
  EXPECT_EQ(f.run("edit.undo"), R"({"undone":"Script Label"})");
  EXPECT_EQ(f.caption_text(caption), "");
  EXPECT_EQ(item_by_id(f.doc(), f.image)->label, "");

  // Deleting the source leaves the caption's last text.
  EXPECT_EQ(f.run("edit.redo"), R"({"redone":"Script Label"})");
  f.engine.active_slot()->selection.items = {f.image};
  f.run("edit.clear");
  ASSERT_FALSE(item_by_id(f.doc(), f.image));
  EXPECT_EQ(f.caption_text(caption), "Harbour at dawn");
  EXPECT_TRUE(validate_document(f.doc()).has_value());
}

TEST(Captions, ALiveCaptionInsideAGroupIsRefreshedToo) {
  CaptionDoc f;
  const Id caption = f.make("{" + f.target() + ",\"text\":\"{label}\",\"live\":true}");
  f.run("object.group", "{\"ids\":[" + std::to_string(caption) + "," + std::to_string(f.text_frame) + "]}");
  const auto loc = find_item_location(f.doc(), caption);
  ASSERT_TRUE(loc);
  ASSERT_EQ(loc->path.size(), 2u);
  EXPECT_TRUE(document_has_live_captions(f.doc()));
  f.run("object.label", "{" + f.target() + ",\"label\":\"Grouped\"}");
  EXPECT_EQ(f.caption_text(caption), "Grouped");
  EXPECT_TRUE(validate_document(f.doc()).has_value());
}

// `n` pictures, each labelled with 1,000 bytes of its own letter, captioned
// live by a template that names the label 100 times.
struct LabelledPictures {
  Engine engine = engine_new();
  std::vector<Id> pictures;

  explicit LabelledPictures(std::size_t n) {
    test::TextDoc t = test::text_document("words");
    Document& doc = t.doc;
    for (std::size_t i = 0; i < n; ++i) {
      Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 20, 20}));
      item.label = std::string(1'000, static_cast<char>('a' + i % 26));
      pictures.push_back(insert_item(doc, SpreadList::Doc, 0, std::move(item)).value());
    }
    engine.commands = test::text_command_table();
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  std::string caption() {
    std::string args = R"({"live": true, "text": ")";
    for (int i = 0; i < 100; ++i) args += "{label}";
    args += R"(", "ids": [)";
    for (Id id : pictures) args += cat(id == pictures.front() ? "" : ",", id);
    return test::run(engine, "object.caption", args + "]}");
  }
  std::size_t expanded() const { return engine.active_slot()->live_captions->expanded; }
};

// Each caption would be 100 KB: it is cut at its bound and the command says
// so; past the bound of one command it is refused. An edit after expands
// the templates of the captions it touched, not all of them.
TEST(Captions, LongTemplatesOverManyPicturesAreBounded) {
  LabelledPictures over(1'100);
  const Shared<Document> before = over.engine.active_slot()->document;
  EXPECT_EQ(over.caption(),
            "invalid parameters for `object.caption`: the captions would hold more than 64 MB or 100000 "
            "paragraphs of text: use a shorter template");
  EXPECT_TRUE(same(over.engine.active_slot()->document, before));

  LabelledPictures f(1'000);
  const json::Value made = test::parse(f.caption());
  ASSERT_TRUE(made.find("ids")) << test::compact(made);
  EXPECT_EQ(test::compact(*made.find("warnings")),
            R"(["1000 captions were cut at 64 KB or 256 paragraphs"])");
  const json::Array& captions = made.find("ids")->as_array();
  ASSERT_EQ(captions.size(), 1'000u);
  const Document& doc = *f.engine.active_slot()->document;
  for (const json::Value& id : captions) {
    const auto& frame = std::get<TextFrame>(item_by_id(doc, id.as_u64())->content);
    ASSERT_EQ(doc.stories.at(frame.story)->text.size(), kMaxCaptionBytes);
  }
  const std::size_t expanded = f.expanded();
  test::run(f.engine, "transform.move", cat(R"({"dx": 5, "dy": 0, "ids": [)", f.pictures[0], "]}"));
  EXPECT_EQ(f.expanded(), expanded + 1);
  test::run(f.engine, "object.label", cat(R"({"label": "Harbour", "ids": [)", f.pictures[1], "]}"));
  EXPECT_EQ(f.expanded(), expanded + 2);
  const Document& labelled = *f.engine.active_slot()->document;
  const auto& second = std::get<TextFrame>(item_by_id(labelled, captions[1].as_u64())->content);
  std::string want;
  for (int i = 0; i < 100; ++i) want += "Harbour";
  EXPECT_EQ(labelled.stories.at(second.story)->text, want);
  EXPECT_TRUE(validate_document(labelled).has_value());
}

// A source inside a scaled group is measured with the group's transform.
TEST(Captions, ASourceInsideAGroupUsesTheGroupsTransform) {
  CaptionDoc f;
  const Id caption = f.make("{" + f.target() + ",\"text\":\"{ppi}\",\"live\":true}");
  EXPECT_EQ(f.caption_text(caption), "300");
  f.run("object.group", "{\"ids\":[" + std::to_string(f.image) + "," + std::to_string(f.text_frame) + "]}");
  const auto loc = find_item_location(f.doc(), f.image);
  ASSERT_TRUE(loc);
  ASSERT_EQ(loc->path.size(), 2u);
  Document doc = *f.engine.active_slot()->document;
  Item* group = item_by_id_mut(doc, doc.spreads.front()->items[loc->path.front()]->id);
  group->xf = Affine::scale(0.5, 0.5);
  f.engine.active_slot()->document = share(std::move(doc));
  f.run("object.label", "{\"ids\":[" + std::to_string(caption) + "],\"label\":\"c\"}");
  EXPECT_EQ(f.caption_text(caption), "600");
  EXPECT_TRUE(validate_document(f.doc()).has_value());
}

}  // namespace
}  // namespace pm
