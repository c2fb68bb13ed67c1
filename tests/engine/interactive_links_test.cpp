// Hyperlinks and bookmarks: sources from the selection or `ids`,
// destinations, default names, ids drawn from the document's counter,
// going to a source whose offsets went stale, and the bookmark list.

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/story_edit.h"
#include "engine/cmd/interactive/hyperlinks.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;
using test::run_edit;
using test::run_refused;

struct Hyperlinks : ::testing::Test {
  test::TextDoc t = test::text_document("caf\u00e9 au lait");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  DocSlot& slot() { return *engine.active_slot(); }
  void select_items(std::vector<Id> ids) {
    slot().selection = Selection{};
    slot().selection.items = std::move(ids);
  }
};

TEST_F(Hyperlinks, CreateEditDeleteAsATableOfEdits) {
  const Id frame = t.frame, empty = t.empty_frame, story = t.story;
  const Id next = test::doc_of(engine).nextId;
  select_items({empty, frame});
  struct Case {
    const char* id;
    std::string args;
    std::string result;
    std::string list;  // the list afterwards
  };
  const std::string first = cat(R"({"dest":{"kind":"page","value":0},"id":)", next + 1,
                                R"(,"name":"Page 1","source":{"id":)", empty, R"(,"kind":"item"}})");
  const std::string second = cat(R"({"dest":{"kind":"page","value":0},"id":)", next + 2,
                                 R"(,"name":"Page 1","source":{"id":)", frame, R"(,"kind":"item"}})");
  const std::string by_ids = cat(R"({"dest":{"kind":"email","value":"a@b.c"},"id":)", next + 3,
                                 R"(,"name":"a@b.c","source":{"id":12,"kind":"item"}})");
  const std::string renamed = cat(R"({"dest":{"kind":"page","value":2},"id":)", next + 1,
                                  R"(,"name":"Home","source":{"id":)", empty, R"(,"kind":"item"}})");
  const Case cases[] = {
      // Two selected frames: two links with consecutive ids, one name.
      {"hyperlink.create", R"({"page": 0})", cat(R"({"ids":[)", next + 1, ",", next + 2, "]}"),
       cat("[", first, ",", second, "]")},
      // `ids` wins over the selection; a numeric `url` is passed over.
      {"hyperlink.create", R"({"url": 5, "email": "a@b.c", "ids": [12, -1, "x"]})",
       cat(R"({"ids":[)", next + 3, "]}"), cat("[", first, ",", second, ",", by_ids, "]")},
      {"hyperlink.edit", cat(R"({"id": )", next + 1, R"(, "name": "Home", "page": 3})"), "null",
       cat("[", renamed, ",", second, ",", by_ids, "]")},
      // Only a name keeps the destination; an unknown id removes nothing.
      {"hyperlink.edit", cat(R"({"id": )", next + 3, R"(, "name": ""})"), "null",
       cat("[", renamed, ",", second, ",", by_ids.substr(0, by_ids.find("\"name\"")),
           R"("name":"","source":{"id":12,"kind":"item"}}])")},
      {"hyperlink.delete", R"({"id": 999})", "null",
       cat("[", renamed, ",", second, ",", by_ids.substr(0, by_ids.find("\"name\"")),
           R"("name":"","source":{"id":12,"kind":"item"}}])")},
      {"hyperlink.delete", cat(R"({"id": )", next + 2, "}"), "null",
       cat("[", renamed, ",", by_ids.substr(0, by_ids.find("\"name\"")),
           R"("name":"","source":{"id":12,"kind":"item"}}])")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, c.id, c.args, /*check_undo=*/true), c.result) << c.args;
    EXPECT_EQ(run(engine, "hyperlink.list"), c.list) << c.args;
  }
  // A text range is the source when no `ids` are given; its ends in order.
  test::caret(engine, frame, text_ref_story(story), 9, 3);
  const std::string made = run_edit(engine, "hyperlink.create", R"({"url": "https://example.org"})");
  EXPECT_EQ(made, cat(R"({"ids":[)", next + 4, "]}"));
  const Hyperlink& link = test::doc_of(engine).hyperlinks.back();
  EXPECT_EQ(link.source, HyperlinkSource(HyperlinkSourceText{story, 3, 9}));
  EXPECT_EQ(link.name, "https://example.org");
  EXPECT_EQ(test::doc_of(engine).nextId, next + 4);
}

TEST_F(Hyperlinks, RefusalsChangeNothing) {
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"hyperlink.create", "{}", "invalid parameters for `hyperlink.create`: give `url`, `email` or `page`"},
      {"hyperlink.create", R"({"page": -1, "url": null})",
       "invalid parameters for `hyperlink.create`: give `url`, `email` or `page`"},
      {"hyperlink.create", R"({"page": 1})",
       "invalid parameters for `hyperlink.create`: select text or frames first"},
      {"hyperlink.create", R"({"page": 1, "ids": []})",
       "invalid parameters for `hyperlink.create`: select text or frames first"},
      {"hyperlink.delete", R"({"id": 1.5})", "invalid parameters for `hyperlink.delete`: missing id"},
      {"hyperlink.edit", "{}", "invalid parameters for `hyperlink.edit`: missing id"},
      {"hyperlink.edit", R"({"id": 77, "name": "x"})",
       "invalid parameters for `hyperlink.edit`: no hyperlink 77"},
      {"hyperlink.goToSource", R"({"id": "3"})", "invalid parameters for `hyperlink.goToSource`: missing id"},
      {"hyperlink.goToSource", R"({"id": 77})",
       "invalid parameters for `hyperlink.goToSource`: no hyperlink 77"},
      // Addresses a reader would run or open among its own files.
      {"hyperlink.create", R"({"url": "javascript:alert"})",
       "invalid parameters for `hyperlink.create`: `javascript:alert`: a link leads to an http, https or "
       "mailto address, or a page"},
      {"hyperlink.create", R"({"url": "VBScript:msgbox"})",
       "invalid parameters for `hyperlink.create`: `VBScript:msgbox`: a link leads to an http, https or "
       "mailto address, or a page"},
      {"hyperlink.create", R"({"url": "file:///home/user/.ssh/id_rsa"})",
       "invalid parameters for `hyperlink.create`: `file:///home/user/.ssh/id_rsa`: a link leads to an http, "
       "https or mailto address, or a page"},
      {"hyperlink.create", R"({"url": "data:text/html,<script>"})",
       "invalid parameters for `hyperlink.create`: `data:text/html,<script>`: a link leads to an http, https "
       "or mailto address, or a page"},
      {"hyperlink.create", R"({"url": "\\\\server\\share"})",
       "invalid parameters for `hyperlink.create`: `\\\\server\\share`: a link leads to an http, https or "
       "mailto address, or a page"},
      {"hyperlink.edit", R"({"id": 77, "url": " javascript:x"})",
       "invalid parameters for `hyperlink.edit`: ` javascript:x`: a link leads to an http, https or mailto "
       "address, or a page"},
  };
  // A caret is no text range, so nothing is a source.
  test::caret(engine, t.frame, text_ref_story(t.story), 2, 2);
  for (const auto& c : cases) EXPECT_EQ(run_refused(engine, c.id, c.args), c.error) << c.args;
  EXPECT_EQ(run(engine, "hyperlink.list"), "[]");
}

TEST_F(Hyperlinks, GoToSourceSelectsAndBringsStaleOffsetsBackIntoTheText) {
  Document doc = test::doc_of(engine);
  const Id frameless = issue_id(doc);
  doc.stories.insert_or_assign(frameless,
                               share(story_new_with_text(frameless, "orphan", para_format_default())));
  // "café au lait": é takes bytes 3 and 4. Offsets inside it, past the end
  // of the text, and of a story without frames.
  doc.hyperlinks = {Hyperlink{900, "a", HyperlinkSourceText{t.story, 4, 400}, DestUrl{"u"}},
                    Hyperlink{901, "b", HyperlinkSourceItem{t.empty_frame}, DestPage{{1}}},
                    Hyperlink{902, "c", HyperlinkSourceText{frameless, 2, 3}, DestEmail{"e"}},
                    Hyperlink{903, "d", HyperlinkSourceText{424242, 5, 9}, DestUrl{"gone"}}};
  doc.nextId = std::max<Id>(doc.nextId, 903);
  slot().document = share(std::move(doc));
  slot().selection.items = {t.frame};
  const Shared<Document> before = slot().document;
  const std::size_t steps = slot().undo.size();
  const std::size_t journal = engine.journal.size();

  struct Case {
    Id id;
    Selection expected;
  };
  Selection text_sel;
  text_sel.text = TextSelection{t.frame, text_ref_story(t.story), 3, std::string("caf\u00e9 au lait").size()};
  Selection item_sel;
  item_sel.items = {t.empty_frame};
  Selection frameless_sel;
  frameless_sel.text = TextSelection{std::nullopt, text_ref_story(frameless), 2, 3};
  Selection missing_sel;
  missing_sel.text = TextSelection{std::nullopt, text_ref_story(424242), 0, 0};
  const Case cases[] = {{900, text_sel}, {901, item_sel}, {902, frameless_sel}, {903, missing_sel}};
  for (const Case& c : cases) {
    const std::uint64_t revision = slot().revision;
    EXPECT_EQ(run(engine, "hyperlink.goToSource", cat(R"({"id": )", c.id, "}")), "null");
    EXPECT_EQ(slot().selection, c.expected) << c.id;
    EXPECT_EQ(slot().revision, revision + 1) << c.id;
  }
  EXPECT_TRUE(same(slot().document, before));
  EXPECT_EQ(slot().undo.size(), steps);
  EXPECT_EQ(engine.journal.size(), journal + 4);
}

struct Bookmarks : ::testing::Test {
  Engine engine = test::engine_with(test::text_command_table(), test::sample_document(3, 1));
};

TEST_F(Bookmarks, AddRenameDeleteAsATableOfEdits) {
  struct Case {
    const char* id;
    const char* args;
    const char* result;
    const char* list;
  };
  const Case cases[] = {
      {"bookmark.add", "{}", R"({"index":0})", R"([{"name":"Bookmark 1","page":0}])"},
      {"bookmark.add", R"({"page": 3, "name": ""})", R"({"index":1})",
       R"([{"name":"Bookmark 1","page":0},{"name":"","page":2}])"},
      {"bookmark.add", R"({"page": 0, "name": 7})", R"({"index":2})",
       R"([{"name":"Bookmark 1","page":0},{"name":"","page":2},{"name":"Bookmark 3","page":0}])"},
      {"bookmark.rename", "{\"index\": 1, \"name\": \"  Intro \\u00a0\"}", "null",
       R"([{"name":"Bookmark 1","page":0},{"name":"Intro","page":2},{"name":"Bookmark 3","page":0}])"},
      {"bookmark.delete", R"({"index": 7})", "null",
       R"([{"name":"Bookmark 1","page":0},{"name":"Intro","page":2},{"name":"Bookmark 3","page":0}])"},
      {"bookmark.delete", R"({"index": 0})", "null",
       R"([{"name":"Intro","page":2},{"name":"Bookmark 3","page":0}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit(engine, c.id, c.args, /*check_undo=*/true), c.result) << c.args;
    EXPECT_EQ(run(engine, "bookmark.list"), c.list) << c.args;
  }
}

TEST_F(Bookmarks, NestedEntriesAreListedKeptByRenameAndDeletedWithTheirParent) {
  Document doc = test::doc_of(engine);
  doc.bookmarks = {Bookmark{"Part", 0, {Bookmark{"Chapter", 1, {Bookmark{"Section", 2, {}}}}}},
                   Bookmark{"End", 2, {}}};
  engine.active_slot()->document = share(std::move(doc));
  const char* nested =
      R"([{"children":[{"children":[{"name":"Section","page":2}],"name":"Chapter","page":1}],"name":"Part","page":0},)"
      R"({"name":"End","page":2}])";
  EXPECT_EQ(run(engine, "bookmark.list"), nested);
  run_edit(engine, "bookmark.rename", R"({"index": 0, "name": "Book"})");
  EXPECT_EQ(test::doc_of(engine).bookmarks[0].children.size(), 1u);
  run_edit(engine, "bookmark.delete", R"({"index": 0})");
  EXPECT_EQ(run(engine, "bookmark.list"), R"([{"name":"End","page":2}])");
}

TEST_F(Bookmarks, RefusalsChangeNothing) {
  run_edit(engine, "bookmark.add", "{}");
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"bookmark.add", R"({"page": 4})", "invalid parameters for `bookmark.add`: no page 4"},
      {"bookmark.rename", R"({"name": "x"})", "invalid parameters for `bookmark.rename`: missing index"},
      {"bookmark.rename", R"({"index": 0, "name": "   "})",
       "invalid parameters for `bookmark.rename`: missing name"},
      {"bookmark.rename", R"({"index": 0})", "invalid parameters for `bookmark.rename`: missing name"},
      {"bookmark.rename", R"({"index": 1, "name": "x"})",
       "invalid parameters for `bookmark.rename`: no bookmark 1"},
      {"bookmark.delete", R"({"index": -1})", "invalid parameters for `bookmark.delete`: missing index"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_refused(engine, c.id, c.args), c.error) << c.args;
}

TEST(BookmarksWithoutPages, EvenTheDefaultPageIsRefused) {
  Document doc = test::sample_document(1, 0);
  doc.spreads.clear();
  Engine engine = test::engine_with(test::text_command_table(), std::move(doc));
  EXPECT_EQ(run_refused(engine, "bookmark.add", "{}"), "invalid parameters for `bookmark.add`: no page 1");
}

}  // namespace
}  // namespace pm
