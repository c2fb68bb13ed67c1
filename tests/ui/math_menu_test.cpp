// Type › Insert Math Expression… through its form, as the window runs it:
// the equation goes where the command puts it given what is selected.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"

namespace pm {
namespace {

struct MathDesk {
  Engine engine = engine_new();
  UiApp app{engine};
  Id empty = 0, text_frame = 0, story = 0;
  MathDesk() {
    run("file.new", "{}");
    empty = run("frame.create", R"({"rect":[200,300,260,340]})").find("id")->as_u64();
    const json::Value made =
        run("frame.create", R"({"rect":[40,400,300,500],"content":"text","text":"words"})");
    text_frame = made.find("id")->as_u64();
    story = made.find("story")->as_u64();
    run("edit.deselectAll", "{}");
  }
  json::Value run(std::string_view id, const std::string& args) {
    CommandResult r = run_ui_command(app, id, *json::parse(args));
    EXPECT_TRUE(r.has_value()) << id << " " << args;
    return r ? *r : json::Value(json::Object{});
  }
  const Document& doc() const { return *engine.active_slot()->document; }
  // A frame showing a picture, selected.
  void select_picture() {
    Document d = doc();
    Asset asset;
    asset.id = issue_id(d);
    asset.name = "harbour.png";
    asset.mime = "image/png";
    asset.link = "/photos/harbour.png";
    asset.pixels = std::pair<std::uint32_t, std::uint32_t>{30, 20};
    Item item = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({0, 0, 30, 20}));
    item.xf = Affine::translate(300, 100);
    Graphic g;
    g.asset = asset.id;
    g.size = {30, 20};
    item.content = g;
    d.assets[asset.id] = share(std::move(asset));
    const Id id = item.id;
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(item)).has_value());
    engine.active_slot()->document = share(std::move(d));
    run("selection.set", "{\"ids\":[" + std::to_string(id) + "]}");
  }
};

// What the form's OK did: the equation's place, or what the form says.
std::string inserted(MathDesk& d) {
  const std::size_t items = d.doc().spreads.front()->items.size();
  activate_menu_entry(d.app, "math.insert", json::Value());
  if (!d.app.open_dialog || d.app.open_dialog->dialog != "cmd:math.insert") return "no form";
  set_dialog_field(d.app.open_dialog->values, "latex", json::Value("x^2"));
  if (!apply_dialog(d.app)) {
    const json::Value* status = d.app.open_dialog ? d.app.open_dialog->values.find("status") : nullptr;
    return "says " + (status && status->is_string() ? status->as_string() : std::string("?"));
  }
  const Shared<Story> story = d.doc().stories.at(d.story);
  if (story->text.find("\xEE\x80\x8E") != std::string::npos) return "inline in the story";
  for (const auto& item : d.doc().spreads.front()->items)
    if (item->altText == "x^2") {
      const Rect box = item_bounds(*item);
      const std::string where =
          "@" + std::to_string(std::lround(box.x0)) + "," + std::to_string(std::lround(box.y0));
      if (item->id == d.empty) return "the selected frame " + where;
      return (d.doc().spreads.front()->items.size() > items ? "a new frame " : "another item ") + where;
    }
  return "nothing";
}

TEST(MathMenu, TheEquationGoesIntoTheSelectedFrame) {
  const struct {
    const char* selected;
    void (*select)(MathDesk&);
    const char* want;
  } cases[] = {
      {"nothing", [](MathDesk&) {}, "a new frame @36,36"},
      {"an empty frame",
       [](MathDesk& d) { d.run("selection.set", "{\"ids\":[" + std::to_string(d.empty) + "]}"); },
       "the selected frame @200,300"},
      {"a filled rectangle",
       [](MathDesk& d) {
         d.run("selection.set", "{\"ids\":[" + std::to_string(d.empty) + "]}");
         d.run("object.fill", R"({"swatch":"[Black]"})");
       },
       "the selected frame @200,300"},
      // What cannot become the equation stays; the equation gets a new frame.
      {"a text frame holding text",
       [](MathDesk& d) { d.run("selection.set", "{\"ids\":[" + std::to_string(d.text_frame) + "]}"); },
       "a new frame @36,36"},
      {"a picture", [](MathDesk& d) { d.select_picture(); }, "a new frame @36,36"},
      {"a group",
       [](MathDesk& d) {
         d.run("object.group",
               "{\"ids\":[" + std::to_string(d.empty) + "," + std::to_string(d.text_frame) + "]}");
       },
       "a new frame @36,36"},
      {"a caret",
       [](MathDesk& d) {
         d.run("text.select", "{\"story\":" + std::to_string(d.story) + ",\"anchor\":2,\"focus\":2}");
       },
       "inline in the story"},
  };
  for (const auto& c : cases) {
    MathDesk d;
    c.select(d);
    std::string want = c.want;
    if (const std::size_t at = want.find("{text}"); at != std::string::npos)
      want.replace(at, 6, std::to_string(d.text_frame));
    EXPECT_EQ(inserted(d), want) << c.selected;
  }
}

}  // namespace
}  // namespace pm
