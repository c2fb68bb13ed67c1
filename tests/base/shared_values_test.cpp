#include "base/shared_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/node_read.h"

namespace pm {
namespace {

using Strings = std::vector<std::string>;

Strings as_vector(const SharedValues<std::string>& v) { return Strings(v.begin(), v.end()); }

TEST(SharedValues, EqualNeighboursShareOneCopyAndAChangeCopiesOnlyWhatItChanges) {
  SharedValues<std::string> v(Strings{"a", "a", "a", "b", "b"});
  EXPECT_EQ(v.distinct_copies(), 2u);
  v.push_back("b");
  v.insert(v.begin() + 1, 3, v.shared(0));
  EXPECT_EQ(as_vector(v), (Strings{"a", "a", "a", "a", "a", "a", "b", "b", "b"}));
  EXPECT_EQ(v.distinct_copies(), 2u);

  // One element written: it alone gets a copy; the others keep theirs.
  const SharedValues<std::string> before = v;
  v.mut()[1] += "!";
  EXPECT_EQ(v[1], "a!");
  EXPECT_EQ(v.distinct_copies(), 3u);
  EXPECT_EQ(as_vector(before), (Strings{"a", "a", "a", "a", "a", "a", "b", "b", "b"}));
  EXPECT_EQ(before.distinct_copies(), 2u);

  // Set back equal to a neighbour, it shares the neighbour's copy again.
  v.set(1, std::string("a"));
  EXPECT_EQ(v.distinct_copies(), 2u);
  EXPECT_TRUE(v == before);
  EXPECT_FALSE(v.shares_with(before));

  // A range edited once per copy: the edited elements share the result,
  // an edit that changes nothing keeps the copies, one element edited
  // equal to the element before the range takes its copy.
  v.edit_range(2, 8, [](std::string& s) { s = "c"; });
  EXPECT_EQ(as_vector(v), (Strings{"a", "a", "c", "c", "c", "c", "c", "c", "b"}));
  EXPECT_EQ(v.distinct_copies(), 3u);
  const SharedValues<std::string> edited = v;
  v.edit_each([](std::string&) {});
  EXPECT_TRUE(v.shares_with(edited));
  v.edit_at(2, [](std::string& s) { s = "a"; });
  v.edit_range(3, 4, [](std::string& s) { s = "a"; });
  EXPECT_EQ(as_vector(v), (Strings{"a", "a", "a", "a", "c", "c", "c", "c", "b"}));
  EXPECT_EQ(v.distinct_copies(), 3u);

  // Erasing, keeping some, a stretch of another list: the copies go along.
  v.erase(v.begin(), v.begin() + 2);
  v.keep_if([](std::size_t i) { return i != 0; });
  EXPECT_EQ(as_vector(v), (Strings{"a", "c", "c", "c", "c", "b"}));
  const SharedValues<std::string> part(v.begin() + 1, v.end());
  EXPECT_EQ(part.distinct_copies(), 2u);
  EXPECT_EQ(&part[0], &v[1]) << "a stretch shares the elements' copies";
  v.resize(8, "z");
  EXPECT_EQ(v.distinct_copies(), 4u);
  v.resize(2);
  EXPECT_EQ(as_vector(v), (Strings{"a", "c"}));
  EXPECT_EQ(part.size(), 5u);
}

TEST(SharedValues, CopiesShareTheListUntilOneChangesAndTheOtherNeverSeesIt) {
  const SharedValues<std::string> b(Strings{"a", "b", "c"});
  const auto changes = std::vector<void (*)(SharedValues<std::string>&)>{
      [](SharedValues<std::string>& v) { v.push_back("d"); },
      [](SharedValues<std::string>& v) { v.mut()[1] = "x"; },
      [](SharedValues<std::string>& v) { v.mut().back() = "z"; },
      [](SharedValues<std::string>& v) { v.set(0, std::string("q")); },
      [](SharedValues<std::string>& v) { v.erase(v.begin()); },
      [](SharedValues<std::string>& v) { v.insert(v.begin() + 1, std::string("i")); },
      [](SharedValues<std::string>& v) { v.edit_each([](std::string& s) { s += "!"; }); },
      [](SharedValues<std::string>& v) {
        for (std::string& s : v.mut()) s += "!";
      },
  };
  for (auto change : changes) {
    SharedValues<std::string> c = b;
    EXPECT_TRUE(c.shares_with(b));
    change(c);
    EXPECT_FALSE(c.shares_with(b));
    EXPECT_FALSE(c == b);
    EXPECT_EQ(as_vector(b), (Strings{"a", "b", "c"}));
  }
}

struct Tag {
  std::string name;
  static constexpr std::string_view type_name = "Tag";
  template <class V>
  static void fields(V& v) {
    v("name", &Tag::name, json::required);
  }
  friend bool operator==(const Tag&, const Tag&) = default;
};

struct Tags {
  SharedValues<Tag> tags;
  static constexpr std::string_view type_name = "Tags";
  template <class V>
  static void fields(V& v) {
    v("tags", &Tags::tags, json::required);
  }
};

// The file holds the plain list; read back by either reader, values that
// come back among the last few distinct ones share their copies.
TEST(SharedValues, FileFormIsThePlainListAndReadingSharesAgain) {
  Tags t;
  for (const char* name : {"h", "b", "b", "h", "b", "q", "h", "b"}) t.tags.push_back(Tag{name});
  const std::string text = json::to_text(t);
  EXPECT_EQ(json::to_compact(json::to_value(t)),
            R"({"tags":[{"name":"h"},{"name":"b"},{"name":"b"},{"name":"h"},{"name":"b"},{"name":"q"},)"
            R"({"name":"h"},{"name":"b"}]})");
  auto read = json::read_text<Tags>(text);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_TRUE(read->tags == t.tags);
  EXPECT_EQ(read->tags.distinct_copies(), 3u);
  auto value = json::parse(text);
  ASSERT_TRUE(value);
  auto from_value = json::read<Tags>(std::move(*value));
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_TRUE(from_value->tags == t.tags);
  EXPECT_EQ(from_value->tags.distinct_copies(), 3u);
  EXPECT_EQ(json::to_text(*from_value), text);

  auto bad = json::read_text<Tags>(R"({"tags": [{"name": "a"}, {"nom": "b"}]})");
  EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace pm
