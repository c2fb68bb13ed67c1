// The Layers panel (dock tab) and the Tags panel (flyout) with content,
// drawn in the whole frame at 1440 × 900 on SDL's offscreen driver in
// English and in French, over the real commands. The screenshots go to the
// temporary folder; the Layers panel is also kept as a golden.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class LayersTagsPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_app_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    test::attach_gl_canvas_host(app, host);
    open_document(2, "Report");
    Document d = *engine.docs[0].document;
    d.layers.front().name = "Text";
    d.layers.front().color = {80, 140, 255};
    Layer art, back;
    art.id = issue_id(d);
    art.name = "Artwork";
    art.color = {230, 70, 70};
    art.locked = true;
    back.id = issue_id(d);
    back.name = "Background";
    back.color = {60, 190, 90};
    back.visible = false;
    d.layers.push_back(art);
    d.layers.push_back(back);
    const Id text_layer = d.layers.front().id;
    title = new_text_frame(d, SpreadList::Doc, 0, Rect{72, 72, 400, 120}, text_layer, "Annual report",
                           para_format_default())
                ->first;
    body_frame = new_text_frame(d, SpreadList::Doc, 0, Rect{72, 140, 400, 500}, text_layer,
                                "The year in review: sales rose in every region and the new plant opened.",
                                para_format_default())
                     ->first;
    Item oval = new_item(issue_id(d), text_layer, Shape::Oval, rect_path(Rect{420, 72, 520, 172}));
    oval_id = oval.id;
    (void)insert_item(d, SpreadList::Doc, 0, std::move(oval));
    Item logo = new_item(issue_id(d), art.id, Shape::Rectangle, rect_path(Rect{420, 200, 520, 260}));
    logo.name = "Logo";
    (void)insert_item(d, SpreadList::Doc, 0, std::move(logo));
    d.xml.root = "report";
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].active_layer = text_layer;
    engine.docs[0].selection.items = {oval_id};
    auto run = [&](std::string_view id, json::Value args) {
      CommandResult r = run_command(engine, id, std::move(args));
      ASSERT_TRUE(r.has_value()) << id << ": " << test::answer(r);
    };
    run("xml.loadDtd", obj({{"text",
                             "<!ELEMENT report (title, para+)><!ELEMENT title (#PCDATA)>"
                             "<!ELEMENT para (#PCDATA)>"}}));
    run("xml.tag", obj({{"tag", "title"}, {"ids", json::Value(json::Array{json::Value(title)})}}));
    run("xml.newTag", obj({{"name", "figure"}}));
    engine.docs[0].selection.items = {oval_id};
  }
  void TearDown() override { ui::install_text_hook({}); }
  void frames(int n) {
    for (int f = 0; f < n; ++f) {
      window->capture_frames(f == n - 1);
      window->begin_frame();
      frame::show_ui_frame(app, host, {});
      window->end_frame();
    }
  }
  void shoot(const std::string& name, const std::function<void()>& between, const char* golden = nullptr) {
    for (const std::string language : {"", "fr"}) {
      SCOPED_TRACE(name + " " + language);
      app.state.language = language;
      sync_interface_language(app);
      frames(2);
      between();
      frames(3);
      const ui::Screenshot& shot = window->last_frame();
      const auto out =
          ui::testing::write_screenshot(shot, "p50a_" + name + (language.empty() ? "_en.png" : "_fr.png"));
      if (golden && language.empty())
        ui::testing::expect_matches_golden(shot, out, std::string("tests/data/ui/") + golden);
    }
  }

  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
  Id title = 0, body_frame = 0, oval_id = 0;
};

TEST_F(LayersTagsPixelsTest, LayersPanelWithItems) {
  app.state.dockTab = "layers";
  shoot(
      "layers", [] {}, "layers_panel.png");
}

TEST_F(LayersTagsPixelsTest, TagsPanelWithStructureAndVerdict) {
  app.state.openPanel = "tags";
  // The verdict as "Validate" leaves it in the panel's memory.
  const CommandResult verdict = run_command(engine, "xml.validate", json::Value(json::Object{}));
  ASSERT_TRUE(verdict.has_value());
  std::vector<std::string> problems;
  for (const json::Value& p : verdict->find("problems")->as_array())
    problems.push_back(p.find("path")->as_string() + ": " + p.find("message")->as_string());
  ASSERT_FALSE(problems.empty());
  shoot("tags", [&] { ui::memory_insert_temp(window->context(), ui::global_id("dtd_problems"), problems); });
}

TEST_F(LayersTagsPixelsTest, ConditionsBookLibraryAndScriptsPanels) {
  Document d = *engine.docs[0].document;
  Condition draft, print;
  draft.name = "Draft";
  draft.color = {240, 120, 40};
  print.name = "Print only";
  print.color = {90, 160, 240};
  print.visible = false;
  d.conditions = {draft, print};
  engine.docs[0].document = share(std::move(d));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pm_p50a_book_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(run_command(engine, "book.new", obj({{"path", (dir / "Guide.pmbook").string()}})).has_value());
  for (const char* name : {"Intro", "Chapter.one", "Appendix"}) {
    NewDocumentOptions o;
    o.pages = 3;
    const std::string path = (dir / (std::string(name) + ".pmd")).string();
    ASSERT_TRUE(
        write_file_replacing(path_from_utf8(path), write_project(document_new(o)).value()).has_value());
    ASSERT_TRUE(run_command(engine, "book.add", obj({{"path", path}})).has_value());
  }
  engine.conveyor = {ConveyorEntry{"Logo", ""}, ConveyorEntry{"Badge", ""}};
  for (const char* panel : {"conditions", "book", "library", "scripts"}) {
    app.state.openPanel = panel;
    shoot(panel, [] {});
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pm
