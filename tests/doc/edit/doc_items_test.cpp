#include "doc/edit/doc_items.h"

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/validate.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

Item box(Document& doc, Rect r) { return new_item(issue_id(doc), 1, Shape::Rectangle, rect_path(r)); }

// Three single pages; spread 0 holds two boxes and a text frame; spread 1 a
// group of a box and a nested group of two boxes; the parent spread a box.
struct Fixture {
  Document doc;
  Id a = 0, b = 0, frame = 0, story = 0, group = 0, m1 = 0, inner = 0, m2 = 0, m3 = 0, on_parent = 0;

  Fixture() {
    NewDocumentOptions o = new_document_options_default();
    o.pages = 3;
    o.facingPages = false;
    doc = document_new(o);
    a = insert_item(doc, SpreadList::Doc, 0, box(doc, {10, 10, 50, 50})).value();
    b = insert_item(doc, SpreadList::Doc, 0, box(doc, {60, 10, 90, 50})).value();
    std::tie(frame, story) =
        new_text_frame(doc, SpreadList::Doc, 0, {100, 100, 300, 300}, 1, "Hello", para_format_default())
            .value();
    Item g = new_item(issue_id(doc), 1, Shape::Group, {});
    Item in = new_item(issue_id(doc), 1, Shape::Group, {});
    Item i1 = box(doc, {0, 0, 10, 10});
    Item i2 = box(doc, {20, 0, 30, 10});
    Item i3 = box(doc, {40, 0, 50, 10});
    group = g.id, inner = in.id, m1 = i1.id, m2 = i2.id, m3 = i3.id;
    in.content = Group{{share(i2), share(i3)}};
    g.content = Group{{share(i1), share(std::move(in))}};
    g.xf = Affine::translate(100, 0);
    insert_item(doc, SpreadList::Doc, 1, std::move(g)).value();
    on_parent = insert_item(doc, SpreadList::Parent, 0, box(doc, {0, 0, 5, 5})).value();
  }
};

TEST(DocItems, FixtureIsValid) { test::expect_valid(Fixture().doc); }

TEST(DocItems, LookupsFindItemsEverywhere) {
  const Fixture f;
  struct Case {
    Id id;
    std::optional<ItemLocation> loc;
    std::optional<Id> top;
  } cases[] = {
      {f.a, ItemLocation{SpreadList::Doc, 0, {0}}, f.a},
      {f.frame, ItemLocation{SpreadList::Doc, 0, {2}}, f.frame},
      {f.m1, ItemLocation{SpreadList::Doc, 1, {0, 0}}, f.group},
      {f.m3, ItemLocation{SpreadList::Doc, 1, {0, 1, 1}}, f.group},
      {f.on_parent, ItemLocation{SpreadList::Parent, 0, {0}}, f.on_parent},
      {9999, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(find_item_location(f.doc, c.id), c.loc);
    EXPECT_EQ(top_level_item_id(f.doc, c.id), c.top);
    const Shared<Item> item = item_by_id(f.doc, c.id);
    EXPECT_EQ(item != nullptr, c.loc.has_value());
    if (item) {
      EXPECT_EQ(item->id, c.id);
    }
  }
  std::vector<Id> ids;
  collect_item_ids(*item_by_id(f.doc, f.group), ids);
  EXPECT_EQ(ids, (std::vector<Id>{f.group, f.m1, f.inner, f.m2, f.m3}));
  EXPECT_EQ(story_by_id(f.doc, f.story)->text, "Hello");
  EXPECT_EQ(story_by_id(f.doc, 4242), nullptr);
}

TEST(DocItems, LocationsFollowCopiesChangedAfterTheirIndexWasMade) {
  // A copy shares the original's index of locations; after items move, go
  // and come in the copy, each document still answers for itself.
  const Fixture f;
  ASSERT_TRUE(find_item_location(f.doc, f.m3));  // the index is made here
  Document doc = f.doc;
  const Id added = insert_item(doc, SpreadList::Doc, 0, box(doc, {0, 0, 1, 1}), 0).value();
  ASSERT_TRUE(remove_item(doc, f.m2).has_value());
  const Id late = insert_item(doc, SpreadList::Doc, 1, box(doc, {0, 0, 1, 1})).value();
  struct Case {
    const Document* doc;
    Id id;
    std::optional<ItemLocation> loc;
  } cases[] = {
      {&doc, added, ItemLocation{SpreadList::Doc, 0, {0}}},
      {&doc, f.a, ItemLocation{SpreadList::Doc, 0, {1}}},
      {&doc, f.frame, ItemLocation{SpreadList::Doc, 0, {3}}},
      {&doc, f.m2, std::nullopt},
      {&doc, f.m3, ItemLocation{SpreadList::Doc, 1, {0, 1, 0}}},
      {&doc, late, ItemLocation{SpreadList::Doc, 1, {1}}},
      {&f.doc, f.a, ItemLocation{SpreadList::Doc, 0, {0}}},
      {&f.doc, f.m3, ItemLocation{SpreadList::Doc, 1, {0, 1, 1}}},
      {&f.doc, late, std::nullopt},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(find_item_location(*c.doc, c.id), c.loc);
      const Shared<Item> item = item_by_id(*c.doc, c.id);
      EXPECT_EQ(item ? std::optional<Id>(item->id) : std::nullopt,
                c.loc ? std::optional<Id>(c.id) : std::nullopt);
    }
}

TEST(DocItems, ItemsPutInFrontAreFoundInTheDocumentThatHoldsThem) {
  // The index takes items put in front as they come, in the document that
  // alone holds it; a copy that shares it and the original each answer for
  // themselves, and where an id repeats the first in scan order wins.
  Fixture f;
  ASSERT_TRUE(find_item_location(f.doc, f.m3));  // the index is made here
  Item g = new_item(issue_id(f.doc), 1, Shape::Group, {});
  Item member = box(f.doc, {0, 0, 5, 5});
  const Id group = g.id, in_group = member.id;
  g.content = Group{{share(std::move(member))}};
  ASSERT_TRUE(insert_item(f.doc, SpreadList::Doc, 2, std::move(g)));
  Item early = box(f.doc, {0, 0, 1, 1});
  early.id = group;  // the group's id again, on an earlier spread
  ASSERT_TRUE(insert_item(f.doc, SpreadList::Doc, 0, std::move(early)));
  Item late = box(f.doc, {0, 0, 1, 1});
  late.id = f.a;  // the first box's id again, on a later spread
  ASSERT_TRUE(insert_item(f.doc, SpreadList::Parent, 0, std::move(late)));
  Document copy = f.doc;  // shares the index from here on
  const Id in_copy = insert_item(copy, SpreadList::Doc, 1, box(copy, {0, 0, 1, 1})).value();
  Item twin = box(f.doc, {0, 0, 1, 1});
  twin.id = in_copy;  // the same id, in the original on another spread
  ASSERT_TRUE(insert_item(f.doc, SpreadList::Doc, 2, std::move(twin)));
  struct Case {
    const Document* doc;
    Id id;
    std::optional<ItemLocation> loc;
  } cases[] = {
      {&f.doc, group, ItemLocation{SpreadList::Doc, 0, {3}}},
      {&f.doc, in_group, ItemLocation{SpreadList::Doc, 2, {0, 0}}},
      {&f.doc, f.a, ItemLocation{SpreadList::Doc, 0, {0}}},
      {&f.doc, in_copy, ItemLocation{SpreadList::Doc, 2, {1}}},
      {&f.doc, f.m3, ItemLocation{SpreadList::Doc, 1, {0, 1, 1}}},
      {&copy, in_copy, ItemLocation{SpreadList::Doc, 1, {1}}},
      {&copy, in_group, ItemLocation{SpreadList::Doc, 2, {0, 0}}},
      {&copy, f.m3, ItemLocation{SpreadList::Doc, 1, {0, 1, 1}}},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(cat(c.doc == &f.doc ? "original " : "copy ", c.id, " round ", round));
      EXPECT_EQ(find_item_location(*c.doc, c.id), c.loc);
    }
}

TEST(DocItems, GroupDepthIsMeasuredAndWalkedWithoutRecursion) {
  const Fixture f;
  EXPECT_EQ(item_group_depth(*item_by_id(f.doc, f.a)), 0u);
  EXPECT_EQ(item_group_depth(*item_by_id(f.doc, f.inner)), 1u);
  EXPECT_EQ(item_group_depth(*item_by_id(f.doc, f.group)), 2u);  // the deeper member counts

  // Groups far deeper than a document may hold, made in memory: measured,
  // found, located and walked without running out of stack.
  Document doc = f.doc;
  constexpr std::size_t kDeep = 100000;
  const Id first = doc.nextId + 1;
  Item item = new_item(first + kDeep, 1, Shape::Rectangle, rect_path({0, 0, 1, 1}));
  for (std::size_t level = kDeep; level-- > 0;) {
    Item group = new_item(first + level, 1, Shape::Group, {});
    group.content = Group{{share(std::move(item))}};
    item = std::move(group);
  }
  doc.nextId = first + kDeep;
  EXPECT_EQ(item_group_depth(item), kDeep);
  insert_item(doc, SpreadList::Doc, 2, std::move(item)).value();
  const auto loc = find_item_location(doc, first + kDeep);
  ASSERT_TRUE(loc.has_value());
  EXPECT_EQ(loc->path.size(), kDeep + 1);
  EXPECT_EQ(item_by_id(doc, first + kDeep)->id, first + kDeep);
  std::vector<Id> ids;
  collect_item_ids(*item_by_id(doc, first), ids);
  EXPECT_EQ(ids.size(), kDeep + 1);
  EXPECT_EQ(find_too_deep_group(doc), first);
  EXPECT_EQ(find_too_deep_group(doc, &f.doc), first);  // spread 2 changed
  EXPECT_EQ(find_too_deep_group(f.doc), std::nullopt);
  {
    // Put between the items of a page, or in the place of one of them.
    const Shared<Item> chain = doc.spreads[2]->items.back();
    Document between = f.doc, instead = f.doc;
    auto& items = make_mut(between.spreads[0]).items;
    items.insert(items.begin() + 1, chain);
    EXPECT_EQ(find_too_deep_group(between, &f.doc), first);
    make_mut(instead.spreads[0]).items[1] = chain;
    EXPECT_EQ(find_too_deep_group(instead, &f.doc), first);
    EXPECT_EQ(find_too_deep_group(between, &between), std::nullopt);  // nothing changed
  }
  {
    // Anchored in a story: found where the story or its object is new to
    // the document before, whatever stories either holds besides.
    const Id story_id = first + kDeep + 10;
    Story story;
    story.id = story_id;
    story.objects.push_back(share(AnchoredObject{*doc.spreads[2]->items.back(), {}}));
    Document anchored = f.doc;
    anchored.stories[story_id] = share(story);
    Document more = anchored;
    for (const Id other : {story_id - 1, story_id + 1}) {
      Story plain;
      plain.id = other;
      more.stories[other] = share(std::move(plain));
    }
    Document copied = anchored;
    copied.stories[story_id] = share(Story(*anchored.stories.at(story_id)));  // the same object
    Document renewed = anchored;
    story.objects.front() = share(AnchoredObject(*story.objects.front()));  // a new object
    renewed.stories[story_id] = share(std::move(story));
    EXPECT_EQ(find_too_deep_group(anchored, &f.doc), first);
    EXPECT_EQ(find_too_deep_group(anchored, &anchored), std::nullopt);
    EXPECT_EQ(find_too_deep_group(anchored, &more), std::nullopt);
    EXPECT_EQ(find_too_deep_group(more, &anchored), std::nullopt);
    EXPECT_EQ(find_too_deep_group(copied, &anchored), std::nullopt);
    EXPECT_EQ(find_too_deep_group(renewed, &more), first);
    EXPECT_EQ(find_too_deep_group(more, &f.doc), first);
  }
  EXPECT_EQ(validate_document(doc).error().message,
            cat("item ", first, ": groups nested more than ", kMaxGroupDepth, " deep"));
  // Dropping the chain at once would recurse through every level: let it
  // go from the outermost group in.
  std::vector<Shared<Item>> chain;
  for (Item* at = item_by_id_mut(doc, first); auto* g = std::get_if<Group>(&at->content);) {
    Shared<Item>& member = g->items.front();
    at = &make_mut(member);
    chain.push_back(member);
  }
  make_mut(doc.spreads[2]).items.clear();
  for (Shared<Item>& level : chain) level.reset();
}

// Copy on write: an edit of one item in a copy makes new objects of its
// spread, the groups on its way and itself only.
TEST(DocItems, EditOfOneItemSharesEverythingElse) {
  const Fixture f;
  const Document before = f.doc;
  Document after = before;
  Item* item = item_by_id_mut(after, f.m2);
  ASSERT_NE(item, nullptr);
  item->name = "moved";
  item->xf.e += 5;

  EXPECT_FALSE(same(after.spreads[1], before.spreads[1]));
  for (std::size_t s : {0u, 2u}) EXPECT_TRUE(same(after.spreads[s], before.spreads[s]));
  EXPECT_TRUE(same(after.parents[0], before.parents[0]));
  for (const auto& [id, story] : after.stories) EXPECT_TRUE(same(story, before.stories.at(id)));
  EXPECT_TRUE(same(after.styles, before.styles));

  const auto& g_after = std::get<Group>(after.spreads[1]->items[0]->content).items;
  const auto& g_before = std::get<Group>(before.spreads[1]->items[0]->content).items;
  EXPECT_FALSE(same(after.spreads[1]->items[0], before.spreads[1]->items[0]));
  EXPECT_TRUE(same(g_after[0], g_before[0]));   // the untouched member
  EXPECT_FALSE(same(g_after[1], g_before[1]));  // the inner group
  const auto& in_after = std::get<Group>(g_after[1]->content).items;
  const auto& in_before = std::get<Group>(g_before[1]->content).items;
  EXPECT_FALSE(same(in_after[0], in_before[0]));
  EXPECT_TRUE(same(in_after[1], in_before[1]));
  // The earlier version still shows the old item.
  EXPECT_EQ(item_by_id(before, f.m2)->name, "");
  EXPECT_EQ(item_by_id(after, f.m2)->name, "moved");

  // A second write in the same edit copies nothing more.
  const Item* again = item_by_id_mut(after, f.m2);
  EXPECT_EQ(again, item);
  test::expect_valid(after);

  // An absent id copies nothing.
  Document other = before;
  EXPECT_EQ(item_by_id_mut(other, 9999), nullptr);
  for (std::size_t s = 0; s < other.spreads.size(); ++s)
    EXPECT_TRUE(same(other.spreads[s], before.spreads[s]));
}

TEST(DocItems, InsertItemAtPositions) {
  struct Case {
    SpreadList list;
    std::size_t spread;
    std::optional<std::size_t> position;
    std::optional<std::size_t> index;  // where the item lands; none: an error
    const char* error;
  } cases[] = {
      {SpreadList::Doc, 0, std::nullopt, 3, ""},
      {SpreadList::Doc, 0, 0, 0, ""},
      {SpreadList::Doc, 0, 1, 1, ""},
      {SpreadList::Doc, 0, 99, 3, ""},
      {SpreadList::Parent, 0, std::nullopt, 1, ""},
      {SpreadList::Doc, 3, std::nullopt, std::nullopt, "no spread Doc(3)"},
      {SpreadList::Parent, 1, 0, std::nullopt, "no spread Parent(1)"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const Document before = f.doc;
    Item item = box(f.doc, {0, 0, 1, 1});
    const Id id = item.id;
    const auto r = insert_item(f.doc, c.list, c.spread, std::move(item), c.position);
    if (!c.index) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(fmt_doc_error(r.error()), c.error);
      for (std::size_t s = 0; s < f.doc.spreads.size(); ++s)
        EXPECT_TRUE(same(f.doc.spreads[s], before.spreads[s]));
      continue;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, id);
    EXPECT_EQ(find_item_location(f.doc, id), (ItemLocation{c.list, c.spread, {*c.index}}));
    test::expect_valid(f.doc);
  }
}

TEST(DocItems, RemoveItemCleansThreadsAndStories) {
  struct Case {
    Id Fixture::*id;
    bool story_goes;
    const char* error;
  } cases[] = {
      {&Fixture::a, false, ""},     {&Fixture::frame, true, ""},      {&Fixture::m3, false, ""},
      {&Fixture::group, false, ""}, {&Fixture::on_parent, false, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    const Id id = f.*(c.id);
    SCOPED_TRACE(id);
    std::vector<Id> inside;
    collect_item_ids(*item_by_id(f.doc, id), inside);
    const auto r = remove_item(f.doc, id);
    ASSERT_TRUE(r.has_value()) << fmt_doc_error(r.error());
    EXPECT_EQ((*r)->id, id);
    for (Id gone : inside) EXPECT_EQ(item_by_id(f.doc, gone), nullptr);
    EXPECT_EQ(f.doc.stories.count(f.story) == 0, c.story_goes);
    test::expect_valid(f.doc);
  }

  Fixture f;
  EXPECT_EQ(fmt_doc_error(remove_item(f.doc, 9999).error()), "no such item 9999");
  // A frame of a missing story is taken out all the same.
  f.doc.stories.clear();
  EXPECT_EQ(fmt_doc_error(remove_item(f.doc, f.frame).error()), "no such story " + std::to_string(f.story));
  EXPECT_EQ(item_by_id(f.doc, f.frame), nullptr);
}

TEST(DocItems, RemoveOneFrameOfAThreadKeepsTheStory) {
  Fixture f;
  const Id next = insert_item(f.doc, SpreadList::Doc, 2, box(f.doc, {0, 0, 9, 9})).value();
  ASSERT_TRUE(thread_frames(f.doc, f.frame, next).has_value());
  ASSERT_TRUE(remove_item(f.doc, f.frame).has_value());
  EXPECT_EQ(f.doc.stories.at(f.story)->frames, std::vector<Id>{next});
  test::expect_valid(f.doc);
}

TEST(DocItems, DetachTakesTopLevelItemsOnly) {
  Fixture f;
  const auto r = detach_item(f.doc, f.frame);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)->id, f.frame);
  EXPECT_EQ(f.doc.stories.at(f.story)->frames, std::vector<Id>{f.frame});  // stories untouched
  ASSERT_TRUE(insert_item(f.doc, SpreadList::Doc, 2, **r).has_value());
  test::expect_valid(f.doc);
  EXPECT_EQ(fmt_doc_error(detach_item(f.doc, f.m1).error()), "nested items can't be detached");
  EXPECT_EQ(fmt_doc_error(detach_item(f.doc, 9999).error()), "no such item 9999");
}

TEST(DocItems, ErrorTexts) {
  struct Case {
    DocError error;
    const char* text;
  } cases[] = {
      {DocError::no_such_item(12), "no such item 12"},
      {DocError::no_such_story(9007199254740991), "no such story 9007199254740991"},
      {DocError::no_such_page(0), "no such page 0"},
      {DocError::no_such_layer(3), "no such layer 3"},
      {DocError::msg("a document needs at least one page"), "a document needs at least one page"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_doc_error(c.error), c.text);
}

TEST(DocItems, IdsStayBelowTwoToThe53) {
  Document doc;
  doc.nextId = kIdLimit - 2;
  EXPECT_TRUE(ids_available(doc, 1));
  EXPECT_FALSE(ids_available(doc, 2));
  EXPECT_EQ(issue_id(doc), kIdLimit - 1);
  EXPECT_EQ(fmt_doc_error(require_ids(doc, 1).error()), "the document has no ids left");
  doc.nextId = kIdLimit;
  EXPECT_TRUE(ids_available(doc, 0));
  EXPECT_FALSE(ids_available(doc, 1));
}

}  // namespace
}  // namespace pm
