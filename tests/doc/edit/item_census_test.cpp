#include "doc/edit/item_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"

namespace pm {
namespace {

Item field(Document& doc, std::string name) {
  Item item = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  if (name != "-") {
    item.formField.emplace();
    item.formField->name = std::move(name);
  }
  return item;
}

// What a walk of every item of the document spreads finds.
struct Walked {
  std::multiset<std::string> names;
  std::size_t captions = 0;
  std::set<std::string> labels;  // of top-level items
};
Walked walk(const Document& doc) {
  Walked out;
  std::vector<const Item*> todo;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) {
      todo.push_back(item.get());
      out.labels.insert(item->label);
    }
  while (!todo.empty()) {
    const Item& item = *todo.back();
    todo.pop_back();
    if (item.formField) out.names.insert(item.formField->name);
    if (item.liveCaption) ++out.captions;
    if (const auto* group = std::get_if<Group>(&item.content))
      for (const auto& member : group->items) todo.push_back(member.get());
  }
  return out;
}

// What the census answers is what a walk of the document gives.
void expect_as_walked(const Document& doc, const char* step) {
  const Walked all = walk(doc);
  const std::multiset<std::string>& walked = all.names;
  const ItemCensus names(doc);
  EXPECT_EQ(names.live_captions(), all.captions) << step;
  for (const char* label : {"row 1", "row", "background", "back"}) {
    EXPECT_EQ(names.has_top_level_label(label), all.labels.contains(label)) << step << ": " << label;
    const bool starting = std::any_of(all.labels.begin(), all.labels.end(),
                                      [&](const std::string& l) { return l.starts_with(label); });
    EXPECT_EQ(names.has_top_level_label_starting(label), starting) << step << ": " << label;
  }
  for (const char* probe : {"Check Box 1", "Check Box 2", "Check Box 3", "Check Box 4", "Check Box 5",
                            "Check Box 01", "Other", "", "Text Field 1", "Check Box 18446744073709551615"})
    EXPECT_EQ(names.form_field_name_used(probe), walked.contains(probe)) << step << ": " << probe;
  for (const char* prefix : {"Check Box", "Text Field", "Other"})
    for (std::uint64_t from = 1; from < 10; ++from) {
      std::uint64_t n = from;
      while (walked.contains(cat(prefix, " ", n))) ++n;
      EXPECT_EQ(names.first_free_form_field_number(prefix, from), n)
          << step << ": " << prefix << " from " << from;
    }
}

// Page 1: fields 1, 2 (labelled "row 1") and 4, "Check Box 01", "Other",
// one without a name and one item without a field; page 2: a group
// labelled "background" holding field 3 and a group holding field 7 with a
// live caption; page 3 empty; field 5 on the parent spread, which does not
// count.
TEST(ItemCensus, FollowsEditsCopiesAndOlderVersions) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = 3;
  o.facingPages = false;
  Document doc = document_new(o);
  for (const char* name : {"Check Box 1", "Check Box 2", "Check Box 4", "Check Box 01", "Other", "", "-"})
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, field(doc, name)));
  const Id row = doc.spreads[0]->items[1]->id;
  item_by_id_mut(doc, row)->label = "row 1";
  Item seven = field(doc, "Check Box 7");
  seven.liveCaption = LiveCaption{row, "{label}"};
  Item inner = new_item(issue_id(doc), 1, Shape::Group, {});
  inner.content = Group{{share(std::move(seven))}};
  Item group = new_item(issue_id(doc), 1, Shape::Group, {});
  group.label = "background";
  const Id nested = inner.id;
  group.content = Group{{share(field(doc, "Check Box 3")), share(std::move(inner))}};
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 1, std::move(group)));
  ASSERT_TRUE(insert_item(doc, SpreadList::Parent, 0, field(doc, "Check Box 5")));
  expect_as_walked(doc, "made");
  const std::size_t first_walk = ItemCensus(doc).items_walked();

  Document removed = doc;  // a copy shares the census
  const Id two = doc.spreads[0]->items[1]->id;
  ASSERT_TRUE(remove_item(removed, two));
  expect_as_walked(removed, "field 2 removed");
  // One item taken out of one page: the census walks no item again.
  EXPECT_EQ(ItemCensus(removed).items_walked(), first_walk);
  expect_as_walked(doc, "back to the version before");

  Document renamed = removed;
  Item& deep = *item_by_id_mut(renamed, std::get<Group>(item_by_id(renamed, nested)->content).items[0]->id);
  deep.formField->name = "Check Box 2";
  expect_as_walked(renamed, "a nested field renamed");

  Document paged = renamed;  // a copy of page 2 put in front: every page moves
  paged.spreads.insert(paged.spreads.begin(), share(Spread(*paged.spreads[1])));
  expect_as_walked(paged, "a page put in front");
  paged.spreads.erase(paged.spreads.begin() + 2);
  expect_as_walked(paged, "a page taken out");
  std::swap(paged.spreads[0], paged.spreads[1]);
  expect_as_walked(paged, "two pages swapped");
  paged.spreads[0] = paged.spreads[1];  // the same page twice
  expect_as_walked(paged, "a page shown twice");
  paged.spreads.clear();
  expect_as_walked(paged, "no pages");
  expect_as_walked(doc, "the first version again");
}

}  // namespace
}  // namespace pm
