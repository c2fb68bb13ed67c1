// The links of each exported page, found through the index of links by
// spread, are those whose source lies on the page, whatever the others.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/hyperlink.h"
#include "doc/text/story_ops.h"
#include "export_fixtures.h"
#include "pdf/outline.h"

namespace pm::pdf {
namespace {

using test::filled_rect;
using test::pages_document;
using test::put;

TEST(LinkIndex, EachPageGetsTheLinksOfWhatStandsOnIt) {
  Document doc = pages_document(3, 200, 300);
  const Id layer = doc.layers.front().id;
  // A story whose text runs from a small frame on page 1 into one on page 3.
  const auto [first, story] = new_text_frame(doc, SpreadList::Doc, 0, {20, 20, 180, 40}, layer,
                                             "one two three four five six seven", para_format_default())
                                  .value();
  const auto [second, unused] =
      new_text_frame(doc, SpreadList::Doc, 2, {20, 20, 180, 280}, layer, "", para_format_default()).value();
  (void)unused;
  ASSERT_TRUE(thread_frames(doc, first, second));
  const Id box = put(doc, filled_rect(doc, {10, 200, 60, 250}, "Red"), 1);
  const std::string text = story_by_id(doc, story)->text;
  doc.hyperlinks = {
      Hyperlink{1, "all", HyperlinkSourceText{story, 0, text.size()}, DestUrl{"https://example.org/all"}},
      Hyperlink{2, "box", HyperlinkSourceItem{box}, DestPage{PageIndex{2}}},
      Hyperlink{3, "start", HyperlinkSourceText{story, 0, 3}, DestUrl{"https://example.org/start"}},
      Hyperlink{4, "nowhere", HyperlinkSourceItem{box}, DestPage{PageIndex{7}}},
  };
  const auto pages = prepare_export_pages(doc, PdfExportOptions{}).value();
  ASSERT_EQ(pages.size(), 3u);
  ComposeCache cache;
  const PageLinks index = index_links(doc, cache, pages);
  const auto targets = [&](std::size_t page) {
    std::vector<std::string> out;
    for (const LinkAnnotation& link : add_links(doc, cache, pages, index, page))
      out.push_back(std::holds_alternative<std::string>(link.target)
                        ? std::get<std::string>(link.target)
                        : cat("page ", std::get<LinkAnnotation::PageTarget>(link.target).page));
    return out;
  };
  // The text link has an area on each page its text reaches; the link to a
  // page not exported is left out.
  EXPECT_EQ(targets(0), (std::vector<std::string>{"https://example.org/all", "https://example.org/start"}));
  EXPECT_EQ(targets(1), (std::vector<std::string>{"page 2"}));
  EXPECT_EQ(targets(2), (std::vector<std::string>{"https://example.org/all"}));
}

}  // namespace
}  // namespace pm::pdf
