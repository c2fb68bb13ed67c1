// Edits that replace or anchor what holds a text frame: each sequence leaves
// documents that save and open again, or its step is refused with a reason
// of its own; and the check before each edit refuses what the reader would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/validate.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "format/project.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

struct Step {
  std::string command, args;
};

// Runs the steps; "$DIR" in the arguments stands for the folder, "$FRAME"
// for the id the last frame.create answered. A step may be refused only for
// the reason given. Returns what went wrong, empty when nothing did.
std::string run_steps(const std::vector<Step>& steps, const fs::path& folder, const std::string& refusal) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  std::string frame;
  for (const Step& step : steps) {
    std::string args = step.args;
    for (std::size_t at; (at = args.find("$DIR")) != std::string::npos;) args.replace(at, 4, folder.string());
    for (std::size_t at; (at = args.find("$FRAME")) != std::string::npos;) args.replace(at, 6, frame);
    auto parsed = json::parse(args);
    if (!parsed) return cat(step.command, ": bad arguments");
    auto r = run_command(engine, step.command, *parsed);
    if (!r) {
      const std::string why = fmt_command_error(r.error());
      if (why != refusal) return cat(step.command, " refused: ", why);
    } else if (step.command == "frame.create") {
      frame = json::to_compact(*r->find("id"));
    }
  }
  for (const DocSlot& slot : engine.docs) {
    auto bytes = write_project(*slot.document);
    if (!bytes) return cat(slot.document->title, ": not written");
    auto back = read_project(*bytes);
    if (!back) return cat(slot.document->title, ": ", back.error().message());
  }
  return "";
}

TEST(EditCheck, EverySequenceSavesAndOpensAgain) {
  const fs::path folder = fs::temp_directory_path() / cat("pm-edit-check-", ::getpid());
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "cards.csv") << "Name,@Photo,#Code\nAda,none.png,hello\nBob,none.png,world\n";
  const std::string source = R"({"path": "$DIR/cards.csv"})";
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string refusal;
  };
  const Case cases[] = {
      {"a group holding a text frame pasted at a caret",
       {{"file.newSample", "{}"},
        {"object.group", R"({"ids": [48, 49]})"},
        {"edit.copy", "{}"},
        {"text.select", R"({"story": 61, "anchor": 8, "focus": 8})"},
        {"edit.paste", "{}"}},
       // as for a text frame alone: its story cannot flow inside another
       "the copied objects cannot be pasted as text: paste them with no text selected"},
      {"a merge image on a threaded text frame",
       {{"file.newSample", "{}"},
        {"data.source.select", source},
        {"data.placeholder.add", R"({"field": "Photo", "role": "image", "item": 38})"},
        {"data.merge", "{}"}},
       ""},
      {"a merge QR code on a threaded text frame",
       {{"file.newSample", "{}"},
        {"data.source.select", source},
        {"data.placeholder.add", R"({"field": "Code", "role": "qr", "item": 38})"},
        {"data.merge", "{}"}},
       ""},
      {"Paste Into twice with a text frame",
       {{"file.newSample", "{}"},
        {"frame.create", R"({"rect": [20, 20, 120, 120]})"},
        {"selection.set", R"({"ids": [38]})"},
        {"edit.copy", "{}"},
        {"edit.pasteInto", R"({"id": $FRAME})"},
        {"edit.pasteInto", R"({"id": $FRAME})"}},
       ""},
      {"a QR code over a pasted text frame",
       {{"file.newSample", "{}"},
        {"frame.create", R"({"rect": [20, 20, 120, 120]})"},
        {"selection.set", R"({"ids": [38]})"},
        {"edit.copy", "{}"},
        {"edit.pasteInto", R"({"id": $FRAME})"},
        {"selection.set", R"({"ids": [$FRAME]})"},
        {"object.qrCode", R"({"content": "hello"})"}},
       // the pasted frame stays, as file.place and math.insert leave it
       "invalid parameters for `object.qrCode`: object 63 holds pasted objects; select an empty frame, a QR "
       "code, or give `rect`"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_steps(c.steps, folder, c.refusal), "") << c.name;
  fs::remove_all(folder);
}

// A planted edit that leaves what the reader refuses, one for each of its
// whole-document checks and the story checks, is refused before it lands
// with the reader's reason; the document stays as it was.
TEST(EditCheck, ThePlantedBadEditIsRefused) {
  using Plant = void (*)(Document&);
  struct Case {
    const char* name;
    Plant plant;
  };
  const auto first_frame = [](const Document& doc) {
    for (const auto& spread : doc.spreads)
      for (const auto& item : spread->items)
        if (std::holds_alternative<TextFrame>(item->content)) return item;
    return Shared<Item>();
  };
  static Shared<Item> (*frame_of)(const Document&) = +first_frame;
  static Story& (*story_of)(Document&) = +[](Document& doc) -> Story& {
    return make_mut(doc.stories.at(std::get<TextFrame>(frame_of(doc)->content).story));
  };
  const Case cases[] = {
      {"an item id past next_id",
       [](Document& doc) {
         Item item = *doc.spreads[0]->items[0];
         item.id = doc.nextId + 5;
         (void)insert_item(doc, SpreadList::Doc, 0, std::move(item));
       }},
      {"a layer id past next_id", [](Document& doc) { doc.layers.front().id = doc.nextId + 1; }},
      {"an item id used twice",
       [](Document& doc) {
         Item item = *doc.spreads[0]->items[0];
         (void)insert_item(doc, SpreadList::Doc, 0, std::move(item));
       }},
      {"a text frame turned into a rectangle",
       [](Document& doc) { item_by_id_mut(doc, frame_of(doc)->id)->content = Unassigned{}; }},
      {"a text frame its story lets go",
       [](Document& doc) {
         const Id story = std::get<TextFrame>(frame_of(doc)->content).story;
         make_mut(doc.stories.at(story)).frames.clear();
       }},
      {"a text frame taken off its spread",
       [](Document& doc) {
         const Shared<Item> frame = frame_of(doc);
         (void)detach_item(doc, frame->id);
       }},
      {"a story threading another story's frame",
       [](Document& doc) {
         const Shared<Item> frame = frame_of(doc);
         for (auto& [id, story] : doc.stories)
           if (id != std::get<TextFrame>(frame->content).story) {
             make_mut(story).frames.push_back(frame->id);
             break;
           }
       }},
      // The story checks, worked out from what the edit changed.
      {"a paragraph break without its format",
       [](Document& doc) {
         Story& s = story_of(doc);
         s.text.insert(s.text.size() / 2, "\n");
         s.chars.mut().back().len += 1;
       }},
      {"a footnote mark without its note at the start",
       [](Document& doc) {
         Story& s = story_of(doc);
         s.text.insert(0, "\xEE\x80\x8A");
         s.chars.mut().front().len += 3;
       }},
      {"an object mark without its object at the end",
       [](Document& doc) {
         Story& s = story_of(doc);
         s.text += "\xEE\x80\x8E";
         s.chars.mut().back().len += 3;
       }},
      {"a run ending inside a character",
       [](Document& doc) {
         Story& s = story_of(doc);
         const std::size_t at = s.text.size() / 2;
         s.text.insert(at, "\xC3\xA9");
         CharRun first = s.chars.vec().front();
         CharRun rest = first;
         first.len = at + 1;
         rest.len = s.text.size() - first.len;
         s.chars.mut() = {first, rest};
       }},
  };
  for (const Case& c : cases) {
    Engine engine = engine_new();
    engine.commands = command_registry();
    ASSERT_TRUE(run_command(engine, "file.newSample", json::Object{}).has_value());
    const Shared<Document> before = engine.active_slot()->document;
    ASSERT_TRUE(validate_document(*before).has_value());
    Document planted = *before;
    c.plant(planted);
    const auto reader = validate_document(planted);
    ASSERT_FALSE(reader.has_value()) << c.name;
    auto edit = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
      c.plant(doc);
      return json::Value();
    });
    ASSERT_FALSE(edit.has_value()) << c.name;
    EXPECT_EQ(edit.error().message, cat("the change was not made: the saved document would not open again (",
                                        reader.error().message, ")"))
        << c.name;
    EXPECT_TRUE(same(engine.active_slot()->document, before)) << c.name;
  }
}

// Only the changed part of a spread is written to look for what a file
// cannot hold: a value that is not finite in a changed item, a group member
// or a page is still refused, while one an unchanged item held before the
// edit is not the edit's.
TEST(EditCheck, AnUnsavableValueInTheChangedPartIsRefused) {
  using Plant = void (*)(Document&);
  struct Case {
    const char* name;
    Plant plant;
    bool refused;
  };
  const Case cases[] = {
      {"an item between others moved to NaN",
       [](Document& doc) { item_by_id_mut(doc, doc.spreads[0]->items[1]->id)->xf.e = std::nan(""); }, true},
      {"a group member at infinity",
       [](Document& doc) {
         const auto& items = doc.spreads[0]->items;
         Group group;
         Item inner = *items[1];
         inner.id = issue_id(doc);
         inner.xf.f = HUGE_VAL;
         group.items.push_back(share(std::move(inner)));
         Item holder = *items[0];
         holder.id = issue_id(doc);
         holder.content = std::move(group);
         (void)insert_item(doc, SpreadList::Doc, 0, std::move(holder), 1);
       },
       true},
      {"a page of infinite width", [](Document& doc) { make_mut(doc.spreads[0]).pages[0].width = HUGE_VAL; },
       true},
      {"another item moved beside one that was NaN already",
       [](Document& doc) { item_by_id_mut(doc, doc.spreads[0]->items[0]->id)->xf.e += 1; }, false},
  };
  for (const Case& c : cases) {
    Engine engine = engine_new();
    engine.commands = command_registry();
    ASSERT_TRUE(run_command(engine, "file.newSample", json::Object{}).has_value());
    if (!c.refused) {
      // A file opened so: its last item's position is not finite.
      Document held = *engine.active_slot()->document;
      item_by_id_mut(held, held.spreads[0]->items.back()->id)->xf.e = std::nan("");
      engine.active_slot()->document = share(std::move(held));
    }
    ASSERT_GE(engine.active_slot()->document->spreads[0]->items.size(), 3u);
    const Shared<Document> before = engine.active_slot()->document;
    auto edit = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
      c.plant(doc);
      return json::Value();
    });
    EXPECT_EQ(!edit.has_value(), c.refused) << c.name;
    if (c.refused && !edit) {
      EXPECT_TRUE(edit.error().message.ends_with(", which cannot be saved")) << edit.error().message;
      EXPECT_TRUE(same(engine.active_slot()->document, before)) << c.name;
    }
  }
}

}  // namespace
}  // namespace pm
