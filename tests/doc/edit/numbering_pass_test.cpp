// Where each story's footnotes and continued lists start, worked out in one
// walk under a NumberingPass, is what each story's own walk gives.

#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc/edit/note_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

// Puts a frame of story `id` on the page of that absolute index (one page a
// spread).
void place_frame(Document& doc, Id story, std::size_t page) {
  while (doc.spreads.size() <= page) {
    Spread s;
    s.id = 500 + doc.spreads.size();
    Page p;
    p.id = 600 + doc.spreads.size();
    p.width = p.height = 100;
    s.pages.push_back(p);
    doc.spreads.push_back(share(std::move(s)));
  }
  Item item;
  item.id = 700 + story * 10 + doc.stories[story]->frames.size();
  item.path = rect_path({10, 10, 50, 50});
  item.content = TextFrame{story, {}};
  make_mut(doc.stories[story]).frames.push_back(item.id);
  make_mut(doc.spreads[page]).items.push_back(share(std::move(item)));
}

ParaFormat in_list(const char* name, std::optional<std::uint32_t> start = std::nullopt) {
  ParaFormat f = para_format_default();
  f.para.listType = ListType::Numbers;
  f.para.listName = name;
  f.para.startAt = start;
  return f;
}

// Stories whose ids run against their reading order, some with two frames,
// one with none; footnotes in some; paragraphs of two continued lists, one
// list that does not continue, one restarted by startAt.
Document numbered_doc() {
  Document doc;
  doc.settings.lists = {{"Steps", true}, {"Figures", true}, {"Local", false}};
  struct Row {
    Id id;
    int page;  // -1: no frame
    int notes;
    std::vector<ParaFormat> paras;
  };
  const Row rows[] = {
      {10, 4, 2, {in_list("Steps"), in_list("Figures"), in_list("Steps")}},
      {20, 0, 1, {in_list("Steps"), in_list("Local")}},
      {30, 2, 0, {para_format_default()}},
      {40, -1, 3, {in_list("Steps"), in_list("Figures")}},
      {50, 2, 1, {in_list("Figures", 5u), in_list("Steps", 9u), in_list("Steps")}},
      {60, 1, 0, {in_list("Figures")}},
  };
  for (const Row& row : rows) {
    std::string text;
    for (std::size_t i = 1; i < row.paras.size(); ++i) text += "p\n";
    Story story = story_new_with_text(row.id, text + "p", para_format_default());
    for (std::size_t i = 0; i < row.paras.size(); ++i) story.paras.set(i, row.paras[i]);
    for (int n = 0; n < row.notes; ++n) story_insert_footnote(story, 0, "n", para_format_default());
    doc.stories[row.id] = share(std::move(story));
    if (row.page >= 0) place_frame(doc, row.id, static_cast<std::size_t>(row.page));
  }
  place_frame(doc, 60, 5);  // a second frame further on counts for nothing
  doc.footnoteOptions.startAt = 3;
  return doc;
}

TEST(NumberingPass, GivesWhatEachStorysOwnWalkGives) {
  const Document doc = numbered_doc();
  // Reading order 20 (page 0), 60 (1), 30, 50 (2), 10 (4), 40 (none).
  struct Want {
    Id story;
    std::uint32_t footnote, steps, figures;
  };
  const Want wants[] = {
      {20, 3, 0, 0},  {60, 4, 1, 0},  {30, 4, 1, 1}, {50, 4, 1, 1},
      {10, 5, 10, 5}, {40, 7, 12, 6}, {77, 3, 0, 0},
  };
  for (const bool under_pass : {false, true}) {
    std::optional<NumberingPass> pass;
    if (under_pass) pass.emplace(doc);
    for (const Want& w : wants) {
      SCOPED_TRACE(testing::Message() << "story " << w.story << (under_pass ? " under a pass" : ""));
      EXPECT_EQ(first_footnote_number(doc, w.story), w.footnote);
      EXPECT_EQ(story_list_offset(doc, w.story, "Steps"), w.steps);
      EXPECT_EQ(story_list_offset(doc, w.story, "Figures"), w.figures);
      EXPECT_EQ(story_list_offset(doc, w.story, "Local"), 0u);
      EXPECT_EQ(story_list_offset(doc, w.story, "Unknown"), 0u);
    }
  }
}

TEST(NumberingPass, RestartedNotesAndOtherDocumentsAreLeftAlone) {
  Document doc = numbered_doc();
  const Document other = numbered_doc();
  doc.footnoteOptions.restart = NoteRestart::Page;
  const NumberingPass pass(other);  // a pass for another document answers nothing here
  EXPECT_EQ(NumberingPass::current(doc), nullptr);
  EXPECT_EQ(first_footnote_number(doc, 10), 3u);
  EXPECT_EQ(first_footnote_number(other, 10), 5u);
  {
    const NumberingPass inner(doc);
    EXPECT_EQ(NumberingPass::current(doc), &inner);
    EXPECT_EQ(first_footnote_number(doc, 40), 3u);
  }
  EXPECT_EQ(NumberingPass::current(other), &pass);
}

}  // namespace
}  // namespace pm
