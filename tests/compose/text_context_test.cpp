#include "compose/text_context.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "compose/xref_text.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "doc/text/xref_format.h"
#include "story_doc_fixtures.h"

namespace pm {
namespace {

constexpr std::string_view kFirstHeader = "\xEE\x84\x80";  // U+E100: variable 0

TextVariable header_variable(std::string style, RunningHeaderUse use, bool character = false) {
  return TextVariable{"RH", VarRunningHeader{std::move(style), use, character}, "<", ">"};
}

// A document of four pages whose variables 0 and 1 show the first and the
// last "Heading" paragraph of a page.
struct HeaderDoc {
  Document doc = test::pages_doc(4);
  HeaderDoc() {
    doc.textVariables = {header_variable("Heading", RunningHeaderUse::FirstOnPage),
                         header_variable("Heading", RunningHeaderUse::LastOnPage)};
  }
  // A frame on the page whose story's paragraphs listed in `headings` are
  // in the "Heading" style.
  Id story(std::size_t page, Rect rect, std::string_view text, std::vector<std::size_t> headings) {
    const Id id = test::add_frame(doc, page, rect, text).second;
    for (std::size_t p : headings) test::story_mut(doc, id).paras.mut().at(p).style = "Heading";
    return id;
  }
  std::vector<std::string> on_page(std::uint64_t page) {
    ComposeCache cache;
    const VarContext ctx =
        build_var_context(doc, [&](Id id) { return compose_story_cached(cache, doc, id); });
    return page_variable_texts(doc, true, page, &ctx);
  }
};

using Texts = std::vector<std::string>;
constexpr Rect kFrame{36, 36, 300, 300};

TEST(RunningHeaders, FirstAndLastOnAPage) {
  struct Case {
    const char* name;
    std::function<void(HeaderDoc&)> setup;
    std::uint64_t page;
    Texts want;  // first, last
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"two headings: the higher first, the lower last",
       [](HeaderDoc& d) {
         d.story(0, kFrame, "Alpha\nbody\nBeta\nbody", {0, 2});
       },
       0,
       {"<Alpha>", "<Beta>"}},
      {"a page without a heading carries the last one on",
       [](HeaderDoc& d) {
         d.story(0, kFrame, "Alpha\nbody\nBeta", {0, 2});
       },
       1,
       {"<Beta>", "<Beta>"}},
      {"pages before the first heading show only the texts around it",
       [](HeaderDoc& d) { d.story(2, kFrame, "Gamma", {0}); },
       1,
       {"<>", "<>"}},
      {"the nearest earlier page wins",
       [](HeaderDoc& d) {
         d.story(0, kFrame, "Alpha", {0});
         d.story(2, kFrame, "Gamma\nDelta", {0, 1});
       },
       3,
       {"<Delta>", "<Delta>"}},
      {"at the same height the heading further left comes first",
       [](HeaderDoc& d) {
         d.story(0, {320, 36, 560, 300}, "Right", {0});
         d.story(0, {36, 36, 280, 300}, "Left", {0});
       },
       0,
       {"<Left>", "<Right>"}},
      {"at the same place the story with the smaller id comes first",
       [](HeaderDoc& d) {
         d.story(0, kFrame, "Older", {0});
         d.story(0, kFrame, "Newer", {0});
       },
       0,
       {"<Older>", "<Newer>"}},
      {"a heading of markers, tabs and spaces is none",
       [](HeaderDoc& d) {
         d.story(0, kFrame, "\t \xEE\x80\x80\nReal", {0, 1});
       },
       0,
       {"<Real>", "<Real>"}},
      {"markers are dropped and tabs become spaces",
       [](HeaderDoc& d) { d.story(0, kFrame, " 1\tIntro\xEE\x80\x8B ", {0}); },
       0,
       {"<1 Intro>", "<1 Intro>"}},
      {"a heading on a parent spread never counts",
       [](HeaderDoc& d) {
         const auto r = new_text_frame(d.doc, SpreadList::Parent, 0, kFrame, std::nullopt, "Parent",
                                       test::body_format());
         test::story_mut(d.doc, r->second).paras.mut()[0].style = "Heading";
         d.story(0, kFrame, "Page", {0});
       },
       0,
       {"<Page>", "<Page>"}},
      {"a story showing a running header is no source, even of another style",
       [](HeaderDoc& d) {
         d.doc.textVariables.push_back(header_variable("Other", RunningHeaderUse::FirstOnPage));
         d.story(0, kFrame, "Own\n" + std::string("\xEE\x84\x82"), {0});
         d.story(0, {36, 400, 300, 600}, "Low", {0});
       },
       0,
       {"<Low>", "<Low>", "<>"}},
      {"text in overset is no source",
       [](HeaderDoc& d) {
         d.story(0, {36, 36, 300, 50}, "Seen\nx\ny\nz\nHidden", {0, 4});
       },
       0,
       {"<Seen>", "<Seen>"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    HeaderDoc d;
    c.setup(d);
    EXPECT_EQ(d.on_page(c.page), c.want) << c.name;
  }
}

// Through the cache, as a page shows them: a story on each page holding
// both header variables.
TEST(RunningHeaders, ShownByTheStoriesOfEachPage) {
  HeaderDoc d;
  d.story(0, kFrame, "Alpha\nbody\nBeta", {0, 2});
  struct Case {
    std::size_t page;
    std::string first, last;
  };
  const std::vector<Case> cases = {{0, "<Alpha>", "<Beta>"}, {1, "<Beta>", "<Beta>"}};
  std::vector<Id> shows;
  for (const Case& c : cases)
    shows.push_back(d.story(c.page, {36, 400, 300, 600}, std::string(kFirstHeader) + "|\xEE\x84\x81", {}));
  ComposeCache cache;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto composed = compose_story_cached(cache, d.doc, shows[i]);
    std::map<std::uint64_t, std::size_t> glyphs;
    for (const ComposedLine& line : composed->frames.at(0).lines)
      for (const GlyphCluster& g : line.clusters) ++glyphs[g.textStart];
    EXPECT_EQ(glyphs[0], utf8::count_chars(cases[i].first)) << "page " << cases[i].page;
    EXPECT_EQ(glyphs[4], utf8::count_chars(cases[i].last)) << "page " << cases[i].page;
  }
}

TEST(RunningHeaders, EveryRunOfACharacterStyleIsAnInstance) {
  HeaderDoc d;
  d.doc.textVariables = {header_variable("Name", RunningHeaderUse::FirstOnPage, true),
                         header_variable("Name", RunningHeaderUse::LastOnPage, true),
                         header_variable("Name", RunningHeaderUse::FirstOnPage, false)};
  const Id id = d.story(0, kFrame, "Alpha and Beta", {});
  Story& s = test::story_mut(d.doc, id);
  s.chars = {CharRun{5, CharFormat{"Name", {}}}, CharRun{5, {}}, CharRun{4, CharFormat{"Name", {}}}};
  EXPECT_EQ(d.on_page(0), (Texts{"<Alpha>", "<Beta>", "<>"}));
}

TEST(RunningHeaders, OnlyStoriesCarryingAWantedStyleAreComposed) {
  HeaderDoc d;
  const Id heading = d.story(0, kFrame, "Alpha", {0});
  d.story(1, kFrame, "Plain", {});
  std::vector<Id> composed;
  auto compose = [&](Id id) {
    composed.push_back(id);
    return share(compose_story(d.doc, id, {}));
  };
  build_var_context(d.doc, compose);
  EXPECT_EQ(composed, (std::vector<Id>{heading}));
  composed.clear();
  d.doc.textVariables = {TextVariable{"Title", VarFileName{}, "", ""}};
  EXPECT_TRUE(build_var_context(d.doc, compose).headers.empty());
  EXPECT_TRUE(composed.empty());
}

TEST(PageVariableTexts, EveryKindOnAPageOrNone) {
  HeaderDoc d;
  d.story(0, kFrame, "Alpha", {0});
  d.doc.title = "Book";
  d.doc.settings.chapterNumber = 0;
  d.doc.created = 86400;  // 1970-01-02
  d.doc.modified = 0;
  d.doc.sections = {Section{0, 1, NumberStyle::Arabic, "", "", false},
                    Section{2, 1, NumberStyle::LowerRoman, "", "", false}};
  d.doc.textVariables.push_back(TextVariable{"Last", VarLastPageNumber{true}, "of ", ""});
  d.doc.textVariables.push_back(TextVariable{"Chapter", VarChapterNumber{}, "", ""});
  d.doc.textVariables.push_back(TextVariable{"File", VarFileName{true}, "", ""});
  d.doc.textVariables.push_back(TextVariable{"Changed", VarModificationDate{"d MMM yyyy"}, "", ""});
  ComposeCache cache;
  const VarContext ctx =
      build_var_context(d.doc, [&](Id id) { return compose_story_cached(cache, d.doc, id); });
  EXPECT_EQ(page_variable_texts(d.doc, true, 0, &ctx),
            (Texts{"<Alpha>", "<Alpha>", "of 2", "1", "Book.pressmere", "2 Jan 1970"}));
  EXPECT_EQ(page_variable_texts(d.doc, true, 3, &ctx),
            (Texts{"<Alpha>", "<Alpha>", "of ii", "1", "Book.pressmere", "2 Jan 1970"}));
  // A frame on no page: the headers show only their texts around, the
  // section's last page is taken from page 0.
  EXPECT_EQ(page_variable_texts(d.doc, false, 3, &ctx),
            (Texts{"<>", "<>", "of 2", "1", "Book.pressmere", "2 Jan 1970"}));
  EXPECT_EQ(page_variable_texts(d.doc, true, 0, nullptr)[0], "<>");
}

TEST(LocateTextOnPage, PageByTheFramesCentreAndPositionKeys) {
  Document doc = test::pages_doc(2);
  const Id id = test::add_frame(doc, 1, {100.05, 200, 400, 500}, "one\ntwo").second;
  const ComposedStory composed = compose_story(doc, id, {});
  const auto first = locate_text_on_page(doc, composed, 0);
  const auto second = locate_text_on_page(doc, composed, 4);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->page, 1u);
  EXPECT_EQ(second->page, 1u);
  EXPECT_NEAR(double(second->y - first->y), 120, 1) << "one 12 pt line lower, in tenths";
  EXPECT_EQ(first->x, 1000) << "the frame's left edge, fraction dropped";
  EXPECT_FALSE(locate_text_on_page(doc, composed, 100)) << "past the text";
  // The same frame drawn at the origin and moved there by its transform
  // stands at the same place.
  const Id moved = test::add_frame(doc, 1, {0, 0, 299.95, 300}, "one\ntwo").second;
  item_by_id_mut(doc, doc.stories.at(moved)->frames[0])->xf = Affine{1, 0, 0, 1, 100.05, 200};
  const auto same = locate_text_on_page(doc, compose_story(doc, moved, {}), 4);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, *second);
  Document other = doc;
  ASSERT_TRUE(remove_item(other, composed.frames[0].frameId).has_value());
  EXPECT_FALSE(locate_text_on_page(other, composed, 0)) << "the frame is gone";
}

// Story 1 is a heading source holding a cross-reference; story 2 holds its
// target and shows the running header. Building either context composes
// stories that ask for the other one, which asks for the first again.
struct CycleDoc {
  Document doc = test::pages_doc(2);
  Id source = 0, target = 0, anchor = 0;
  CycleDoc() {
    doc.textVariables = {header_variable("Heading", RunningHeaderUse::FirstOnPage)};
    doc.xrefFormats = {XrefFormat{"F", "page <pageNum />"}};
    source = test::add_frame(doc, 0, kFrame, "Chapter One\nsee ").second;
    target = test::add_frame(doc, 1, kFrame, "Target " + std::string(kFirstHeader)).second;
    test::story_mut(doc, source).paras.mut()[0].style = "Heading";
    anchor = story_insert_text_anchor(test::story_mut(doc, target), 0, "T");
    story_insert_xref(test::story_mut(doc, source), 16, CrossRef{anchor, "F"});
  }
};

TEST(ContextCycle, EveryEntryComposes) {
  struct Case {
    const char* name;
    std::function<void(ComposeCache&, CycleDoc&)> enter;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"the story showing the header",
       [](ComposeCache& c, CycleDoc& d) { compose_story_cached(c, d.doc, d.target); }},
      {"the story holding the reference",
       [](ComposeCache& c, CycleDoc& d) { compose_story_cached(c, d.doc, d.source); }},
      {"the variable context", [](ComposeCache& c, CycleDoc& d) { cached_var_context(c, d.doc); }},
      {"the anchor pages", [](ComposeCache& c, CycleDoc& d) { cached_anchor_page_map(c, d.doc); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    CycleDoc d;
    ComposeCache cache;
    c.enter(cache, d);
    const auto target = compose_story_cached(cache, d.doc, d.target);
    const auto source = compose_story_cached(cache, d.doc, d.source);
    ASSERT_EQ(target->frames.size(), 1u) << c.name;
    EXPECT_FALSE(target->frames[0].lines.empty()) << c.name;
    EXPECT_FALSE(source->frames[0].lines.empty()) << c.name;
    const auto vars = cached_var_context(cache, d.doc);
    const auto pages = cached_anchor_page_map(cache, d.doc);
    ASSERT_TRUE(vars && pages) << c.name;
    EXPECT_EQ(page_variable_texts(d.doc, true, 1, vars.get()), Texts{"<Chapter One>"}) << c.name;
    const Story& s = *d.doc.stories.at(d.source);
    EXPECT_EQ(xref_source_text(d.doc, s, 0, s.text.size(), pages.get()),
              (std::map<std::uint64_t, std::string>{{16, "page 2"}}))
        << c.name;
  }
}

}  // namespace
}  // namespace pm
