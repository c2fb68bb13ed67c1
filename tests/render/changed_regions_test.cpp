#include "render/changed_regions.h"

#include "render/render_fixtures.h"

namespace pm::test {
namespace {

TEST(ChangedRegions, SameSnapshotGivesNothing) {
  const auto doc = share(probe_doc());
  const auto r = changed_regions(doc, doc, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->empty());
}

TEST(ChangedRegions, MovedItemGivesOldAndNewBoxesWithMargin) {
  Document base = probe_doc();
  Item it = rect_item(base, {10, 10, 30, 30});
  it.stroke = default_stroke();  // 1 pt: margin 3
  const Id id = add_item(base, it);
  const auto before = share(Document(base));
  Document moved = *before;
  item_by_id_mut(moved, id)->xf = Affine::translate(40, 0);
  const auto r = changed_regions(before, share(std::move(moved)), nullptr);
  ASSERT_TRUE(r.has_value());
  std::vector<ChangedRegion> want{{0, 0, 7, 7, 33, 33}, {0, 0, 47, 7, 73, 33}};
  auto sorted = *r;
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.x0 < b.x0; });
  EXPECT_EQ(sorted, want);
}

TEST(ChangedRegions, EverythingCases) {
  const auto before = share(probe_doc());
  Document swatch = *before;
  Swatch s;
  s.name = "New";
  s.value = SwatchColor{Rgb{0.5f, 0.5f, 0.5f}, ColorType::Process};
  swatch.swatches.push_back(s);
  EXPECT_FALSE(changed_regions(before, share(std::move(swatch)), nullptr).has_value());

  Document shadow = *before;
  Item it = rect_item(shadow, {10, 10, 30, 30});
  it.effects.dropShadow.on = true;
  add_item(shadow, it);
  EXPECT_FALSE(changed_regions(before, share(std::move(shadow)), nullptr).has_value());

  Document layer = *before;
  layer.layers.front().name = "Renamed";
  EXPECT_FALSE(changed_regions(before, share(std::move(layer)), nullptr).has_value());
}

TEST(ChangedRegions, ItemMargins) {
  struct Case {
    double weight;
    bool arrow;
    double margin;
  };
  for (const Case c : {Case{1, false, 3}, Case{1, true, 7.5}, Case{0.2, true, 4.75}}) {
    Document doc = probe_doc();
    Item it = rect_item(doc, {10, 10, 30, 30});
    it.stroke = default_stroke();
    it.stroke.weight = c.weight;
    if (c.arrow) it.stroke.end = Arrowhead::Triangle;
    const auto r = item_change_region(it);
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->x0, 10 - c.margin);
    EXPECT_DOUBLE_EQ(r->y1, 30 + c.margin);
  }
}

}  // namespace
}  // namespace pm::test
