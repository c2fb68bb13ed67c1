#include "base/cow_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

using Strings = std::vector<std::string>;

Strings as_vector(const CowVector<std::string>& v) { return Strings(v.begin(), v.end()); }

TEST(CowVector, CopiesShareUntilOneChangesAndTheOtherNeverSeesIt) {
  CowVector<std::string> a(Strings{"a", "b", "c"});
  const CowVector<std::string> b = a;
  EXPECT_TRUE(a.shares_with(b));
  EXPECT_EQ(a.data(), b.data()) << "a copy clones nothing";

  // Every kind of change through the copy leaves the original as it was.
  const auto changes = std::vector<void (*)(CowVector<std::string>&)>{
      [](CowVector<std::string>& v) { v.push_back("d"); },
      [](CowVector<std::string>& v) { v.mut()[1] = "x"; },
      [](CowVector<std::string>& v) { v.mut().back() = "z"; },
      [](CowVector<std::string>& v) { v.erase(v.cbegin()); },
      [](CowVector<std::string>& v) { v.insert(v.cbegin() + 1, "i"); },
      [](CowVector<std::string>& v) { v.resize(1); },
      [](CowVector<std::string>& v) {
        for (std::string& s : v.mut()) s += "!";
      },
  };
  for (auto change : changes) {
    CowVector<std::string> c = b;
    change(c);
    EXPECT_FALSE(c.shares_with(b));
    EXPECT_EQ(as_vector(b), (Strings{"a", "b", "c"}));
  }

  // Reading never clones.
  EXPECT_EQ(a[2], "c");
  EXPECT_EQ(*a.rbegin(), "c");
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()).size(), 3u);
  EXPECT_TRUE(a.shares_with(b));
}

TEST(CowVector, PartsAndEmptyOnes) {
  CowVector<int> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_TRUE(empty.vec().empty());
  CowVector<int> whole(std::vector<int>{1, 2, 3, 4});
  CowVector<int> part;
  part.assign(whole.begin(), whole.begin() + 2);
  EXPECT_EQ(std::vector<int>(part.begin(), part.end()), (std::vector<int>{1, 2}));
  EXPECT_EQ(whole.size(), 4u);
  EXPECT_TRUE(part == CowVector<int>(std::vector<int>{1, 2}));
  part.clear();
  EXPECT_TRUE(part.empty());
  EXPECT_EQ(whole.size(), 4u);
}

}  // namespace
}  // namespace pm
