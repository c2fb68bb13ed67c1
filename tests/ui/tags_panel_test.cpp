// The Tags panel: what its controls send (recording command table), and the
// DTD check, the import failure and the structure rows with the real XML
// commands.

#include "ui/panels/interactive/tags_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

class TagsPanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  void fake_commands(json::Value tags, json::Value structure = json::Value(json::Object{}),
                     CommandResult new_tag = json::Value(json::Object{})) {
    command("xml.tags", std::move(tags));
    command("xml.structure", std::move(structure));
    command("xml.newTag", std::move(new_tag));
    for (const char* id : {"xml.tagText", "xml.tag", "xml.deleteTag", "xml.loadDtd", "xml.deleteDtd",
                           "file.importXml", "selection.set", "xml.validate"})
      command(id);
  }
  void draw() { ui.frame(body); }
  bool click(std::initializer_list<test::IdPart> path) {
    return test::click_widget(ui, test::probe_id(path), body);
  }

  test::WidgetHarness ui;
  std::function<void()> body = [this] { show_tags_panel(app); };
};

// The structure query names an unnamed root "Root": the panel says it in
// the interface language, and shows a root the user named as it is.
TEST_F(TagsPanelTest, AnUnnamedRootIsNamedInTheInterfacesLanguage) {
  fake_commands(json::Value(json::Object{}), obj({{"root", "Root"}}));
  open_document(1);
  app.state.language = "fr";
  sync_interface_language(app);
  {
    test::ShownTexts shown;
    draw();
    EXPECT_TRUE(shown.has("Racine"));
  }
  Document named = *engine.docs[0].document;
  named.xml.root = "Root";
  engine.docs[0].document = share(std::move(named));
  test::ShownTexts shown;
  draw();
  EXPECT_FALSE(shown.has("Racine"));
  app.state.language = "";
  sync_interface_language(app);
}

json::Value tags_two_tags() {
  return *json::parse(
      R"({"dtd":false,"tags":[{"name":"title","color":[200,60,60]},{"name":"para","color":[1,2]}]})");
}

TEST_F(TagsPanelTest, ARefusedTagListLeavesThePanelEmpty) {
  command("xml.tags", Err(CommandError::no_active_document()));
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.all().empty());
  EXPECT_EQ(app.status_message, "");
}

TEST_F(TagsPanelTest, TagButtonsFollowTheKindOfSelection) {
  fake_commands(tags_two_tags());
  open_document(1);
  DocSlot& slot = engine.docs[0];
  // The document holds the tags the list shows: a command finds a tag by
  // its name there, and refuses one it does not hold.
  Document tagged = clone_document(*slot.document);
  tagged.xml.tags = {XmlTag{"title", {200, 60, 60}}, XmlTag{"para", {1, 2, 0}}};
  slot.document = share(std::move(tagged));
  // Nothing selected: tag buttons are disabled and Untag is absent.
  test::ShownTexts shown;
  draw();
  EXPECT_FALSE(shown.has("Untag Selection"));
  EXPECT_EQ(test::widget_disabled(ui, test::probe_id({"tags", 0, test::toolkit_label("title")}), body),
            std::optional<bool>(true));
  // A frame: "xml.tag".
  slot.selection.items = {7};
  ASSERT_TRUE(click({"tags", 0, test::toolkit_label("title")}));
  ASSERT_TRUE(click({"tags", test::toolkit_label("Untag Selection")}));
  // Text and a frame at once: the text wins.
  TextSelection text;
  text.anchor = 0;
  text.focus = 3;
  slot.selection.text = text;
  ASSERT_TRUE(click({"tags", 1, test::toolkit_label("para")}));
  ASSERT_TRUE(click({"tags", test::toolkit_label("Untag Selection")}));
  ASSERT_TRUE(click({"tags", 1, test::toolkit_label("Delete")}));
  const auto tag_calls = calls_of("xml.tag");
  EXPECT_EQ(test::answer(json::Value(json::Array(tag_calls.begin(), tag_calls.end()))),
            R"([{"tag":"title"},{"tag":null}])");
  const auto text_calls = calls_of("xml.tagText");
  EXPECT_EQ(test::answer(json::Value(json::Array(text_calls.begin(), text_calls.end()))),
            R"([{"tag":"para"},{"tag":null}])");
  EXPECT_EQ(test::answer(calls_of("xml.deleteTag")[0]), R"({"name":"para"})");
}

TEST_F(TagsPanelTest, NewTagTrimsAndAFailureKeepsTheField) {
  fake_commands(tags_two_tags(), json::Value(json::Object{}),
                Err(CommandError::invalid_params("xml.newTag", "`1a` isn't a valid XML name")));
  open_document(1);
  const ImGuiID field = test::probe_id({"tags", "##new_tag_name"});
  draw();
  const std::optional<ImVec2> at = test::find_hovered(ui, field, ImVec2(12, 10), ImVec2(150, 40), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.type("  1a ");
  draw();
  ASSERT_TRUE(click({"tags", test::toolkit_label("New")}));
  ASSERT_EQ(calls_of("xml.newTag").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("xml.newTag")[0]), R"({"name":"1a"})");
  EXPECT_EQ(ui::memory_get_temp_string(ui.context(), ui::global_id("new_tag_name")).value_or(""), "  1a ");
  EXPECT_EQ(app.status_message.rfind("Tags: ", 0), 0u) << app.status_message;
}

TEST_F(TagsPanelTest, StructureRowsSelectTheirElementAndAreAskedOncePerRevision) {
  const std::string sixty(60, 'x');
  fake_commands(tags_two_tags(),
                *json::parse(cat(R"({"root":"doc","elements":[{"tag":"title","id":12,"text":")", sixty,
                                 R"("},{"tag":"box","id":13}]})")));
  open_document(1);
  test::ShownTexts shown;
  const std::uint64_t asked = tags_structure_queries();
  draw();
  draw();
  EXPECT_EQ(tags_structure_queries(), asked + 1);
  EXPECT_TRUE(shown.has("  <title> " + sixty.substr(0, 40)));
  EXPECT_TRUE(shown.has("  <box> "));
  EXPECT_TRUE(shown.has("doc"));
  ASSERT_TRUE(click({"tags", 1, "  <box> ##element###  <box> ##element"}));
  EXPECT_EQ(test::answer(calls_of("selection.set")[0]), R"({"ids":[13]})");
  bump_revision(engine.docs[0]);
  draw();
  EXPECT_EQ(tags_structure_queries(), asked + 2);
}

TEST(TagsElementRow, CutsAtFortyCharactersNotBytes) {
  const std::string e_acute = "\u00e9";
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += e_acute;
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += e_acute;
  EXPECT_EQ(tags_element_row_text(obj({{"tag", "p"}, {"text", fifty}})), "  <p> " + forty);
  EXPECT_EQ(tags_element_row_text(obj({{"tag", 3}, {"text", json::Value()}})), "  <> ");
}

// With the real commands: a DTD file chosen, checked, the problem shown;
// a failed import reported under the panel's prefix; a cancelled dialog
// runs nothing.
class TagsWithDtdTest : public ::testing::Test {
 protected:
  TagsWithDtdTest() {
    dir = std::filesystem::temp_directory_path() / ("pm_tags_panel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app.state.language = "";
    NewDocumentOptions o;
    o.pages = 1;
    Document doc = document_new(o);
    doc.xml.root = "doc";
    auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{10, 10, 100, 50}, doc.layers.front().id,
                               "Heading", para_format_default());
    frame = made->first;
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  ~TagsWithDtdTest() override { std::filesystem::remove_all(dir); }
  std::string write(const char* name, std::string_view text) {
    const std::filesystem::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  void draw() { ui.frame(body); }
  bool click(std::string_view label) {
    return test::click_widget(ui, test::probe_id({"tags", test::toolkit_label(label)}), body);
  }
  json::Value run(std::string_view id, json::Value args) {
    CommandResult r = run_command(engine, id, std::move(args));
    EXPECT_TRUE(r.has_value()) << id;
    return r ? *r : json::Value();
  }

  std::filesystem::path dir;
  Engine engine = engine_new();
  UiApp app{engine};
  Id frame = 0;
  test::WidgetHarness ui;
  std::function<void()> body = [this] { show_tags_panel(app); };
};

TEST_F(TagsWithDtdTest, ValidationShowsTheVerdict) {
  std::vector<std::string> purposes;
  std::optional<std::string> answer;
  app.services.pick_file = [&](std::string_view purpose) {
    purposes.emplace_back(purpose);
    return answer;
  };
  run("xml.tag", obj({{"tag", "title"}, {"ids", json::Value(json::Array{json::Value(frame)})}}));
  // Cancelled: nothing runs, nothing is loaded.
  ASSERT_TRUE(click("Load DTD…"));
  EXPECT_EQ(purposes, std::vector<std::string>{"dtd"});
  EXPECT_TRUE(engine.docs[0].document->xml.dtd.empty());

  answer = write("doc.dtd", "<!ELEMENT doc (title)><!ELEMENT title (#PCDATA)>");
  ASSERT_TRUE(click("Load DTD…"));
  ASSERT_FALSE(engine.docs[0].document->xml.dtd.empty()) << app.status_message;
  test::ShownTexts shown;
  ASSERT_TRUE(click("Validate"));
  draw();
  EXPECT_TRUE(shown.has("The structure is valid."));

  run("xml.tag", obj({{"tag", json::Value()}, {"ids", json::Value(json::Array{json::Value(frame)})}}));
  ASSERT_TRUE(click("Validate"));
  shown.clear();
  draw();
  EXPECT_TRUE(shown.has("\u26a0 doc: `doc` contains nothing; the DTD asks for (title)"));
  EXPECT_FALSE(shown.has("The structure is valid."));

  // Delete DTD: the verdict goes at once; then Validate is disabled.
  ASSERT_TRUE(click("Delete DTD"));
  shown.clear();
  draw();
  EXPECT_FALSE(shown.has("\u26a0 doc: `doc` contains nothing; the DTD asks for (title)"));
  EXPECT_FALSE(shown.has("Delete DTD"));
  EXPECT_EQ(test::widget_disabled(ui, test::probe_id({"tags", test::toolkit_label("Validate")}), body),
            std::optional<bool>(true));
}

TEST_F(TagsWithDtdTest, TheMarkersBoxRunsItsAction) {
  ASSERT_FALSE(app.state.tagMarkers);
  ASSERT_TRUE(click("Show Tag Markers"));
  EXPECT_TRUE(app.state.tagMarkers);
  ASSERT_TRUE(click("Show Tag Markers"));
  EXPECT_FALSE(app.state.tagMarkers);
}

TEST_F(TagsWithDtdTest, AFailedImportIsReportedUnderThePanelsName) {
  const std::string bad = write("bad.xml", "<r><a></b></r>");
  app.services.pick_file = [&](std::string_view) { return std::optional<std::string>(bad); };
  const auto before = engine.docs[0].revision;
  ASSERT_TRUE(click("Import XML…"));
  EXPECT_EQ(app.status_message.rfind("Import XML: ", 0), 0u) << app.status_message;
  EXPECT_NE(app.status_message.find("expected `</a>`, but `</b>` was found"), std::string::npos)
      << app.status_message;
  EXPECT_EQ(engine.docs[0].revision, before);
}

}  // namespace
}  // namespace pm
