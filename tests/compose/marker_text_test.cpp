#include "compose/marker_text.h"

#include <gtest/gtest.h>

#include "compose/footnotes.h"
#include "compose/text_context.h"
#include "doc/text/date_format.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "geom/shapes.h"
#include "story_doc_fixtures.h"

namespace pm {
namespace {

ParaProps numbered(std::optional<std::uint32_t> start = std::nullopt, std::string list = "") {
  ParaProps p;
  p.listType = ListType::Numbers;
  p.startAt = start;
  p.listName = std::move(list);
  return p;
}
ParaProps bulleted() {
  ParaProps p;
  p.listType = ListType::Bullets;
  return p;
}
ParaProps plain() { return ParaProps{}; }

TEST(ListLabels, UnnamedNumbersCountAcrossBulletsAndRestartAfterPlainParagraphs) {
  struct Step {
    ParaProps para;
    std::optional<std::string> label;
  };
  const std::vector<Step> steps = {
      // clang-format off
      {numbered(), "1.\t"},    {numbered(), "2.\t"}, {bulleted(), "\u2022\t"}, {numbered(), "3.\t"},
      {plain(), std::nullopt}, {numbered(), "1.\t"}, {numbered(0), "1.\t"},    {numbered(), "2.\t"},
      {numbered(7), "7.\t"},   {numbered(), "8.\t"},
  };
  // clang-format on
  std::uint64_t counter = 0;
  for (std::size_t p = 0; p < steps.size(); ++p) {
    const ListLabel got = list_label(steps[p].para, {}, p, counter);
    EXPECT_EQ(got.text, steps[p].label) << "paragraph " << p;
    counter = got.counter;
  }
}

TEST(ListLabels, StyleAndSeparatorOfTheParagraph) {
  ParaProps roman = numbered(4);
  roman.numberStyle = NumberStyle::UpperRoman;
  roman.listSeparator = " ";
  EXPECT_EQ(list_label(roman, {}, 0, 0).text, "IV. ");
  ParaProps dash = bulleted();
  dash.bulletChar = "\u2013";
  dash.listSeparator = "";
  EXPECT_EQ(list_label(dash, {}, 0, 5), (ListLabel{"\u2013", 5}));
  // A named list takes its number from the named-list numbers and leaves
  // the unnamed counter alone; without an entry it shows 1.
  const std::vector<NamedListNumber> named = {{true, 12}, {false, 0}};
  EXPECT_EQ(list_label(numbered(std::nullopt, "Steps"), named, 0, 3), (ListLabel{"12.\t", 3}));
  EXPECT_EQ(list_label(numbered(std::nullopt, "Steps"), named, 1, 3), (ListLabel{"1.\t", 3}));
}

// Two stories on pages 1 and 2, each with paragraphs of the named list
// "Steps" around a plain one.
struct ListDoc {
  Document doc = test::pages_doc(2);
  Id first = 0, second = 0;
  explicit ListDoc(bool continues) {
    ParaFormat item = test::body_format();
    item.para.listType = ListType::Numbers;
    item.para.listName = std::string("Steps");
    first = test::add_frame(doc, 0, {36, 36, 300, 300}, "a\nb\nc").second;
    second = test::add_frame(doc, 1, {36, 36, 300, 300}, "d\ne\nf").second;
    for (Id s : {first, second}) {
      Story& story = test::story_mut(doc, s);
      story.paras = {item, test::body_format(), item};
    }
    test::story_mut(doc, second).paras.mut()[2].para.startAt = 10u;
    doc.settings.lists = {NumberedList{"Steps", continues}};
  }
};

TEST(NamedListNumbers, ContinueAcrossStoriesOnlyWhenTheListSaysSo) {
  struct Case {
    bool continues;
    std::vector<NamedListNumber> first, second;
  };
  const std::vector<Case> cases = {
      {true, {{true, 1}, {}, {true, 2}}, {{true, 3}, {}, {true, 10}}},
      {false, {{true, 1}, {}, {true, 2}}, {{true, 1}, {}, {true, 10}}},
  };
  for (const Case& c : cases) {
    ListDoc d(c.continues);
    EXPECT_EQ(named_list_numbers(d.doc, *d.doc.stories.at(d.first)), c.first) << c.continues;
    EXPECT_EQ(named_list_numbers(d.doc, *d.doc.stories.at(d.second)), c.second) << c.continues;
  }
}

FrameSlot slot_on_page(std::uint64_t page, std::string label) {
  FrameSlot s;
  s.pageKey = page;
  s.pageLabel = std::move(label);
  return s;
}

TEST(MarkerTexts, PageContextComesFromTheFrameUnlessTheOptionsSetIt) {
  Document doc = test::pages_doc(3);
  doc.textVariables = {TextVariable{"Chapter", VarChapterNumber{}, "Ch. ", ""},
                       TextVariable{"Last", VarLastPageNumber{}, "of ", ""}};
  doc.settings.chapterNumber = 4;
  const Id id = test::add_frame(doc, 0, {36, 36, 300, 300}, "x\xEE\x84\x80\xEE\x80\x80").second;
  const Story& story = *doc.stories.at(id);
  const FrameSlot on2 = slot_on_page(1, "ii");

  struct Case {
    const char* name;
    ComposeOptions options;
    const FrameSlot* slot;
    std::optional<std::string> label;
    bool vertical;
  };
  FrameSlot vertical = on2;
  vertical.vertical = true;
  ComposeOptions note;
  note.page = 2;
  note.pageLabel = "3";
  const std::vector<Case> cases = {
      {"the frame's page label", {}, &on2, "ii", false},
      {"no chain: no label", {}, nullptr, std::nullopt, false},
      {"a note composed for its anchor's page", note, &on2, "3", false},
      {"a vertical frame", {}, &vertical, "ii", true},
  };
  for (const Case& c : cases) {
    MarkerTexts texts(doc, story, c.options);
    const StoryShapeContext ctx = texts.paragraph_context(0, story.text.size(), c.slot);
    EXPECT_EQ(ctx.pageNumberText, c.label) << c.name;
    EXPECT_EQ(ctx.vertical, c.vertical) << c.name;
    EXPECT_EQ(ctx.variableTexts, (std::vector<std::string>{"Ch. 4", "of 3"})) << c.name;
  }
}

TEST(MarkerTexts, HiddenConditionsAndNoVariablesWithoutVariableMarkers) {
  Document doc = test::pages_doc(1);
  doc.conditions = {Condition{"Print", {}, false}, Condition{"Web", {}, true}, Condition{"Draft", {}, false}};
  doc.textVariables = {TextVariable{"Now", VarOutputDate{"yyyy"}, "", ""}};
  const Id id = test::add_frame(doc, 0, {36, 36, 300, 300}, "plain text").second;
  const Story& story = *doc.stories.at(id);
  const ComposeOptions options;
  MarkerTexts texts(doc, story, options);
  const FrameSlot slot = slot_on_page(0, "1");
  const StoryShapeContext ctx = texts.paragraph_context(0, story.text.size(), &slot);
  EXPECT_EQ(ctx.hiddenConditions, (std::vector<std::string>{"Print", "Draft"}));
  EXPECT_TRUE(ctx.variableTexts.empty());
}

TEST(MarkerTexts, EndnotesCountOnThroughStoriesInReadingOrder) {
  Document doc = test::pages_doc(2);
  doc.endnoteOptions.startAt = 5;
  doc.endnoteOptions.prefix = "[";
  doc.endnoteOptions.suffix = "]";
  doc.endnoteOptions.style = NumberStyle::LowerRoman;
  // The story on page 2 is made first, so reading order differs from id order.
  const Id later = test::add_frame(doc, 1, {36, 36, 300, 300}, "later").second;
  const Id earlier = test::add_frame(doc, 0, {36, 36, 300, 300}, "one\ntwo").second;
  const ParaFormat f = test::body_format();
  story_insert_endnote(test::story_mut(doc, earlier), 3, "n1", f);
  story_insert_endnote(test::story_mut(doc, earlier), 10, "n2", f);  // "two" + marker
  story_insert_endnote(test::story_mut(doc, earlier), 13, "n3", f);
  story_insert_endnote(test::story_mut(doc, later), 0, "n4", f);

  const ComposeOptions options;
  const Story& a = *doc.stories.at(earlier);
  MarkerTexts ta(doc, a, options);
  const std::uint64_t lf = a.text.find('\n');
  EXPECT_EQ(ta.paragraph_context(0, lf, nullptr).noteNumbers,
            (std::map<std::uint64_t, std::string>{{3, "[v]"}}));
  EXPECT_EQ(ta.paragraph_context(lf + 1, a.text.size(), nullptr).noteNumbers,
            (std::map<std::uint64_t, std::string>{{10, "[vi]"}, {13, "[vii]"}}));
  const Story& b = *doc.stories.at(later);
  MarkerTexts tb(doc, b, options);
  EXPECT_EQ(tb.paragraph_context(0, b.text.size(), nullptr).noteNumbers,
            (std::map<std::uint64_t, std::string>{{0, "[viii]"}}));
}

TEST(MarkerTexts, AnchoredObjectsAreMeasuredByPosition) {
  Document doc = test::pages_doc(1);
  const Id id = test::add_frame(doc, 0, {36, 36, 300, 300}, "abc").second;
  Story& story = test::story_mut(doc, id);
  auto object = [](AnchorPosition position) {
    AnchoredObject o = anchored_object_default();
    o.item.path = rect_path(Rect{0, 0, 40, 30});
    o.position = position;
    return o;
  };
  story_insert_anchored_object(story, 1, object(AnchorInline{-2}));
  story_insert_anchored_object(story, 5, object(AnchorAboveLine{AnchorAlign::Left, 3, 4}));
  story_insert_anchored_object(story, 9, object(AnchorCustom{}));
  story.objects.pop_back();  // the third marker has no object
  const ComposeOptions options;
  MarkerTexts texts(doc, story, options);
  const auto got = texts.paragraph_context(0, story.text.size(), nullptr).anchoredObjects;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got.at(1).kind, AnchoredObjectKind::Inline);
  EXPECT_EQ(got.at(1).yOffset, -2);
  EXPECT_EQ(got.at(1).width, 40);
  EXPECT_EQ(got.at(1).height, 30);
  EXPECT_FALSE(got.at(1).outOfLine);
  EXPECT_EQ(got.at(5).kind, AnchoredObjectKind::AboveLine);
  EXPECT_EQ(got.at(5).extraHeight, 7);
  EXPECT_FALSE(got.contains(9));
}

TEST(MarkerTexts, FootnotesAreNumberedOnlyWhenTheStoryHasReferences) {
  Document doc = test::pages_doc(2);
  doc.footnoteOptions.restart = NoteRestart::Page;
  doc.footnoteOptions.refCharStyle = "Note reference";
  doc.footnoteOptions.refPosition = Position::OtSuperscript;
  const Id id = test::add_frame(doc, 0, {36, 36, 300, 300}, "abc").second;
  const ComposeOptions options;
  const FrameSlot on1 = slot_on_page(0, "1"), on2 = slot_on_page(1, "2");
  {
    const Story& story = *doc.stories.at(id);
    MarkerTexts texts(doc, story, options);
    FootnoteState state = start_footnote_state(doc, story);
    const StoryShapeContext c = texts.paragraph_context(0, 3, &on1, &state);
    EXPECT_TRUE(c.noteNumbers.empty());
    EXPECT_FALSE(c.footnoteReferenceStyle.has_value());
  }
  story_insert_footnote(test::story_mut(doc, id), 1, "note", test::body_format());
  story_insert_footnote(test::story_mut(doc, id), 5, "note", test::body_format());
  const Story& story = *doc.stories.at(id);
  MarkerTexts texts(doc, story, options);
  EXPECT_TRUE(texts.paragraph_context(0, story.text.size(), &on1).noteNumbers.empty());
  FootnoteState state = start_footnote_state(doc, story);
  const StoryShapeContext c = texts.paragraph_context(0, story.text.size(), &on1, &state);
  EXPECT_EQ(c.noteNumbers, (std::map<std::uint64_t, std::string>{{1, "1"}, {5, "2"}}));
  EXPECT_EQ(c.footnoteReferenceStyle, "Note reference");
  EXPECT_EQ(c.footnoteReferencePosition, std::uint8_t(Position::OtSuperscript));
  // The frame's page reaches the numbering: a new page starts again.
  EXPECT_EQ(texts.paragraph_context(5, story.text.size(), &on2, &state).noteNumbers.at(5), "1");
}

}  // namespace
}  // namespace pm
