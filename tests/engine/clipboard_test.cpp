// Copy, cut, clear and paste: the two clipboards, the snippet document and
// the edits behind them.

#include "engine/cmd/edit/clipboard.h"

#include <gtest/gtest.h>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/story_marks.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/autoflow.h"
#include "engine/availability.h"
#include "engine/cmd/shared/snippet_doc.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"

namespace pm {
namespace {

// The registry plus stand-ins for the text and transform commands that the
// paste commands run, which record what they were given.
std::vector<JournalEntry> g_forwarded;

CommandResult record_forwarded_text(Engine&, json::Value args) {
  g_forwarded.push_back({"text.insert", std::move(args)});
  return json::Value();
}
CommandResult record_forwarded_move(Engine&, json::Value args) {
  g_forwarded.push_back({"transform.move", std::move(args)});
  return json::Value();
}

std::span<const CommandSpec> commands_with_stand_ins() {
  static const std::vector<CommandSpec> table = [] {
    std::vector<CommandSpec> all(command_registry().begin(), command_registry().end());
    // The stand-ins take the place of the real commands of those ids.
    std::erase_if(all,
                  [](const CommandSpec& s) { return s.id == "text.insert" || s.id == "transform.move"; });
    all.push_back({std::nullopt,
                   "text.insert",
                   "Insert Text",
                   {},
                   "{text}",
                   always_available,
                   record_forwarded_text,
                   true,
                   true});
    all.push_back({std::nullopt,
                   "transform.move",
                   "Move",
                   {},
                   "{dx, dy, copy?, ids?}",
                   always_available,
                   record_forwarded_move,
                   true,
                   true});
    return all;
  }();
  return table;
}

struct Clipboard : ::testing::Test {
  Engine engine;
  Id story = 0;  // the story of text frame `frame`, "Hello world"
  Id frame = 0;
  Id other_story = 0;  // an empty story in a second frame
  std::vector<Id> rects;

  void SetUp() override {
    g_forwarded.clear();
    Document doc = test::sample_document(2, 3);
    rects = test::item_ids(doc);
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {100, 100, 300, 200}, std::nullopt, "Hello world",
                               ParaFormat{});
    ASSERT_TRUE(made.has_value());
    frame = made->first;
    story = made->second;
    auto other =
        new_text_frame(doc, SpreadList::Doc, 1, {100, 100, 300, 200}, std::nullopt, "", ParaFormat{});
    ASSERT_TRUE(other.has_value());
    other_story = other->second;
    engine = test::engine_with(commands_with_stand_ins(), std::move(doc));
  }
  DocSlot& slot() { return *engine.active_slot(); }
  const Document& doc() { return *slot().document; }
  void select_text(Id in, std::size_t anchor, std::size_t focus) {
    slot().selection = Selection{};
    slot().selection.text = TextSelection{std::nullopt, text_ref_story(in), anchor, focus};
  }
  void select_items(std::vector<Id> ids) {
    slot().selection = Selection{};
    slot().selection.items = std::move(ids);
  }
  // The result as compact JSON, or the error's text.
  std::string run(std::string_view id, const char* args = "{}") {
    auto r = run_command(engine, id, *json::parse(args));
    return r ? json::to_compact(*r) : fmt_command_error(r.error());
  }
  void edit_story(Id id, auto&& fn) {
    Document d = *slot().document;
    fn(*story_by_id_mut(d, id));
    slot().document = share(std::move(d));
  }
  Rect bounds_of(Id id) { return item_bounds(*item_by_id(doc(), id)); }
};

TEST_F(Clipboard, TextWithAFootnoteAndMarkersCopiesPlainAndPastesFormatted) {
  // "He" footnote "llo " page number "wor" forced line break "ld"
  edit_story(story, [](Story& s) {
    story_replace_text(s, 0, s.text.size(),
                       "Hello " + marker_text(kMarkPageNumber) + "wor" + marker_text(0x2028) + "ld");
    story_insert_footnote(s, 2, "A note", ParaFormat{});
  });
  const std::size_t length = story_by_id(doc(), story)->text.size();
  select_text(story, 0, length);
  EXPECT_EQ(run("edit.copy"), R"({"text":"Hello wor\nld"})");
  ASSERT_TRUE(engine.text_clipboard.has_value());
  EXPECT_EQ(engine.text_clipboard->slice->notes.size(), 1u);
  EXPECT_NE(engine.text_clipboard->slice->text.find(marker_text(kMarkPageNumber)), std::string::npos);

  // The system clipboard gives the same text back with CR LF: the program's
  // own formatted copy is pasted, footnote and markers included.
  select_text(other_story, 0, 0);
  EXPECT_EQ(run("edit.paste", R"({"text":"Hello wor\r\nld"})"),
            "{\"formatted\":true,\"pos\":" + std::to_string(length) + "}");
  const Story& pasted = *story_by_id(doc(), other_story);
  EXPECT_EQ(pasted.text, story_by_id(doc(), story)->text);
  EXPECT_EQ(pasted.notes.size(), 1u);
  EXPECT_EQ(slot().selection.text->focus, length);
  EXPECT_TRUE(g_forwarded.empty());

  // Other text from the system clipboard goes in as plain text.
  EXPECT_EQ(run("edit.paste", R"({"text":"other"})"), "null");
  ASSERT_EQ(g_forwarded.size(), 1u);
  EXPECT_EQ(json::to_compact(g_forwarded[0].args), R"({"raw":true,"text":"other"})");
}

TEST_F(Clipboard, PlainPastesNormaliseLineEnds) {
  select_text(story, 5, 5);
  EXPECT_EQ(run("edit.pasteWithoutFormatting", R"({"text":"a\r\nb\rc"})"), "null");
  ASSERT_EQ(g_forwarded.size(), 1u);
  EXPECT_EQ(json::to_compact(g_forwarded[0].args), R"({"raw":true,"text":"a\nb\nc"})");
  // Nothing copied and nothing passed.
  EXPECT_EQ(run("edit.pasteWithoutFormatting"), "invalid parameters for `edit.paste`: clipboard is empty");
  // Formatted text on the clipboard still pastes plain.
  select_text(story, 0, 5);
  run("edit.copy");
  select_text(story, 11, 11);
  EXPECT_EQ(run("edit.pasteWithoutFormatting"), "null");
  EXPECT_EQ(json::to_compact(g_forwarded.back().args), R"({"raw":true,"text":"Hello"})");
}

TEST_F(Clipboard, PastingIntoAFootnoteDropsNestedOnlyMarkers) {
  Id note = 0;
  edit_story(story, [&](Story& s) { note = story_insert_footnote(s, 5, "", ParaFormat{}); });
  select_text(story, 0, story_by_id(doc(), story)->text.size());
  run("edit.copy");
  slot().selection.text = TextSelection{std::nullopt, text_ref_footnote(story, note), 0, 0};
  EXPECT_EQ(run("edit.paste"), R"({"formatted":true,"pos":11})");
  const Story* in_note = resolve_text_ref(doc(), text_ref_footnote(story, note));
  ASSERT_NE(in_note, nullptr);
  EXPECT_EQ(in_note->text, "Hello world");
  EXPECT_TRUE(in_note->notes.empty());
}

TEST_F(Clipboard, ObjectsPasteOffsetOrInPlaceWithFreshIds) {
  select_items({rects[1]});
  EXPECT_EQ(run("edit.copy"), "null");
  ASSERT_TRUE(engine.object_clipboard);
  const Rect original = bounds_of(rects[1]);
  slot().selection = Selection{};

  struct Case {
    const char* command;
    const char* args;
    double offset;
  };
  const Case cases[] = {{"edit.paste", "{}", 12},
                        {"edit.paste", "{}", 12},
                        {"edit.pasteInPlace", "{}", 0},
                        // clang-format off
                        {"edit.paste", R"({"inPlace":"yes"})", 12}};
  // clang-format on
  std::vector<Id> seen = test::item_ids(doc());
  for (const Case& c : cases) {
    const std::size_t before = doc().spreads.front()->items.size();
    auto r = run_command(engine, c.command, *json::parse(c.args));
    ASSERT_TRUE(r.has_value()) << c.command;
    const auto& ids = r->find("ids")->as_array();
    ASSERT_EQ(ids.size(), 1u);
    const Id id = ids[0].as_u64();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "fresh id";
    seen.push_back(id);
    EXPECT_EQ(doc().spreads.front()->items.size(), before + 1);
    EXPECT_EQ(doc().spreads.front()->items.back()->id, id) << "on top";
    EXPECT_EQ(bounds_of(id).x0, original.x0 + c.offset) << c.command << c.args;
    EXPECT_EQ(bounds_of(id).y0, original.y0 + c.offset);
    EXPECT_EQ(slot().selection.items, std::vector<Id>{id});
  }
  // Paste in place runs the paste through the runner: two undo steps.
  slot().selection = Selection{};
  run("edit.pasteInPlace");
  EXPECT_EQ(run("edit.undo"), R"({"undone":"Paste in Place"})");
  EXPECT_EQ(slot().undo.back().label, "Paste");
}

TEST_F(Clipboard, CopyingObjectsEmptiesTheTextClipboardCuttingTextKeepsObjects) {
  select_text(story, 0, 5);
  run("edit.copy");
  select_items({rects[0]});
  run("edit.copy");
  EXPECT_FALSE(engine.text_clipboard.has_value());
  const Shared<Document> objects = engine.object_clipboard;

  select_text(story, 0, 6);
  EXPECT_EQ(run("edit.cut"), R"({"text":"Hello "})");
  EXPECT_EQ(story_by_id(doc(), story)->text, "world");
  EXPECT_TRUE(same(engine.object_clipboard, objects));
  EXPECT_EQ(slot().undo.back().label, "Cut");

  // Cutting objects empties the text clipboard as copying them does (the
  // objects are what was cut last) and clears through "edit.clear".
  select_items({rects[0], rects[2]});
  EXPECT_EQ(run("edit.cut"), R"({"deleted":2})");
  EXPECT_FALSE(engine.text_clipboard.has_value());
  EXPECT_EQ(item_by_id(doc(), rects[0]), nullptr);
  EXPECT_EQ(engine.object_clipboard->spreads.front()->items.size(), 2u);

  // A caret and no object: nothing to copy.
  select_text(story, 1, 1);
  EXPECT_EQ(run("edit.copy"), "command `edit.copy` is not available right now: nothing selected");
}

TEST_F(Clipboard, ClearDeletesTextOrItemsCountingOnlyRealItems) {
  // With a text selection, "ids" picks the items; "id" does not.
  select_text(story, 0, 6);
  EXPECT_EQ(run("edit.clear", ("{\"id\":" + std::to_string(rects[0]) + "}").c_str()), "null");
  EXPECT_EQ(story_by_id(doc(), story)->text, "world");
  EXPECT_EQ(slot().selection.text->focus, 0u);
  ASSERT_NE(item_by_id(doc(), rects[0]), nullptr);

  select_text(story, 0, 0);
  EXPECT_EQ(run("edit.clear", ("{\"ids\":[" + std::to_string(rects[0]) + ",999]}").c_str()),
            R"({"deleted":1})");
  EXPECT_EQ(item_by_id(doc(), rects[0]), nullptr);
  EXPECT_EQ(slot().selection, Selection{});

  // A caret deletes nothing and still records a step.
  select_text(story, 2, 2);
  const std::size_t steps = slot().undo.size();
  EXPECT_EQ(run("edit.clear"), "null");
  EXPECT_EQ(slot().undo.size(), steps + 1);
  EXPECT_EQ(slot().undo.back().label, "Clear");

  // Deleting the only frame of a story removes the story.
  EXPECT_EQ(run("edit.clear", ("{\"ids\":[" + std::to_string(frame) + "]}").c_str()), R"({"deleted":1})");
  EXPECT_EQ(story_by_id(doc(), story), nullptr);
}

TEST_F(Clipboard, DeletingAGroupAndItsMemberCountsOnce) {
  Document d = *slot().document;
  Item group = new_item(issue_id(d), d.layers.front().id, Shape::Group, PathData{});
  Group members;
  for (Id id : {rects[0], rects[1]}) members.items.push_back(*remove_item(d, id));
  group.content = std::move(members);
  const Id group_id = *insert_item(d, SpreadList::Doc, 0, std::move(group));
  slot().document = share(std::move(d));
  EXPECT_EQ(run("edit.clear",
                ("{\"ids\":[" + std::to_string(group_id) + "," + std::to_string(rects[1]) + "]}").c_str()),
            R"({"deleted":1})");
}

TEST_F(Clipboard, DeletingTextOfAMissingStoryFails) {
  select_text(999, 0, 3);
  const Shared<Document> before = slot().document;
  const std::uint64_t revision = slot().revision;
  EXPECT_EQ(run("edit.clear"), "no such story 999");
  EXPECT_TRUE(same(slot().document, before));
  EXPECT_EQ(slot().revision, revision);
  slot().selection.text.reset();
  EXPECT_EQ(delete_selected_text(engine, false).error(), invalid_params_error("text.delete", "no text"));
}

TEST_F(Clipboard, TrackedDeletionRemovesTrackedInsertionsAndMarksTheRest) {
  // "Hello world" with " wor" typed under tracking.
  edit_story(story, [](Story& s) {
    CharFormat typed = s.chars.front().format;
    typed.over.change = ChangeMark::Inserted;
    CharFormat plain = s.chars.front().format;
    s.chars = {CharRun{5, plain}, CharRun{4, typed}, CharRun{2, plain}};
  });
  {
    Document d = *slot().document;
    d.settings.trackChanges = true;
    slot().document = share(std::move(d));
  }
  select_text(story, 8, 3);
  EXPECT_EQ(run("edit.clear"), "null");
  const Story& s = *story_by_id(doc(), story);
  EXPECT_EQ(s.text, "Hellorld");  // "lo" stays marked, " wo" typed earlier is gone
  std::vector<std::pair<std::uint64_t, std::optional<ChangeMark>>> runs;
  for (const CharRun& run : s.chars) runs.emplace_back(run.len, run.format.over.change);
  const std::vector<std::pair<std::uint64_t, std::optional<ChangeMark>>> expected = {
      {3, std::nullopt}, {2, ChangeMark::Deleted}, {1, ChangeMark::Inserted}, {2, std::nullopt}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(slot().selection.text->anchor, 3u);
  EXPECT_EQ(slot().selection.text->focus, 3u);
}

// A cut takes the links over its text along, so that the paste gives them
// back once; a copy leaves them, and its paste brings one more.
TEST_F(Clipboard, CutTextTakesItsHyperlinksAlong) {
  struct Case {
    const char* take;
    bool paste;
    std::vector<std::string> links;  // the linked texts after
  };
  const Case cases[] = {
      {"edit.cut", true, {"world"}},
      {"edit.cut", false, {}},
      {"edit.copy", true, {"world", "world"}},
  };
  const Shared<Document> start = slot().document;
  for (const Case& c : cases) {
    SCOPED_TRACE(cat(c.take, c.paste ? " and paste" : ""));
    slot().document = start;
    select_text(story, 6, 11);
    ASSERT_EQ(run("hyperlink.create", R"({"url": "https://example.com/"})").find("invalid"),
              std::string::npos);
    select_text(story, 0, 11);
    run(c.take);
    const std::size_t at = story_by_id(doc(), story)->text.size();
    select_text(story, at, at);
    if (c.paste) run("edit.paste");
    std::vector<std::string> linked;
    const Shared<Story> text = story_by_id(doc(), story);
    for (const Hyperlink& link : doc().hyperlinks)
      if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source); on && on->story == story)
        linked.push_back(text->text.substr(on->start, on->end - on->start));
    EXPECT_EQ(linked, c.links);
  }
}

// The links over a story whose frame is cut, deleted or goes with its
// layer go with the story: the list and the saved document hold none of
// them, a paste of the cut frame brings one back over the pasted story,
// and undo brings the first back.
TEST_F(Clipboard, TheLinksOfAStoryTakenOutGoWithIt) {
  const struct {
    const char* name;
    const char* take;
    bool paste;
  } cases[] = {
      {"frame cut", "edit.cut", false},
      {"frame cut and pasted", "edit.cut", true},
      {"frame deleted", "edit.clear", false},
      {"layer deleted", "layer.delete", false},
  };
  const Shared<Document> start = slot().document;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    slot().document = start;
    slot().undo.clear();
    select_text(story, 6, 11);
    ASSERT_EQ(run("hyperlink.create", R"({"url": "https://example.com/"})").find("invalid"),
              std::string::npos);
    const Shared<Document> linked = slot().document;
    select_items({frame});
    if (std::string_view(c.take) == "layer.delete") {
      run("layer.new", R"({"name": "Other"})");
      run("layer.delete", cat(R"({"id": )", item_by_id(doc(), frame)->layer, "}").c_str());
    } else {
      run(c.take);
    }
    ASSERT_FALSE(doc().stories.count(story));
    for (const Hyperlink& link : doc().hyperlinks) {
      if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source)) {
        EXPECT_TRUE(doc().stories.count(on->story)) << "a link over story " << on->story << ", which is gone";
      }
    }
    EXPECT_EQ(run("hyperlink.list"), "[]");
    EXPECT_EQ(write_project(doc()).value().find("example.com"), std::string::npos);
    if (c.paste) {
      run("edit.deselectAll");
      run("edit.paste");
      std::vector<std::string> texts;
      for (const Hyperlink& link : doc().hyperlinks)
        if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source);
            on && doc().stories.count(on->story))
          texts.push_back(doc().stories.at(on->story)->text.substr(on->start, on->end - on->start));
      EXPECT_EQ(texts, std::vector<std::string>{"world"});
      run("edit.undo");
    }
    run("edit.undo");
    EXPECT_TRUE(doc().hyperlinks == linked->hyperlinks);
  }
}

TEST_F(Clipboard, SnippetHoldsOnlyWhatTheCopiedItemsNeed) {
  Document d = *slot().document;
  auto second = new_text_frame(d, SpreadList::Doc, 0, {100, 300, 300, 400}, std::nullopt, "", ParaFormat{});
  ASSERT_TRUE(thread_frames(d, frame, second->first).has_value());
  Asset used;
  used.id = 7001;
  Asset unused;
  unused.id = 7002;
  d.assets[7001] = share(used);
  d.assets[7002] = share(unused);
  Item picture = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
  Graphic graphic;
  graphic.asset = 7001;
  picture.content = graphic;
  Item holder = new_item(issue_id(d), d.layers.front().id, Shape::Group, PathData{});
  holder.xf = Affine::translate(5, 7);
  const Id picture_id = picture.id;
  holder.content = Group{{share(std::move(picture))}};
  ASSERT_TRUE(insert_item(d, SpreadList::Doc, 1, std::move(holder)).has_value());
  slot().document = share(std::move(d));

  select_items({second->first, picture_id, 999});
  auto snippet = build_snippet_document(engine);
  ASSERT_TRUE(snippet.has_value());
  const auto& items = snippet->spreads.front()->items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->id, picture_id);
  EXPECT_EQ(item_bounds(*items[1]).x0, 5.0);  // the group's move kept
  for (std::size_t i = 1; i < snippet->spreads.size(); ++i) EXPECT_TRUE(snippet->spreads[i]->items.empty());
  ASSERT_EQ(snippet->stories.size(), 1u);
  EXPECT_EQ(snippet->stories.begin()->second->frames, std::vector<Id>{second->first});
  EXPECT_EQ(snippet->stories.begin()->second->text, "Hello world");
  ASSERT_EQ(snippet->assets.size(), 1u);
  EXPECT_TRUE(snippet->assets.contains(7001));
  // The active document is untouched.
  EXPECT_EQ(story_by_id(doc(), story)->frames.size(), 2u);
}

TEST_F(Clipboard, ObjectsPasteAtACaretAsInlineAnchors) {
  select_items({rects[0], rects[1]});
  run("edit.copy");
  select_text(story, 5, 5);
  EXPECT_EQ(run("edit.paste"), R"({"anchored":2,"pos":11})");
  const Story& s = *story_by_id(doc(), story);
  EXPECT_EQ(s.objects.size(), 2u);
  EXPECT_NE(s.objects[0]->item.id, rects[0]) << "fresh ids";

  // A text frame on the clipboard: plain text instead, or said why nothing
  // is pasted.
  select_items({frame});
  run("edit.copy");
  select_text(story, 0, 0);
  EXPECT_EQ(run("edit.paste"),
            "the copied objects cannot be pasted as text: paste them with no text selected");
  EXPECT_EQ(run("edit.paste", R"({"text":"x"})"), "null");
  EXPECT_EQ(json::to_compact(g_forwarded.back().args), R"({"raw":true,"text":"x"})");
}

// Paste gives what was copied last: text another program put on the
// clipboard after a copy here wins over it, goes into a new frame without an
// insertion point (a selected frame keeps its own text), and what is not
// text is refused with the reason, the document unchanged.
TEST_F(Clipboard, PasteGivesWhatWasCopiedLastHereOrElsewhere) {
  const auto frames_on_first_spread = [&] { return doc().spreads.front()->items.size(); };
  const auto pasted_story_text = [&]() -> std::string {
    if (slot().selection.items.size() != 1) return "(no single selection)";
    const Shared<Item> item = item_by_id(doc(), slot().selection.items.front());
    const auto* tf = item ? std::get_if<TextFrame>(&item->content) : nullptr;
    return tf ? story_by_id(doc(), tf->story)->text : "(not a text frame)";
  };
  // Nothing copied here: text from elsewhere pastes, not greyed out.
  slot().selection = Selection{};
  std::size_t before = frames_on_first_spread();
  std::size_t steps = slot().undo.size();
  auto r = run_command(engine, "edit.paste", *json::parse(R"({"text":"From a mail\r\nSecond line"})"));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(frames_on_first_spread(), before + 1);
  EXPECT_EQ(pasted_story_text(), "From a mail\nSecond line");
  EXPECT_EQ(slot().undo.size(), steps + 1) << "one undo step";
  EXPECT_EQ(slot().undo.back().label, "Paste");
  // On the page asked for, as a placed text file on the page in view.
  slot().selection = Selection{};
  ASSERT_TRUE(run_command(engine, "edit.paste", *json::parse(R"({"text":"Page two","page":2})")).has_value());
  ASSERT_EQ(slot().selection.items.size(), 1u);
  const std::optional<ItemLocation> at = find_item_location(doc(), slot().selection.items.front());
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->spread, 1u);

  // A frame copied here, then text elsewhere: the text, in a new frame,
  // and the selected frame keeps its story.
  select_items({frame});
  run("edit.copy");
  before = frames_on_first_spread();
  EXPECT_TRUE(run("edit.paste", R"({"text":"newer"})").find("\"story\"") != std::string::npos);
  EXPECT_EQ(frames_on_first_spread(), before + 1);
  EXPECT_EQ(pasted_story_text(), "newer");
  EXPECT_EQ(story_by_id(doc(), story)->text, "Hello world");
  // Without newer text the frame copied here comes.
  EXPECT_TRUE(run("edit.paste").find("\"ids\"") != std::string::npos);
  EXPECT_EQ(frames_on_first_spread(), before + 2);

  // Something else copied elsewhere (a picture): said as it is, not as a
  // fault of the caller's arguments, and nothing changes.
  const Shared<Document> kept = slot().document;
  const std::string refused =
      "the clipboard holds no text; only text, or what was copied "
      "here, can be pasted (place a picture with File \u25b8 Place\u2026)";
  EXPECT_EQ(run("edit.paste", R"({"otherContent":true})"), refused);
  select_text(story, 5, 5);
  EXPECT_EQ(run("edit.paste", R"({"otherContent":true})"), refused);
  EXPECT_EQ(run("edit.pasteWithoutFormatting", R"({"otherContent":true})"), refused);
  EXPECT_TRUE(same(slot().document, kept));

  // At a caret, newer text from elsewhere wins over copied objects.
  select_items({rects[0]});
  run("edit.copy");
  select_text(story, 5, 5);
  EXPECT_EQ(run("edit.paste", R"({"text":"typed elsewhere"})"), "null");
  ASSERT_FALSE(g_forwarded.empty());
  EXPECT_EQ(json::to_compact(g_forwarded.back().args), R"({"raw":true,"text":"typed elsewhere"})");

  // Text copied here, pasted with the Selection tool: a new frame with its
  // formatting and footnote.
  edit_story(story, [](Story& s) { story_insert_footnote(s, 2, "A note", ParaFormat{}); });
  select_text(story, 0, story_by_id(doc(), story)->text.size());
  const std::string plain = json::parse(run("edit.copy"))->find("text")->as_string();
  slot().selection = Selection{};
  ASSERT_TRUE(run("edit.paste", (R"({"text":")" + plain + R"("})").c_str()).find("\"story\"") !=
              std::string::npos);
  const Shared<Item> made = item_by_id(doc(), slot().selection.items.front());
  const Story& copy = *story_by_id(doc(), std::get<TextFrame>(made->content).story);
  EXPECT_EQ(copy.text, story_by_id(doc(), story)->text);
  EXPECT_EQ(copy.notes.size(), 1u);
  // Paste in Place stays with the objects copied before that text.
  slot().selection = Selection{};
  EXPECT_NE(run("edit.pasteInPlace").find("\"ids\""), std::string::npos);
}

// Text pasted with no insertion point at the view's centre goes there, as
// large as its text, not over the page's margins and what they hold; text
// that does not fit in them keeps their size.
TEST_F(Clipboard, TextPastedAtAPointTakesItsOwnSize) {
  const Rect margins = page_margin_box(doc().spreads.front()->pages.front());
  const std::string long_text = [] {
    std::string t;
    for (int i = 0; i < 3000; ++i) t += "word ";
    return t;
  }();
  struct Case {
    std::string text;
    double max_width, max_height;  // at most; the margins' size when 0
  };
  const Case cases[] = {
      {"Short words", 120, 40},
      {"Line one\nLine two\nLine three", 120, 80},
      {long_text, 0, 0},
  };
  for (const Case& c : cases) {
    slot().selection = Selection{};
    json::Object args;
    args.emplace("text", c.text);
    args.emplace("page", std::uint64_t{1});
    args.emplace("at", json::Array{json::Value(250.0), json::Value(300.0)});
    auto r = run_command(engine, "edit.paste", json::Value(std::move(args)));
    ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
    ASSERT_EQ(slot().selection.items.size(), 1u);
    const Rect box = bounds_of(slot().selection.items.front());
    EXPECT_NEAR((box.x0 + box.x1) / 2, 250.0, 0.01) << c.text.substr(0, 20);
    EXPECT_NEAR((box.y0 + box.y1) / 2, 300.0, 0.01) << c.text.substr(0, 20);
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (c.max_width > 0) {
      EXPECT_GT(w, 10.0);
      EXPECT_LT(w, c.max_width);
      EXPECT_GT(h, 5.0);
      EXPECT_LT(h, c.max_height);
      const Id text = std::get<TextFrame>(item_by_id(doc(), slot().selection.items.front())->content).story;
      EXPECT_FALSE(story_fit_state(doc(), text).overset.has_value()) << c.text;
    } else {
      EXPECT_NEAR(w, margins.x1 - margins.x0, 0.01);
      EXPECT_NEAR(h, margins.y1 - margins.y0, 0.01);
    }
    // One undo step takes the frame back.
    const Id made = slot().selection.items.front();
    run("edit.undo");
    EXPECT_EQ(item_by_id(doc(), made), nullptr);
  }
}

TEST_F(Clipboard, PastingIntoAnotherDocumentBringsStoriesAssetsAndLayers) {
  Document d = *slot().document;
  auto second = new_text_frame(d, SpreadList::Doc, 0, {100, 300, 300, 400}, std::nullopt, "", ParaFormat{});
  ASSERT_TRUE(thread_frames(d, frame, second->first).has_value());
  Asset image;
  image.id = 7001;
  d.assets[7001] = share(image);
  Layer extra = d.layers.front();
  extra.id = issue_id(d);
  d.layers.push_back(extra);
  Item picture = new_item(issue_id(d), extra.id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
  Graphic graphic;
  graphic.asset = 7001;
  picture.content = graphic;
  const Id picture_id = *insert_item(d, SpreadList::Doc, 0, std::move(picture));
  slot().document = share(std::move(d));
  select_items({frame, picture_id, second->first});
  run("edit.copy");

  add_document(engine, doc_slot_new(test::sample_document(1, 0)));
  const std::size_t stories_before = doc().stories.size();
  auto r = run_command(engine, "edit.paste", json::Value());
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  const auto& ids = r->find("ids")->as_array();
  ASSERT_EQ(ids.size(), 3u);
  const Id first_frame = ids[0].as_u64();
  const Id second_frame = ids[2].as_u64();
  ASSERT_EQ(doc().stories.size(), stories_before + 1);  // one new story for the thread
  const Id new_story = std::get<TextFrame>(item_by_id(doc(), first_frame)->content).story;
  EXPECT_EQ(new_story, first_frame + 1);
  EXPECT_EQ(std::get<TextFrame>(item_by_id(doc(), second_frame)->content).story, new_story);
  EXPECT_EQ(story_by_id(doc(), new_story)->frames, (std::vector<Id>{first_frame, second_frame}));
  EXPECT_EQ(story_by_id(doc(), new_story)->text, "Hello world");
  // The picture comes in under a number of this document, which the saved
  // file's id bound covers.
  const Id asset = std::get<Graphic>(item_by_id(doc(), ids[1].as_u64())->content).asset;
  ASSERT_TRUE(doc().assets.contains(asset));
  EXPECT_LE(asset, doc().nextId);
  EXPECT_NE(asset, 7001u);
  EXPECT_EQ(item_by_id(doc(), ids[1].as_u64())->layer, doc().layers.front().id);
}

struct PasteInto : Clipboard {
  Id target = 0;
  void SetUp() override {
    Clipboard::SetUp();
    target = rects[2];  // 40..50 × 0..10
    select_items({rects[0]});
    run("edit.copy");
  }
  std::string paste_into(Id id) {
    return run("edit.pasteInto", ("{\"id\":" + std::to_string(id) + "}").c_str());
  }
};

TEST_F(PasteInto, FarObjectsAreCentredOverlappingOnesStay) {
  const std::size_t before = doc().spreads.front()->items.size();
  EXPECT_EQ(paste_into(target), "{\"id\":" + std::to_string(target) + ",\"items\":1}");
  const Item& into = *item_by_id(doc(), target);
  const auto& group = std::get<Group>(into.content);
  ASSERT_EQ(group.items.size(), 1u);
  EXPECT_EQ(item_bounds(*group.items[0]).x0, 40.0);  // centred on the frame
  EXPECT_EQ(doc().spreads.front()->items.size(), before);
  EXPECT_EQ(slot().selection.items, std::vector<Id>{target});

  // Overlapping copies keep their place, here in a frame moved by its transform.
  Document d = *slot().document;
  Item* moved = item_by_id_mut(d, rects[1]);
  moved->xf = Affine::translate(-15, 0);  // now 5..15, over the copied 0..10
  slot().document = share(std::move(d));
  paste_into(rects[1]);
  const Item& second = *item_by_id(doc(), rects[1]);
  const Item& copy = *std::get<Group>(second.content).items[0];
  EXPECT_EQ(affine_multiply(second.xf, copy.xf).apply({0, 0}).x, 0.0);
}

TEST_F(PasteInto, RefusesFramesItCannotHold) {
  Document d = *slot().document;
  Item flat = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({60, 0, 60, 10}));
  const Id zero_width = *insert_item(d, SpreadList::Doc, 0, std::move(flat));
  Item squashed = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  squashed.xf = Affine::scale(0, 1);
  const Id singular = *insert_item(d, SpreadList::Doc, 0, std::move(squashed));
  slot().document = share(std::move(d));
  const Shared<Document> before = slot().document;

  struct Case {
    Id id;
    std::string error;
  };
  const Case cases[] = {
      {zero_width, "invalid parameters for `edit.pasteInto`: the frame has no area to paste into"},
      {singular, "invalid parameters for `edit.pasteInto`: the frame has no area to paste into"},
      {frame,
       "invalid parameters for `edit.pasteInto`: paste into a graphic or empty frame (not a group or text "
       "frame)"},
      {999, "no such item 999"},
  };
  for (const Case& c : cases) EXPECT_EQ(paste_into(c.id), c.error);
  EXPECT_TRUE(same(slot().document, before));

  select_items({rects[1], rects[2]});
  EXPECT_EQ(run("edit.pasteInto"), "invalid parameters for `edit.pasteInto`: select one frame to paste into");
  engine.object_clipboard.reset();
  EXPECT_EQ(run("edit.pasteInto"), "command `edit.pasteInto` is not available right now: clipboard is empty");
}

TEST_F(Clipboard, DuplicateRunsACopyingMove) {
  select_items({rects[0]});
  EXPECT_EQ(run("edit.duplicate"), "null");
  ASSERT_EQ(g_forwarded.size(), 1u);
  EXPECT_EQ(g_forwarded[0].id, "transform.move");
  EXPECT_EQ(json::to_compact(g_forwarded[0].args), R"({"copy":true,"dx":12.0,"dy":12.0})");
}

TEST_F(Clipboard, AvailabilityOfTheClipboardEntries) {
  slot().selection = Selection{};
  EXPECT_EQ(require_clipboard(engine).error().message, "clipboard is empty");
  EXPECT_EQ(require_caret_or_clipboard(engine).error().message, "clipboard is empty");
  EXPECT_EQ(require_text_range_or_selection(engine).error().message, "nothing selected");
  select_text(story, 2, 2);
  EXPECT_TRUE(require_caret_or_clipboard(engine).has_value());
  EXPECT_FALSE(require_text_range_or_selection(engine).has_value());
  engine.text_clipboard = TextClipboard{share(Story{}), ""};
  EXPECT_TRUE(require_clipboard(engine).has_value());
  slot().selection.text.reset();
  EXPECT_FALSE(require_clipboard(engine).has_value());
  Engine empty = engine_new();
  EXPECT_EQ(require_clipboard(empty).error().message, "no document open");
}

}  // namespace
}  // namespace pm
