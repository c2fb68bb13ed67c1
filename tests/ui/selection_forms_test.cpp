// The forms that edit what is there (the selection, its frames, the pages),
// walked from the menus over the real commands: each opens with the values
// of what it edits, shows a value that differs across them as mixed, and
// confirmed untouched leaves the document as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "images/pixmap.h"
#include "support/test_output.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/interface/command_form.h"
#include "ui/shared/menu_tables.h"

namespace pm {
namespace {

void menu_ids(const std::vector<MenuItem>& items, std::vector<std::string>& out) {
  for (const MenuItem& m : items) {
    if (m.kind == MenuItem::Kind::Submenu) menu_ids(m.children, out);
    if (m.kind == MenuItem::Kind::Command && m.args.is_null()) out.push_back(m.id);
  }
}

// Whether a registry command edits what is already there: it edits the
// document and names its targets (the selection when left out).
bool edits_what_is_there(const CommandSpec& spec) {
  const std::vector<CommandArgument> args = parse_command_arguments(spec.help);
  return spec.edits_document && !form_makes_copies(spec.id) &&
         std::any_of(args.begin(), args.end(), is_target_argument);
}

std::string picture_path() {
  const std::filesystem::path png = test::kept_output_file("selection-forms", "picture.png");
  Pixmap pixmap;
  pixmap.width = 8;
  pixmap.height = 4;
  pixmap.pixels = PixelBytes(std::vector<std::uint8_t>(8 * 4 * 4, 120));
  const std::vector<std::uint8_t> bytes = encode_png(pixmap);
  std::ofstream(png, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return png.string();
}

class SelectionForms : public ::testing::Test {
 protected:
  SelectionForms() {
    app.state.language = "";  // English messages unless a test says otherwise
    sync_interface_language(app);
    run("file.new", R"({"pages": 2})");
    // Every value these forms edit away from its default, and each twin
    // apart from the other.
    bevelled = id_of(run("frame.create", R"({"rect":[40,40,140,140]})"));
    rounded = id_of(run("frame.create", R"({"rect":[160,40,260,140]})"));
    select({bevelled});
    run("object.cornerOptions", R"({"shape":"bevel","size":6})");
    run("object.feather", R"({"width":3})");
    run("object.exportOptions",
        R"({"artifact":true,"rasterize":true,"align":"right","pageBreakBefore":true})");
    select({rounded});
    run("object.cornerOptions", R"({"shape":"rounded","size":4})");
    run("object.feather", R"({"width":5})");
    three =
        id_of(run("frame.create", R"({"rect":[40,200,300,400],"content":"text","text":"three columns"})"));
    one = id_of(run("frame.create", R"({"rect":[320,200,500,400],"content":"text","text":"one column"})"));
    select({three});
    run("object.textFrameOptions", R"({"columns":3,"gutter":20,"inset":6,"verticalJustification":"bottom"})");
    select({one});
    run("object.textFrameOptions", R"({"columns":1,"gutter":9,"inset":2,"verticalJustification":"center"})");
    on_path = id_of(run("line.create", R"({"a":[320,450],"b":[520,520]})"));
    run("type.onPath", "{\"id\":" + std::to_string(on_path) +
                           R"(,"text":"sur le chemin","start":5,"flip":true,"align":"center"})");
    other_path = id_of(run("line.create", R"({"a":[320,560],"b":[520,600]})"));
    run("type.onPath", "{\"id\":" + std::to_string(other_path) +
                           R"(,"text":"sur l'autre","start":9,"flip":false,"align":"ascender"})");
    picture = id_of(run("file.place", "{\"path\":\"" + picture_path() + "\",\"x\":40,\"y\":450}"));
    select({picture});
    run("object.fittingOptions",
        R"({"autoFit":true,"fitting":"fillProportionally","align":0,"crop":[2,3,4,5]})");
    run("edit.deselectAll", "{}");  // else the picture goes into the selected frame
    other_picture = id_of(run("file.place", "{\"path\":\"" + picture_path() + "\",\"x\":200,\"y\":450}"));
    select({other_picture});
    run("object.fittingOptions",
        R"({"autoFit":false,"fitting":"fitProportionally","align":8,"crop":[6,7,8,9]})");
    run("layout.marginsAndColumns", R"({"pages":[0],"margins":30,"columns":2,"gutter":10})");
    run("layout.marginsAndColumns",
        R"({"pages":[1],"margins":{"top":20,"bottom":25,"inside":30,"outside":35},"columns":3})");
    run("edit.deselectAll", "{}");
  }
  json::Value run(std::string_view id, const std::string& args) {
    CommandResult r = run_ui_command(app, id, *json::parse(args));
    EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : json::Value();
  }
  static Id id_of(const json::Value& v) { return v.is_object() && v.find("id") ? v.find("id")->as_u64() : 0; }
  void select(std::vector<Id> ids) {
    std::string text = "{\"ids\":[";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    run("selection.set", text + "]}");
  }
  const Document& doc() const { return *engine.active_slot()->document; }
  // The menu entry's dialog, or none when the entry opens none here.
  bool open(std::string_view id) {
    app.open_dialog.reset();
    activate_menu_entry(app, id, json::Value());
    return app.open_dialog.has_value();
  }
  std::string field(std::string_view key) const { return dialog_field_text(app.open_dialog->values, key); }
  bool mixed(std::string_view key) const { return dialog_field_mixed(*app.open_dialog, key); }

  Engine engine = engine_new();
  UiApp app{engine};
  Id bevelled = 0, rounded = 0, three = 0, one = 0, picture = 0, on_path = 0, other_picture = 0,
     other_path = 0;
};

TEST_F(SelectionForms, EveryFormConfirmedUntouchedLeavesTheDocumentAsItWas) {
  std::vector<std::string> ids;
  for (const MenuTable& t : menu_tables()) menu_ids(parse_menu_entries(t.entries), ids);
  std::vector<std::string> walked;
  for (const std::string& id : ids) {
    const std::optional<std::string> dialog = dialog_opened_by(app, id);
    const CommandSpec* spec = find_command_in(engine.commands, id);
    // The one menu dialog of the selection that is no registry command's.
    if (!dialog || !((spec && edits_what_is_there(*spec)) || id == "app.fittingOptions")) continue;
    walked.push_back(id);
    struct Selection {
      const char* name;
      std::vector<Id> items;
      bool caret = false;
    };
    const Selection selections[] = {
        {"a bevelled, feathered rectangle", {bevelled}},
        {"two rectangles that differ", {bevelled, rounded}},
        {"a three-column frame", {three}},
        {"two text frames that differ", {three, one}},
        {"a caret in the three-column frame", {}, true},
        {"a placed picture after a first OK", {picture}},
        {"type on a path", {on_path}},
        {"two paths that differ", {on_path, other_path}},
        {"two pictures that differ", {picture, other_picture}},
        {"everything", {bevelled, rounded, three, one, picture, on_path, other_picture, other_path}}};
    for (const Selection& s : selections) {
      SCOPED_TRACE(id + " on " + s.name);
      select(s.items);
      if (s.caret) {
        const Id story = std::get<TextFrame>(item_by_id(doc(), three)->content).story;
        run("text.select", "{\"story\":" + std::to_string(story) + ",\"anchor\":2,\"focus\":2}");
      }
      if (!open(id)) continue;  // not for this selection: nothing to confirm
      const Shared<Document> before = engine.active_slot()->document;
      const std::uint64_t revision = engine.active_slot()->revision;
      (void)apply_dialog(app);
      EXPECT_TRUE(same(before, engine.active_slot()->document))
          << "the document changed; status: " << app.status_message;
      EXPECT_EQ(engine.active_slot()->revision, revision);
      app.open_dialog.reset();
    }
  }
  // The walk reached the forms it is about.
  for (const char* id :
       {"object.cornerOptions", "object.feather", "object.textFrameOptions", "app.fittingOptions",
        "layout.marginsAndColumns", "object.exportOptions", "type.pathOptions"})
    EXPECT_NE(std::find(walked.begin(), walked.end(), id), walked.end()) << id;
}

// Step and Repeat makes copies of what is selected: confirmed as it
// opens, it makes the one copy its fields show.
TEST_F(SelectionForms, StepAndRepeatConfirmedAsItOpensMakesItsCopy) {
  select({bevelled});
  ASSERT_TRUE(open("edit.stepAndRepeat"));
  const std::size_t before = doc().spreads.front()->items.size();
  (void)apply_dialog(app);
  EXPECT_EQ(doc().spreads.front()->items.size(), before + 1) << app.status_message;
}

TEST_F(SelectionForms, FormsOpenWithTheSelectionsValuesAndMixedWhereTheyDiffer) {
  select({bevelled});
  ASSERT_TRUE(open("object.cornerOptions"));
  EXPECT_EQ(field("shape"), "bevel");
  EXPECT_EQ(field("size"), "6");
  ASSERT_TRUE(open("object.feather"));
  EXPECT_EQ(field("width"), "3");
  ASSERT_TRUE(open("object.exportOptions"));
  EXPECT_EQ(field("artifact"), "true");
  EXPECT_EQ(field("align"), "right");
  select({on_path});
  ASSERT_TRUE(open("type.pathOptions"));
  EXPECT_EQ(field("start"), "5");
  EXPECT_EQ(field("flip"), "true");
  EXPECT_EQ(field("align"), "center");
  select({bevelled});
  // Changed, only what changed goes, with what the command needs as shown.
  ASSERT_TRUE(open("object.cornerOptions"));
  set_dialog_field(app.open_dialog->values, "shape", json::Value("inset"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  const Corner c = item_by_id(doc(), bevelled)->corners.corners[2];
  EXPECT_EQ(c.shape, CornerShape::Inset);
  EXPECT_EQ(c.size, 6);

  select({bevelled, rounded});
  ASSERT_TRUE(open("object.cornerOptions"));
  EXPECT_TRUE(mixed("size"));
  EXPECT_TRUE(mixed("shape"));
  EXPECT_EQ(field("size"), "");
  ASSERT_TRUE(open("object.exportOptions"));
  EXPECT_TRUE(mixed("artifact"));
  EXPECT_TRUE(mixed("align"));
  EXPECT_FALSE(mixed("altText")) << "neither has one";
  ASSERT_TRUE(open("object.cornerOptions"));
  // One shape for both, and sizes that differ: the command takes one size,
  // so the form asks for it and sends nothing.
  set_dialog_field(app.open_dialog->values, "shape", json::Value("fancy"));
  const Shared<Document> before = engine.active_slot()->document;
  EXPECT_FALSE(apply_dialog(app).has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(field("status"), "Size: the values differ across the selection; enter one");
  app.state.language = "fr";
  sync_interface_language(app);
  EXPECT_FALSE(apply_dialog(app).has_value());
  EXPECT_EQ(field("status"),
            "Taille : les valeurs diff\u00e8rent d'un \u00e9l\u00e9ment \u00e0 l'autre ; saisissez-en une");
  app.state.language = "";
  sync_interface_language(app);
  EXPECT_TRUE(same(before, engine.active_slot()->document));

  select({three, one});
  ASSERT_TRUE(open("object.textFrameOptions"));
  for (const char* key : {"columns", "gutter", "inset", "verticalJustification"})
    EXPECT_TRUE(mixed(key)) << key;
  set_dialog_field(app.open_dialog->values, "gutter", json::Value("15 pt"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  for (Id frame : {three, one}) {
    const TextFrameOptions& o = std::get<TextFrame>(item_by_id(doc(), frame)->content).options;
    EXPECT_EQ(o.gutter, 15);
    EXPECT_EQ(o.columns, frame == three ? 3u : 1u) << "the other's columns kept";
  }

  // At a caret, Text Frame Options edits the caret's frames.
  const Id story = std::get<TextFrame>(item_by_id(doc(), three)->content).story;
  run("text.select", "{\"story\":" + std::to_string(story) + ",\"anchor\":2,\"focus\":2}");
  ASSERT_TRUE(open("object.textFrameOptions"));
  EXPECT_EQ(field("columns"), "3");
  set_dialog_field(app.open_dialog->values, "columns", json::Value("2"));
  ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  EXPECT_EQ(std::get<TextFrame>(item_by_id(doc(), three)->content).options.columns, 2u);

  // The pages' margins and columns: the first page's, the second's differ.
  ASSERT_TRUE(open("layout.marginsAndColumns"));
  EXPECT_TRUE(mixed("margins"));
  EXPECT_TRUE(mixed("columns"));
  EXPECT_EQ(field("gutter"), "") << "the second page keeps the default gutter";
}

// Over two objects that differ in every field a form shows (the fields
// taken from the form itself), each field opens mixed; one field changed
// goes to both, each keeping its own others, as one undo step.
TEST_F(SelectionForms, FormsOverTwoObjectsThatDifferShowEveryFieldMixedAndKeepEachOnesOthers) {
  struct Pair {
    const char* menu;
    Id first, second;
    const char* changed;
    json::Value value;
  };
  const Pair pairs[] = {{"type.pathOptions", on_path, other_path, "start", json::Value("12")},
                        {"app.fittingOptions", picture, other_picture, "cropTop", json::Value("1 pt")}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.menu);
    const auto fields_of = [&](Id id) {
      select({id});
      EXPECT_TRUE(open(pair.menu));
      json::Object shown = app.open_dialog ? app.open_dialog->values.as_object() : json::Object{};
      if (auto at = shown.find("status"); at != shown.end()) shown.erase(at);
      return shown;
    };
    const json::Object first = fields_of(pair.first), second = fields_of(pair.second);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(first.find(pair.changed) != first.end());
    for (const auto& [key, value] : first) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(second.find(key) != second.end());
      EXPECT_NE(json::to_compact(value), json::to_compact(second.find(key)->second))
          << "the two objects must differ in every field the form shows";
    }
    select({pair.first, pair.second});
    ASSERT_TRUE(open(pair.menu));
    for (const auto& [key, value] : first) EXPECT_TRUE(mixed(key)) << key;

    const std::size_t steps = engine.active_slot()->undo.size();
    const Shared<Document> before = engine.active_slot()->document;
    set_dialog_field(app.open_dialog->values, pair.changed, pair.value);
    ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message << " " << field("status");
    EXPECT_EQ(engine.active_slot()->undo.size(), steps + 1) << "one undo step";
    for (auto [id, was] : {std::pair{pair.first, &first}, std::pair{pair.second, &second}}) {
      SCOPED_TRACE(id);
      const json::Object now = fields_of(id);
      for (const auto& [key, value] : *was) {
        if (key == pair.changed)
          EXPECT_EQ(json::to_compact(now.find(key)->second), json::to_compact(pair.value))
              << key << " changed";
        else
          EXPECT_EQ(json::to_compact(now.find(key)->second), json::to_compact(value)) << key << " kept";
      }
    }
    ASSERT_TRUE(run_ui_command(app, "edit.undo", json::Object{}).has_value());
    EXPECT_TRUE(same(before, engine.active_slot()->document)) << "one undo puts both back";
  }
}

}  // namespace
}  // namespace pm
