// Data-merge placeholders follow their markers through guarded edits.

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "doc/text/story_edit.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

Placeholder text_placeholder(Id id, Id story, std::uint64_t start, std::uint64_t end, std::string field,
                             PlaceholderRole role = PlaceholderRole::Text) {
  return Placeholder{id, 1, std::move(field), role, PlaceholderAnchorText{story, start, end}};
}

TEST(MergePlaceholders, SurviveOnlyWhileTheirPlaceExists) {
  Document doc = test::sample_document(1, 2);
  const std::vector<Id> items = test::item_ids(doc);
  const Id story = new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 200, 200}, std::nullopt,
                                  "Dear <<Name>>, from <<City>> and <<City>>", ParaFormat{})
                       ->second;
  doc.dataMerge.placeholders = {
      text_placeholder(1, story, 5, 13, "Name"),   // holds its marker
      text_placeholder(2, story, 20, 28, "City"),  // one of two markers: dropped once moved
      text_placeholder(3, story, 0, 4, "Photo", PlaceholderRole::Image),    // fits the text
      text_placeholder(4, story, 0, 400, "Photo", PlaceholderRole::Image),  // does not
      Placeholder{5, 1, "Logo", PlaceholderRole::Image, PlaceholderAnchorItem{items[0]}},
      Placeholder{6, 1, "Logo", PlaceholderRole::Image, PlaceholderAnchorItem{items[1]}},
  };
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  auto r = edit_active_document(engine, [&](Document& d, Selection&) -> CommandResult {
    story_replace_text(*story_by_id_mut(d, story), 0, 0, "Hi! ");  // every range is now 4 bytes early
    (void)remove_item(d, items[1]);
    return json::Value();
  });
  ASSERT_TRUE(r.has_value());
  const auto& kept = engine.active_slot()->document->dataMerge.placeholders;
  std::vector<Id> ids;
  for (const Placeholder& p : kept) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<Id>{1, 3, 5}));
  const auto& name = std::get<PlaceholderAnchorText>(kept[0].anchor);
  EXPECT_EQ(name.start, 9u);  // moved onto its marker
  EXPECT_EQ(name.end, 17u);
}

}  // namespace
}  // namespace pm
