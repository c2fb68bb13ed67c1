// What moves from one document into another, by every way it can (the
// clipboard's pastes, snippets, libraries, the conveyor, a placed page),
// shows there what it showed in its own document, and the document it went
// into saves, opens again and comes back from its recovery entry the same.

#include "engine/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/base64.h"
#include "base/json/value.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/style_ops.h"
#include "doc/story_marks.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "output_fixtures.h"

namespace pm {
// Named rather than unnamed: the batched build puts other tests' helpers
// beside these.
namespace transfer_cases {

using json::Value;

Value run(Engine& engine, std::string_view id, std::string_view args = "{}") {
  auto parsed = json::parse(args);
  EXPECT_TRUE(parsed.has_value()) << args;
  auto r = run_command(engine, id, parsed ? *parsed : Value(json::Object{}));
  EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
  return r ? *r : Value();
}

std::uint64_t u64(const Value& v, std::string_view key) {
  const Value* found = v.is_object() ? v.find(key) : nullptr;
  return found && found->kind() == json::Kind::U64 ? found->as_u64() : 0;
}

void select_text(Engine& engine, Id story, std::size_t anchor, std::size_t focus) {
  run(engine, "text.select",
      cat(R"({"story": )", story, R"(, "anchor": )", anchor, R"(, "focus": )", focus, "}"));
}

void select_items(Engine& engine, const std::vector<Id>& ids) {
  std::string list;
  for (Id id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  run(engine, "selection.set", cat(R"({"ids": [)", list, "]}"));
}

// An edit made straight to the active document, for what no command makes.
void edit_directly(Engine& engine, const std::function<void(Document&)>& edit) {
  DocSlot* slot = engine.active_slot();
  Document doc = *slot->document;
  edit(doc);
  slot->document = share(std::move(doc));
}

enum class Way { Paste, PasteInPlace, PasteInto, TextPaste, Snippet, Library, Conveyor, LayoutPage };
struct WayCase {
  Way way;
  const char* name;
};
constexpr WayCase kWays[] = {{Way::Paste, "Paste"},          {Way::PasteInPlace, "Paste in Place"},
                             {Way::PasteInto, "Paste Into"}, {Way::TextPaste, "text paste at a caret"},
                             {Way::Snippet, "snippet"},      {Way::Library, "library"},
                             {Way::Conveyor, "conveyor"},    {Way::LayoutPage, "placed page"}};

// What the way takes in the source (the active document): the items, or
// for the text paste all of the story's text. A snippet's bytes, else "".
std::string take(Engine& engine, Way way, const std::vector<Id>& ids, Id story,
                 const std::string& library_path) {
  if (way == Way::TextPaste) {
    select_text(engine, story, 0, story_by_id(*engine.active_slot()->document, story)->text.size());
    run(engine, "edit.copy");
    return "";
  }
  select_items(engine, ids);
  std::string snippet;
  if (way == Way::Snippet) snippet = run(engine, "snippet.export").find("base64")->as_string();
  if (way == Way::Library) {
    std::filesystem::remove(library_path);
    run(engine, "library.new", cat(R"({"path": ")", library_path, R"("})"));
    run(engine, "library.add");
  }
  if (way == Way::Conveyor) {
    run(engine, "conveyor.clear");
    run(engine, "conveyor.collect");
  }
  if (way <= Way::PasteInto) run(engine, "edit.copy");
  return snippet;
}

// What the way puts into the active document: into the frame `empty`, at
// the start of the story `caret`, or, a placed page, page 1 of the saved
// source. The command's answer.
Value put(Engine& engine, Way way, const std::string& snippet, Id empty, Id caret,
          const std::string& source_path) {
  switch (way) {
    case Way::Paste:
      run(engine, "selection.set", R"({"ids": []})");
      return run(engine, "edit.paste");
    case Way::PasteInPlace:
      run(engine, "selection.set", R"({"ids": []})");
      return run(engine, "edit.pasteInPlace");
    case Way::PasteInto:
      return run(engine, "edit.pasteInto", cat(R"({"id": )", empty, "}"));
    case Way::TextPaste:
      select_text(engine, caret, 0, 0);
      return run(engine, "edit.paste");
    case Way::Snippet:
      return run(engine, "snippet.place", cat(R"({"base64": ")", snippet, R"("})"));
    case Way::Library:
      return run(engine, "library.place", R"({"index": 0})");
    case Way::Conveyor:
      return run(engine, "conveyor.place");
    case Way::LayoutPage:
      return run(engine, "file.place", cat(R"({"path": ")", source_path, R"(", "layoutPage": 1})"));
  }
  return Value();
}

std::vector<std::string> warnings_of(const Value& result) {
  std::vector<std::string> said;
  const Value* warnings = result.is_object() ? result.find("warnings") : nullptr;
  if (warnings && warnings->is_array())
    for (const Value& w : warnings->as_array()) said.push_back(w.as_string());
  return said;
}

enum class Kind {
  Table,
  Picture,
  XrefWith,
  XrefWithout,
  Swatch,
  Style,
  Hyperlink,
  Endnote,
  Layer,
  Anchored,
  Group,
  Threaded
};
constexpr Kind kKinds[] = {Kind::Table,  Kind::Picture,  Kind::XrefWith,  Kind::XrefWithout,
                           Kind::Swatch, Kind::Style,    Kind::Hyperlink, Kind::Endnote,
                           Kind::Layer,  Kind::Anchored, Kind::Group,     Kind::Threaded};
const char* kind_name(Kind k) {
  constexpr const char* names[] = {"table",           "picture",         "xref with its destination",
                                   "xref without it", "red swatch fill", "styled paragraph",
                                   "hyperlink",       "endnote",         "frame on a named layer",
                                   "anchored item",   "group",           "threaded frames"};
  return names[static_cast<int>(k)];
}

// The source document: one frame (or story) per kind.
struct Source {
  std::size_t slot = 0;
  std::map<Kind, Id> frame;  // the frame each kind is copied by
  std::map<Kind, Id> also;   // a second frame copied with it
  Id anchor_a = 0;           // the destination that comes along
  Id anchor_elsewhere = 0;   // the one that stays behind
  Id asset = 0;
  Id layer = 0;  // "Art", under a number the target gives another layer
  Shared<Document> doc;
};

Id text_frame(Engine& engine, int y, std::string_view text, Id* story) {
  const Value made = run(
      engine, "frame.create",
      cat(R"({"rect": [20, )", y, R"(, 300, )", y + 60, R"(], "content": "text", "text": ")", text, R"("})"));
  const Id id = u64(made, "id");
  const Shared<Item> item = item_by_id(*engine.active_slot()->document, id);
  *story = item ? std::get<TextFrame>(item->content).story : 0;
  return id;
}

Source make_source(Engine& engine) {
  Source s;
  run(engine, "file.new");
  s.slot = *engine.active;
  // The picture's number is one a new document also issues; every later
  // number lies past what the target issues, as in a document long edited.
  edit_directly(engine, [&](Document& doc) {
    s.asset = issue_id(doc);
    s.layer = issue_id(doc);
    Layer art = doc.layers.front();
    art.id = s.layer;
    art.name = "Art";
    doc.layers.push_back(art);
    doc.nextId += 1000;
  });
  Id story = 0;
  s.frame[Kind::Table] = text_frame(engine, 20, "table ", &story);
  select_text(engine, story, 6, 6);
  run(engine, "table.insert", R"({"rows": 2, "cols": 2})");

  s.frame[Kind::XrefWith] = text_frame(engine, 100, "Target A\\nsee ", &story);
  select_text(engine, story, 0, 0);
  s.anchor_a = u64(run(engine, "anchor.create", R"({"name": "a"})"), "id");
  const std::size_t end = story_by_id(*engine.active_slot()->document, story)->text.size();
  select_text(engine, story, end, end);
  run(engine, "xref.insert", cat(R"({"anchor": )", s.anchor_a, "}"));

  Id elsewhere = 0;
  text_frame(engine, 180, "Elsewhere", &elsewhere);
  select_text(engine, elsewhere, 0, 0);
  s.anchor_elsewhere = u64(run(engine, "anchor.create", R"({"name": "b"})"), "id");
  s.frame[Kind::XrefWithout] = text_frame(engine, 260, "refers ", &story);
  select_text(engine, story, 7, 7);
  run(engine, "xref.insert", cat(R"({"anchor": )", s.anchor_elsewhere, "}"));

  run(engine, "style.paragraph.create", R"({"name": "Body", "chars": {"size": 14}})");
  s.frame[Kind::Style] = text_frame(engine, 340, "Body text\\nBody more", &story);
  select_text(engine, story, 0, 19);
  run(engine, "style.paragraph.apply", R"({"name": "Body"})");

  s.frame[Kind::Hyperlink] = text_frame(engine, 420, "link text", &story);
  select_text(engine, story, 0, 4);
  run(engine, "hyperlink.create", R"({"url": "https://example.com/"})");

  s.frame[Kind::Endnote] = text_frame(engine, 500, "endnote here", &story);
  select_text(engine, story, 12, 12);
  run(engine, "endnote.insert", R"({"text": "Note words"})");

  run(engine, "swatch.create", R"({"name": "Brand", "color": "#ff0000"})");
  s.frame[Kind::Swatch] = u64(run(engine, "frame.create", R"({"rect": [320, 20, 400, 80]})"), "id");
  run(engine, "object.fill", cat(R"({"swatch": "Brand", "ids": [)", s.frame[Kind::Swatch], "]}"));
  s.frame[Kind::Layer] = u64(run(engine, "frame.create", R"({"rect": [420, 20, 500, 80]})"), "id");

  s.frame[Kind::Anchored] = text_frame(engine, 580, "holds ", &story);
  const Id held = u64(run(engine, "frame.create", R"({"rect": [0, 0, 10, 10]})"), "id");
  run(engine, "anchored.insert", cat(R"({"ids": [)", held, R"(], "story": )", story, R"(, "pos": 6})"));
  const Id one = u64(run(engine, "frame.create", R"({"rect": [320, 200, 360, 240]})"), "id");
  const Id two = u64(run(engine, "frame.create", R"({"rect": [370, 200, 400, 240]})"), "id");
  s.frame[Kind::Group] = u64(run(engine, "object.group", cat(R"({"ids": [)", one, ",", two, "]}")), "id");
  Id threaded = 0;
  s.frame[Kind::Threaded] = text_frame(engine, 660, "flows on", &threaded);
  Id second_story = 0;
  s.also[Kind::Threaded] = text_frame(engine, 740, "", &second_story);
  // The second frame continues the first's story.
  edit_directly(engine, [&](Document& doc) {
    const Id second = s.also[Kind::Threaded];
    std::get<TextFrame>(item_by_id_mut(doc, second)->content).story = threaded;
    story_make_mut(doc, doc.stories.at(threaded)).frames.push_back(second);
    doc.stories.erase(second_story);
  });

  // The picture, red, under a number the target also uses for its blue one.
  edit_directly(engine, [&](Document& doc) {
    Asset red;
    red.id = s.asset;
    red.name = "red.png";
    red.mime = "image/png";
    red.bytes = share(Bytes{'R', 'E', 'D'});
    doc.assets[red.id] = share(red);
    Item picture =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({320, 100, 400, 180}));
    picture.content = Graphic{red.id, {10, 10}, {}, Fitting::None, 4, {}};
    s.frame[Kind::Picture] = *insert_item(doc, SpreadList::Doc, 0, std::move(picture));
    item_by_id_mut(doc, s.frame[Kind::Layer])->layer = s.layer;
  });
  s.doc = engine.active_slot()->document;
  return s;
}

// The target: a new document holding, under the source's numbers, a blue
// picture and the anchors "Target B", an empty frame to paste into and a
// story to paste text into.
struct Target {
  std::size_t slot = 0;
  Id empty = 0;
  Id story = 0;
};

Target make_target(Engine& engine, const Source& s) {
  Target t;
  run(engine, "file.new");
  t.slot = *engine.active;
  t.empty = u64(run(engine, "frame.create", R"({"rect": [300, 300, 500, 500]})"), "id");
  text_frame(engine, 600, "Caret:", &t.story);
  Id b = 0;
  text_frame(engine, 680, "Target B", &b);
  select_text(engine, b, 0, 0);
  run(engine, "anchor.create", R"({"name": "a"})");
  run(engine, "anchor.create", R"({"name": "b"})");
  edit_directly(engine, [&](Document& doc) {
    Story& story = story_make_mut(doc, doc.stories.at(b));
    story.anchors[0] = share(TextAnchor{s.anchor_a, "a"});
    story.anchors[1] = share(TextAnchor{s.anchor_elsewhere, "b"});
    ASSERT_LE(s.layer, doc.nextId);
    Layer locked = doc.layers.front();
    locked.id = s.layer;
    locked.name = "Locked";
    locked.locked = true;
    doc.layers.push_back(locked);
    Asset blue;
    blue.id = s.asset;
    blue.name = "blue.png";
    blue.mime = "image/png";
    blue.bytes = share(Bytes{'B', 'L', 'U', 'E'});
    doc.assets[blue.id] = share(blue);
    Item picture =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
    picture.content = Graphic{blue.id, {10, 10}, {}, Fitting::None, 4, {}};
    (void)insert_item(doc, SpreadList::Doc, 0, std::move(picture));
  });
  return t;
}

// Every item id at any depth, and inside stories' anchored objects.
void collect_items(const Item& item, std::set<Id>& out) {
  out.insert(item.id);
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) collect_items(*member, out);
}
std::set<Id> all_items(const Document& doc) {
  std::set<Id> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) collect_items(*item, out);
  return out;
}

// What the kind shows among the stories and items that came in.
std::string shows(const Document& doc, const Document& source, Kind kind, const std::set<Id>& stories,
                  const std::set<Id>& items) {
  std::vector<std::string> seen;
  for (Id id : stories) {
    const Shared<Story> story = story_by_id(doc, id);
    if (!story) continue;
    switch (kind) {
      case Kind::Table:
        for (const auto& [tid, table] : story->tables)
          seen.push_back(cat("table ", table->rows.size(), "x", table->columns.size()));
        break;
      case Kind::XrefWith:
      case Kind::XrefWithout:
        for (const auto& xref : story->xrefs) {
          const auto texts = cross_reference_text(doc, *xref);
          seen.push_back(texts ? texts->para_text : "??");
        }
        break;
      case Kind::Style:
        // A paragraph pasted whole keeps its format; the first, joined to
        // the paragraph it lands in, takes that one's.
        if (const std::size_t at = story->text.find("Body more"); at != std::string::npos) {
          const std::size_t para = static_cast<std::size_t>(
              std::count(story->text.begin(), story->text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
          seen.push_back(
              cat(static_cast<int>(resolve_para_format(*doc.styles, story->paras[para]).chars.size), " pt"));
        }
        break;
      case Kind::Hyperlink:
        for (const Hyperlink& link : doc.hyperlinks)
          if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source); on && on->story == id)
            seen.push_back(cat(std::get<DestUrl>(link.dest).value, " over \"",
                               story->text.substr(on->start, on->end - on->start), "\""));
        break;
      case Kind::Endnote:
        for (const auto& note : story->endnotes) seen.push_back("endnote \"" + note->text.text + "\"");
        break;
      case Kind::Anchored:
        for (const auto& object : story->objects) {
          // Its own number, not the original's.
          bool reused = false;
          for (const auto& [sid, held] : source.stories)
            for (const auto& original : held->objects)
              reused = reused || original->item.id == object->item.id;
          const bool fresh = &doc == &source || !reused;
          seen.push_back(cat("anchored item", fresh ? "" : " under a number in use"));
        }
        break;
      case Kind::Threaded:
        seen.push_back(cat("\"", story->text, "\" in ", story->frames.size(), " frame(s)"));
        break;
      default:
        break;
    }
  }
  for (Id id : items) {
    const Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    if (const auto* graphic = std::get_if<Graphic>(&item->content); graphic && kind == Kind::Picture) {
      const auto asset = doc.assets.find(graphic->asset);
      seen.push_back(asset == doc.assets.end() ? "no picture"
                                               : "picture " + std::string(asset->second->bytes->begin(),
                                                                          asset->second->bytes->end()));
    }
    if (const auto* group = std::get_if<Group>(&item->content); group && kind == Kind::Group)
      seen.push_back(cat("group of ", group->items.size()));
    if (kind == Kind::Layer && std::holds_alternative<Unassigned>(item->content)) {
      const auto on = std::find_if(doc.layers.begin(), doc.layers.end(),
                                   [&](const Layer& layer) { return layer.id == item->layer; });
      seen.push_back(on == doc.layers.end() ? "on no layer" : "on " + on->name);
    }
    if (kind == Kind::Swatch && item->fill.swatch == "Brand") {
      const auto find = [](const Document& d) {
        return std::find_if(d.swatches.begin(), d.swatches.end(),
                            [](const Swatch& w) { return w.name == "Brand"; });
      };
      const auto have = find(doc);
      seen.push_back(have == doc.swatches.end() ? "Brand missing"
                     : *have == *find(source)   ? "Brand red"
                                                : "Brand otherwise");
    }
  }
  std::string out;
  for (const std::string& s : seen) out += (out.empty() ? "" : "; ") + s;
  return out;
}

TEST(Transfer, EveryWayBringsEveryKindAsItShowedAndTheDocumentReopens) {
  test::TempFolder folder;
  Engine engine = engine_new();
  const Source source = make_source(engine);
  const std::string source_path = (folder / "source.pressmere").string();
  run(engine, "file.save", cat(R"({"path": ")", source_path, R"("})"));
  const std::string library_path = (folder / "lib.pmlib").string();

  for (const WayCase& way : kWays)
    for (Kind kind : kKinds) {
      const bool text = way.way == Way::TextPaste;
      // Text carries no picture or frame fill.
      if (text && (kind == Kind::Picture || kind == Kind::Swatch || kind == Kind::Layer ||
                   kind == Kind::Group || kind == Kind::Threaded))
        continue;
      SCOPED_TRACE(cat(way.name, " x ", kind_name(kind)));
      set_active_document(engine, source.slot);
      const Id frame = source.frame.at(kind);
      const Id source_story = [&]() -> Id {
        const Shared<Item> item = item_by_id(*source.doc, frame);
        const auto* f = item ? std::get_if<TextFrame>(&item->content) : nullptr;
        return f ? f->story : 0;
      }();
      const std::string expected = [&] {
        std::string said = shows(*source.doc, *source.doc, kind, {source_story}, {frame});
        // Its destination stayed behind: the reference is cut, never led
        // to what the target holds under that number.
        // A placed page brings the destination along.
        if (kind == Kind::XrefWithout && way.way != Way::LayoutPage) return std::string("??");
        return said;
      }();
      ASSERT_FALSE(expected.empty());

      const Shared<Document> source_before = engine.active_slot()->document;
      const std::vector<Id> ids = {frame};
      const std::string snippet = take(
          engine, way.way, source.also.contains(kind) ? std::vector<Id>{frame, source.also.at(kind)} : ids,
          source_story, library_path);

      const Target target = make_target(engine, source);
      const std::set<Id> items_before = all_items(*engine.active_slot()->document);
      std::set<Id> stories_before;
      for (const auto& [id, story] : engine.active_slot()->document->stories) stories_before.insert(id);
      const Value result = put(engine, way.way, snippet, target.empty, target.story, source_path);
      // Taking and putting leave the source as it was.
      EXPECT_TRUE(*engine.docs[source.slot].document == *source_before);
      // Held: the Save below gives the slot a document that knows its file.
      const Shared<Document> landed_document = engine.active_slot()->document;
      const Document& landed = *landed_document;
      std::set<Id> items;
      for (Id id : all_items(landed))
        if (!items_before.contains(id)) items.insert(id);
      std::set<Id> stories;
      for (const auto& [id, story] : landed.stories)
        if (!stories_before.contains(id)) stories.insert(id);
      if (text) stories = {target.story};
      // A placed page brings every kind at once: each is looked for in what
      // the kind's own frame became, found by the order of the page.
      const auto seen = [&](const Document& doc) {
        std::string all = shows(doc, *source.doc, kind, stories, items);
        return all;
      };
      if (way.way == Way::LayoutPage) {
        // The page's other frames come too; the kind shows among them.
        const std::string all = seen(landed);
        EXPECT_NE(all.find(expected), std::string::npos) << all;
      } else {
        EXPECT_EQ(seen(landed), expected);
      }
      if (kind == Kind::XrefWithout && way.way != Way::LayoutPage) {
        const Value* warnings = result.find("warnings");
        EXPECT_TRUE(warnings && warnings->is_array() && !warnings->as_array().empty())
            << "the cut cross-reference is named";
      }

      // Saved and opened again, and brought back from its recovery entry.
      // A file of its own: the earlier targets are still open, and a Save
      // over another open document's file is refused.
      const std::string path = (folder / cat("target-", engine.docs.size(), ".pressmere")).string();
      run(engine, "file.save", cat(R"({"path": ")", path, R"("})"));
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto opened = read_project(bytes);
      EXPECT_TRUE(opened.has_value()) << "saved and opened again: " << opened.error().message();
      if (opened) {
        EXPECT_EQ(seen(*opened), seen(landed));
      }

      const std::filesystem::path recovery = folder / "recovery";
      std::filesystem::remove_all(recovery);
      set_active_document(engine, target.slot);
      DocSlot& slot = *engine.active_slot();
      slot.saved = nullptr;  // unsaved, so that it gets an entry
      EXPECT_TRUE(save_recovery_entries(engine, recovery).has_value());
      Engine fresh = engine_new();
      const RecoveryReopen back = reopen_recovery_documents(fresh, recovery);
      EXPECT_EQ(back.opened.size(), 1u)
          << "recovered: " << (back.warnings.empty() ? "" : back.warnings.front());
      if (back.opened.size() == 1) {
        EXPECT_EQ(seen(*fresh.docs[back.opened.front()].document), seen(landed));
      }
      slot.saved = slot.document;
      run(engine, "file.close");
    }
}

// Each merged record's cross-reference points at its own record's copy of
// the destination, one page per record or several on one.
TEST(Transfer, DataMergeRecordsReferToTheirOwnCopies) {
  for (const char* per_page : {"single", "multiple"}) {
    SCOPED_TRACE(per_page);
    test::TempFolder folder;
    Engine engine = engine_new();
    run(engine, "file.new", R"({"pages": 1, "facingPages": false})");
    Id story = 0;
    text_frame(engine, 20, "Hello <<Name>>\\nsee ", &story);
    select_text(engine, story, 0, 0);
    const Id anchor = u64(run(engine, "anchor.create", R"({"name": "a"})"), "id");
    const std::size_t end = story_by_id(*engine.active_slot()->document, story)->text.size();
    select_text(engine, story, end, end);
    run(engine, "xref.insert", cat(R"({"anchor": )", anchor, "}"));
    run(engine, "data.source.select",
        cat(R"({"bytes": ")", base64_encode("Name\nAda\nBob\nCy\n"), R"(", "name": "d.csv"})"));
    run(engine, "data.merge", cat(R"({"perPage": ")", per_page, R"("})"));
    const std::string path = (folder / "merged.pressmere").string();
    run(engine, "file.save", cat(R"({"path": ")", path, R"("})"));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto reopened = read_project(bytes);
    ASSERT_TRUE(reopened.has_value()) << reopened.error().message();
    for (const Document* doc :
         {engine.active_slot()->document.get(), static_cast<const Document*>(&*reopened)}) {
      std::vector<std::string> shown;
      for (const auto& [id, merged] : doc->stories)
        for (const auto& xref : merged->xrefs) {
          const auto texts = cross_reference_text(*doc, *xref);
          const std::string own = merged->text.substr(0, merged->text.find('\n'));
          shown.push_back(texts
                              ? texts->para_text +
                                    (texts->para_text == clean_marker_text(own) ? "" : " (another record's)")
                              : "??");
        }
      EXPECT_EQ(shown, (std::vector<std::string>{"Hello Ada", "Hello Bob", "Hello Cy"}));
    }
  }
}

// Each merged record's linked story follows its own record's copy of the
// parent story, not the first record's.
TEST(Transfer, DataMergeLinkedStoriesFollowTheirOwnRecordsParent) {
  Engine engine = engine_new();
  run(engine, "file.new", R"({"pages": 1, "facingPages": false})");
  Id parent = 0, child = 0;
  text_frame(engine, 20, "Hello <<Name>>", &parent);
  text_frame(engine, 100, "Hello", &child);
  edit_directly(engine, [&](Document& doc) {
    story_make_mut(doc, doc.stories.at(child)).link = StoryLink{parent, doc.stories.at(parent)->rev};
  });
  run(engine, "data.source.select",
      cat(R"({"bytes": ")", base64_encode("Name\nAda\nBob\nCy\n"), R"(", "name": "d.csv"})"));
  run(engine, "data.merge", R"({"perPage": "single"})");
  const Document& merged = *engine.active_slot()->document;
  const auto spread_of = [&](const Story& story) {
    const auto at = story.frames.empty() ? std::nullopt : find_item_location(merged, story.frames.front());
    return at ? static_cast<int>(at->spread) : -1;
  };
  std::vector<std::string> seen;
  for (const auto& [id, story] : merged.stories) {
    if (!story->link) continue;
    const Shared<Story> to = story_by_id(merged, story->link->first);
    seen.push_back(to && spread_of(*to) == spread_of(*story) ? "its own record's parent"
                                                             : "another's parent");
  }
  EXPECT_EQ(seen, (std::vector<std::string>(3, "its own record's parent")));
}

// A page placed from another program's package names the button it could
// not bring, with what it did.
TEST(Transfer, APlacedIdmlPageNamesTheButtonItLeftOut) {
  zip::Writer package;
  ASSERT_TRUE(package
                  .add("designmap.xml",
                       "<?xml version=\"1.0\"?><Document><Layer Self=\"l1\"/><Spread Self=\"s1\">"
                       "<Page Self=\"p1\" GeometricBounds=\"0 0 792 612\"/>"
                       "<Rectangle Self=\"r1\" ItemTransform=\"1 0 0 1 10 10\"/>"
                       "<Button Self=\"b1\"><GotoPageBehavior Self=\"g1\"/></Button></Spread></Document>",
                       zip::Method::Deflate)
                  .has_value());
  Engine engine = engine_new();
  run(engine, "file.new");
  const Value placed = run(engine, "file.place",
                           cat(R"({"base64": ")", base64_encode(*package.finish()),
                               R"(", "name": "peer.idml", "layoutPage": 1})"));
  const Value* warnings = placed.is_object() ? placed.find("warnings") : nullptr;
  ASSERT_TRUE(warnings && warnings->is_array());
  std::string said;
  for (const Value& w : warnings->as_array()) said += w.as_string() + "\n";
  EXPECT_NE(said.find("IDML import left out 1 button(s) with their actions\n"), std::string::npos) << said;
}

// Where the target has a swatch or style of the same name, its own
// definition holds, and the paste says so.
TEST(Transfer, SameNamedLooksKeepTheTargetsDefinitionAndSaySo) {
  Engine engine = engine_new();
  run(engine, "file.new");
  const std::size_t source = *engine.active;
  run(engine, "swatch.create", R"({"name": "Brand", "color": "#ff0000"})");
  run(engine, "style.paragraph.create", R"({"name": "Body", "chars": {"size": 14}})");
  const Id frame = u64(run(engine, "frame.create", R"({"rect": [20, 20, 80, 80]})"), "id");
  run(engine, "object.fill", cat(R"({"swatch": "Brand", "ids": [)", frame, "]}"));
  select_items(engine, {frame});
  run(engine, "edit.copy");
  run(engine, "file.new");
  run(engine, "swatch.create", R"({"name": "Brand", "color": "#0000ff"})");
  run(engine, "style.paragraph.create", R"({"name": "Body", "chars": {"size": 9}})");
  const Document before = *engine.active_slot()->document;
  const Value pasted = run(engine, "edit.paste");
  const Value* warnings = pasted.is_object() ? pasted.find("warnings") : nullptr;
  ASSERT_TRUE(warnings && warnings->is_array());
  std::vector<std::string> said;
  for (const Value& w : warnings->as_array()) said.push_back(w.as_string());
  EXPECT_EQ(said, (std::vector<std::string>{"1 swatch(es) of the same name keep this document's definition",
                                            "1 style(s) of the same name keep this document's definition"}));
  EXPECT_EQ(engine.active_slot()->document->swatches, before.swatches);
  EXPECT_EQ(engine.active_slot()->document->styles->paragraph, before.styles->paragraph);
  // Back into its own document, nothing is said.
  set_active_document(engine, source);
  const Value home = run(engine, "edit.paste");
  EXPECT_EQ(home.find("warnings"), nullptr);
}

// Looks that come by name are found in a table of the target's names: on
// random lists (names repeated in either, built-in ones, same and
// differing definitions) the target gains and the report counts what a walk
// of the target's list for each name gives.
TEST(Transfer, LooksFoundByNameAsAWalkOfTheListFindsThem) {
  std::mt19937 random(108);
  const std::vector<std::string> names = {"A", "B", "C", "[Black]", "D", "E"};
  const auto random_list = [&](std::size_t n) {
    std::vector<Swatch> out;
    for (std::size_t i = 0; i < n; ++i) {
      const float shade = static_cast<float>(random() % 2);
      out.push_back(Swatch{names[random() % names.size()],
                           SwatchColor{Color{Rgb{shade, 0, 0}}, ColorType::Process}, false, true, false});
    }
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    Document target;
    target.styles = share(Styles{});
    target.swatches = random_list(random() % 6);
    const std::vector<Swatch> from = random_list(random() % 8);
    std::vector<Swatch> walked = target.swatches;
    std::uint64_t differing = 0;
    for (const Swatch& swatch : from) {
      const auto found =
          std::find_if(walked.begin(), walked.end(), [&](const Swatch& s) { return s.name == swatch.name; });
      if (found == walked.end())
        walked.push_back(swatch);
      else if (!swatch.name.starts_with('[') && !(*found == swatch))
        ++differing;
    }
    TransferReport report;
    bring_looks(target, Styles{}, from, &report);
    EXPECT_EQ(target.swatches, walked) << "round " << round;
    EXPECT_EQ(report.count(RecordKind::Swatch), differing) << "round " << round;
  }
}

// What cannot come is named: a link to a page the target lacks, and a live
// caption whose item stays behind.
TEST(Transfer, WhatCannotComeIsNamed) {
  struct Case {
    const char* name;
    std::function<Id(Engine&)> make;  // the frame to copy
    std::string warning;
  };
  const Case cases[] = {
      {"a link to page 3",
       [](Engine& engine) {
         const Id frame = u64(run(engine, "frame.create", R"({"rect": [20, 20, 80, 80]})"), "id");
         run(engine, "hyperlink.create", cat(R"({"page": 3, "ids": [)", frame, "]}"));
         return frame;
       },
       "1 hyperlink(s) to a page this document does not have were left out"},
      {"a live caption",
       [](Engine& engine) {
         const Id frame = u64(run(engine, "frame.create", R"({"rect": [20, 20, 80, 80]})"), "id");
         const Value made = run(engine, "object.caption", cat(R"({"live": true, "ids": [)", frame, "]}"));
         return made.find("ids")->as_array().front().as_u64();
       },
       "1 live caption(s) no longer follow their item, which did not come along"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = engine_new();
    run(engine, "file.new", R"({"pages": 3})");
    select_items(engine, {c.make(engine)});
    run(engine, "edit.copy");
    run(engine, "file.new", R"({"pages": 1})");
    const Value pasted = run(engine, "edit.paste");
    const Value* warnings = pasted.is_object() ? pasted.find("warnings") : nullptr;
    ASSERT_TRUE(warnings && warnings->is_array());
    std::vector<std::string> said;
    for (const Value& w : warnings->as_array()) said.push_back(w.as_string());
    EXPECT_EQ(said, std::vector<std::string>{c.warning});
    const Document& doc = *engine.active_slot()->document;
    EXPECT_TRUE(doc.hyperlinks.empty());
    for (Id id : all_items(doc)) EXPECT_FALSE(item_by_id(doc, id)->liveCaption.has_value());
  }
}

// --- Every kind of record an item or a story refers to --------------------------

// The source of one kind: a text frame on page 1 whose story refers to it,
// and a frame on page 2 that stays behind.
struct KindSource {
  Id frame = 0;
  Id story = 0;
  Id elsewhere = 0;
  Id elsewhere_story = 0;
  Id asset = 0;          // a number the target holds a blue picture under
  std::vector<Id> also;  // frames copied with `frame`
};

using Stories = std::vector<const Story*>;
using Items = std::vector<const Item*>;

struct RecordCase {
  bool in_text;  // a text paste carries it
  bool named;    // the way names what it could not keep (or where it went)
  std::function<void(Engine&, KindSource&)> make;
  std::function<void(Document&, const KindSource&)> conflict;  // the target's own of that name or number
  // What the kind shows in the stories and items that came in.
  std::function<std::string(const Document&, const Document& source, const Stories&, const Items&)> shows;
  std::string in_source;          // what it shows in the source
  std::string landed;             // what it shows where it went
  std::uint64_t count = 1;        // how many the warning names
  std::vector<Way> unnamed = {};  // ways that keep it as it showed, so say nothing
};

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& s : parts) out += (out.empty() ? "" : "; ") + s;
  return out;
}

// Calls f on each anchored item of the stories.
template <class F>
std::string each_object(const Stories& stories, F f) {
  std::vector<std::string> seen;
  for (const Story* story : stories)
    for (const auto& object : story->objects) seen.push_back(f(object->item));
  return joined(seen);
}

// An item made in the active document and anchored at the start of the story.
void anchor_item(Engine& engine, Id story, const std::function<void(Item&)>& set) {
  const Id id = u64(run(engine, "frame.create", R"({"rect": [0, 0, 10, 10]})"), "id");
  edit_directly(engine, [&](Document& doc) { set(*item_by_id_mut(doc, id)); });
  run(engine, "anchored.insert", cat(R"({"ids": [)", id, R"(], "story": )", story, R"(, "pos": 0})"));
}

void at_end(Engine& engine, Id story) {
  const std::size_t end = story_by_id(*engine.active_slot()->document, story)->text.size();
  select_text(engine, story, end, end);
}

// A kind the documents hold by name: the source has "First" and "Second",
// the target its own "First"; "Second" comes as it is, "First" keeps the
// target's definition and is named.
template <class S, class Owner>
RecordCase by_name(std::vector<S> Owner::*list, S (*made)(const std::string& name, int n)) {
  auto mut = [list](Document& doc) -> std::vector<S>& {
    if constexpr (std::is_same_v<Owner, Styles>)
      return styles_mut(doc).*list;
    else if constexpr (std::is_same_v<Owner, DocSettings>)
      return doc.settings.*list;
    else if constexpr (std::is_same_v<Owner, XmlSettings>)
      return doc.xml.*list;
    else
      return doc.*list;
  };
  auto read = [list](const Document& doc) -> const std::vector<S>& {
    if constexpr (std::is_same_v<Owner, Styles>)
      return (*doc.styles).*list;
    else if constexpr (std::is_same_v<Owner, DocSettings>)
      return doc.settings.*list;
    else if constexpr (std::is_same_v<Owner, XmlSettings>)
      return doc.xml.*list;
    else
      return doc.*list;
  };
  return {true,
          true,
          [=](Engine& engine, KindSource&) {
            edit_directly(engine, [&](Document& doc) {
              mut(doc).push_back(made("First", 1));
              mut(doc).push_back(made("Second", 2));
            });
          },
          [=](Document& doc, const KindSource&) { mut(doc).push_back(made("First", 3)); },
          [=](const Document& doc, const Document& source, const Stories&, const Items&) {
            const auto find = [](const std::vector<S>& in) {
              return std::find_if(in.begin(), in.end(), [](const S& s) { return s.name == "Second"; });
            };
            const auto have = find(read(doc));
            if (have == read(doc).end()) return std::string("Second missing");
            return std::string(*have == *find(read(source)) ? "Second as in the source" : "Second otherwise");
          },
          "Second as in the source",
          "Second as in the source"};
}

template <class S>
S named_record(const std::string& name) {
  S s{};
  s.name = name;
  return s;
}

std::map<RecordKind, RecordCase> record_cases() {
  std::map<RecordKind, RecordCase> c;
  c[RecordKind::Picture] = {
      true,
      false,
      [](Engine& engine, KindSource& k) {
        at_end(engine, k.story);
        run(engine, "table.insert", R"({"rows": 1, "cols": 1})");
        edit_directly(engine, [&](Document& doc) {
          Asset red;
          red.id = k.asset;
          red.name = "red.png";
          red.mime = "image/png";
          red.bytes = share(Bytes{'R', 'E', 'D'});
          doc.assets[red.id] = share(red);
          Story& story = story_make_mut(doc, doc.stories.at(k.story));
          Table& table = make_mut(story.tables.begin()->second);
          table.cells.mut()[0].graphic = Graphic{red.id, {10, 10}, {}, Fitting::None, 4, {}};
        });
      },
      [](Document& doc, const KindSource& k) {
        Asset blue;
        blue.id = k.asset;
        blue.name = "blue.png";
        blue.mime = "image/png";
        blue.bytes = share(Bytes{'B', 'L', 'U', 'E'});
        doc.assets[blue.id] = share(blue);
      },
      [](const Document& doc, const Document&, const Stories& stories, const Items&) {
        std::vector<std::string> seen;
        for (const Story* story : stories)
          for (const auto& [id, table] : story->tables)
            for (const Cell& cell : table->cells)
              if (cell.graphic) {
                const auto asset = doc.assets.find(cell.graphic->asset);
                seen.push_back(asset == doc.assets.end()
                                   ? "cell picture missing"
                                   : "cell picture " + std::string(asset->second->bytes->begin(),
                                                                   asset->second->bytes->end()));
              }
        return joined(seen);
      },
      "cell picture RED",
      "cell picture RED"};
  c[RecordKind::Table] = {true,
                          false,
                          [](Engine& engine, KindSource& k) {
                            at_end(engine, k.story);
                            run(engine, "table.insert", R"({"rows": 2, "cols": 3})");
                          },
                          nullptr,
                          [](const Document&, const Document&, const Stories& stories, const Items&) {
                            std::vector<std::string> seen;
                            for (const Story* story : stories)
                              for (const auto& [id, table] : story->tables)
                                seen.push_back(cat("table ", table->rows.size(), "x", table->columns.size()));
                            return joined(seen);
                          },
                          "table 2x3",
                          "table 2x3"};
  c[RecordKind::AnchoredItem] = {
      true,
      false,
      [](Engine& engine, KindSource& k) { anchor_item(engine, k.story, [](Item&) {}); },
      nullptr,
      [](const Document& doc, const Document& source, const Stories& stories, const Items&) {
        return each_object(stories, [&](const Item& item) {
          bool reused = false;
          for (const auto& [id, story] : source.stories)
            for (const auto& original : story->objects) reused = reused || original->item.id == item.id;
          return std::string(&doc == &source || !reused ? "anchored item"
                                                        : "anchored item under the original's id");
        });
      },
      "anchored item",
      "anchored item"};
  c[RecordKind::Note] = {true,
                         false,
                         [](Engine& engine, KindSource& k) {
                           at_end(engine, k.story);
                           run(engine, "footnote.insert", R"({"text": "Foot words"})");
                         },
                         nullptr,
                         [](const Document&, const Document&, const Stories& stories, const Items&) {
                           std::vector<std::string> seen;
                           for (const Story* story : stories)
                             for (const auto& note : story->notes)
                               seen.push_back("footnote \"" + note->text.text + "\"");
                           return joined(seen);
                         },
                         "footnote \"Foot words\"",
                         "footnote \"Foot words\""};
  c[RecordKind::EditorialNote] = {true,
                                  false,
                                  [](Engine& engine, KindSource& k) {
                                    at_end(engine, k.story);
                                    run(engine, "note.new", R"({"text": "check", "author": "Ann"})");
                                  },
                                  nullptr,
                                  [](const Document&, const Document&, const Stories& stories, const Items&) {
                                    std::vector<std::string> seen;
                                    for (const Story* story : stories)
                                      for (const auto& note : story->editorial)
                                        seen.push_back("note by " + note->author + ": " + note->text);
                                    return joined(seen);
                                  },
                                  "note by Ann: check",
                                  "note by Ann: check"};
  c[RecordKind::TextAnchor] = {
      true,
      true,
      [](Engine& engine, KindSource& k) {
        select_text(engine, k.story, 0, 0);
        const Id here = u64(run(engine, "anchor.create", R"({"name": "a"})"), "id");
        select_text(engine, k.elsewhere_story, 0, 0);
        const Id there = u64(run(engine, "anchor.create", R"({"name": "b"})"), "id");
        for (Id anchor : {here, there}) {
          at_end(engine, k.story);
          run(engine, "xref.insert", cat(R"({"anchor": )", anchor, "}"));
        }
        // The same two in a table's cell.
        at_end(engine, k.story);
        run(engine, "table.insert", R"({"rows": 1, "cols": 1})");
        edit_directly(engine, [&](Document& doc) {
          Story& story = story_make_mut(doc, doc.stories.at(k.story));
          Cell& cell = make_mut(story.tables.begin()->second).cells.mut()[0];
          cell.text = story_new(0);
          story_insert_text(cell.text, 0, marker_text(kMarkXref) + marker_text(kMarkXref));
          cell.text.xrefs = {share(CrossRef{here, story.xrefs[0]->format}),
                             share(CrossRef{there, story.xrefs[0]->format})};
        });
      },
      nullptr,
      [](const Document& doc, const Document&, const Stories& stories, const Items&) {
        std::vector<std::string> seen;
        const auto said = [&](const Story& story) {
          for (const auto& xref : story.xrefs) {
            const auto texts = cross_reference_text(doc, *xref);
            seen.push_back(texts ? texts->para_text : "??");
          }
        };
        for (const Story* story : stories) {
          said(*story);
          for (const auto& [id, table] : story->tables)
            for (const Cell& cell : table->cells) said(cell.text);
        }
        return joined(seen);
      },
      "First words; Elsewhere; First words; Elsewhere",
      "First words; ??; First words; ??",
      2};
  c[RecordKind::IndexTopic] = {true,
                               false,
                               [](Engine& engine, KindSource& k) {
                                 at_end(engine, k.story);
                                 run(engine, "index.addReference", R"({"topic": "Topic"})");
                               },
                               nullptr,
                               [](const Document&, const Document&, const Stories& stories, const Items&) {
                                 std::vector<std::string> seen;
                                 for (const Story* story : stories)
                                   for (const auto& ref : story->indexRefs)
                                     for (const std::string& topic : ref->topics)
                                       seen.push_back("topic " + topic);
                                 return joined(seen);
                               },
                               "topic Topic",
                               "topic Topic"};
  c[RecordKind::Hyperlink] = {true,
                              true,
                              [](Engine& engine, KindSource& k) {
                                select_text(engine, k.story, 0, 5);
                                run(engine, "hyperlink.create", R"({"url": "https://example.com/"})");
                                select_text(engine, k.story, 6, 11);
                                run(engine, "hyperlink.create", R"({"page": 3})");
                              },
                              nullptr,
                              [](const Document& doc, const Document&, const Stories& stories, const Items&) {
                                std::vector<std::string> seen;
                                for (const Hyperlink& link : doc.hyperlinks)
                                  for (const Story* story : stories)
                                    if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source);
                                        on && on->story == story->id) {
                                      const std::string over =
                                          story->text.substr(on->start, on->end - on->start);
                                      if (const auto* url = std::get_if<DestUrl>(&link.dest))
                                        seen.push_back(url->value + " over \"" + over + "\"");
                                      else
                                        seen.push_back("a page over \"" + over + "\"");
                                    }
                                return joined(seen);
                              },
                              "https://example.com/ over \"First\"; a page over \"words\"",
                              "https://example.com/ over \"First\""};
  c[RecordKind::ButtonPage] = {true,
                               true,
                               [](Engine& engine, KindSource& k) {
                                 anchor_item(engine, k.story, [](Item& item) { item.button = GoToPage{2}; });
                               },
                               nullptr,
                               [](const Document&, const Document&, const Stories& stories, const Items&) {
                                 return each_object(stories, [](const Item& item) {
                                   return std::string(item.button ? "button to page 3" : "no button");
                                 });
                               },
                               "button to page 3",
                               "no button"};
  c[RecordKind::LiveCaption] = {true,
                                true,
                                [](Engine& engine, KindSource& k) {
                                  anchor_item(engine, k.story, [&](Item& item) {
                                    item.liveCaption = LiveCaption{k.elsewhere, "{name}"};
                                  });
                                },
                                nullptr,
                                [](const Document&, const Document&, const Stories& stories, const Items&) {
                                  return each_object(stories, [](const Item& item) {
                                    return std::string(item.liveCaption ? "caption" : "no caption");
                                  });
                                },
                                "caption",
                                "no caption"};
  c[RecordKind::Layer] = {false,
                          false,
                          [](Engine& engine, KindSource& k) {
                            edit_directly(engine, [&](Document& doc) {
                              Layer art = doc.layers.front();
                              art.id = issue_id(doc);
                              art.name = "Art";
                              doc.layers.push_back(art);
                              item_by_id_mut(doc, k.frame)->layer = art.id;
                            });
                          },
                          [](Document& doc, const KindSource&) {
                            // Hidden and locked here: what lands on it
                            // prints nothing, and the answer says so.
                            Layer art = doc.layers.front();
                            art.id = issue_id(doc);
                            art.name = "Art";
                            art.visible = false;
                            art.locked = true;
                            doc.layers.push_back(art);
                          },
                          [](const Document& doc, const Document&, const Stories&, const Items& items) {
                            std::vector<std::string> seen;
                            for (const Item* item : items) {
                              const auto on =
                                  std::find_if(doc.layers.begin(), doc.layers.end(),
                                               [&](const Layer& l) { return l.id == item->layer; });
                              seen.push_back(on == doc.layers.end() ? "on no layer" : "on " + on->name);
                            }
                            return joined(seen);
                          },
                          "on Art",
                          "on Art",
                          1,
                          // Inside the frame it is pasted into, it shows
                          // with that frame.
                          {Way::PasteInto}};
  c[RecordKind::Layer].named = true;
  c[RecordKind::Swatch] = by_name(
      &Document::swatches, +[](const std::string& name, int n) {
        Swatch s = named_record<Swatch>(name);
        s.hidden = n == 3;
        return s;
      });
  c[RecordKind::ParagraphStyle] = by_name(
      &Styles::paragraph, +[](const std::string& name, int n) {
        ParagraphStyle s = named_record<ParagraphStyle>(name);
        s.shortcut = cat("Ctrl+", n);
        return s;
      });
  c[RecordKind::CharacterStyle] = by_name(
      &Styles::character, +[](const std::string& name, int n) {
        CharacterStyle s = named_record<CharacterStyle>(name);
        s.shortcut = cat("Ctrl+", n);
        return s;
      });
  c[RecordKind::ObjectStyle] = by_name(
      &Styles::object, +[](const std::string& name, int n) {
        ObjectStyle s = named_record<ObjectStyle>(name);
        if (n == 3) s.paragraphStyle = "[Basic Paragraph]";
        return s;
      });
  c[RecordKind::CellStyle] = by_name(
      &Styles::cell, +[](const std::string& name, int n) {
        CellStyle s = named_record<CellStyle>(name);
        if (n == 3) s.fillTint = 0.5f;
        return s;
      });
  c[RecordKind::TableStyle] = by_name(
      &Styles::table, +[](const std::string& name, int n) {
        TableStyle s = named_record<TableStyle>(name);
        if (n == 3) s.spaceBefore = 3.0;
        return s;
      });
  c[RecordKind::StrokeStyle] = by_name(
      &Document::strokeStyles, +[](const std::string& name, int n) {
        StrokeStyleDef s = named_record<StrokeStyleDef>(name);
        if (n == 3) s.kind = StrokeDotted{};
        return s;
      });
  c[RecordKind::CompositeFont] = by_name(
      &Styles::compositeFonts, +[](const std::string& name, int n) {
        CompositeFont s = named_record<CompositeFont>(name);
        if (n == 3) s.entries.push_back(named_record<CompositeFontEntry>("Kanji"));
        return s;
      });
  c[RecordKind::MojikumiTable] = by_name(
      &Styles::mojikumiTables, +[](const std::string& name, int n) {
        MojikumiTable s = named_record<MojikumiTable>(name);
        if (n == 3) s.basedOn = "Other";
        return s;
      });
  c[RecordKind::XrefFormat] = by_name(
      &Document::xrefFormats, +[](const std::string& name, int n) {
        return XrefFormat{name, cat("page <pageNum /> ", n)};
      });
  c[RecordKind::Condition] = by_name(
      &Document::conditions, +[](const std::string& name, int n) {
        Condition s = named_record<Condition>(name);
        s.visible = n != 3;
        return s;
      });
  c[RecordKind::TextVariable] = by_name(
      &Document::textVariables, +[](const std::string& name, int n) {
        TextVariable s = named_record<TextVariable>(name);
        s.before = cat("v", n);
        return s;
      });
  {
    // Its marker names it by its place in the list, which differs in the
    // target: the marker shows the variable of its name there.
    RecordCase& v = c[RecordKind::TextVariable];
    v.make = [make = v.make](Engine& engine, KindSource& k) {
      make(engine, k);
      at_end(engine, k.story);
      run(engine, "variables.insert", R"({"name": "Second"})");
    };
    v.conflict = [conflict = v.conflict](Document& doc, const KindSource& k) {
      doc.textVariables.push_back(named_record<TextVariable>("Zeta"));
      conflict(doc, k);
    };
    v.shows = [shows = v.shows](const Document& doc, const Document& source, const Stories& stories,
                                const Items& items) {
      std::vector<std::string> seen{shows(doc, source, stories, items)};
      for (const Story* story : stories)
        for (std::size_t i = 0; i < doc.textVariables.size(); ++i)
          if (shows_variable_marker(story->text, [&](std::size_t at) { return at == i; }))
            seen.push_back("a marker of " + doc.textVariables[i].name);
      return joined(seen);
    };
    v.in_source = v.landed = "Second as in the source; a marker of Second";
  }
  c[RecordKind::NumberedList] = by_name(
      &DocSettings::lists, +[](const std::string& name, int n) {
        NumberedList s = named_record<NumberedList>(name);
        s.continueAcrossStories = n != 3;
        return s;
      });
  c[RecordKind::XmlTag] = by_name(
      &XmlSettings::tags, +[](const std::string& name, int n) {
        XmlTag s = named_record<XmlTag>(name);
        s.color = {static_cast<std::uint8_t>(n), 0, 0};
        return s;
      });
  c[RecordKind::Story] = {
      false,
      false,
      [](Engine& engine, KindSource& k) {
        // A second frame the story runs on into, copied with the first.
        Id second_story = 0;
        const Id second = text_frame(engine, 100, "", &second_story);
        k.also.push_back(second);
        edit_directly(engine, [&](Document& doc) {
          std::get<TextFrame>(item_by_id_mut(doc, second)->content).story = k.story;
          story_make_mut(doc, doc.stories.at(k.story)).frames.push_back(second);
          doc.stories.erase(second_story);
        });
      },
      nullptr,
      [](const Document&, const Document&, const Stories& stories, const Items&) {
        std::vector<std::string> seen;
        for (const Story* story : stories)
          seen.push_back(cat("\"", story->text, "\" in ", story->frames.size(), " frame(s)"));
        return joined(seen);
      },
      "\"First words\nSecond words\" in 2 frame(s)",
      "\"First words\nSecond words\" in 2 frame(s)"};
  c[RecordKind::Placeholder] = {
      true,
      true,
      [](Engine& engine, KindSource& k) {
        run(engine, "data.source.select",
            cat(R"({"bytes": ")", base64_encode("Name\nAda\n"), R"(", "name": "d.csv"})"));
        run(engine, "data.placeholder.add", cat(R"({"field": "Name", "story": )", k.story, R"(, "at": 0})"));
      },
      nullptr,
      [](const Document& doc, const Document&, const Stories& stories, const Items&) {
        std::vector<std::string> seen;
        for (const Story* story : stories) {
          bool bound = false;
          for (const Placeholder& placeholder : doc.dataMerge.placeholders)
            if (const auto* on = std::get_if<PlaceholderAnchorText>(&placeholder.anchor))
              bound = bound || on->story == story->id;
          if (story->text.find("<<Name>>") != std::string::npos)
            seen.push_back(bound ? "<<Name>> bound to its field" : "<<Name>> as text");
        }
        return joined(seen);
      },
      "<<Name>> bound to its field",
      "<<Name>> as text"};
  c[RecordKind::StoryLink] = {
      false,
      true,
      [](Engine& engine, KindSource& k) {
        edit_directly(engine, [&](Document& doc) {
          story_make_mut(doc, doc.stories.at(k.story)).link = StoryLink{k.elsewhere_story, 0};
        });
      },
      nullptr,
      [](const Document&, const Document&, const Stories& stories, const Items&) {
        std::vector<std::string> seen;
        for (const Story* story : stories) seen.push_back(story->link ? "linked" : "not linked");
        return joined(seen);
      },
      "linked",
      "not linked"};
  c[RecordKind::ParentItem] = {
      false,
      true,
      [](Engine& engine, KindSource& k) {
        edit_directly(engine, [&](Document& doc) { item_by_id_mut(doc, k.frame)->overrides = 4242; });
      },
      nullptr,
      [](const Document&, const Document&, const Stories&, const Items& items) {
        std::vector<std::string> seen;
        for (const Item* item : items)
          seen.push_back(item->overrides ? "overrides a parent item" : "its own");
        return joined(seen);
      },
      "overrides a parent item",
      "its own"};
  return c;
}

// Every kind of record the engine's list names comes along by every way,
// as it showed, or the way names what it could not keep; the source stays
// as it was. A kind added to the list without a case here fails.
TEST(Transfer, EveryReferencedKindComesByEveryWayOrIsNamed) {
  test::TempFolder folder;
  const std::map<RecordKind, RecordCase> cases = record_cases();
  const std::string source_path = (folder / "source.pressmere").string();
  const std::string library_path = (folder / "lib.pmlib").string();
  for (const RecordKindRow& row : kRecordKinds) {
    SCOPED_TRACE(row.name);
    const auto found = cases.find(row.kind);
    if (found == cases.end()) {
      ADD_FAILURE() << "no case for the kind " << row.name;
      continue;
    }
    const RecordCase& c = found->second;
    Engine engine = engine_new();
    run(engine, "file.new", R"({"pages": 3, "facingPages": false})");
    const std::size_t source_slot = *engine.active;
    KindSource k;
    edit_directly(engine, [&](Document& doc) {
      k.asset = issue_id(doc);
      doc.nextId += 1000;  // later numbers lie past what the target issues
    });
    k.frame = text_frame(engine, 20, "First words\\nSecond words", &k.story);
    k.elsewhere =
        u64(run(engine, "frame.create",
                R"({"rect": [20, 20, 300, 80], "content": "text", "text": "Elsewhere", "spread": 1})"),
            "id");
    k.elsewhere_story =
        std::get<TextFrame>(item_by_id(*engine.active_slot()->document, k.elsewhere)->content).story;
    c.make(engine, k);
    run(engine, "file.save", cat(R"({"path": ")", source_path, R"("})"));
    const Shared<Document> source = engine.active_slot()->document;
    const Shared<Story> source_story = story_by_id(*source, k.story);
    ASSERT_TRUE(source_story);
    EXPECT_EQ(c.shows(*source, *source, {source_story.get()}, {item_by_id(*source, k.frame).get()}),
              c.in_source);

    for (const WayCase& way : kWays) {
      if (way.way == Way::TextPaste && !c.in_text) continue;
      SCOPED_TRACE(way.name);
      set_active_document(engine, source_slot);
      std::vector<Id> ids{k.frame};
      ids.insert(ids.end(), k.also.begin(), k.also.end());
      const std::string snippet = take(engine, way.way, ids, k.story, library_path);
      run(engine, "file.new", R"({"pages": 1})");
      const Id empty = u64(run(engine, "frame.create", R"({"rect": [300, 300, 500, 500]})"), "id");
      Id caret = 0;
      text_frame(engine, 600, "Caret:", &caret);
      if (c.conflict) edit_directly(engine, [&](Document& doc) { c.conflict(doc, k); });
      const std::set<Id> items_before = all_items(*engine.active_slot()->document);
      std::set<Id> stories_before;
      for (const auto& [id, story] : engine.active_slot()->document->stories) stories_before.insert(id);

      const Value result = put(engine, way.way, snippet, empty, caret, source_path);
      const Document& landed = *engine.active_slot()->document;
      Stories stories;
      Items items;
      for (const auto& [id, story] : landed.stories)
        if (way.way == Way::TextPaste ? id == caret : !stories_before.contains(id))
          stories.push_back(story.get());
      for (Id id : all_items(landed))
        if (!items_before.contains(id)) {
          const Shared<Item> item = item_by_id(landed, id);
          // The frame Paste Into put the copy in holds the copy.
          if (std::get_if<Group>(&item->content) && id == empty) continue;
          items.push_back(item.get());
        }
      EXPECT_EQ(c.shows(landed, *source, stories, items), c.landed);
      const bool named = c.named && std::find(c.unnamed.begin(), c.unnamed.end(), way.way) == c.unnamed.end();
      EXPECT_EQ(warnings_of(result),
                named ? std::vector<std::string>{cat(c.count, " ", row.said)} : std::vector<std::string>{});
      EXPECT_TRUE(*engine.docs[source_slot].document == *source) << "the source is as it was";
      run(engine, "file.close");
    }
  }
}

// --- What lands shows as it did, or the answer says why -------------------------

// Each object way, the text paste where it carries the case, and the placed
// page, from a source whose page 1 holds what the case made, into a new
// document the case may fill first.
struct LandingCase {
  const char* name;
  bool in_text;
  std::function<std::vector<Id>(Engine&, Id* story)>
      make;  // the frames to copy; the story a text paste copies
  std::function<void(Document&)> target;
  // What landed shows, among the stories that came.
  std::function<std::string(const Document&, const std::vector<const Story*>&)> shows;
  std::string expected;
  std::vector<std::string> warnings;
  // A way whose answer differs: what it shows and says instead.
  std::map<Way, std::pair<std::string, std::vector<std::string>>> otherwise = {};
};

// Puts every conveyor entry, the answers' warnings together.
Value put_all(Engine& engine, Way way, const std::string& snippet, Id empty, Id caret,
              const std::string& path) {
  if (way != Way::Conveyor) return put(engine, way, snippet, empty, caret, path);
  json::Array said;
  while (!run(engine, "conveyor.list").as_array().empty())
    for (const std::string& w : warnings_of(run(engine, "conveyor.place"))) said.emplace_back(w);
  json::Object out;
  if (!said.empty()) out.insert_or_assign("warnings", Value(std::move(said)));
  return Value(std::move(out));
}

std::vector<LandingCase> landing_cases() {
  std::vector<LandingCase> cases;
  // Two paragraphs of one list that runs on across their stories.
  cases.push_back({"a numbered list continued across stories",
                   false,
                   [](Engine& engine, Id* story) {
                     run(engine, "list.define", R"({"name": "Steps", "continueAcrossStories": true})");
                     Id one = 0, two = 0;
                     const Id a = text_frame(engine, 20, "one", &one);
                     const Id b = text_frame(engine, 100, "two", &two);
                     edit_directly(engine, [&](Document& doc) {
                       for (Id id : {one, two}) {
                         Story& s = story_make_mut(doc, doc.stories.at(id));
                         ParaFormat format = s.paras[0];
                         format.para.listType = ListType::Numbers;
                         format.para.listName = "Steps";
                         s.paras.set(0, std::move(format));
                       }
                     });
                     *story = one;
                     return std::vector<Id>{a, b};
                   },
                   nullptr,
                   [](const Document& doc, const std::vector<const Story*>& stories) {
                     std::vector<std::string> seen;
                     for (const Story* story : stories)
                       if (!story->paras.empty() && story->paras[0].para.listName == "Steps")
                         seen.push_back(
                             cat(story->text, " ", story_list_offset(doc, story->id, "Steps") + 1));
                     std::sort(seen.begin(), seen.end());
                     return joined(seen);
                   },
                   "one 1; two 2",
                   {}});
  // An endnote where the target has no endnote frame shows nowhere.
  cases.push_back({"an endnote where no endnote frame is",
                   true,
                   [](Engine& engine, Id* story) {
                     const Id frame = text_frame(engine, 20, "noted", story);
                     select_text(engine, *story, 5, 5);
                     run(engine, "endnote.insert", R"({"text": "Note words"})");
                     return std::vector<Id>{frame};
                   },
                   nullptr,
                   [](const Document&, const std::vector<const Story*>& stories) {
                     std::vector<std::string> seen;
                     for (const Story* story : stories)
                       for (const auto& note : story->endnotes)
                         seen.push_back("endnote \"" + note->text.text + "\"");
                     return joined(seen);
                   },
                   "endnote \"Note words\"",
                   {"1 endnote(s) show nowhere: the document has no endnote frame"}});
  // A variable whose list in the target has no place left.
  cases.push_back(
      {"a variable into a full variable list",
       true,
       [](Engine& engine, Id* story) {
         run(engine, "variables.define", R"({"name": "Source", "type": "custom", "text": "SOURCE-VALUE"})");
         const Id frame = text_frame(engine, 20, "v: ", story);
         select_text(engine, *story, 3, 3);
         run(engine, "variables.insert", R"({"name": "Source"})");
         return std::vector<Id>{frame};
       },
       [](Document& doc) {
         for (std::size_t i = doc.textVariables.size(); i < 256; ++i) {
           TextVariable v = named_record<TextVariable>(cat("Target ", i));
           v.kind = VarCustom{cat("TARGET-", i)};
           doc.textVariables.push_back(std::move(v));
         }
       },
       [](const Document& doc, const std::vector<const Story*>& stories) {
         std::vector<std::string> seen;
         for (const Story* story : stories) {
           if (story->text.find("v: ") == std::string::npos) continue;
           std::string shown;
           for (std::size_t at = 0; at < story->text.size();) {
             const auto d = utf8::decode(story->text, at);
             if (d.cp >= kMarkFirstVariable && d.cp <= kMarkLastVariable)
               shown += text_variable_shown(doc, d.cp - kMarkFirstVariable);
             else
               shown += story->text.substr(at, d.size);
             at += d.size;
           }
           seen.push_back(shown);
         }
         return joined(seen);
       },
       "v: SOURCE-VALUE",
       {"1 text variable(s) found no place in this document's full list: where used, their text came as "
        "plain "
        "text"},
       // Pasted before the caret story's own text.
       {{Way::TextPaste,
         {"v: SOURCE-VALUECaret:",
          {"1 text variable(s) found no place in this document's full list: where used, their text came as "
           "plain text"}}}}});
  // A linked story copied with its parent follows the parent's copy.
  cases.push_back(
      {"a linked story with its parent",
       false,
       [](Engine& engine, Id* story) {
         Id parent = 0, child = 0;
         const Id a = text_frame(engine, 20, "Parent words", &parent);
         const Id b = text_frame(engine, 100, "Parent words", &child);
         edit_directly(engine, [&](Document& doc) {
           story_make_mut(doc, doc.stories.at(child)).link = StoryLink{parent, doc.stories.at(parent)->rev};
         });
         *story = parent;
         return std::vector<Id>{a, b};
       },
       nullptr,
       [](const Document& doc, const std::vector<const Story*>& stories) {
         std::vector<std::string> seen;
         for (const Story* story : stories) {
           if (!story->link) continue;
           const bool among = std::any_of(stories.begin(), stories.end(),
                                          [&](const Story* s) { return s->id == story->link->first; });
           const Shared<Story> parent = story_by_id(doc, story->link->first);
           seen.push_back(among && parent && parent->rev == story->link->second
                              ? "linked to the parent's copy"
                              : "linked elsewhere");
         }
         return seen.empty() ? std::string("not linked") : joined(seen);
       },
       "linked to the parent's copy",
       {},
       // The conveyor takes each object alone.
       {{Way::Conveyor,
         {"not linked",
          {"1 linked story(ies) became ordinary stories: their parent story is in the other document"}}}}});
  // The target's same-named layer, shown and open: the frame goes onto it,
  // nothing to say.
  cases.push_back({"a frame onto a shown same-named layer",
                   false,
                   [](Engine& engine, Id* story) {
                     const Id frame = text_frame(engine, 20, "art", story);
                     edit_directly(engine, [&](Document& doc) {
                       Layer art = doc.layers.front();
                       art.id = issue_id(doc);
                       art.name = "Art";
                       doc.layers.push_back(art);
                       item_by_id_mut(doc, frame)->layer = art.id;
                     });
                     return std::vector<Id>{frame};
                   },
                   [](Document& doc) {
                     Layer art = doc.layers.front();
                     art.id = issue_id(doc);
                     art.name = "Art";
                     doc.layers.push_back(art);
                   },
                   [](const Document& doc, const std::vector<const Story*>& stories) {
                     std::vector<std::string> seen;
                     for (const Story* story : stories)
                       for (Id frame : story->frames)
                         if (const Shared<Item> item = item_by_id(doc, frame)) {
                           const auto on = std::find_if(doc.layers.begin(), doc.layers.end(),
                                                        [&](const Layer& l) { return l.id == item->layer; });
                           seen.push_back(on == doc.layers.end()
                                              ? "on no layer"
                                              : cat("on ", on->name, " (", doc.layers.size(), " layers)"));
                         }
                     return joined(seen);
                   },
                   "on Art (2 layers)",
                   {}});
  return cases;
}

TEST(Transfer, WhatLandsShowsAsInTheSourceOrTheAnswerSaysWhy) {
  test::TempFolder folder;
  const std::string source_path = (folder / "source.pressmere").string();
  const std::string library_path = (folder / "lib.pmlib").string();
  for (const LandingCase& c : landing_cases()) {
    SCOPED_TRACE(c.name);
    Engine engine = engine_new();
    run(engine, "file.new", R"({"pages": 1, "facingPages": false})");
    const std::size_t source_slot = *engine.active;
    Id story = 0;
    const std::vector<Id> ids = c.make(engine, &story);
    run(engine, "file.save", cat(R"({"path": ")", source_path, R"("})"));
    const Shared<Document> source = engine.active_slot()->document;
    {
      std::vector<const Story*> stories;
      for (const auto& [id, s] : source->stories) stories.push_back(s.get());
      EXPECT_EQ(c.shows(*source, stories), c.expected) << "in the source";
    }
    for (const WayCase& way : kWays) {
      if (way.way == Way::TextPaste && !c.in_text) continue;
      SCOPED_TRACE(way.name);
      set_active_document(engine, source_slot);
      const std::string snippet = take(engine, way.way, ids, story, library_path);
      run(engine, "file.new", R"({"pages": 1})");
      const Id empty = u64(run(engine, "frame.create", R"({"rect": [300, 300, 500, 500]})"), "id");
      Id caret = 0;
      text_frame(engine, 600, "Caret:", &caret);
      if (c.target) edit_directly(engine, c.target);
      std::set<Id> before;
      for (const auto& [id, s] : engine.active_slot()->document->stories) before.insert(id);
      const Value result = put_all(engine, way.way, snippet, empty, caret, source_path);
      const Document& landed = *engine.active_slot()->document;
      std::vector<const Story*> stories;
      for (const auto& [id, s] : landed.stories)
        if (way.way == Way::TextPaste ? id == caret : !before.contains(id)) stories.push_back(s.get());
      const auto other = c.otherwise.find(way.way);
      EXPECT_EQ(c.shows(landed, stories), other == c.otherwise.end() ? c.expected : other->second.first);
      EXPECT_EQ(warnings_of(result), other == c.otherwise.end() ? c.warnings : other->second.second);
      run(engine, "file.close");
    }
  }
}

}  // namespace transfer_cases
}  // namespace pm
