#include "doc/edit/index_ops.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pm {
namespace {

TEST(IndexOps, GenerateIndex) {
  IndexSpec spec;
  auto ref = [](std::vector<std::string> topics, std::optional<PageRange> pages,
                IndexRange range = RangeCurrentPage{}, std::vector<std::string> sort = {}) {
    return LocatedIndexRef{IndexRef{std::move(topics), std::move(sort), std::move(range)}, pages};
  };
  const std::vector<LocatedIndexRef> refs = {
      ref({"Banana"}, PageRange{4, 4}),
      ref({" apple "}, PageRange{2, 2}),
      ref({"apple"}, PageRange{1, 3}),
      ref({"apple"}, PageRange{2, 2}),  // inside the range: dropped
      ref({"apple", "green"}, PageRange{6, 6}),
      ref({"Zeta"}, std::nullopt, RangeSee{"Alpha"}),
      ref({"Banana"}, PageRange{9, 9}, RangeSeeAlso{"Fruit"}),
      ref({"42"}, PageRange{0, 0}),
      ref({"Éclair"}, PageRange{5, 5}, RangeCurrentPage{}, {"eclair"}),
      ref({"Quiet"}, PageRange{7, 7}, RangeSuppressPageRange{}),
      ref({"", "  "}, PageRange{8, 8}),  // no level: skipped
  };
  const PageLabelFn label = [](std::size_t page) { return std::to_string(page + 1); };
  const std::vector<IndexParagraph> want = {
      {"Index", "Index Title"},
      {"Symbols", "Index Section Head"},
      {"42  1", "Index Level 1"},
      {"A", "Index Section Head"},
      {"apple  2\u20134", "Index Level 1"},
      {"green  7", "Index Level 2"},
      {"B", "Index Section Head"},
      {"Banana  5, 10. See also Fruit", "Index Level 1"},
      {"E", "Index Section Head"},
      {"Éclair  6", "Index Level 1"},
      {"Q", "Index Section Head"},
      {"Quiet", "Index Level 1"},
      {"Z", "Index Section Head"},
      {"Zeta  See Alpha", "Index Level 1"},
  };
  EXPECT_EQ(generate_index(spec, refs, label), want);

  spec.title = "";
  spec.sectionHeadings = false;
  spec.runIn = true;
  const auto run_in = generate_index(
      spec, {ref({"apple", "green"}, PageRange{6, 6}), ref({"apple", "red"}, PageRange{1, 1})}, label);
  EXPECT_EQ(run_in, (std::vector<IndexParagraph>{{"apple: green  7; red  2", "Index Level 1"}}));
}

}  // namespace
}  // namespace pm
