// A merge's records number their footnotes and continued lists one after
// another, and each keeps its copy of the template's hyperlink, however the
// numbers are asked for (story by story, or once for a whole pass); each
// record's endnote list follows every later edit of its endnotes.

#include <gtest/gtest.h>

#include "base/strings.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/note_ops.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"

namespace pm {
namespace merge_numbering_cases {

using test::obj;

void ok(const CommandResult& r, std::string_view what) {
  ASSERT_TRUE(r.has_value()) << what << ": " << fmt_command_error(r.error());
}

// "Dear <<Name>>" merged for three names after `prepare` made the template.
Engine merged(const std::function<void(Engine&, Id story)>& prepare) {
  Engine engine = test::engine_with(command_registry());
  ok(run_command(engine, "file.new", obj({{"pages", 1}, {"facingPages", false}})), "file.new");
  auto frame = run_command(
      engine, "frame.create",
      obj({{"rect", json::Array{json::Value(20.0), json::Value(20.0), json::Value(300.0), json::Value(80.0)}},
           {"content", "text"},
           {"text", "Dear <<Name>>"}}));
  ok(frame, "frame.create");
  const Shared<Item> item = item_by_id(*engine.active_slot()->document, frame->find("id")->as_u64());
  prepare(engine, std::get<TextFrame>(item->content).story);
  ok(run_command(engine, "data.source.select",
                 obj({{"bytes", "TmFtZQpBZGEKQm9iCkN5Cg=="}, {"name", "d.csv"}})),
     "data.source.select");  // "Name\nAda\nBob\nCy\n"
  ok(run_command(engine, "data.merge", json::Object{}), "data.merge");
  return engine;
}

void select(Engine& engine, Id story, std::uint64_t anchor, std::uint64_t focus) {
  ok(run_command(engine, "text.select", obj({{"story", story}, {"anchor", anchor}, {"focus", focus}})),
     "text.select");
}

// The merged records' stories, in record order.
std::vector<Id> record_stories(const Document& doc) {
  std::vector<Id> out;
  for (const Shared<Story>& s : stories_in_reading_order(doc))
    if (s->text.rfind("Dear", 0) == 0) out.push_back(s->id);
  return out;
}

TEST(MergeNumbering, FootnotesAndContinuedListsRunOnFromRecordToRecord) {
  Engine engine = merged([](Engine& e, Id story) {
    select(e, story, 4, 4);
    ok(run_command(e, "list.define", obj({{"name", "Steps"}})), "list.define");
    ok(run_command(e, "type.para", obj({{"listType", "numbers"}, {"listName", "Steps"}})), "type.para");
    ok(run_command(e, "footnote.insert", obj({{"text", "A note"}})), "footnote.insert");
  });
  const Document& doc = *engine.active_slot()->document;
  const std::vector<Id> stories = record_stories(doc);
  ASSERT_EQ(stories.size(), 3u);
  for (const bool under_pass : {false, true}) {
    std::optional<DocumentPass> pass;
    if (under_pass) pass.emplace(doc);
    for (std::size_t r = 0; r < stories.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "record " << r << (under_pass ? " under a pass" : ""));
      EXPECT_EQ(first_footnote_number(doc, stories[r]), r + 1);
      EXPECT_EQ(story_list_offset(doc, stories[r], "Steps"), r);
    }
  }
  std::vector<std::string> numbers;
  for (Id id : stories)
    for (const ComposedFrame& frame : compose_story_cached(*engine.cache, doc, id)->frames)
      for (const PlacedFootnote& note : frame.footnotes) numbers.push_back(note.numberText);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
}

// Each record's endnote page lists the record's own endnote under the
// number its reference shows.
TEST(MergeNumbering, EachRecordsEndnotePageNumbersItsNoteAsItsReference) {
  Engine engine = merged([](Engine& e, Id story) {
    select(e, story, 4, 4);
    ok(run_command(e, "endnote.insert", obj({{"text", "A note"}})), "endnote.insert");
  });
  const Document& doc = *engine.active_slot()->document;
  const std::vector<Id> stories = record_stories(doc);
  ASSERT_EQ(stories.size(), 3u);
  std::vector<std::string> lists, references;
  for (const Shared<Story>& s : stories_in_reading_order(doc))
    if (s->text.rfind(doc.endnoteOptions.heading, 0) == 0) lists.push_back(s->text);
  for (Id id : stories) references.push_back(cat(endnote_number_base(doc, id)));
  EXPECT_EQ(references, (std::vector<std::string>{"1", "2", "3"}));
  const std::string& h = doc.endnoteOptions.heading;
  EXPECT_EQ(lists, (std::vector<std::string>{h + "\n1\tA note", h + "\n2\tA note", h + "\n3\tA note"}));
}

// A link over the template's words lies over the same words in every
// record, however long the field before it is in each; a link over the
// endnote list keeps to its word in each record's list.
TEST(MergeNumbering, EachRecordsLinksCoverTheirWordsAsItsFieldsChangeLength) {
  Id list = 0;
  Engine engine = merged([&](Engine& e, Id story) {
    const std::string tail = ", see the layouts";
    select(e, story, 13, 13);
    ok(run_command(e, "text.insert", obj({{"text", tail}})), "text.insert");
    select(e, story, 23, 30);
    ok(run_command(e, "hyperlink.create", obj({{"url", "https://example.org/layouts"}})), "hyperlink.create");
    select(e, story, 30, 30);
    ok(run_command(e, "endnote.insert", obj({{"text", "A note"}})), "endnote.insert");
    list = *e.active_slot()->document->endnoteStory;
    const std::string& text = e.active_slot()->document->stories.at(list)->text;
    select(e, list, text.size() - 4, text.size());
    ok(run_command(e, "hyperlink.create", obj({{"url", "https://example.org/note"}})), "hyperlink.create");
  });
  const Document& doc = *engine.active_slot()->document;
  std::map<std::string, std::vector<std::string>> covered;  // by address, in record order
  std::vector<Id> order;
  for (const Shared<Story>& s : stories_in_reading_order(doc)) order.push_back(s->id);
  for (Id id : order)
    for (const Hyperlink& link : doc.hyperlinks) {
      const auto* on = std::get_if<HyperlinkSourceText>(&link.source);
      if (!on || on->story != id) continue;
      const std::string& text = doc.stories.at(id)->text;
      ASSERT_TRUE(on->start <= on->end && on->end <= text.size()) << text;
      covered[std::get<DestUrl>(link.dest).value].push_back(text.substr(on->start, on->end - on->start));
    }
  using Words = std::vector<std::string>;
  EXPECT_EQ(covered["https://example.org/layouts"], (Words{"layouts", "layouts", "layouts"}));
  EXPECT_EQ(covered["https://example.org/note"], (Words{"note", "note", "note"}));
}

// The first edits after a merge leave each record's endnote page as the
// merge made it, and a link made, edited or deleted over the first
// record's list is done.
TEST(MergeNumbering, EditsAfterAMergeKeepEachRecordsEndnotePage) {
  Engine engine = merged([](Engine& e, Id story) {
    select(e, story, 4, 4);
    ok(run_command(e, "endnote.insert", obj({{"text", "A note"}})), "endnote.insert");
  });
  const auto lists = [&] {
    std::vector<std::string> out;
    const Document& doc = *engine.active_slot()->document;
    for (const Shared<Story>& s : stories_in_reading_order(doc))
      if (s->text.rfind(doc.endnoteOptions.heading, 0) == 0) out.push_back(s->text);
    return out;
  };
  const std::vector<std::string> merged_lists = lists();
  ASSERT_EQ(merged_lists.size(), 3u);
  const std::vector<Id> stories = record_stories(*engine.active_slot()->document);
  select(engine, stories[0], 0, 0);
  ok(run_command(engine, "text.insert", obj({{"text", "My "}})), "text.insert");
  EXPECT_EQ(lists(), merged_lists);
  // The first record's list: the story whose text is the first list.
  Id list = 0;
  for (const auto& [id, s] : engine.active_slot()->document->stories)
    if (s->text == merged_lists[0]) list = id;
  ASSERT_NE(list, 0u);
  const std::size_t size = merged_lists[0].size();
  select(engine, list, size - 4, size);
  auto made = run_command(engine, "hyperlink.create", obj({{"url", "https://example.org/"}}));
  ok(made, "hyperlink.create");
  const Id link = made->find("ids")->as_array().front().as_u64();
  const auto find = [&]() -> const Hyperlink* {
    for (const Hyperlink& h : engine.active_slot()->document->hyperlinks)
      if (h.id == link) return &h;
    return nullptr;
  };
  ASSERT_NE(find(), nullptr);
  EXPECT_EQ(std::get<HyperlinkSourceText>(find()->source), (HyperlinkSourceText{list, size - 4, size}));
  ok(run_command(engine, "hyperlink.edit", obj({{"id", link}, {"url", "https://example.org/edited"}})),
     "hyperlink.edit");
  ASSERT_NE(find(), nullptr);
  EXPECT_EQ(std::get<DestUrl>(find()->dest).value, "https://example.org/edited");
  ok(run_command(engine, "hyperlink.delete", obj({{"id", link}})), "hyperlink.delete");
  EXPECT_EQ(find(), nullptr);
  EXPECT_EQ(lists(), merged_lists);
}

// Each record's endnote list follows the edits of the record's endnotes
// (their text, one deleted, one added, the options), numbered as their
// references are, through a save and an open too; the first record's list
// is the document's own, a new endnote in a record goes into the record's
// list without a new page, and every list is made from its endnotes as the
// program makes it the long way.
TEST(MergeNumbering, EachRecordsEndnoteListFollowsItsEndnotes) {
  Engine engine = merged([](Engine& e, Id story) {
    select(e, story, 4, 4);
    ok(run_command(e, "endnote.insert", obj({{"text", "A note"}})), "endnote.insert");
  });
  const auto doc = [&]() -> const Document& { return *engine.active_slot()->document; };
  const std::vector<Id> stories = record_stories(doc());
  ASSERT_EQ(stories.size(), 3u);
  const auto note = [&](std::size_t record) {
    return doc().stories.at(stories[record])->endnotes.front()->id;
  };
  // The lists in reading order; each as its endnotes make it.
  const auto lists_of = [](const Document& d) {
    std::vector<std::string> out;
    for (const Shared<Story>& s : stories_in_reading_order(d))
      if (is_endnote_list(d, s->id)) {
        out.push_back(s->text);
        const Story built = collect_list_endnotes(d, s->id);
        EXPECT_TRUE(built.text == s->text && built.paras == s->paras && built.chars == s->chars) << s->text;
      }
    return out;
  };
  const auto lists = [&] { return lists_of(doc()); };
  using Texts = std::vector<std::string>;
  const std::string h = doc().endnoteOptions.heading;
  ASSERT_EQ(lists(), (Texts{h + "\n1\tA note", h + "\n2\tA note", h + "\n3\tA note"}));
  for (const Shared<Story>& s : stories_in_reading_order(doc()))
    if (is_endnote_list(doc(), s->id)) {
      EXPECT_EQ(doc().endnoteStory, s->id) << "the first record's list is the document's own";
      break;
    }
  const std::size_t pages = document_page_count(doc());

  ok(run_command(engine, "endnote.edit", obj({{"story", stories[1]}, {"id", note(1)}, {"text", "Bob's"}})),
     "endnote.edit");
  EXPECT_EQ(lists(), (Texts{h + "\n1\tA note", h + "\n2\tBob's", h + "\n3\tA note"}));
  ok(run_command(engine, "endnote.delete", obj({{"story", stories[2]}, {"id", note(2)}})), "endnote.delete");
  EXPECT_EQ(lists(), (Texts{h + "\n1\tA note", h + "\n2\tBob's", h}));
  select(engine, stories[0], 0, 0);
  const CommandResult inserted = run_command(engine, "endnote.insert", obj({{"text", "First"}}));
  ok(inserted, "endnote.insert");
  EXPECT_TRUE(inserted->find("frame")->is_null());
  EXPECT_EQ(document_page_count(doc()), pages);
  EXPECT_EQ(lists(), (Texts{h + "\n1\tFirst\n2\tA note", h + "\n3\tBob's", h}));
  ok(run_command(engine, "endnote.options", obj({{"startAt", 5}, {"prefix", "("}, {"suffix", ")"}})),
     "endnote.options");
  EXPECT_EQ(lists(), (Texts{h + "\n(5)\tFirst\n(6)\tA note", h + "\n(7)\tBob's", h}));

  // What a list shows is the program's: typing there is not kept.
  Id second = 0;
  for (const EndnoteList& list : doc().endnoteLists)
    if (std::find(list.stories.begin(), list.stories.end(), stories[1]) != list.stories.end())
      second = list.story;
  ASSERT_NE(second, 0u);
  select(engine, second, 0, 0);
  EXPECT_FALSE(run_command(engine, "text.insert", obj({{"text", "Typed "}})).has_value());
  EXPECT_EQ(lists(), (Texts{h + "\n(5)\tFirst\n(6)\tA note", h + "\n(7)\tBob's", h}));

  // Saved and opened again, the document keeps which list is whose.
  const auto bytes = write_project(doc());
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->endnoteLists, doc().endnoteLists);
  EXPECT_EQ(back->endnoteStory, doc().endnoteStory);
  Engine reopened = test::engine_with(command_registry());
  add_document(reopened, doc_slot_new(std::move(*back)));
  ok(run_command(reopened, "endnote.delete", obj({{"story", stories[0]}, {"id", note(0)}})),
     "endnote.delete");
  EXPECT_EQ(lists_of(*reopened.active_slot()->document), (Texts{h + "\n(5)\tA note", h + "\n(6)\tBob's", h}));
}

// A record's story with endnotes taken out with its frame, by each command
// that takes out items (its frame, its page, a layer it was moved to), in
// each record: every list is then what a full rebuild makes of it, after
// the edit, its undo and redo, and once saved and opened again. The
// template has two endnotes, "Body" on its first page and "Field" in
// "Dear <<Name>>" on the second; the list stands on the third.
TEST(MergeNumbering, EachRecordsEndnoteListFollowsAStoryTakenOut) {
  const auto make = [] {
    Engine engine = test::engine_with(command_registry());
    ok(run_command(engine, "file.new", obj({{"pages", 2}, {"facingPages", false}})), "file.new");
    using Frame = std::tuple<std::size_t, const char*, const char*>;  // spread, text, its endnote
    for (const auto& [spread, text, note] :
         {Frame{0, "Body text", "Body"}, Frame{1, "Dear <<Name>>", "Field"}}) {
      auto made = run_command(engine, "frame.create",
                              obj({{"spread", spread},
                                   {"rect", json::Array{json::Value(20.0), json::Value(20.0),
                                                        json::Value(300.0), json::Value(80.0)}},
                                   {"content", "text"},
                                   {"text", text}}));
      ok(made, "frame.create");
      const Shared<Item> item = item_by_id(*engine.active_slot()->document, made->find("id")->as_u64());
      select(engine, std::get<TextFrame>(item->content).story, 4, 4);
      ok(run_command(engine, "endnote.insert", obj({{"text", note}})), "endnote.insert");
    }
    ok(run_command(engine, "data.source.select",
                   obj({{"bytes", "TmFtZQpBZGEKQm9iCkN5Cg=="}, {"name", "d.csv"}})),
       "data.source.select");  // "Name\nAda\nBob\nCy\n"
    ok(run_command(engine, "data.merge", json::Object{}), "data.merge");
    return engine;
  };
  // The lists in reading order, each checked against its rebuild.
  const auto lists_of = [](const Document& d) {
    std::vector<std::string> out;
    for (const Shared<Story>& s : stories_in_reading_order(d))
      if (is_endnote_list(d, s->id)) {
        out.push_back(s->text);
        const Story built = collect_list_endnotes(d, s->id);
        EXPECT_TRUE(built.text == s->text && built.paras == s->paras && built.chars == s->chars)
            << s->text << "\nrebuilt: " << built.text;
      }
    return out;
  };
  for (const std::string_view command : {"edit.clear", "layout.pages.delete", "layer.delete"})
    for (std::size_t record = 0; record < 3; ++record) {
      SCOPED_TRACE(testing::Message() << command << " in record " << record);
      Engine engine = make();
      const auto doc = [&]() -> const Document& { return *engine.active_slot()->document; };
      const std::vector<std::string> merged_lists = lists_of(doc());
      ASSERT_EQ(merged_lists.size(), 3u);
      const std::vector<Id> fields = record_stories(doc());
      ASSERT_EQ(fields.size(), 3u);
      const Id frame = doc().stories.at(fields[record])->frames.front();
      json::Value args = obj({{"ids", json::Array{json::Value(frame)}}});
      if (command == "layout.pages.delete") {
        args = obj({{"pages", json::Array{json::Value(find_item_location(doc(), frame)->spread)}}});
      } else if (command == "layer.delete") {
        ok(run_command(engine, "layer.new", obj({{"name", "Taken"}})), "layer.new");
        const Id layer = doc().layers.front().id;
        ok(run_command(engine, "selection.set", args), "selection.set");
        ok(run_command(engine, "object.setLayer",
                       obj({{"layer", layer}, {"ids", args.find("ids")->as_array()}})),
           "object.setLayer");
        args = obj({{"id", layer}});
      }
      ok(run_command(engine, std::string(command), args), command);
      EXPECT_EQ(record_stories(doc()).size(), 2u);
      const std::vector<std::string> after = lists_of(doc());
      EXPECT_EQ(after.size(), 3u);
      ok(run_command(engine, "edit.undo", json::Object{}), "edit.undo");
      EXPECT_EQ(lists_of(doc()), merged_lists);
      ok(run_command(engine, "edit.redo", json::Object{}), "edit.redo");
      EXPECT_EQ(lists_of(doc()), after);
      const auto bytes = write_project(doc());
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
      auto back = read_project(*bytes);
      ASSERT_TRUE(back.has_value()) << back.error().message();
      EXPECT_EQ(lists_of(*back), after);
    }
}

TEST(MergeNumbering, EachRecordKeepsItsLinkToAPage) {
  Engine engine = merged([](Engine& e, Id story) {
    select(e, story, 0, 4);
    ok(run_command(e, "hyperlink.create", obj({{"page", 0}})), "hyperlink.create");
  });
  const Document& doc = *engine.active_slot()->document;
  const std::vector<Id> stories = record_stories(doc);
  ASSERT_EQ(stories.size(), 3u);
  std::vector<Id> linked;
  for (const Hyperlink& link : doc.hyperlinks) {
    ASSERT_TRUE(std::holds_alternative<DestPage>(link.dest));
    linked.push_back(std::get<HyperlinkSourceText>(link.source).story);
  }
  std::sort(linked.begin(), linked.end());
  std::vector<Id> want = stories;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(linked, want);
}

}  // namespace merge_numbering_cases
}  // namespace pm
