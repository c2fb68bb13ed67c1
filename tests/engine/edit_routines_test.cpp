// Anchoring items in text, counting items on a page, free style names.

#include "engine/edit_routines.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "doc/edit/style_ops.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

TEST(EditRoutines, InsertAnchoredItemsPlacesMarkersInOrder) {
  Document doc = test::sample_document(1, 0);
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 100, 100}, std::nullopt, "0123456789ab", ParaFormat{});
  ASSERT_TRUE(made.has_value());
  const Id story = made->second;
  std::vector<Item> items;
  for (int i = 0; i < 3; ++i)
    items.push_back(new_item(100 + i, std::nullopt, Shape::Rectangle, rect_path({120, 340, 130, 350})));
  auto end = insert_anchored_items(doc, story, 10, items, AnchorPosition{});
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, 19u);
  const Story& s = *story_by_id(doc, story);
  for (std::size_t at : {10u, 13u, 16u}) EXPECT_EQ(s.text.substr(at, 3), "\xEE\x80\x8E") << at;
  ASSERT_EQ(s.objects.size(), 3u);
  EXPECT_EQ(s.objects[0]->item.xf, Affine::translate(-120, -340));

  // Past the end: at the end.
  auto at_end = insert_anchored_items(doc, story, 1000, {items[0]}, AnchorPosition{});
  EXPECT_EQ(*at_end, s.text.size() + 0u);
  EXPECT_EQ(fmt_command_error(insert_anchored_items(doc, 999, 0, items, AnchorPosition{}).error()),
            "no such story 999");
}

TEST(EditRoutines, CountItemsOnPageCountsTopLevelItemsOnce) {
  NewDocumentOptions o;
  o.width = 100;
  o.height = 100;
  o.pages = 3;
  o.facingPages = true;  // page 1 alone, then pages 2 and 3 side by side
  Document doc = document_new(o);
  ASSERT_EQ(doc.spreads.size(), 2u);
  const Spread& pair = *doc.spreads[1];
  const double left = pair.pages[0].x, right = pair.pages[1].x;
  auto add = [&](std::size_t spread, double x, bool group) {
    Item item = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({x + 10, 10, x + 20, 20}));
    if (group) {
      Group g;
      g.items.push_back(share(
          new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({x + 10, 10, x + 20, 20}))));
      g.items.push_back(share(
          new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({x + 30, 10, x + 40, 20}))));
      item = new_item(item.id, std::nullopt, Shape::Rectangle, {});
      item.content = std::move(g);
    }
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(item)).has_value());
  };
  add(0, 0, false);
  add(1, left, true);
  add(1, left, false);
  add(1, right, false);
  ASSERT_TRUE(insert_item(doc, SpreadList::Parent, 0,
                          new_item(issue_id(doc), std::nullopt, Shape::Rectangle,
                                   rect_path({right + 10, 10, right + 20, 20})))
                  .has_value());
  const std::span<const Shared<Spread>> all(doc.spreads);
  EXPECT_EQ(count_items_on_page(doc, all, 0), 1u);
  EXPECT_EQ(count_items_on_page(doc, all, 1), 2u);
  EXPECT_EQ(count_items_on_page(doc, all, 2), 1u);  // the parent's item is not counted
  EXPECT_EQ(count_items_on_page(doc, all.subspan(1), 2), 1u);
  EXPECT_EQ(count_items_on_page(doc, all.subspan(1), 0), 0u);
}

TEST(EditRoutines, UniqueStyleNames) {
  Document doc = test::sample_document(1, 0);
  Styles& styles = styles_mut(doc);
  auto para = [&](const char* name) {
    ParagraphStyle s;
    s.name = name;
    styles.paragraph.push_back(s);
  };
  para("Heads/Body");
  para("Heads/Body 3");
  CharacterStyle c;
  c.name = "Char";
  styles.character.push_back(c);
  const std::tuple<StyleNameKind, const char*, const char*> cases[] = {
      {StyleNameKind::Paragraph, "Heads/Body", "Heads/Body 2"},
      {StyleNameKind::Paragraph, "heads/body", "heads/body"},
      {StyleNameKind::Paragraph, "Body 2", "Body 2"},
      {StyleNameKind::Character, "Heads/Body", "Heads/Body"},
      {StyleNameKind::Character, "Char", "Char 2"},
  };
  for (const auto& [kind, wanted, want] : cases)
    EXPECT_EQ(unique_style_name(doc, kind, wanted), want) << wanted;
  para("Heads/Body 2");
  EXPECT_EQ(unique_style_name(doc, StyleNameKind::Paragraph, "Heads/Body"), "Heads/Body 4");
}

}  // namespace
}  // namespace pm
