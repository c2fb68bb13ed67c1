// What a merge works out before filling: records, slots, image paths.

#include "engine/cmd/datamerge/merge_plan.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

using Indices = std::vector<std::size_t>;

TEST(MergePlan, RecordSelection) {
  struct Case {
    std::string mode;
    std::uint32_t one;
    std::string range;
    std::optional<std::uint32_t> limit;
    Indices want;
    std::string error;
  };
  const Case cases[] = {
      {"all", 1, "", std::nullopt, {0, 1, 2, 3, 4}, ""},
      {"one", 0, "", std::nullopt, {}, "record 0 is out of range"},
      {"one", 6, "", std::nullopt, {}, "record 6 is out of range"},
      {"one", 2, "", std::nullopt, {1}, ""},
      {"range", 1, "5,1-3,2", std::nullopt, {4, 0, 1, 2}, ""},
      {"range", 1, "3-1", std::nullopt, {}, "range 3-1 is reversed"},
      {"range", 1, "0-2", std::nullopt, {}, "record 0 is out of range"},
      {"range", 1, "1,,2", std::nullopt, {0, 1}, ""},
      {"range", 1, "2 - 4", std::nullopt, {1, 2, 3}, ""},
      {"range", 1, "x", std::nullopt, {}, "bad record \"x\""},
      {"range", 1, "-5", std::nullopt, {}, "bad record \"\""},
      {"range", 1, "+2,2,2", std::nullopt, {1}, ""},
      {"range", 1, "3,1", 1u, {2}, ""},
      {"range", 1, "  ", std::nullopt, {}, "no records"},
      {"all", 1, "", 0u, {}, "limit must be at least 1"},
      {"All", 1, "", std::nullopt, {}, "unknown records value \"All\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.range);
    auto r = select_records(5, c.mode, c.one, c.range, c.limit);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error().message;
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message, c.error);
    }
  }
  EXPECT_EQ(select_records(0, "all", 1, "", std::nullopt).error().message, "no records");
  EXPECT_EQ(parse_record_number("4294967295").value(), 4294967295u);
  EXPECT_FALSE(parse_record_number("4294967296").has_value());
}

TEST(MergePlan, SlotsFillRowsOrColumnsThenPages) {
  // Content 200 × 100 at (36, 36) on a 612 × 792 page with insets of 36:
  // two columns (36 + 2 × 200 ≤ 576) and seven rows a page.
  SlotGeometry g{36, 36, 236, 136, 612, 792, {36, 36, 36, 36}, 0, 0, false};
  SlotPlan plan = plan_record_slots(g, 4);
  ASSERT_EQ(plan.slots.size(), 4u);
  const std::pair<double, double> offsets[] = {{0, 0}, {200, 0}, {0, 100}, {200, 100}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(plan.slots[i].page, 0u);
    EXPECT_EQ(plan.slots[i].dx, offsets[i].first) << i;
    EXPECT_EQ(plan.slots[i].dy, offsets[i].second) << i;
  }
  EXPECT_EQ(plan.pages, 1u);
  plan = plan_record_slots(g, 15);
  EXPECT_EQ(plan.pages, 2u);
  EXPECT_EQ(plan.slots[14].page, 1u);
  g.by_columns = true;
  plan = plan_record_slots(g, 8);
  EXPECT_EQ(plan.slots[7].column, 1);
  EXPECT_EQ(plan.slots[7].row, 0);

  // Too large for a second copy: each record on its own page; one record
  // is just one slot.
  SlotGeometry big{0, 0, 600, 780, 612, 792, {36, 36, 36, 36}, 0, 0, false};
  plan = plan_record_slots(big, 3);
  EXPECT_TRUE(plan.eachOnOwnPage);
  EXPECT_EQ(plan.pages, 3u);
  EXPECT_EQ(plan.slots[2].page, 2u);
  plan = plan_record_slots(big, 1);
  EXPECT_FALSE(plan.eachOnOwnPage);
  EXPECT_EQ(plan.pages, 1u);
  SlotGeometry empty{10, 10, 10, 10, 612, 792, {36, 36, 36, 36}, 0, 0, false};
  EXPECT_TRUE(plan_record_slots(empty, 2).eachOnOwnPage);
  EXPECT_TRUE(plan_record_slots(g, 0).slots.empty());
}

TEST(MergePlan, ImageCandidatesAndFolders) {
  EXPECT_TRUE(
      image_candidates("HTTPS://example.org/a.png", std::filesystem::path("/data"), std::nullopt).empty());
  EXPECT_TRUE(image_candidates("  ", std::filesystem::path("/data"), std::nullopt).empty());
  EXPECT_EQ(image_candidates("a.png", std::filesystem::path("/data"), std::filesystem::path("/doc")),
            (std::vector<std::filesystem::path>{"/data/a.png", "/doc/a.png"}));
  EXPECT_EQ(image_candidates("a.png", std::filesystem::path("/data"), std::filesystem::path("/data")).size(),
            1u);
  EXPECT_EQ(image_candidates("/pics/a.png", std::filesystem::path("/data"), std::filesystem::path("/doc")),
            (std::vector<std::filesystem::path>{"/pics/a.png"}));
  EXPECT_EQ(document_folder(std::string("/home/u/book.pressmere")), std::filesystem::path("/home/u"));
  EXPECT_EQ(document_folder(std::string("book.pressmere")), std::nullopt);
  EXPECT_EQ(document_folder(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace pm
