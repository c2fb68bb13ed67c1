// The list of kinds the writers of story text keep rows for holds every
// record a story and its cells carry: a record added to either without a
// kind fails here.

#include "doc/story_kinds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "doc/story.h"

namespace pm {
namespace {

struct Chain {
  template <class... A>
  Chain when(A&&...) {
    return *this;
  }
  Chain as_usize() { return *this; }
};

struct KeyLister {
  std::vector<std::string> keys;
  template <class M, class R, class... Rules>
  Chain operator()(std::string_view key, M R::*, Rules&&...) {
    keys.emplace_back(key);
    return {};
  }
};

template <class R>
std::vector<std::string> record_keys() {
  KeyLister v;
  R::fields(v);
  return v.keys;
}

TEST(StoryKinds, EveryRecordOfAStoryAndItsCellsHasAKind) {
  // The keys that hold text, formatting or the record's own place, not a
  // thing a writer could leave out unnoticed; each other key, its kind.
  const std::map<std::string, std::optional<StoryKind>> story{
      {"id", {}},
      {"text", {}},
      {"paras", {}},
      {"chars", {}},
      {"frames", {}},
      {"direction", {}},
      {"vertical", {}},
      {"rev", {}},
      {"link", {}},
      {"tables", StoryKind::Table},
      {"notes", StoryKind::Footnote},
      {"endnotes", StoryKind::Endnote},
      {"anchors", StoryKind::Anchor},
      {"xrefs", StoryKind::Xref},
      {"indexRefs", StoryKind::Index},
      {"objects", StoryKind::Object},
      {"editorial", StoryKind::Editorial},
  };
  const std::map<std::string, std::optional<StoryKind>> cell{
      {"rowSpan", {}},  {"colSpan", {}},         {"text", {}},  {"fill", {}},
      {"fillTint", {}}, {"insets", {}},          {"vj", {}},    {"rotation", {}},
      {"strokes", {}},  {"borderOverrides", {}}, {"style", {}}, {"graphic", StoryKind::CellPicture},
  };
  for (const auto& [list, keys] :
       {std::pair{&story, record_keys<Story>()}, std::pair{&cell, record_keys<Cell>()}})
    for (const std::string& key : keys) {
      const auto it = list->find(key);
      ASSERT_NE(it, list->end()) << "no kind for `" << key
                                 << "`: add one to story_kinds.h and a row to each writer";
      // A record kept in the story stands behind a marker of its own.
      if (it->second && list == &story) {
        EXPECT_NE(story_kind_mark(*it->second), 0u) << key;
      }
    }
  // The runs' attributes that are things of their own.
  for (const StoryKind k : {StoryKind::Condition, StoryKind::TrackedChange, StoryKind::XmlTag})
    EXPECT_EQ(story_kind_mark(k), 0u);
}

TEST(StoryKinds, MarkersMapToTheirKindsAndBack) {
  for (std::size_t k = 0; k < kStoryKindCount; ++k) {
    const auto kind = static_cast<StoryKind>(k);
    EXPECT_FALSE(kStoryKindNames[k].empty()) << k;
    if (const char32_t mark = story_kind_mark(kind)) {
      EXPECT_EQ(story_kind_of_mark(mark), kind) << kStoryKindNames[k];
    }
  }
  EXPECT_EQ(story_kind_of_mark(kMarkLastVariable), StoryKind::Variable);
  EXPECT_EQ(story_kind_of_mark(kMarkEditorial + 1), static_cast<StoryKind>(kStoryKindCount));
  EXPECT_EQ(story_kind_of_mark(U'a'), static_cast<StoryKind>(kStoryKindCount));
}

}  // namespace
}  // namespace pm
