// Buttons, form fields, articles and multi-state objects: targets from
// `ids` or the selection, default names, listing order, and the nested
// runs that must stay one undo step and one journal entry.

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/item_census.h"
#include "doc/edit/validate.h"
#include "engine/cmd/articles/articles.h"
#include "engine/cmd/buttons/buttons.h"
#include "engine/cmd/states/states.h"
#include "engine_fixtures.h"
#include "story_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;
using test::run_edit;
using test::run_refused;

// Three rectangles a, b, c on page 1, a group g of two more (m1, m2) and a
// rectangle p on the parent spread.
struct InteractiveObjects : ::testing::Test {
  Id a = 0, b = 0, c = 0, g = 0, m1 = 0, m2 = 0, p = 0;
  Engine engine = test::engine_with(test::text_command_table(), make_document());

  Document make_document() {
    Document doc = test::sample_document(3, 3);
    const std::vector<Id> ids = test::item_ids(doc);
    a = ids[0];
    b = ids[1];
    c = ids[2];
    const Id layer = doc.layers.front().id;
    m1 = issue_id(doc);
    m2 = issue_id(doc);
    g = issue_id(doc);
    Item group = new_item(g, layer, Shape::Group, PathData{});
    group.content = Group{{share(new_item(m1, layer, Shape::Rectangle, rect_path({100, 0, 110, 10}))),
                           share(new_item(m2, layer, Shape::Rectangle, rect_path({120, 0, 130, 10})))}};
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
    p = issue_id(doc);
    EXPECT_TRUE(
        insert_item(doc, SpreadList::Parent, 0, new_item(p, layer, Shape::Rectangle, rect_path({0, 0, 5, 5})))
            .has_value());
    return doc;
  }
  DocSlot& slot() { return *engine.active_slot(); }
  void select(std::vector<Id> ids) {
    slot().selection = Selection{};
    slot().selection.items = std::move(ids);
  }
  const Item& item(Id id) { return *item_by_id(test::doc_of(engine), id); }
};

TEST_F(InteractiveObjects, ButtonActionsAsATableOfEdits) {
  select({a, b});
  struct Case {
    std::string args;
    const char* result;
    std::optional<ButtonAction> on_a, on_b;
  };
  const Case cases[] = {
      {"{}", R"({"buttons":2})", GoToNextPage{}, GoToNextPage{}},
      {R"({"action": 3})", R"({"buttons":2})", GoToNextPage{}, GoToNextPage{}},
      {R"({"action": "page", "page": 0})", R"({"buttons":2})", GoToPage{0}, GoToPage{0}},
      {cat(R"({"ids": [)", b, R"(, 999], "action": "url", "url": "x:y"})"), R"({"buttons":2})", GoToPage{0},
       GoToUrl{"x:y"}},
      {cat(R"({"id": )", a, R"(, "action": "lastPage"})"), R"({"buttons":1})", GoToLastPage{},
       GoToUrl{"x:y"}},
      {R"({"action": "firstPage"})", R"({"buttons":2})", GoToFirstPage{}, GoToFirstPage{}},
      {R"({"action": "previousPage"})", R"({"buttons":2})", GoToPreviousPage{}, GoToPreviousPage{}},
      {cat(R"({"ids": [)", a, R"(], "action": "none"})"), R"({"buttons":1})", std::nullopt,
       GoToPreviousPage{}},
      {cat(R"({"ids": [)", c, R"(], "action": "none"})"), R"({"buttons":1})", std::nullopt,
       GoToPreviousPage{}},
      {R"({"ids": []})", R"({"buttons":0})", std::nullopt, GoToPreviousPage{}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(run_edit(engine, "button.set", k.args, /*check_undo=*/true), k.result) << k.args;
    EXPECT_EQ(item(a).button, k.on_a) << k.args;
    EXPECT_EQ(item(b).button, k.on_b) << k.args;
    EXPECT_FALSE(item(c).button) << k.args;
  }
}

TEST_F(InteractiveObjects, ButtonClearIsOneUndoStepAndOneJournalEntry) {
  select({a, b});
  run_edit(engine, "button.set", R"({"action": "page", "page": 2})");
  const Shared<Document> buttons = slot().document;
  const std::size_t steps = slot().undo.size();
  const std::size_t journal = engine.journal.size();
  const std::uint64_t revision = slot().revision;
  EXPECT_EQ(run(engine, "button.clear"), R"({"buttons":2})");
  EXPECT_FALSE(item(a).button);
  EXPECT_FALSE(item(b).button);
  ASSERT_EQ(slot().undo.size(), steps + 1);
  EXPECT_EQ(slot().undo.back().label, "Convert to Object");
  EXPECT_EQ(slot().revision, revision + 1);
  ASSERT_EQ(engine.journal.size(), journal + 1);
  EXPECT_EQ(engine.journal.back().id, "button.clear");
  // One undo brings the buttons back.
  EXPECT_TRUE(run_command(engine, "edit.undo", json::Value(json::Object{})).has_value());
  EXPECT_TRUE(same(slot().document, buttons));
  // Errors of the inner command name it.
  EXPECT_EQ(run_refused(engine, "button.set", R"({"action": "Page"})"),
            "invalid parameters for `button.set`: unknown action `Page`");
  EXPECT_EQ(run_refused(engine, "button.set", R"({"action": "page", "page": -1})"),
            "invalid parameters for `button.set`: `page` (0-based) required");
  EXPECT_EQ(run_refused(engine, "button.set", R"({"action": "url", "url": 4})"),
            "invalid parameters for `button.set`: `url` required");
  select({});
  EXPECT_EQ(run_refused(engine, "button.set", R"({"ids": [999]})"),
            "command `button.set` is not available right now: no object with id 999");
  EXPECT_EQ(run_refused(engine, "button.clear", "{}"),
            "command `button.clear` is not available right now: nothing selected");
}

TEST_F(InteractiveObjects, ButtonListFollowsStackingAndGroupsAndSkipsParents) {
  run_edit(engine, "button.set",
           cat(R"({"ids": [)", p, ", ", m2, ", ", g, ", ", a, R"(], "action": "url", "url": "u"})"));
  EXPECT_EQ(run(engine, "button.list"),
            cat(R"([{"action":{"kind":"goToUrl","url":"u"},"id":)", a, R"(,"name":""},)",
                R"({"action":{"kind":"goToUrl","url":"u"},"id":)", g, R"(,"name":""},)",
                R"({"action":{"kind":"goToUrl","url":"u"},"id":)", m2, R"(,"name":""}])"));
}

TEST_F(InteractiveObjects, FormFieldsNamesKindsAndSettings) {
  select({a});  // lets ids that name nothing past the availability check
  struct Case {
    std::string args;
    const char* result;
    const char* list;
  };
  const std::string abc = cat(R"("ids": [)", a, ", ", b, ", ", c, "]");
  const Case cases[] = {
      {cat("{", abc, R"(, "name": "Field"})"), R"({"fields":3})",
       R"([{"id":A,"kind":"textField","name":"Field1","options":[],"value":""},)"
       R"({"id":B,"kind":"textField","name":"Field2","options":[],"value":""},)"
       R"({"id":C,"kind":"textField","name":"Field3","options":[],"value":""}])"},
      {cat(R"({"ids": [)", a,
           R"(], "name": "", "kind": {"comboBox": null}, "options": [1, "A", null, "B"], "value": "A"})"),
       R"({"fields":1})",
       R"([{"id":A,"kind":"comboBox","name":"Combo Box 1","options":["A","B"],"value":"A"},)"
       R"({"id":B,"kind":"textField","name":"Field2","options":[],"value":""},)"
       R"({"id":C,"kind":"textField","name":"Field3","options":[],"value":""}])"},
      // Without `kind` the combo box becomes a text field and keeps the rest.
      {cat(R"({"ids": [)", a, "]}"), R"({"fields":1})",
       R"([{"id":A,"kind":"textField","name":"Combo Box 1","options":["A","B"],"value":"A"},)"
       R"({"id":B,"kind":"textField","name":"Field2","options":[],"value":""},)"
       R"({"id":C,"kind":"textField","name":"Field3","options":[],"value":""}])"},
      {cat(R"({"ids": [)", c, R"(, 999, )", b, R"(], "name": "Email", "kind": "checkBox"})"),
       R"({"fields":3})",
       R"([{"id":A,"kind":"textField","name":"Combo Box 1","options":["A","B"],"value":"A"},)"
       R"({"id":B,"kind":"checkBox","name":"Email3","options":[],"value":""},)"
       R"({"id":C,"kind":"checkBox","name":"Email1","options":[],"value":""}])"},
      {cat(R"({"ids": [)", b, ", ", c, "]}"), "null",
       R"([{"id":A,"kind":"textField","name":"Combo Box 1","options":["A","B"],"value":"A"}])"},
  };
  auto with_ids = [&](std::string text) {
    for (auto [key, id] : {std::pair{"A", a}, std::pair{"B", b}, std::pair{"C", c}})
      for (std::size_t at = text.find(cat("\"id\":", key)); at != std::string::npos;
           at = text.find(cat("\"id\":", key)))
        text.replace(at, 6, cat("\"id\":", id));
    return text;
  };
  for (const Case& k : cases) {
    const bool clear = std::string_view(k.result) == "null";
    EXPECT_EQ(run_edit(engine, clear ? "form.clear" : "form.set", k.args, /*check_undo=*/true), k.result)
        << k.args;
    EXPECT_EQ(run(engine, "form.list"), with_ids(k.list)) << k.args;
  }
  // Default names skip the names in use, also within one call.
  run_edit(engine, "form.set", cat(R"({"ids": [)", m1, R"(], "name": "Text Field 1"})"));
  run_edit(engine, "form.set", cat(R"({"ids": [)", b, ", ", c, R"(], "fontSize": -4, "multiline": true})"));
  EXPECT_EQ(item(b).formField->name, "Text Field 2");
  EXPECT_EQ(item(c).formField->name, "Text Field 3");
  EXPECT_EQ(item(b).formField->fontSize, 0.0);
  EXPECT_TRUE(item(c).formField->multiline);
  run_edit(engine, "form.set",
           cat(R"({"ids": [)", b, R"(], "fontSize": 11.5, "required": true, "multiline": 1})"));
  EXPECT_EQ(item(b).formField->fontSize, 11.5);
  EXPECT_TRUE(item(b).formField->required);
  EXPECT_TRUE(item(b).formField->multiline);  // 1 is no boolean
  // A field on the parent spread is neither listed nor counted as in use.
  run_edit(engine, "form.set", cat(R"({"ids": [)", p, R"(], "name": "Text Field 4"})"));
  run_edit(engine, "form.set", cat(R"({"ids": [)", m2, "]}"));
  EXPECT_EQ(item(m2).formField->name, "Text Field 4");
  EXPECT_EQ(test::doc_of(engine).parents.front()->items.front()->formField->name, "Text Field 4");
  EXPECT_EQ(collect_form_field_names(test::doc_of(engine)),
            (std::vector<std::string>{"Combo Box 1", "Text Field 2", "Text Field 3", "Text Field 1",
                                      "Text Field 4"}));
}

TEST_F(InteractiveObjects, FormRefusalsChangeNothing) {
  select({a});
  const std::string message =
      "invalid parameters for `form.set`: `kind`: textField|checkBox|comboBox|listBox|signature";
  for (const char* args :
       {R"({"kind": "checkbox"})", R"({"kind": null})", R"({"kind": 2})", R"({"kind": ["listBox"]})",
        R"({"kind": {"listBox": 1}})", R"({"kind": {"listBox": null, "x": null}})"})
    EXPECT_EQ(run_refused(engine, "form.set", args), message) << args;
  select({});
  EXPECT_EQ(run_refused(engine, "form.clear", "{}"),
            "command `form.clear` is not available right now: nothing selected");
  EXPECT_EQ(run(engine, "form.list"), "[]");
}

// One command per object, as a script makes a form: 3,000 objects on 300
// pages take the default names in order, and the names in use are walked
// once, not once per command.
TEST(FormFieldsOneCommandPerObject, NameInOrderAndWalkEachObjectOnce) {
  constexpr std::size_t kPages = 300, kPerPage = 10;
  Document doc = test::sample_document(kPages, 0);
  std::vector<Id> ids;
  for (std::size_t page = 0; page < kPages; ++page)
    for (std::size_t i = 0; i < kPerPage; ++i) {
      const double x = 20.0 * static_cast<double>(i);
      ids.push_back(insert_item(doc, SpreadList::Doc, page,
                                new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle,
                                         rect_path({x, 0, x + 10, 10})))
                        .value());
    }
  Engine engine = test::engine_with(test::text_command_table(), std::move(doc));
  for (Id id : ids)
    ASSERT_EQ(run(engine, "form.set", cat(R"({"kind": "checkBox", "ids": [)", id, "]}")), R"({"fields":1})");
  const Document& after = test::doc_of(engine);
  for (std::size_t i = 0; i < ids.size(); ++i)
    ASSERT_EQ(item_by_id(after, ids[i])->formField->name, cat("Check Box ", i + 1));
  // The first command walks every object; each later one, the one it changed.
  EXPECT_LE(ItemCensus(after).items_walked(), 2 * ids.size());
  EXPECT_TRUE(validate_document(after).has_value());
}

TEST_F(InteractiveObjects, ArticlesAsATableOfEdits) {
  select({c, a});
  struct Case {
    const char* id;
    std::string args;
    const char* result;
    std::string list;
  };
  auto ids = [](std::initializer_list<Id> list) {
    std::string out = "[";
    for (Id id : list) out += cat(out.size() > 1 ? "," : "", id);
    return out + "]";
  };
  const Case cases[] = {
      {"article.new", "{}", R"({"name":"Article 1"})",
       cat(R"([{"export":true,"items":)", ids({c, a}), R"(,"name":"Article 1"}])")},
      {"article.new", R"({"name": "Article 3", "ids": [999]})", R"({"name":"Article 3"})",
       cat(R"([{"export":true,"items":)", ids({c, a}),
           R"(,"name":"Article 1"},{"export":true,"items":[],"name":"Article 3"}])")},
      {"article.new", cat(R"({"ids": [)", m1, ", ", p, "]}"), R"({"name":"Article 2"})",
       cat(R"([{"export":true,"items":)", ids({c, a}),
           R"(,"name":"Article 1"},{"export":true,"items":[],"name":"Article 3"},)",
           R"({"export":true,"items":)", ids({m1, p}), R"(,"name":"Article 2"}])")},
      {"article.add", cat(R"({"name": "Article 1", "ids": [)", b, ", 999, ", a, ", ", b, "]}"), "null",
       cat(R"([{"export":true,"items":)", ids({c, a, b}),
           R"(,"name":"Article 1"},{"export":true,"items":[],"name":"Article 3"},)",
           R"({"export":true,"items":)", ids({m1, p}), R"(,"name":"Article 2"}])")},
      {"article.options",
       cat(R"({"name": "Article 1", "order": [)", b, ", 999, ", c, R"(], "export": false, "to": "Lead"})"),
       "null",
       cat(R"([{"export":false,"items":)", ids({b, c, a}),
           R"(,"name":"Lead"},{"export":true,"items":[],"name":"Article 3"},)", R"({"export":true,"items":)",
           ids({m1, p}), R"(,"name":"Article 2"}])")},
      {"article.remove", cat(R"({"name": "Lead", "ids": [)", c, ", 999]}"), "null",
       cat(R"([{"export":false,"items":)", ids({b, a}),
           R"(,"name":"Lead"},{"export":true,"items":[],"name":"Article 3"},)", R"({"export":true,"items":)",
           ids({m1, p}), R"(,"name":"Article 2"}])")},
      // Renaming does not check: two articles share a name, and deleting
      // removes both.
      {"article.options", R"({"name": "Article 3", "to": "Article 2"})", "null",
       cat(R"([{"export":false,"items":)", ids({b, a}),
           R"(,"name":"Lead"},{"export":true,"items":[],"name":"Article 2"},)", R"({"export":true,"items":)",
           ids({m1, p}), R"(,"name":"Article 2"}])")},
      {"article.delete", R"({"name": "Article 2"})", "null",
       cat(R"([{"export":false,"items":)", ids({b, a}), R"(,"name":"Lead"}])")},
      {"article.new", R"({"name": ""})", R"({"name":""})",
       cat(R"([{"export":false,"items":)", ids({b, a}), R"(,"name":"Lead"},{"export":true,"items":)",
           ids({c, a}), R"(,"name":""}])")},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(run_edit(engine, k.id, k.args, /*check_undo=*/true), k.result) << k.args;
    EXPECT_EQ(run(engine, "article.list"), k.list) << k.args;
  }
  // With the empty name taken, a missing name reaches that article.
  EXPECT_EQ(run_edit(engine, "article.delete", "{}"), "null");
}

TEST_F(InteractiveObjects, ArticleRefusalsChangeNothing) {
  run_edit(engine, "article.new", R"({"name": "Lead"})");
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"article.new", R"({"name": "Lead"})",
       "invalid parameters for `article.new`: an article named `Lead` exists"},
      {"article.add", R"({"name": "lead"})", "invalid parameters for `article.add`: no article `lead`"},
      {"article.remove", "{}", "invalid parameters for `article.remove`: no article ``"},
      {"article.options", R"({"name": 5, "to": "x"})",
       "invalid parameters for `article.options`: no article ``"},
      {"article.delete", R"({"name": "Lead "})",
       "invalid parameters for `article.delete`: no article `Lead `"},
  };
  for (const auto& k : cases) EXPECT_EQ(run_refused(engine, k.id, k.args), k.error) << k.args;
  EXPECT_EQ(run(engine, "article.list"), R"([{"export":true,"items":[],"name":"Lead"}])");
}

TEST_F(InteractiveObjects, StatesCreateGroupsOnceInOneUndoStep) {
  select({a, b, c});
  const Shared<Document> before = slot().document;
  const std::size_t steps = slot().undo.size();
  const std::size_t journal = engine.journal.size();
  const std::string made = run(engine, "states.create");
  const Id group = test::doc_of(engine).nextId;
  EXPECT_EQ(made, cat(R"({"id":)", group, R"(,"states":["State 1","State 2","State 3"]})"));
  const Item& multi = item(group);
  EXPECT_EQ(multi.shape, Shape::Group);
  ASSERT_TRUE(std::holds_alternative<Group>(multi.content));
  EXPECT_EQ(std::get<Group>(multi.content).items.size(), 3u);
  EXPECT_EQ(multi.activeState, 0u);
  EXPECT_TRUE(validate_document(test::doc_of(engine)).has_value());
  ASSERT_EQ(slot().undo.size(), steps + 1);
  EXPECT_EQ(slot().undo.back().label, "Convert Selection to Multi-State Object");
  ASSERT_EQ(engine.journal.size(), journal + 1);
  const JournalEntry entry = engine.journal.back();
  EXPECT_EQ(entry.id, "states.create");
  // Replaying the journal's one entry groups once more, not twice.
  EXPECT_TRUE(run_command(engine, "edit.undo", json::Value(json::Object{})).has_value());
  EXPECT_TRUE(same(slot().document, before));
  select({a, b, c});
  EXPECT_TRUE(run_command(engine, entry.id, entry.args).has_value());
  EXPECT_EQ(test::doc_of(engine).spreads.front()->items.size(), 2u);  // the old group g and the new one
}

TEST_F(InteractiveObjects, StatesShowRenameReleaseAsATableOfEdits) {
  select({g});
  struct Case {
    const char* id;
    const char* args;
    const char* result;
    const char* list;
  };
  const Case cases[] = {
      {"states.create", "{}", nullptr, R"({"active":0,"states":["State 1","State 2"]})"},
      {"states.show", R"({"name": "State 2"})", R"({"active":1})",
       R"({"active":1,"states":["State 1","State 2"]})"},
      {"states.rename", R"({"index": 1, "name": "Open"})", "null",
       R"({"active":1,"states":["State 1","Open"]})"},
      {"states.show", R"({"index": 0, "name": "Open"})", R"({"active":0})",
       R"({"active":0,"states":["State 1","Open"]})"},
      {"states.rename", R"({"index": 0, "name": 4})", "null", R"({"active":0,"states":["","Open"]})"},
      {"states.show", R"({"name": "Open"})", R"({"active":1})", R"({"active":1,"states":["","Open"]})"},
      {"states.create", "{}", nullptr, R"({"active":0,"states":["State 1","State 2"]})"},
      {"states.release", "{}", "null", R"({"active":0,"states":[]})"},
      {"states.release", "{}", "null", R"({"active":0,"states":[]})"},
  };
  for (const Case& k : cases) {
    const std::string result = run_edit(engine, k.id, k.args, /*check_undo=*/true);
    if (k.result) {
      EXPECT_EQ(result, k.result) << k.id << k.args;
    }
    EXPECT_EQ(run(engine, "states.list"), k.list) << k.id << k.args;
  }
  EXPECT_EQ(std::get<Group>(item(g).content).items.size(), 2u);
  EXPECT_EQ(run(engine, "states.list", cat(R"({"id": )", a, "}")), R"({"active":0,"states":[]})");
}

TEST_F(InteractiveObjects, StatesRefusalsChangeNothing) {
  select({g});
  run_edit(engine, "states.create");
  const struct {
    std::vector<Id> selected;
    const char* id;
    std::string args;
    const char* error;
  } cases[] = {
      {{a},
       "states.create",
       "{}",
       "invalid parameters for `states.create`: select two or more objects (or a group)"},
      {{a},
       "states.create",
       R"({"ids": []})",
       "invalid parameters for `states.create`: select two or more objects (or a group)"},
      {{a},
       "states.create",
       cat(R"({"ids": [)", m1, ", ", m2, "]}"),
       "invalid parameters for `object.group`: select objects at the top level of one spread"},
      {{},
       "states.show",
       cat(R"({"id": )", g, R"(, "index": 0})"),
       "command `states.show` is not available right now: nothing selected"},
      {{g}, "states.show", "{}", "invalid parameters for `states.show`: `index` or `name` required"},
      {{g}, "states.show", R"({"index": 2})", "invalid parameters for `states.show`: no state 2"},
      {{g},
       "states.show",
       R"({"name": "state 1"})",
       "invalid parameters for `states.show`: no state `state 1`"},
      {{g},
       "states.show",
       R"({"id": 999, "index": 0})",
       "invalid parameters for `states.show`: no such object"},
      {{a},
       "states.show",
       R"({"index": 0})",
       "invalid parameters for `states.show`: not a multi-state object"},
      {{a},
       "states.rename",
       R"({"index": 0, "name": "x"})",
       "invalid parameters for `states.rename`: no state 0"},
      {{g},
       "states.rename",
       R"({"index": -1, "name": "x"})",
       "invalid parameters for `states.rename`: `index` required"},
      {{g}, "states.release", R"({"id": 999})", "invalid parameters for `states.release`: no such object"},
  };
  for (const auto& k : cases) {
    select(k.selected);
    EXPECT_EQ(run_refused(engine, k.id, k.args), k.error) << k.id << k.args;
  }
  select({g});
  EXPECT_EQ(run(engine, "states.list", R"({"id": 999})"),
            "invalid parameters for `states.list`: no such object");
}

}  // namespace
}  // namespace pm
