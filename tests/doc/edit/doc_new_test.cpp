#include "doc/edit/doc_new.h"

#include <gtest/gtest.h>

#include <set>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/options_default.h"
#include "doc/edit/validate.h"
#include "doc/text/date_format.h"
#include "doc/text/xref_format.h"

namespace pm {
namespace {

std::vector<std::string> names_of(const auto& list) {
  std::vector<std::string> out;
  for (const auto& x : list) out.push_back(x.name);
  return out;
}

TEST(DocumentNew, DefaultsOfANewDocument) {
  const Document doc = document_new(new_document_options_default());
  ASSERT_TRUE(validate_document(doc).has_value()) << validate_document(doc).error().message;
  EXPECT_EQ(doc.title, "Untitled-1");
  EXPECT_EQ(doc.settings.pageWidth, 612);
  EXPECT_EQ(doc.settings.pageHeight, 792);
  EXPECT_TRUE(doc.settings.facingPages);
  EXPECT_EQ(doc.settings.horizontalUnits, Unit::Picas);
  EXPECT_EQ(doc.settings.verticalUnits, Unit::Picas);
  EXPECT_EQ(doc.settings.globalLight, 120);

  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(doc.layers[0], (Layer{1, "Layer 1", {43, 155, 255}, true, false, true, true, false}));
  EXPECT_EQ(names_of(doc.swatches),
            (std::vector<std::string>{"[None]", "[Registration]", "[Paper]", "[Black]"}));
  EXPECT_EQ(names_of(doc.styles->paragraph),
            (std::vector<std::string>{"[No Paragraph Style]", "[Basic Paragraph]"}));
  EXPECT_EQ(names_of(doc.styles->character), (std::vector<std::string>{"[None]"}));
  EXPECT_EQ(names_of(doc.styles->object),
            (std::vector<std::string>{"[None]", "[Basic Graphics Frame]", "[Basic Text Frame]"}));
  EXPECT_EQ(doc.styles->defaultTextFrame, "[Basic Text Frame]");
  EXPECT_EQ(doc.styles->defaultGraphicFrame, "[Basic Graphics Frame]");
  EXPECT_EQ(doc.textVariables, default_text_variables());
  EXPECT_EQ(doc.xrefFormats, default_xref_formats());
  EXPECT_EQ(doc.footnoteOptions, footnote_options_default());
  EXPECT_EQ(doc.endnoteOptions, endnote_options_default());
  EXPECT_TRUE(merge_options_is_default(doc.dataMerge.options));
  EXPECT_FALSE(doc.endnoteStory.has_value());
  EXPECT_TRUE(doc.stories.empty());
  EXPECT_GT(doc.created, 1'600'000'000);

  // The parent spread: a left and a right page with the options' margins.
  ASSERT_EQ(doc.parents.size(), 1u);
  const Spread& parent = *doc.parents[0];
  ASSERT_TRUE(parent.parent.has_value());
  EXPECT_EQ(parent.parent->prefix, "A");
  EXPECT_EQ(parent.parent->name, "Parent");
  ASSERT_EQ(parent.pages.size(), 2u);
  EXPECT_EQ(parent.pages[0].side, PageSide::Left);
  EXPECT_EQ(parent.pages[1].side, PageSide::Right);
  EXPECT_EQ(parent.pages[1].x, 612);
  EXPECT_EQ(parent.pages[0].margins, (Margins{36, 36, 36, 36}));
  EXPECT_FALSE(parent.pages[0].parent.has_value());

  ASSERT_EQ(doc.sections.size(), 1u);
  EXPECT_EQ(doc.sections[0].start, 0u);
  EXPECT_EQ(doc.sections[0].startNumber, 1u);
}

TEST(DocumentNew, PagesInSpreadsByTheFacingSetting) {
  using S = PageSide;
  struct Case {
    std::uint64_t pages;
    bool facing;
    std::uint32_t start;
    std::vector<std::vector<PageSide>> spreads;
  } cases[] = {
      {1, true, 1, {{S::Right}}},
      {0, true, 0, {{S::Right}}},  // 0 pages and start 0 count as 1
      {4, true, 1, {{S::Right}, {S::Left, S::Right}, {S::Left}}},
      {5, true, 1, {{S::Right}, {S::Left, S::Right}, {S::Left, S::Right}}},
      {4, true, 2, {{S::Left, S::Right}, {S::Left, S::Right}}},
      {3, true, 7, {{S::Right}, {S::Left, S::Right}}},
      {3, false, 1, {{S::Single}, {S::Single}, {S::Single}}},
  };
  for (const Case& c : cases) {
    NewDocumentOptions o = *document_preset_options("A4");
    o.pages = c.pages;
    o.facingPages = c.facing;
    o.startPage = c.start;
    o.columns = 0;
    o.gutter = 6;
    o.margins = Margins{10, 20, 30, 40};
    const Document doc = document_new(o);
    SCOPED_TRACE(testing::Message() << c.pages << " pages, facing " << c.facing << ", start " << c.start);
    ASSERT_TRUE(validate_document(doc).has_value()) << validate_document(doc).error().message;
    EXPECT_EQ(doc.settings.horizontalUnits, Unit::Millimeters);
    EXPECT_EQ(doc.sections[0].startNumber, std::max<std::uint32_t>(c.start, 1));
    EXPECT_EQ(doc.parents[0]->pages.size(), c.facing ? 2u : 1u);
    ASSERT_EQ(doc.spreads.size(), c.spreads.size());
    std::set<Id> ids{doc.layers[0].id, doc.parents[0]->id};
    for (const Page& p : doc.parents[0]->pages) ids.insert(p.id);
    for (std::size_t s = 0; s < c.spreads.size(); ++s) {
      const Spread& spread = *doc.spreads[s];
      ids.insert(spread.id);
      ASSERT_EQ(spread.pages.size(), c.spreads[s].size());
      double x = 0;
      for (std::size_t p = 0; p < spread.pages.size(); ++p) {
        const Page& page = spread.pages[p];
        ids.insert(page.id);
        EXPECT_EQ(page.side, c.spreads[s][p]);
        EXPECT_EQ(page.x, x);
        x += page.width;
        EXPECT_EQ(page.width, o.width);
        EXPECT_EQ(page.parent, doc.parents[0]->id);
        EXPECT_EQ(page.margins, o.margins);
        EXPECT_EQ(page.columns.count, 1u);
        EXPECT_EQ(page.columns.gutter, 6);
      }
    }
    // Every id is distinct and the counter ends on the last one issued.
    const std::size_t issued =
        2 + doc.parents[0]->pages.size() + doc.spreads.size() + document_page_count(doc);
    EXPECT_EQ(ids.size(), issued);
    EXPECT_EQ(*ids.rbegin(), doc.nextId);
    EXPECT_EQ(doc.nextId, issued);
  }
}

TEST(DocumentNew, APrimaryTextFrameOnTheParentAndTheFirstPage) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = 3;
  o.columns = 2;
  o.gutter = 10;
  o.primaryTextFrame = true;
  const Document doc = document_new(o);
  ASSERT_TRUE(validate_document(doc).has_value()) << validate_document(doc).error().message;
  // Each parent page holds a frame over its margin box, in its columns.
  const Spread& parent = *doc.parents.at(0);
  ASSERT_EQ(parent.items.size(), parent.pages.size());
  for (std::size_t i = 0; i < parent.pages.size(); ++i) {
    const Rect box = page_margin_box(parent.pages[i]);
    const Rect b = item_bounds(*parent.items[i]);
    EXPECT_NEAR(b.x0, box.x0, 1e-9) << i;
    EXPECT_NEAR(b.y1, box.y1, 1e-9) << i;
    const auto* text = std::get_if<TextFrame>(&parent.items[i]->content);
    ASSERT_TRUE(text) << i;
    EXPECT_EQ(text->options.columns, 2u);
    EXPECT_EQ(text->options.gutter, 10);
  }
  // The first page's frame holds the primary story; the other pages stay
  // blank, for smart text reflow would take threaded empty frames off the
  // end of the story with their pages.
  ASSERT_TRUE(doc.settings.primaryStory);
  const Shared<Story> story = story_by_id(doc, *doc.settings.primaryStory);
  ASSERT_TRUE(story);
  ASSERT_EQ(story->frames.size(), 1u);
  EXPECT_EQ(item_page_index(doc, story->frames[0]), std::optional<std::size_t>(0));
  EXPECT_NEAR(item_bounds(*item_by_id(doc, story->frames[0])).y0,
              page_margin_box(doc.spreads[0]->pages[0]).y0, 1e-9);

  o.primaryTextFrame = false;
  const Document plain = document_new(o);
  EXPECT_FALSE(plain.settings.primaryStory);
  EXPECT_TRUE(plain.parents.at(0)->items.empty());
}

TEST(DocumentNew, LayerTakesTheFirstIdAndParentIdsComeBeforePages) {
  const Document doc = document_new(new_document_options_default());
  EXPECT_EQ(doc.layers[0].id, 1u);
  EXPECT_EQ(doc.parents[0]->pages[0].id, 2u);
  EXPECT_EQ(doc.parents[0]->pages[1].id, 3u);
  EXPECT_EQ(doc.parents[0]->id, 4u);
  EXPECT_EQ(doc.spreads[0]->pages[0].id, 5u);
  EXPECT_EQ(doc.spreads[0]->id, 6u);
}

}  // namespace
}  // namespace pm
