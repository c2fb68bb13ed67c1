#include "doc/edit/doc_pages.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/validate.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

Document make_doc(std::uint64_t pages, bool facing) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = pages;
  o.facingPages = facing;
  return document_new(o);
}

std::vector<Id> page_ids(const Document& doc) {
  std::vector<Id> out;
  for (const auto& s : doc.spreads)
    for (const Page& p : s->pages) out.push_back(p.id);
  return out;
}

std::vector<std::size_t> shape(const Document& doc) {
  std::vector<std::size_t> out;
  for (const auto& s : doc.spreads) out.push_back(s->pages.size());
  return out;
}

// A box in the middle of each page, in page order; returns their ids.
std::vector<Id> box_per_page(Document& doc) {
  std::vector<Id> ids;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const std::vector<Page> pages = doc.spreads[s]->pages;
    for (const Page& p : pages) {
      Item item = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({p.x + 100, 100, p.x + 200, 200}));
      ids.push_back(insert_item(doc, SpreadList::Doc, s, std::move(item)).value());
    }
  }
  return ids;
}

// Each box still stands in the middle of the page it was made on.
void expect_boxes_on(const Document& doc, const std::vector<Id>& boxes,
                     const std::vector<Id>& pages_of_boxes) {
  const std::vector<Id> order = page_ids(doc);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto at = item_page_index(doc, boxes[i]);
    ASSERT_TRUE(at.has_value()) << boxes[i];
    EXPECT_EQ(order[*at], pages_of_boxes[i]) << "box " << boxes[i];
    const auto loc = *find_item_location(doc, boxes[i]);
    const Spread& spread = *doc.spreads[loc.spread];
    const Rect b = item_bounds(*spread.items[loc.path[0]]);
    const Page& page = spread.pages[*page_index_at_x(spread, (b.x0 + b.x1) / 2)];
    EXPECT_EQ(b.x0 - page.x, 100) << "box " << boxes[i];
  }
}

TEST(DocPages, InsertPages) {
  struct Case {
    bool facing;
    std::optional<std::size_t> after;
    std::size_t count;
    std::vector<int> order;  // old pages as 0, 1, 2; new pages as -1
    std::vector<std::size_t> shape;
  } cases[] = {
      {false, std::nullopt, 2, {-1, -1, 0, 1, 2}, {1, 1, 1, 1, 1}},
      {false, 0, 1, {0, -1, 1, 2}, {1, 1, 1, 1}},
      {false, 2, 1, {0, 1, 2, -1}, {1, 1, 1, 1}},
      {false, 99, 2, {0, 1, 2, -1, -1}, {1, 1, 1, 1, 1}},
      {true, 0, 1, {0, -1, 1, 2}, {1, 2, 1}},
      {true, std::nullopt, 1, {-1, 0, 1, 2}, {1, 2, 1}},
      {true, 1, 3, {0, 1, -1, -1, -1, 2}, {1, 2, 2, 1}},
  };
  for (const Case& c : cases) {
    Document doc = make_doc(3, c.facing);
    const std::vector<Id> old = page_ids(doc);
    const std::vector<Id> boxes = box_per_page(doc);
    const Id parent = doc.parents[0]->id;
    const auto r = insert_pages(doc, c.after, c.count, parent);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->size(), c.count);
    std::vector<Id> want;
    std::size_t fresh = 0;
    for (int k : c.order) want.push_back(k < 0 ? (*r)[fresh++] : old[static_cast<std::size_t>(k)]);
    EXPECT_EQ(page_ids(doc), want);
    EXPECT_EQ(shape(doc), c.shape);
    expect_boxes_on(doc, boxes, old);
    test::expect_valid(doc);
  }
}

TEST(DocPages, InsertedPagesCopyThePageBefore) {
  Document doc = make_doc(2, false);
  Page& second = make_mut(doc.spreads[1]).pages[0];
  second.width = 300;
  second.margins = Margins{1, 2, 3, 4};
  second.columns = Columns{0, 7, std::vector<double>{5}};
  second.guides.push_back(Guide{});
  const auto ids = insert_pages(doc, 1, 1, std::nullopt).value();
  const Page& made = doc.spreads[2]->pages[0];
  EXPECT_EQ(made.id, ids[0]);
  EXPECT_EQ(made.width, 300);
  EXPECT_EQ(made.margins, (Margins{1, 2, 3, 4}));
  EXPECT_EQ(made.columns, (Columns{1, 7, std::nullopt}));
  EXPECT_TRUE(made.guides.empty());
  EXPECT_FALSE(made.parent.has_value());
  // At the front the first page is the model.
  ASSERT_TRUE(insert_pages(doc, std::nullopt, 1, std::nullopt).has_value());
  EXPECT_EQ(doc.spreads[0]->pages[0].width, 612);

  // Without pages: the document size, margins 36, one column, gutter 12.
  Document empty;
  empty.settings.pageWidth = 100;
  empty.settings.pageHeight = 200;
  empty.settings.facingPages = false;
  const auto two = insert_pages(empty, std::nullopt, 2, std::nullopt).value();
  EXPECT_EQ(two, (std::vector<Id>{1, 2}));
  ASSERT_EQ(shape(empty), (std::vector<std::size_t>{1, 1}));
  const Page& p = empty.spreads[1]->pages[0];
  EXPECT_EQ(std::tie(p.width, p.height), std::tie(empty.settings.pageWidth, empty.settings.pageHeight));
  EXPECT_EQ(p.margins, (Margins{36, 36, 36, 36}));
  EXPECT_EQ(p.columns, (Columns{1, 12, std::nullopt}));
  test::expect_valid(empty);

  const Document before = doc;
  EXPECT_TRUE(insert_pages(doc, 0, 0, std::nullopt)->empty());
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) EXPECT_TRUE(same(doc.spreads[s], before.spreads[s]));
}

TEST(DocPages, DeletePages) {
  struct Case {
    bool facing;
    std::vector<std::size_t> pages;
    std::vector<int> left;  // the old pages that stay
    std::vector<std::size_t> shape;
    const char* error;
  } cases[] = {
      {false, {1}, {0, 2, 3}, {1, 1, 1}, ""},
      {false, {3, 1, 1, 99}, {0, 2}, {1, 1}, ""},
      {false, {}, {0, 1, 2, 3}, {1, 1, 1, 1}, ""},
      {false, {0, 1, 2, 3}, {}, {}, "a document needs at least one page"},
      {true, {2}, {0, 1, 3}, {1, 2}, ""},
      {true, {0}, {1, 2, 3}, {1, 2}, ""},
      {true, {3, 2, 0, 1, 7}, {}, {}, "a document needs at least one page"},
  };
  for (const Case& c : cases) {
    Document doc = make_doc(4, c.facing);
    const std::vector<Id> old = page_ids(doc);
    const std::vector<Id> boxes = box_per_page(doc);
    const auto r = delete_pages(doc, c.pages);
    if (*c.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(fmt_doc_error(r.error()), c.error);
      continue;
    }
    ASSERT_TRUE(r.has_value());
    std::vector<Id> want, kept_boxes, their_pages;
    for (int k : c.left) {
      want.push_back(old[static_cast<std::size_t>(k)]);
      kept_boxes.push_back(boxes[static_cast<std::size_t>(k)]);
      their_pages.push_back(old[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(page_ids(doc), want);
    EXPECT_EQ(shape(doc), c.shape);
    expect_boxes_on(doc, kept_boxes, their_pages);
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (std::find(kept_boxes.begin(), kept_boxes.end(), boxes[i]) == kept_boxes.end()) {
        EXPECT_EQ(item_by_id(doc, boxes[i]), nullptr);
      }
    test::expect_valid(doc);
  }
  Document none;
  EXPECT_EQ(fmt_doc_error(delete_pages(none, {0}).error()), "a document needs at least one page");
}

TEST(DocPages, DeletingAPageTakesItsFramesStories) {
  Document doc = make_doc(2, false);
  const auto [frame, story] =
      new_text_frame(doc, SpreadList::Doc, 1, {10, 10, 100, 100}, 1, "text", para_format_default()).value();
  ASSERT_TRUE(delete_pages(doc, {1}).has_value());
  EXPECT_EQ(item_by_id(doc, frame), nullptr);
  EXPECT_EQ(doc.stories.count(story), 0u);
  test::expect_valid(doc);
}

TEST(DocPages, MovePages) {
  struct Case {
    bool facing;
    std::size_t from, to;
    std::vector<int> order;
    const char* error;
  } cases[] = {
      {false, 0, 2, {1, 2, 0}, ""}, {false, 2, 0, {2, 0, 1}, ""},        {false, 1, 1, {0, 1, 2}, ""},
      {true, 0, 2, {1, 2, 0}, ""},  {false, 0, 3, {}, "no such page 3"}, {false, 5, 1, {}, "no such page 5"},
  };
  for (const Case& c : cases) {
    Document doc = make_doc(3, c.facing);
    const std::vector<Id> old = page_ids(doc);
    const std::vector<Id> boxes = box_per_page(doc);
    const auto r = move_pages(doc, c.from, c.to);
    if (*c.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(fmt_doc_error(r.error()), c.error);
      continue;
    }
    ASSERT_TRUE(r.has_value());
    std::vector<Id> want;
    for (int k : c.order) want.push_back(old[static_cast<std::size_t>(k)]);
    EXPECT_EQ(page_ids(doc), want);
    EXPECT_EQ(doc.settings.facingPages, c.facing);
    EXPECT_EQ(shape(doc), c.facing ? (std::vector<std::size_t>{1, 2}) : (std::vector<std::size_t>{1, 1, 1}));
    expect_boxes_on(doc, boxes, old);
    test::expect_valid(doc);
  }
}

TEST(DocPages, PagesToSpreadKeepsTheSpreadTogether) {
  Document doc = make_doc(3, true);  // [R] [L R]
  const std::vector<Id> old = page_ids(doc);
  const std::vector<Id> boxes = box_per_page(doc);
  ASSERT_TRUE(pages_to_spread(doc, 0, 1).has_value());
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{3}));
  EXPECT_EQ(page_ids(doc), (std::vector<Id>{old[1], old[2], old[0]}));
  EXPECT_FALSE(doc.spreads[0]->allowShuffle);
  expect_boxes_on(doc, boxes, old);
  test::expect_valid(doc);

  // Re-forming leaves the spread whole; new pages at the end form their own.
  ASSERT_TRUE(insert_pages(doc, 2, 2, std::nullopt).has_value());
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{3, 1, 1}));
  expect_boxes_on(doc, boxes, old);
  // A page before a kept spread's first page forms a spread of its own.
  ASSERT_TRUE(insert_pages(doc, std::nullopt, 1, std::nullopt).has_value());
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{1, 3, 2}));
  test::expect_valid(doc);

  struct Case {
    std::size_t page, spread;
    const char* error;
  } cases[] = {{99, 0, "no such page 99"}, {0, 7, "no spread 7"}, {2, 1, ""}};
  for (const Case& c : cases) {
    const auto r = pages_to_spread(doc, c.page, c.spread);
    if (*c.error) {
      EXPECT_EQ(fmt_doc_error(r.error()), c.error);
    } else {
      EXPECT_TRUE(r.has_value());  // already in that spread
    }
  }
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{1, 3, 2}));

  Document big = make_doc(12, false);
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(pages_to_spread(big, big.spreads[0]->pages.size(), 0).has_value());
  EXPECT_EQ(big.spreads[0]->pages.size(), 10u);
  EXPECT_EQ(fmt_doc_error(pages_to_spread(big, 10, 0).error()), "a spread holds at most 10 pages");
  test::expect_valid(big);
}

TEST(DocPages, RebuildWithRightToLeftBindingAndSectionStart) {
  Document doc = make_doc(4, true);
  make_mut(doc.spreads[0]);
  doc.settings.rightToLeftBinding = true;
  doc.sections[0].startNumber = 2;  // the first page is a left-hand number
  const std::vector<Id> boxes = box_per_page(doc);
  const std::vector<Id> old = page_ids(doc);
  rebuild_spreads(doc);
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{2, 2}));
  const Spread& first = *doc.spreads[0];
  EXPECT_EQ(first.pages[0].side, PageSide::Right);
  EXPECT_EQ(first.pages[1].side, PageSide::Left);
  EXPECT_EQ(first.pages[0].x, 612);  // the first page stands on the right
  EXPECT_EQ(first.pages[1].x, 0);
  expect_boxes_on(doc, boxes, old);
  test::expect_valid(doc);
}

TEST(DocPages, RebuildKeepsWholeSpreadsInPlaceAndNeedsIds) {
  Document doc = make_doc(5, false);
  const std::vector<Id> old = page_ids(doc);
  ASSERT_TRUE(pages_to_spread(doc, 2, 1).has_value());  // [0] [1 2] [3] [4]
  doc.settings.facingPages = true;
  rebuild_spreads(doc);
  EXPECT_EQ(shape(doc), (std::vector<std::size_t>{1, 2, 2}));
  EXPECT_EQ(page_ids(doc), old);
  EXPECT_EQ(doc.spreads[2]->pages[0].side, PageSide::Left);  // page 3 is the second loose page
  test::expect_valid(doc);

  // Without ids left for the new spreads nothing changes.
  const Document before = doc;
  doc.nextId = kIdLimit - 1;
  rebuild_spreads(doc);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) EXPECT_TRUE(same(doc.spreads[s], before.spreads[s]));
  EXPECT_EQ(fmt_doc_error(insert_pages(doc, 0, 1, std::nullopt).error()), "the document has no ids left");
}

TEST(DocPages, PageParents) {
  Document doc = make_doc(3, false);
  const Id a = doc.parents[0]->id;
  EXPECT_EQ(next_parent_prefix(doc), "B");
  const Id b = new_parent_spread(doc, "B", "Second", 2, 6, Margins{1, 1, 1, 1}).value();
  EXPECT_EQ(doc.parents[1]->pages.size(), 1u);
  EXPECT_EQ(doc.parents[1]->pages[0].columns.count, 2u);
  EXPECT_EQ(doc.parents[1]->parent->name, "Second");
  EXPECT_EQ(next_parent_prefix(doc), "C");
  struct Case {
    std::vector<std::size_t> pages;
    std::optional<Id> parent;
    std::vector<std::optional<Id>> want;
    std::string error;
  } cases[] = {
      {{0, 2}, b, {b, a, b}, ""},
      {{1}, std::nullopt, {b, std::nullopt, b}, ""},
      {{0, 3}, a, {b, std::nullopt, b}, "no such page 3"},
      {{0}, 777, {b, std::nullopt, b}, "no parent 777"},
  };
  for (const Case& c : cases) {
    const auto r = set_page_parent(doc, c.pages, c.parent);
    EXPECT_EQ(r.has_value() ? std::string() : fmt_doc_error(r.error()), c.error);
    std::vector<std::optional<Id>> got;
    for (const auto& s : doc.spreads) got.push_back(s->pages[0].parent);
    EXPECT_EQ(got, c.want);
  }
  test::expect_valid(doc);

  Document lettered;
  for (char c = 'A'; c <= 'Z'; ++c)
    ASSERT_TRUE(new_parent_spread(lettered, std::string(1, c), "P", 1, 0, {}).has_value());
  EXPECT_EQ(next_parent_prefix(lettered), "P27");
  EXPECT_EQ(lettered.parents[0]->pages.size(), 2u);  // facing by default
  EXPECT_EQ(lettered.parents[0]->pages[1].x, 612);
}

}  // namespace
}  // namespace pm
