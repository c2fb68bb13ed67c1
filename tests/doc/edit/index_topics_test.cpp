#include "doc/edit/index_topics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

using List = std::vector<std::string>;

TEST(IndexKeys, SortKeysAndTopicNodes) {
  EXPECT_EQ(index_sort_key("  Birds"), "birds");
  EXPECT_EQ(index_sort_key("\u201CQuoted\u201D"), "quoted\u201D");
  EXPECT_EQ(index_sort_key("..."), "...");
  EXPECT_EQ(index_sort_key(" ... "), " ... ");
  EXPECT_EQ(index_sort_key("\u00C9cole"), "\u00E9cole");
  EXPECT_EQ(index_sort_key("\u00AA"), "\u00AA");
  EXPECT_EQ(index_sort_key("#42"), "42");

  IndexTopicTree tree;
  auto level = [](std::string topic) {
    return IndexLevel{index_sort_key(topic) + std::string(1, '\0') + topic, topic};
  };
  IndexTopicNode& a = index_topic_node(tree, {level("Owls"), level("Barn")});
  a.pages.push_back({3, 3});
  IndexTopicNode& b = index_topic_node(tree, {level("Owls"), level("Barn")});
  EXPECT_EQ(&a, &b);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree.begin()->second.text, "Owls");
  EXPECT_EQ(tree.begin()->second.children.size(), 1u);
  index_topic_node(tree, {level("owls")});
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.begin()->second.text, "Owls");
  EXPECT_EQ(std::next(tree.begin())->second.text, "owls");
}

TEST(IndexTopics, LevelsAndRanges) {
  EXPECT_EQ(index_topic_levels({"", "Birds", "  ", "Owls", "Barn", "Young", "Eggs"}),
            (List{"Birds", "Owls", "Barn", "Young"}));
  EXPECT_EQ(index_topic_levels({"\u00A0", "\u3000", " Owls "}), List{" Owls "});
  EXPECT_TRUE(index_topic_levels({"\t\n", ""}).empty());

  EXPECT_EQ(merge_page_ranges({{4, 4}, {2, 6}, {9, 9}, {6, 6}}), (std::vector<PageRange>{{2, 6}, {9, 9}}));
  EXPECT_EQ(merge_page_ranges({{5, 5}, {1, 1}, {5, 5}}), (std::vector<PageRange>{{1, 1}, {5, 5}}));
  EXPECT_TRUE(non_empty_ranges({}).empty());
  EXPECT_TRUE(non_empty_ranges({{1, 1}, {2, 2}}).empty());
  EXPECT_EQ(non_empty_ranges({{3, 4}, {1, 1}, {0, 2}}), (std::vector<PageRange>{{3, 4}, {0, 2}}));
}

}  // namespace
}  // namespace pm
