// Creation, duplication, step and repeat, stacking order, grouping and the
// per-item flags; and the document staying valid through a long random run
// of object commands.

#include <functional>
#include <random>
#include <set>
#include <tuple>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/validate.h"
#include "engine/args.h"
#include "engine/cmd/file/snippets.h"
#include "engine/edit_routines.h"
#include "geom/shapes.h"
#include "object_fixture.h"
#include "output_fixtures.h"

namespace pm {
namespace {

struct Arrange : test::ObjectCommands {
  std::vector<Id> order() { return test::item_ids(doc()); }
};

TEST_F(Arrange, CreateFramesLinesAndPaths) {
  EXPECT_EQ(text("frame.create", R"({"rect": [100, 100, 50, 40]})"), S(R"({"id":$1})"));
  EXPECT_EQ(box(n0 + 1), (Rect{100, 100, 100.5, 100.5}));
  EXPECT_EQ(item(n0 + 1).stroke.swatch, "[None]");  // a graphic frame
  EXPECT_EQ(slot().selection.items, std::vector<Id>{n0 + 1});
  EXPECT_EQ(text("frame.create", R"({"rect": [0,0,100,50], "content": "text", "text": "ab"})"),
            S(R"({"id":$2,"story":$3})"));
  ASSERT_TRUE(slot().selection.text);
  EXPECT_EQ(slot().selection.text->anchor, 2u);
  EXPECT_TRUE(slot().selection.items.empty());
  EXPECT_EQ(text("frame.create", R"({"rect": [0,0,1,1], "spread": 7})"),
            "invalid parameters for `frame.create`: no such spread");
  EXPECT_EQ(text("line.create", R"({"a": [0,0], "b": [1,1], "spread": 7})"), "no spread Doc(7)");
  EXPECT_EQ(text("path.create", R"({"anchors": [{"p": [0,0]}, {"q": 1}, {"p": [50,50]}]})"),
            S(R"({"id":$4})"));
  EXPECT_EQ(item(n0 + 4).shape, Shape::GraphicLine);
  ASSERT_TRUE(run("path.appendAnchor", R"({"id": $4, "anchor": {"p": [50, 0]}})"));
  EXPECT_EQ(item(n0 + 4).shape, Shape::Path);
  EXPECT_EQ(text("path.appendAnchor", R"({"id": $4.0, "anchor": {"p": [1,1]}})"),
            "invalid parameters for `path.appendAnchor`: missing id");
  EXPECT_EQ(text("tool.polygonSettings", R"({"sides": 2, "starInset": 150})"),
            R"({"sides":3,"starInset":100.0})");
}

TEST_F(Arrange, GridOfFrames) {
  EXPECT_EQ(text("frame.grid", R"({"rect": [0,0,320,210], "cols": 3, "rows": 2, "gutter": 10})"),
            S(R"({"ids":[$1,$2,$3,$4,$5,$6]})"));
  EXPECT_EQ(box(n0 + 6), (Rect{220, 110, 320, 210}));
  EXPECT_EQ(slot().selection.items.size(), 6u);
}

TEST_F(Arrange, StepAndRepeatGridsAndCounts) {
  select({ids[0]});
  EXPECT_EQ(text("edit.stepAndRepeat", R"({"rows": 3, "columns": 4, "dx": 100, "dy": 50, "count": 9})"),
            R"({"created":11})");
  const auto& items = doc().spreads[0]->items;
  ASSERT_EQ(items.size(), 14u);
  EXPECT_EQ(item_bounds(*items.back()), (Rect{300, 100, 310, 110}));
  EXPECT_EQ(slot().selection.items.size(), 12u);
  struct Case {
    const char* args;
    const char* want;
  };
  const Case cases[] = {
      {R"({})", R"({"created":1})"},
      {R"({"count": 0})", R"({"created":1})"},
      {R"({"count": 5000})", R"({"created":1000})"},
      {R"({"rows": 40, "columns": 40, "count": 2})", R"({"created":2})"},
      {R"({"rows": 0, "columns": 3})", R"({"created":0})"},
  };
  for (const Case& c : cases) {
    select({ids[1]});
    EXPECT_EQ(text("edit.stepAndRepeat", c.args), c.want) << c.args;
  }
}

TEST_F(Arrange, ThreadedFramesCopiedEachGetTheWholeStory) {
  Document d = doc();
  auto [first, story] = *new_text_frame(d, SpreadList::Doc, 0, Rect{0, 100, 50, 150}, d.layers[0].id,
                                        "threaded text", ParaFormat{});
  auto [second, spare] =
      *new_text_frame(d, SpreadList::Doc, 0, Rect{60, 100, 110, 150}, d.layers[0].id, "", ParaFormat{});
  ASSERT_TRUE(thread_frames(d, first, second).has_value());
  slot().document = share(std::move(d));
  (void)spare;
  select({first, second});
  ASSERT_TRUE(run("transform.move", R"({"dx": 0, "dy": 200, "copy": true})"));
  const std::vector<Id> copies = slot().selection.items;
  ASSERT_EQ(copies.size(), 2u);
  std::vector<Id> stories;
  for (Id copy : copies) {
    const Id s = std::get<TextFrame>(item(copy).content).story;
    stories.push_back(s);
    EXPECT_EQ(story_by_id(doc(), s)->text, "threaded text");
    EXPECT_EQ(story_by_id(doc(), s)->frames, std::vector<Id>{copy});
  }
  EXPECT_NE(stories[0], stories[1]);
  EXPECT_EQ(story_by_id(doc(), story)->frames, (std::vector<Id>{first, second}));
  EXPECT_TRUE(validate_document(doc()).has_value());
}

TEST_F(Arrange, CopiedStoriesRenumberTheirAnchoredItems) {
  Id frame = 0, story = 0, anchored = 0;
  {
    Document d = doc();
    std::tie(frame, story) =
        *new_text_frame(d, SpreadList::Doc, 0, Rect{0, 100, 50, 150}, d.layers[0].id, "abc", ParaFormat{});
    anchored = issue_id(d);
    std::vector<Item> items{new_item(anchored, d.layers[0].id, Shape::Rectangle, rect_path({0, 0, 5, 5}))};
    ASSERT_TRUE(insert_anchored_items(d, story, 1, std::move(items), AnchorPosition{}).has_value());
    slot().document = share(std::move(d));
  }
  const Id before = doc().nextId;
  select({frame});
  ASSERT_TRUE(run("edit.stepAndRepeat", R"({"count": 2})"));
  std::set<Id> seen{anchored};
  for (Id copy : std::vector<Id>(slot().selection.items.begin() + 1, slot().selection.items.end())) {
    const Story& s = *story_by_id(doc(), std::get<TextFrame>(item(copy).content).story);
    ASSERT_EQ(s.objects.size(), 1u);
    const Id id = s.objects[0]->item.id;
    EXPECT_GT(id, before);
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(story_by_id(doc(), story)->objects[0]->item.id, anchored);
  EXPECT_TRUE(validate_document(doc()).has_value());
}

TEST_F(Arrange, StackingOrder) {
  const Id a = ids[0], b = ids[1], c = ids[2];
  struct Case {
    std::vector<Id> targets;
    const char* to;
    std::vector<Id> want;
  };
  const Case cases[] = {
      {{b}, "front", {a, c, b}},    {{b}, "back", {b, a, c}},     {{c}, "forward", {a, b, c}},
      {{a}, "backward", {a, b, c}}, {{a, b}, "front", {c, a, b}}, {{a, b}, "forward", {a, b, c}},
      {{b}, "Front", {b, a, c}},
  };
  const Shared<Document> start = slot().document;
  for (const Case& k : cases) {
    slot().document = start;
    ASSERT_TRUE(run("object.arrange",
                    std::string(R"({"to": ")") + k.to + R"(", "ids": )" + ids_json(k.targets) + "}"));
    EXPECT_EQ(order(), k.want) << k.to;
  }
  slot().document = start;
  select({});
  EXPECT_EQ(text("object.bringToFront", R"({"ids": [$a]})"),
            "command `object.bringToFront` is not available right now: nothing selected");
  select({a});
  ASSERT_TRUE(run("object.bringToFront"));
  EXPECT_EQ(order(), (std::vector<Id>{b, c, a}));
}

TEST_F(Arrange, GroupAndUngroup) {
  select({ids[0]});
  EXPECT_EQ(text("object.group"), "invalid parameters for `object.group`: select at least two objects");
  EXPECT_EQ(
      text("object.group", R"({"ids": [)" + std::to_string(ids[2]) + "," + std::to_string(ids[0]) + "]}"),
      S(R"({"id":$1})"));
  EXPECT_EQ(order(), (std::vector<Id>{ids[1], n0 + 1}));
  ASSERT_TRUE(run("transform.move", R"({"dx": 10, "dy": 20})"));
  ASSERT_TRUE(run("object.ungroup"));
  EXPECT_EQ(order(), (std::vector<Id>{ids[1], ids[0], ids[2]}));
  EXPECT_EQ(slot().selection.items, (std::vector<Id>{ids[0], ids[2]}));
  EXPECT_EQ(box(ids[2]), (Rect{50, 20, 60, 30}));
}

// Puts the top-level item `id` of the active document inside `depth`
// groups, outside any command; the outermost group's id.
Id wrap_in_groups(DocSlot& slot, Id id, std::size_t depth) {
  Document doc = *slot.document;
  Shared<Item> inner = item_by_id(doc, id);
  const auto loc = find_item_location(doc, id);
  for (std::size_t level = 0; level < depth; ++level) {
    Item group = new_item(issue_id(doc), 1, Shape::Group, {});
    group.content = Group{{inner}};
    inner = share(std::move(group));
  }
  make_mut(doc.spreads[loc->spread]).items[loc->path.front()] = inner;
  slot.document = share(std::move(doc));
  return inner->id;
}

TEST_F(Arrange, GroupsNestNoDeeperThanASavedFileHolds) {
  test::TempFolder folder;
  const Id outer = wrap_in_groups(slot(), ids[0], kMaxGroupDepth - 1);
  const std::string deepest = text("object.group", R"({"ids": )" + ids_json({outer, ids[1]}) + "}");
  const Id top = json::parse(deepest)->find("id")->as_u64();
  ASSERT_EQ(item_group_depth(item(top)), kMaxGroupDepth);

  // Each way of putting the group one level deeper is refused, and leaves
  // the document, its revision and the undo history as they were.
  select({top});
  ASSERT_TRUE(run("edit.copy"));
  const Document snippet = *engine.object_clipboard;
  auto place_deeper = [&] {
    Document deeper = snippet;
    Item group = new_item(issue_id(deeper), 1, Shape::Group, {});
    group.content = Group{{deeper.spreads[0]->items.front()}};
    make_mut(deeper.spreads[0]).items = {share(group)};
    return place_snippet_document(engine, deeper, {group.id}, SpreadRef{SpreadList::Doc, 0}, 0, 0);
  };
  struct Case {
    const char* name;
    std::function<CommandResult()> command;
  } cases[] = {
      {"object.group",
       [&] {
         return run("object.group", R"({"ids": )" + ids_json({top, ids[2]}) + "}");
       }},
      {"edit.pasteInto", [&] { return run("edit.pasteInto"); }},
      {"a placed snippet", place_deeper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shared<Document> before = slot().document;
    const std::uint64_t revision = slot().revision;
    const std::size_t undo = slot().undo.size();
    select({ids[2]});
    const CommandResult r = c.command();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(fmt_command_error(r.error()), cat("groups can nest at most ", kMaxGroupDepth, " deep"));
    EXPECT_TRUE(same(slot().document, before));
    EXPECT_EQ(slot().revision, revision);
    EXPECT_EQ(slot().undo.size(), undo);
  }
  // At the same depth, a paste and a placed snippet are taken.
  EXPECT_TRUE(run("edit.paste").has_value());
  EXPECT_TRUE(place_snippet_document(engine, snippet, {snippet.spreads[0]->items.front()->id},
                                     SpreadRef{SpreadList::Doc, 0}, 5, 5)
                  .has_value());

  // The deepest group saves, opens again and exports.
  const std::string path = (folder / "deep.pressmere").string();
  ASSERT_TRUE(run_command(engine, "file.save", test::obj({{"path", json::Value(path)}})).has_value());
  auto opened = run_command(engine, "file.open", test::obj({{"path", json::Value(path)}}));
  ASSERT_TRUE(opened.has_value()) << fmt_command_error(opened.error());
  EXPECT_EQ(item_group_depth(*item_by_id(doc(), top)), kMaxGroupDepth);
  auto pdf = run_command(engine, "file.exportPdf", json::Value(json::Object{}));
  ASSERT_TRUE(pdf.has_value()) << fmt_command_error(pdf.error());
  EXPECT_TRUE(base64_decode(pdf->find("base64")->as_string()).starts_with("%PDF-"));
}

TEST_F(Arrange, FlagsNamesLabelsAndLayers) {
  select({ids[0]});
  EXPECT_EQ(text("object.lock", R"({"ids": [$a, 999]})"), R"({"changed":2})");
  EXPECT_TRUE(item(ids[0]).locked);
  EXPECT_TRUE(slot().selection.items.empty());
  ASSERT_TRUE(run("object.unlockAll"));
  EXPECT_FALSE(item(ids[0]).locked);
  select({ids[1]});
  EXPECT_EQ(text("object.setFlags", R"({"ids": [$b], "hidden": "true"})"), R"({"changed":1})");
  EXPECT_FALSE(item(ids[1]).hidden);
  EXPECT_EQ(slot().selection.items, std::vector<Id>{ids[1]});
  ASSERT_TRUE(run("object.label", R"({"label": "Logo"})"));
  ASSERT_TRUE(run("object.label", R"({"label": "Logo", "ids": [$c]})"));
  EXPECT_EQ(text("object.findByLabel", R"({"label": "Logo"})"), S(R"({"ids":[$b,$c]})"));
  EXPECT_EQ(text("object.findByLabel", R"({"label": "logo"})"), R"({"ids":[]})");
  ASSERT_TRUE(run("object.setLayer", R"({"layer": -1})"));
  EXPECT_EQ(item(ids[1]).layer, 0u);
  ASSERT_TRUE(run("object.rename", R"({"id": $a, "name": "first"})"));
  EXPECT_EQ(item(ids[0]).name, "first");
}

TEST_F(Arrange, DocumentStaysValidThroughRandomObjectCommands) {
  std::mt19937 random(20261217);
  const char* commands[][2] = {
      {"frame.create", R"({"rect": [R, R, R, R], "content": "text", "text": "a\nb", "caret": false})"},
      {"frame.create", R"({"rect": [R, R, R, R], "shape": "polygon"})"},
      {"line.create", R"({"a": [R, R], "b": [R, R]})"},
      {"transform.move", R"({"dx": R, "dy": R, "copy": true})"},
      {"transform.move", R"({"dx": R, "dy": R})"},
      {"transform.rotate", R"({"angle": R})"},
      {"transform.scale", R"({"sx": 1.5})"},
      {"transform.shear", R"({"angle": R})"},
      {"transform.flip", R"({})"},
      {"transform.again", R"({"sequence": true})"},
      {"edit.stepAndRepeat", R"({"count": 2})"},
      {"object.group", R"({})"},
      {"object.ungroup", R"({})"},
      {"object.arrange", R"({"to": "back"})"},
      {"object.align", R"({"edge": "hcenter"})"},
      {"object.distribute", R"({"spacing": 3})"},
      {"object.fill", R"({"swatch": "[Black]"})"},
      {"object.stroke", R"({"weight": 2})"},
      {"object.content", R"({"type": "text"})"},
      {"object.content", R"({"type": "graphic"})"},
      {"object.makeCompoundPath", R"({})"},
      {"object.releaseCompoundPath", R"({})"},
      {"object.pathfinder", R"({"op": "add"})"},
  };
  auto numbers = [&](std::string args) {
    for (std::size_t at; (at = args.find('R')) != std::string::npos;)
      args.replace(at, 1, std::to_string(static_cast<int>(random() % 400)));
    return args;
  };
  for (int step = 0; step < 1000; ++step) {
    const auto& [id, args] = commands[random() % std::size(commands)];
    // Each command works on a small random selection of the first spread.
    std::vector<Id> pick;
    const auto& items = doc().spreads[0]->items;
    for (std::size_t n = random() % 4; n > 0 && !items.empty(); --n)
      pick.push_back(items[random() % items.size()]->id);
    select(pick);
    (void)run(id, numbers(args));
    auto valid = validate_document(doc());
    ASSERT_TRUE(valid.has_value()) << step << " " << id << ": " << valid.error().message;
  }
}

}  // namespace
}  // namespace pm
