// Engine state and document slots: slots, activation, closing, history,
// names and page labels.

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::obj;
using test::sample_document;

TEST(DocSlot, NewSlotsAreSavedWithRisingUniqueNumbers) {
  DocSlot a = doc_slot_new(sample_document());
  DocSlot b = doc_slot_new(Document{});
  EXPECT_EQ(b.uid, a.uid + 1);
  EXPECT_TRUE(same(a.document, a.saved));
  EXPECT_FALSE(a.unsaved());
  EXPECT_EQ(a.revision, 1u);
  EXPECT_EQ(a.saved_revision, 1u);
  EXPECT_EQ(a.active_layer, a.document->layers.front().id);
  EXPECT_EQ(b.active_layer, 0u);  // no layers
  EXPECT_EQ(a.history_limit, 1000u);
}

TEST(DocSlot, PushHistoryKeepsTheLimitAndEmptiesRedo) {
  DocSlot slot = doc_slot_new(Document{});
  slot.redo.push_back({});
  for (int i = 0; i < 1001; ++i) push_history(slot, HistoryEntry{{}, std::to_string(i), slot.document});
  EXPECT_EQ(slot.undo.size(), 1000u);
  EXPECT_EQ(slot.undo.front().label, "1");
  EXPECT_TRUE(slot.redo.empty());
  slot.history_limit = 0;  // counts as 1
  push_history(slot, HistoryEntry{{}, "x", slot.document});
  EXPECT_EQ(slot.undo.size(), 1000u);
}

TEST(DocSlot, UndoStepsBelowTheNewestKeepOneStorySplicedAndComeBackWhole) {
  // Two stories; each step changes one of them (text, paragraphs, runs) or
  // both, as typing, a new paragraph and formatting do.
  Document doc = sample_document(1, 0);
  const Id layer = doc.layers.front().id;
  const auto a = new_text_frame(doc, SpreadList::Doc, 0, {10, 10, 300, 300}, layer, "first story",
                                para_format_default());
  const auto b =
      new_text_frame(doc, SpreadList::Doc, 0, {10, 400, 300, 700}, layer, "second", para_format_default());
  ASSERT_TRUE(a && b);
  DocSlot slot = doc_slot_new(doc);
  std::vector<Shared<Document>> states{slot.document};
  const auto step = [&](auto edit) {
    Document next = *slot.document;
    edit(next);
    push_history(slot, HistoryEntry{{}, "Typing", slot.document});
    slot.document = share(std::move(next));
    states.push_back(slot.document);
  };
  const auto story = [](Document& d, Id id) -> Story& { return *story_by_id_mut(d, id); };
  for (int i = 0; i < 5; ++i) step([&](Document& d) { story_insert_text(story(d, a->second), 5, "x"); });
  step([&](Document& d) { story_insert_text(story(d, a->second), 2, "\n"); });
  step([&](Document& d) { story_split_run_at(story(d, a->second), 3); });
  step([&](Document& d) { story_delete_range(story(d, b->second), 0, 3); });
  step([&](Document& d) {
    story_insert_text(story(d, a->second), 0, "y");
    story_insert_text(story(d, b->second), 0, "z");
  });
  step([&](Document& d) { story_insert_text(story(d, b->second), 1, "w"); });
  step([&](Document& d) {  // more than a story changes
    story_insert_text(story(d, a->second), 0, "t");
    d.title = "renamed";
  });
  step([&](Document& d) {  // more than the story's text changes
    story_insert_text(story(d, b->second), 0, "v");
    story(d, b->second).vertical = true;
  });
  step([&](Document& d) { story_insert_text(story(d, a->second), 1, "q"); });
  ASSERT_EQ(slot.undo.size(), states.size() - 1);
  // Every step but the newest, the saved one and the one kept beside two
  // changed stories holds a spliced story; the newest holds its document as
  // it was. Where only the story's text, paragraphs or runs changed, the
  // step keeps no document at all.
  std::size_t spliced = 0, bare = 0;
  for (const HistoryEntry& e : slot.undo) {
    if (!e.delta) continue;
    ++spliced;
    if (!e.document) {
      ++bare;
      continue;
    }
    // The spliced story keeps no room for what the step above holds.
    for (const auto& [id, story] : e.document->stories) {
      if (story->text.empty()) {
        EXPECT_FALSE(story->paras.buffer());
        EXPECT_EQ(story->chars.vec().capacity(), 0u);
      }
    }
  }
  EXPECT_EQ(spliced, slot.undo.size() - 3);
  EXPECT_TRUE(same(slot.undo.front().document, slot.saved));
  EXPECT_EQ(bare, spliced - 2);
  EXPECT_FALSE(slot.undo.back().delta);
  EXPECT_TRUE(same(slot.undo.back().document, states[states.size() - 2]));

  DocSlot cut = slot;
  truncate_undo(cut, 4);
  ASSERT_EQ(cut.undo.size(), 4u);
  EXPECT_FALSE(cut.undo.back().delta);
  EXPECT_EQ(*cut.undo.back().document, *states[3]);

  for (std::size_t i = states.size() - 1; i-- > 0;) {
    const HistoryEntry e = pop_undo_step(slot);
    EXPECT_FALSE(e.delta);
    EXPECT_EQ(*e.document, *states[i]) << i;
    // Back at the saved state, the very snapshot saved: no longer unsaved.
    if (i == 0) {
      EXPECT_TRUE(same(e.document, slot.saved));
    }
  }
  EXPECT_TRUE(slot.undo.empty());
}

// Keys typed before, at the edges of and inside text hyperlinks, a new
// paragraph and a cut through one: every step below the newest keeps no
// list of links of its own (after a key, no document at all), and undo and
// redo give back every link, in this story and the other, as it was.
TEST(DocSlot, TypingBeforeHyperlinksKeepsStepsSplicedAndUndoRestoresEveryLink) {
  test::TextDoc t = test::text_document("one two three four five");
  const auto other = new_text_frame(t.doc, SpreadList::Doc, 0, {36, 600, 300, 800}, std::nullopt, "elsewhere",
                                    para_format_default());
  ASSERT_TRUE(other);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(t.doc)));
  const auto select = [&](Id story, std::size_t anchor, std::size_t focus) {
    ASSERT_TRUE(
        run_command(engine, "text.select", obj({{"story", story}, {"anchor", anchor}, {"focus", focus}})));
  };
  const auto text = [&] { return engine.active_slot()->document->stories.at(t.story)->text; };
  for (const char* word : {"two", "three", "five"}) {
    const std::size_t at = text().find(word);
    select(t.story, at, at + std::string_view(word).size());
    ASSERT_TRUE(run_command(engine, "hyperlink.create", obj({{"url", "https://example.org/"}})));
  }
  select(other->second, 0, 4);
  ASSERT_TRUE(run_command(engine, "hyperlink.create", obj({{"url", "https://example.org/b"}})));
  const struct {
    const char* what;
    const char* word;
    std::size_t into, length;  // the selection, from where the word starts
    const char* command;
    const char* typed;
  } edits[] = {
      {"a key before every link", "one", 0, 0, "text.insert", "x"},
      {"another", "one", 0, 0, "text.insert", "y"},
      {"a key at a link's start", "two", 0, 0, "text.insert", "T"},
      {"a key at its end", "two", 3, 0, "text.insert", "!"},
      {"a key inside", "three", 2, 0, "text.insert", "Z"},
      {"a new paragraph", "four", 0, 0, "text.insert", "\n"},
      {"a cut through a link and a paragraph end", "thZree", 1, 7, "text.delete", nullptr},
      {"a key after it", "five", 0, 0, "text.insert", "w"},
  };
  DocSlot& slot = *engine.active_slot();
  const std::size_t first = slot.undo.size();
  std::vector<Shared<Document>> states{slot.document};
  for (const auto& e : edits) {
    select(t.story, text().find(e.word) + e.into, text().find(e.word) + e.into + e.length);
    const CommandResult r =
        run_command(engine, e.command, e.typed ? obj({{"text", e.typed}}) : json::Value(json::Object{}));
    ASSERT_TRUE(r) << e.what;
    states.push_back(slot.document);
    ASSERT_NE(states.back()->hyperlinks, states[states.size() - 2]->hyperlinks) << e.what;
  }
  ASSERT_EQ(slot.undo.size(), first + std::size(edits));
  for (std::size_t i = first; i + 1 < slot.undo.size(); ++i) {
    const HistoryEntry& e = slot.undo[i];
    EXPECT_TRUE(e.delta) << edits[i - first].what;
    if (e.document) {
      EXPECT_TRUE(e.document->hyperlinks.empty()) << edits[i - first].what;
    }
  }
  for (std::size_t i = std::size(edits); i-- > 0;) {
    ASSERT_TRUE(run_command(engine, "edit.undo", json::Object{}));
    EXPECT_EQ(slot.document->hyperlinks, states[i]->hyperlinks) << "undo of " << edits[i].what;
    EXPECT_EQ(*slot.document, *states[i]) << "undo of " << edits[i].what;
  }
  for (std::size_t i = 1; i <= std::size(edits); ++i) {
    ASSERT_TRUE(run_command(engine, "edit.redo", json::Object{}));
    EXPECT_EQ(slot.document->hyperlinks, states[i]->hyperlinks) << "redo of " << edits[i - 1].what;
  }
}

TEST(Engine, ClosingActivatesTheFollowingOrTheLastDocument) {
  struct Case {
    std::size_t open, active, close;
    std::optional<std::size_t> after;
    std::size_t left;
  };
  const Case cases[] = {
      {3, 0, 2, 1, 2},             // closing C with A active: B, min(2, 1)
      {3, 1, 1, 1, 2},             // the active B: C, now index 1
      {2, 1, 1, 0, 1},             // the active last one: the new last
      {1, 0, 0, std::nullopt, 0},  // the only one: none
      {3, 0, 5, 0, 3},             // out of range: nothing
  };
  for (const Case& c : cases) {
    Engine engine = engine_new();
    for (std::size_t i = 0; i < c.open; ++i) add_document(engine, doc_slot_new(Document{}));
    set_active_document(engine, c.active);
    close_document(engine, c.close);
    EXPECT_EQ(engine.active, c.after) << c.open << " " << c.close;
    EXPECT_EQ(engine.docs.size(), c.left);
  }
}

TEST(Engine, AddingADocumentEndsTheActivePreview) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(sample_document()));
  DocSlot& first = engine.docs[0];
  Shared<Document> unfilled = first.document;
  first.kept = unfilled;
  first.document = share(Document{});
  first.preview_record = 2;

  set_active_document(engine, 0);  // already active: nothing ends
  EXPECT_TRUE(engine.docs[0].preview_record.has_value());

  add_document(engine, doc_slot_new(Document{}));
  EXPECT_TRUE(same(engine.docs[0].document, unfilled));
  EXPECT_FALSE(engine.docs[0].kept);
  EXPECT_FALSE(engine.docs[0].preview_record);
  EXPECT_EQ(engine.docs[0].revision, 2u);
  EXPECT_EQ(engine.active, 1u);
}

TEST(Engine, DocumentNameIsTheFileNameElseTheTitle) {
  DocSlot slot = doc_slot_new(sample_document());
  EXPECT_EQ(document_name(slot), "Sample");
  slot.path = path_from_utf8("/tmp/books/Zine nº 3.pressmere");
  EXPECT_EQ(document_name(slot), "Zine nº 3.pressmere");
}

TEST(Engine, PageLabelsAndLookUps) {
  Document doc = sample_document(3, 0);
  doc.sections.clear();
  Section roman;
  roman.start = 0;
  roman.startNumber = 1;
  roman.style = NumberStyle::LowerRoman;
  doc.sections.push_back(roman);
  Engine engine = engine_new();
  EXPECT_EQ(page_index_from_label(engine, "1"), std::nullopt);  // no document
  add_document(engine, doc_slot_new(std::move(doc)));

  EXPECT_EQ(page_label(engine, 1), "ii");
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"II", 1},
      {"+2", 1},
      {"2", 1},
      {"+4", std::nullopt},
      {" +1\u00a0", 0},
      {"0", std::nullopt},
      {"+", std::nullopt},
      {"++3", 2},
      {"+0", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"iii", 2},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(page_index_from_label(engine, text), want) << text;

  engine.prefs.absolutePageNumbers = true;
  EXPECT_EQ(page_label(engine, 0), "1");
  EXPECT_EQ(page_index_from_label(engine, "ii"), std::nullopt);
}

TEST(Engine, APageLabelledLikeANumberWinsOverThatNumber) {
  Document doc = sample_document(3, 0);
  doc.sections.clear();
  Section s;
  s.start = 0;
  s.startNumber = 2;  // pages "2", "3", "4"
  doc.sections.push_back(s);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  EXPECT_EQ(page_index_from_label(engine, "2"), 0u);
  EXPECT_EQ(page_index_from_label(engine, "+2"), 1u);
}

}  // namespace
}  // namespace pm
