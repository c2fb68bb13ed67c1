// What the program writes opens again: the snippet of any selection places,
// an edit the endnote story's rebuild would undo is refused instead of
// answered as done, and every record of a merge gets the template's links
// and its own captions.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "format/project.h"
#include "idml/export/idml_export.h"
#include "images/pixmap.h"
#include "output_fixtures.h"

namespace pm {
namespace written_reopen {

using json::Value;

Value args_of(const std::string& text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : Value();
}

// The answer, or the refusal as "refused: …".
std::string run(Engine& engine, std::string_view id, const std::string& args = "{}") {
  auto r = run_command(engine, id, args_of(args));
  return r ? json::to_compact(*r) : cat("refused: ", fmt_command_error(r.error()));
}

Value answer(Engine& engine, std::string_view id, const std::string& args = "{}") {
  auto r = run_command(engine, id, args_of(args));
  EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
  return r ? *r : Value();
}

Engine sample_engine() {
  Engine engine = engine_new();
  engine.commands = command_registry();
  answer(engine, "file.newSample");
  return engine;
}

std::string ids_text(const std::vector<Id>& ids) {
  std::string out = "[";
  for (std::size_t k = 0; k < ids.size(); ++k) out += cat(k ? ", " : "", ids[k]);
  return out + "]";
}

// A selection that names one item twice over, or a group and a member of
// it, is copied once: its snippet and its library item place, as many
// items as it stands for.
TEST(WrittenReopens, TheSnippetOfARepeatedOrNestedSelectionPlaces) {
  struct Case {
    const char* name;
    bool group;               // 48 and 49 grouped first
    std::vector<Id> ids;      // selection.set; 0 stands for the group
    std::vector<Id> toggled;  // then selection.toggle, one by one
    std::size_t placed;
  };
  const Case cases[] = {
      {"one item twice", false, {42, 42}, {}, 1},
      {"two items, one of them twice", false, {42, 43, 42}, {}, 2},
      {"a group and its member", true, {0, 48}, {}, 1},
      {"a member and its group", true, {48, 0}, {}, 1},
      {"a member toggled into its group's selection", true, {0}, {48}, 1},
  };
  for (const Case& c : cases) {
    Engine engine = sample_engine();
    Id group = 0;
    if (c.group) group = answer(engine, "object.group", R"({"ids": [48, 49]})").find("id")->as_u64();
    std::vector<Id> ids = c.ids;
    for (Id& id : ids)
      if (id == 0) id = group;
    run(engine, "selection.set", cat(R"({"ids": )", ids_text(ids), "}"));
    for (Id id : c.toggled) run(engine, "selection.toggle", cat(R"({"id": )", id, "}"));
    // The count of items placed, or none.
    const auto placed_count = [](const Value& placed) -> std::size_t {
      const Value* ids = placed.is_object() ? placed.find("ids") : nullptr;
      return ids && ids->is_array() ? ids->as_array().size() : 0;
    };
    const Value snippet = answer(engine, "snippet.export");
    const std::string base64 = snippet.find("base64") ? snippet.find("base64")->as_string() : "";
    EXPECT_EQ(placed_count(answer(engine, "snippet.place", cat(R"({"base64": ")", base64, R"("})"))),
              c.placed)
        << c.name << ": snippet.place";
    answer(engine, "library.new");
    run(engine, "selection.set", cat(R"({"ids": )", ids_text(ids), "}"));
    for (Id id : c.toggled) run(engine, "selection.toggle", cat(R"({"id": )", id, "}"));
    answer(engine, "library.add");
    EXPECT_EQ(placed_count(answer(engine, "library.place", R"({"index": 0})")), c.placed)
        << c.name << ": library.place";
    EXPECT_TRUE(write_project(*engine.active_slot()->document).has_value()) << c.name;
  }
}

// A document the reader would refuse is not written: the save says why and
// leaves the file that was there.
TEST(WrittenReopens, ADocumentTheReaderRefusesIsNotWritten) {
  Engine engine = sample_engine();
  Document bad = *engine.active_slot()->document;
  Item twice = *bad.spreads[0]->items[0];
  (void)insert_item(bad, SpreadList::Doc, 0, std::move(twice));
  auto written = write_project(bad);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(),
            cat("the document was not written: it would not open again (duplicate item id ",
                bad.spreads[0]->items[0]->id, ")"));
}

// A part of an IDML package the reader would refuse keeps the package from
// being written; the parts the export writes pass.
TEST(WrittenReopens, AnIdmlPartTheReaderRefusesIsNotWritten) {
  const struct {
    const char* path;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"Stories/Story_u1.xml", "<?xml version=\"1.0\"?><Story><Content>Hi</Content></Story>", true},
      {"Stories/Story_u2.xml", "<Story><Content>Hi</Story>", false},
      {"Stories/Story_u3.xml", "<Story><Content>Hi</Content>", false},
      {"Stories/Story_u4.xml", "<Story a=\"\xC3\">Hi</Story>", false},
      {"Resources/Graphic.bin", "<not xml", true},
  };
  for (const auto& c : cases) {
    const auto checked = check_idml_part(c.path, c.bytes);
    EXPECT_EQ(checked.has_value(), c.taken) << c.path;
    if (!checked) {
      EXPECT_TRUE(checked.error().message.starts_with(
          cat("the IDML package was not written: its part ", c.path, " would not open again (")))
          << checked.error().message;
    }
  }
  Engine engine = sample_engine();
  EXPECT_EQ(run(engine, "file.exportIdml").find("refused"), std::string::npos);
}

// The endnote story is made from the endnotes after every edit: an edit
// that puts text or records into it is refused with the reason, the
// document as it was; the endnotes' own edits show in it, and a change
// throughout the document passes it over.
TEST(WrittenReopens, AnEditInTheEndnoteStoryIsRefusedOrKept) {
  Engine engine = sample_engine();
  answer(engine, "text.select", R"({"story": 23, "anchor": 5, "focus": 5})");
  answer(engine, "endnote.insert", R"({"text": "First note"})");
  const Id endnotes = *engine.active_slot()->document->endnoteStory;
  const std::string in_endnotes = cat(R"({"story": )", endnotes, R"(, "anchor": 12, "focus": 12})");
  answer(engine, "text.select", R"({"story": 23, "anchor": 20, "focus": 30})");
  answer(engine, "edit.copy");
  const std::string refusal =
      "refused: the change was not made: the endnote frame lists the endnotes; edit the endnotes themselves";
  const struct {
    const char* id;
    std::string args;
  } refused[] = {
      {"text.insert", R"({"text": "typed"})"},
      {"edit.paste", "{}"},
      {"anchored.insert", cat(R"({"ids": [33], "story": )", endnotes, R"(, "pos": 15})")},
      {"anchor.create", R"({"name": "Here"})"},
      {"story.setText", cat(R"({"story": )", endnotes, R"(, "text": "Replaced"})")},
      {"find.change", cat(R"({"find": "First", "change": "Last", "story": )", endnotes, "}")},
  };
  for (const auto& c : refused) {
    answer(engine, "text.select", in_endnotes);
    const Shared<Document> before = engine.active_slot()->document;
    EXPECT_EQ(run(engine, c.id, c.args), refusal) << c.id;
    EXPECT_TRUE(same(engine.active_slot()->document, before)) << c.id;
  }
  // Kept: the endnote's own text, and a change throughout the document.
  const Value listed = answer(engine, "endnote.list");
  const Value& first = listed.as_array().front();
  answer(engine, "endnote.edit",
         cat(R"({"story": )", first.find("story")->as_u64(), R"(, "id": )", first.find("id")->as_u64(),
             R"(, "text": "Edited note"})"));
  const Document& doc = *engine.active_slot()->document;
  EXPECT_NE(doc.stories.at(endnotes)->text.find("Edited note"), std::string::npos);
  EXPECT_EQ(run(engine, "find.change", R"({"find": "Edited", "change": "Changed"})"), R"({"count":0})");
  EXPECT_EQ(run(engine, "find.change", R"({"find": "Endnotes", "change": "Notes"})"), R"({"count":0})");
  EXPECT_TRUE(write_project(*engine.active_slot()->document).has_value());
}

// A live caption's text is written over from its picture after every
// command: typing or anchoring there is refused, the caption's own command
// still makes it.
TEST(WrittenReopens, ALiveCaptionsTextIsNotWrittenOver) {
  Engine engine = sample_engine();
  const Value made = answer(engine, "object.caption", R"({"live": true, "ids": [33]})");
  const Id frame = made.find("ids")->as_array().front().as_u64();
  const Id story = std::get<TextFrame>(item_by_id(*engine.active_slot()->document, frame)->content).story;
  const std::string caret = cat(R"({"story": )", story, R"(, "anchor": 2, "focus": 2})");
  const std::string refusal =
      "refused: the change was not made: a live caption's text is made from its picture";
  for (const auto& [id, args] :
       {std::pair<const char*, std::string>{"text.insert", R"({"text": "typed"})"},
        {"anchored.insert", cat(R"({"ids": [42], "story": )", story, R"(, "pos": 2})")}}) {
    answer(engine, "text.select", caret);
    const Shared<Document> before = engine.active_slot()->document;
    EXPECT_EQ(run(engine, id, args), refusal) << id;
    EXPECT_TRUE(same(engine.active_slot()->document, before)) << id;
  }
  EXPECT_EQ(run(engine, "object.caption", R"x({"live": true, "text": "{name} ({format})", "ids": [33]})x")
                .find("refused"),
            std::string::npos);
}

// An endnote pasted into a document that has no endnote frame shows
// nowhere: the paste says so.
TEST(WrittenReopens, AnEndnotePastedWhereNoFrameListsItIsNamed) {
  Engine engine = sample_engine();
  answer(engine, "text.select", R"({"story": 23, "anchor": 5, "focus": 5})");
  answer(engine, "endnote.insert", R"({"text": "Travelling note"})");
  answer(engine, "text.select", R"({"story": 23, "anchor": 0, "focus": 20})");
  answer(engine, "edit.copy");
  answer(engine, "file.new");
  const Value frame =
      answer(engine, "frame.create", R"({"rect": [40, 40, 400, 400], "content": "text", "text": "Here: "})");
  const Shared<Item> made = item_by_id(*engine.active_slot()->document, frame.find("id")->as_u64());
  ASSERT_TRUE(made && std::holds_alternative<TextFrame>(made->content)) << json::to_compact(frame);
  const Id story = std::get<TextFrame>(made->content).story;
  answer(engine, "text.select", cat(R"({"story": )", story, R"(, "anchor": 6, "focus": 6})"));
  const Value pasted = answer(engine, "edit.paste");
  EXPECT_NE(json::to_compact(pasted).find("1 endnote(s) show nowhere: the document has no endnote frame"),
            std::string::npos)
      << json::to_compact(pasted);
  // Typing beside the pasted endnote brings none: nothing more is said.
  const Value typed = answer(engine, "text.insert", R"({"text": "x"})");
  EXPECT_EQ(json::to_compact(typed).find("endnote"), std::string::npos) << json::to_compact(typed);
  // With no insertion point the text lands in a frame of its own, and the
  // paste says the same, with nothing selected and with a frame selected.
  for (const std::string& selected : {std::string("edit.deselectAll"), std::string("selection.set")}) {
    if (selected == "selection.set")
      answer(engine, "selection.set", cat(R"({"ids": [)", frame.find("id")->as_u64(), "]}"));
    else
      answer(engine, selected);
    const std::size_t stories = engine.active_slot()->document->stories.size();
    const Value framed = answer(engine, "edit.paste");
    EXPECT_EQ(engine.active_slot()->document->stories.size(), stories + 1) << json::to_compact(framed);
    EXPECT_NE(json::to_compact(framed).find("1 endnote(s) show nowhere: the document has no endnote frame"),
              std::string::npos)
        << selected << ": " << json::to_compact(framed);
  }
}

// Each merged record gets the template's hyperlink on its own copy of the
// frame, and its live caption reads its own picture.
TEST(WrittenReopens, AMergeGivesEachRecordItsLinkAndItsCaption) {
  test::TempFolder folder;
  const Pixmap pixels{{128, 64, 32, 255}, 1, 1};
  const std::vector<std::uint8_t> png = encode_png(pixels);
  for (const char* name : {"a.png", "b.png", "c.png"})
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(folder / "cards.csv") << "Name,@Photo\nAda,a.png\nBob,b.png\nCy,c.png\n";
  Engine engine = engine_new();
  engine.commands = command_registry();
  answer(engine, "file.new", R"({"pages": 1})");
  const Id text =
      answer(engine, "frame.create", R"({"rect": [40, 40, 300, 80], "text": "Card"})").find("id")->as_u64();
  const Id picture = answer(engine, "frame.create", R"({"rect": [40, 100, 300, 300], "content": "graphic"})")
                         .find("id")
                         ->as_u64();
  answer(engine, "data.source.select", cat(R"({"path": ")", (folder / "cards.csv").string(), R"("})"));
  answer(engine, "data.placeholder.add",
         cat(R"({"field": "Photo", "role": "image", "item": )", picture, "}"));
  answer(engine, "hyperlink.create", cat(R"({"url": "https://example.org/", "ids": [)", text, "]}"));
  answer(engine, "object.caption", cat(R"({"live": true, "ids": [)", picture, "]}"));
  const Value merged = answer(engine, "data.merge", "{}");
  const Document& doc = *engine.active_slot()->document;
  ASSERT_EQ(engine.docs.size(), 2u) << json::to_compact(merged);
  std::set<Id> linked;
  for (const Hyperlink& link : doc.hyperlinks)
    if (const auto* on = std::get_if<HyperlinkSourceItem>(&link.source)) linked.insert(on->id);
  EXPECT_EQ(linked.size(), 3u) << json::to_compact(merged);
  // Each caption reads its own record's frame, which shows the picture the
  // caption names.
  std::size_t captions = 0;
  std::set<Id> sources;
  std::set<std::string> names;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) {
      if (!item->liveCaption) continue;
      ++captions;
      sources.insert(item->liveCaption->source);
      const Shared<Item> source = item_by_id(doc, item->liveCaption->source);
      ASSERT_TRUE(source);
      const auto* graphic = std::get_if<Graphic>(&source->content);
      ASSERT_TRUE(graphic);
      const std::string shown = doc.assets.at(graphic->asset)->name;
      const Id story = std::get<TextFrame>(item->content).story;
      EXPECT_NE(doc.stories.at(story)->text.find(shown), std::string::npos)
          << doc.stories.at(story)->text << " for " << shown;
      names.insert(doc.stories.at(story)->text);
    }
  EXPECT_EQ(captions, 3u);
  EXPECT_EQ(sources.size(), 3u);
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace written_reopen
}  // namespace pm
