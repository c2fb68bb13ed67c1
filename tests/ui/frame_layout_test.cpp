// The frame layout without GL: which bars and panels each mode draws and at
// what size, the panel tables, floating panels, the flyout's place, and the
// document tabs (labels, clicks, the second pane's view).

#include "ui/frame/frame_layout.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "doc/edit/doc_frames.h"
#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/frame/central_area.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm::frame {
namespace {

class FrameLayoutTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  FrameLayoutTest() {
    app.interface_ready = true;
    command("file.close");
    command("file.activate");
    command("tool.select");
  }
  FrameRects frame() {
    ImGui::SetCurrentContext(&ctx.ctx());
    ImGui::NewFrame();
    FrameRects r = show_ui_frame(app, host);
    ImGui::Render();
    return r;
  }
  ui::testing::UiTestContext ctx;
  canvas::CanvasHost host = [] {
    canvas::CanvasHost h;
    h.render->worker_started = true;  // images on this thread
    return h;
  }();
};

TEST_F(FrameLayoutTest, EachModeDrawsItsBarsAtTheirSizes) {
  struct Case {
    const char* name;
    ScreenMode mode;
    std::uint8_t hidden;
    bool tools, dock, icons, bars;
  };
  const Case cases[] = {
      {"default", ScreenMode::Normal, 0, true, true, true, true},
      {"all hidden", ScreenMode::Normal, 1, false, false, false, true},
      {"all but tools hidden", ScreenMode::Normal, 2, true, false, false, true},
      {"presentation", ScreenMode::Presentation, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.state.screenMode = c.mode;
    app.state.hiddenPanels = c.hidden;
    const FrameRects r = frame();
    ASSERT_TRUE(r.drawn);
    EXPECT_EQ(r.app_bar.has_value(), c.bars);
    EXPECT_EQ(r.status_bar.has_value(), c.bars);
    EXPECT_EQ(r.tools.has_value(), c.tools);
    EXPECT_EQ(r.dock.has_value(), c.dock);
    EXPECT_EQ(r.icon_column.has_value(), c.icons);
    EXPECT_FALSE(r.control_bar.has_value());  // no document
    ASSERT_TRUE(r.central);
    if (c.bars) {
      EXPECT_EQ(*r.app_bar, (FrameRect{0, 0, 1440, 43}));
      EXPECT_EQ(*r.status_bar, (FrameRect{0, 900 - 17, 1440, 900}));
    }
    if (c.tools) {
      EXPECT_EQ(*r.tools, (FrameRect{0, 43, 40, 900 - 17}));
    }
    if (c.dock) {
      EXPECT_EQ(*r.dock, (FrameRect{1440 - 253, 43, 1440, 900 - 17}));
      EXPECT_EQ(*r.icon_column, (FrameRect{1440 - 253 - 37, 43, 1440 - 253, 900 - 17}));
    }
    if (c.mode == ScreenMode::Presentation) {
      EXPECT_EQ(*r.central, (FrameRect{0, 0, 1440, 900}));
    }
  }
}

// Menus and popups reach over the bars and the canvas: nothing of the frame
// itself is drawn above every window (a size list opened down to the status
// bar had the bar's top line across it).
TEST_F(FrameLayoutTest, NothingOfTheFrameIsDrawnAboveItsPopups) {
  frame();
  EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
}

TEST_F(FrameLayoutTest, ControlBarNeedsADocumentAndShownPanels) {
  app.state.controlBar = true;
  EXPECT_FALSE(frame().control_bar);
  open_document();
  FrameRects r = frame();
  ASSERT_TRUE(r.control_bar);
  EXPECT_EQ(*r.control_bar, (FrameRect{0, 43, 1440, 43 + 59}));
  EXPECT_EQ(r.tools->y0, 43 + 59);
  app.state.hiddenPanels = 2;
  r = frame();
  EXPECT_FALSE(r.control_bar);
  EXPECT_TRUE(r.tools);
  app.state.toolsDoubleColumn = true;
  EXPECT_EQ(frame().tools->width(), 68);
  // Nor over the start screen Home shows in place of the document.
  app.state.hiddenPanels = 0;
  app.home_over = engine.docs.back().uid;
  EXPECT_FALSE(frame().control_bar);
}

// Page thumbnails and font previews make their textures through the canvas
// the frame draws: the application must know it once a frame has run.
TEST_F(FrameLayoutTest, TheFrameLendsItsCanvasToThePanels) {
  app.canvas_host = nullptr;
  open_document();
  frame();
  EXPECT_EQ(app.canvas_host, &host);
}

// Quick Apply (Ctrl+Return, the app bar's search box) is drawn by the frame.
TEST_F(FrameLayoutTest, QuickApplyIsShownWhileItsQueryIsSet) {
  open_document();
  frame();
  EXPECT_EQ(ImGui::FindWindowByName("palette"), nullptr);
  app.palette_query = std::string();
  frame();
  const ImGuiWindow* palette = ImGui::FindWindowByName("palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->Active);
  EXPECT_TRUE(app.palette_query);
}

// The InDesign guide with a notice (an .indd dropped) is one window: the
// notice above the steps, one row of buttons; no second window under it.
TEST_F(FrameLayoutTest, TheInDesignGuideIsOneWindowWithItsNotice) {
  explain_indesign_document(app, "/tmp/Poster.indd");
  frame();
  frame();
  std::vector<std::string> shown;
  for (const ImGuiWindow* w : ctx.ctx().Windows)
    if (w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow) && !(w->Flags & ImGuiWindowFlags_Tooltip))
      shown.push_back(w->Name);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "indesign-guide"), 1);
  for (const std::string& name : shown) EXPECT_EQ(name.find("idml_help"), std::string::npos) << name;
  const ImGuiWindow* guide = ImGui::FindWindowByName("indesign-guide");
  ASSERT_NE(guide, nullptr);
  bool steps = false;
  for (const ImGuiWindow* w : ctx.ctx().Windows)
    steps |=
        w->Active && w->ParentWindow == guide && std::string(w->Name).find("idml_guide") != std::string::npos;
  EXPECT_TRUE(steps) << "the step-by-step guide is inside the guide window";
  ASSERT_TRUE(app.indesign_notice);
  EXPECT_TRUE(app.indesign_notice->starts_with("\u201cPoster.indd\u201d"));
}

TEST_F(FrameLayoutTest, BeforeTheInterfaceIsReadyOnlyTheClipboardIsFlushed) {
  app.interface_ready = false;
  app.pending_clipboard_text = "copied";
  const FrameRects r = frame();
  EXPECT_FALSE(r.drawn);
  EXPECT_FALSE(r.app_bar);
  EXPECT_FALSE(app.pending_clipboard_text);
  EXPECT_STREQ(ImGui::GetClipboardText(), "copied");
}

TEST(FramePanels, TablesAndWidths) {
  EXPECT_EQ(tools_column_width(false), 40);
  EXPECT_EQ(tools_column_width(true), 68);
  // The flyout is the one panel table: each panel once, with its title and
  // its icon, none of the docked ones.
  ASSERT_FALSE(flyout_panels().empty());
  std::set<std::string_view> ids;
  for (const PanelInfo& p : flyout_panels()) {
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    EXPECT_FALSE(p.label.empty() || p.icon.empty()) << p.id;
  }
  for (const PanelInfo& p : main_panels()) EXPECT_FALSE(ids.contains(p.id)) << p.id;
  EXPECT_EQ(flyout_panels().front().id, "stroke");
  EXPECT_EQ(flyout_panels().back().icon, "panel-datamerge");
  EXPECT_EQ(panel_title("conditions"), "Conditional Text");
  EXPECT_EQ(panel_title("info"), "Info");
  EXPECT_EQ(panel_title("nope"), "Panel");
  EXPECT_EQ(panel_title("Stroke"), "Panel");  // ids compare exactly
  // The flyout's left edge, from the screen's right edge.
  EXPECT_EQ(1440 - flyout_left(1440, false, 300.0f), 299);
  EXPECT_EQ(1440 - flyout_left(1440, true, 253.0f), 552);
  EXPECT_EQ(1440 - flyout_left(1440, true, std::nullopt), 579);
}

// A panel kept floating from the last session is not drawn over the start
// screen the program opens on; it comes back with the first document.
TEST_F(FrameLayoutTest, AFloatingPanelKeptFromTheLastSessionWaitsForADocument) {
  float_panel(app, "swatches", 300, 200);
  ASSERT_EQ(app.state.floating.size(), 1u);
  EXPECT_TRUE(frame().floating.empty());
  open_document();
  EXPECT_EQ(frame().floating.size(), 1u);
}

TEST_F(FrameLayoutTest, FloatingPanelsKeepOneEntryAndLeaveTheFlyout) {
  open_document();  // over the start screen none is drawn
  app.state.openPanel = "swatches";
  float_panel(app, "swatches", 100, 120);
  EXPECT_FALSE(app.state.openPanel);
  float_panel(app, "swatches", 300, 200);
  float_panel(app, "nope", 500, 200);
  ASSERT_EQ(app.state.floating.size(), 2u);
  EXPECT_EQ(app.state.floating[0], (FloatingPanel{"swatches", 300, 200}));
  // Both are drawn; the unknown one is titled "Panel" and does not crash.
  const FrameRects r = frame();
  ASSERT_EQ(r.floating.size(), 2u);
  EXPECT_EQ(r.floating[0].x0, 300);
  EXPECT_EQ(r.floating[0].y0, 200);
  // The flyout sits left of the icon column and the dock.
  app.state.openPanel = "stroke";
  const FrameRects f = frame();
  ASSERT_TRUE(f.flyout);
  EXPECT_EQ(f.flyout->x0, 1440 - 552);
  EXPECT_EQ(f.flyout->y0, 120);
}

// Home's start screen over open documents hides their floating panels
// (the Data Merge panel stayed over it); showing a document brings them back.
TEST_F(FrameLayoutTest, FloatingPanelsWaitBehindTheStartScreen) {
  open_document();
  float_panel(app, "dataMerge", 300, 200);
  EXPECT_EQ(frame().floating.size(), 1u);
  app.home_over = engine.docs.back().uid;
  ASSERT_TRUE(start_screen_shown(app));
  EXPECT_TRUE(frame().floating.empty());
  EXPECT_EQ(app.state.floating.size(), 1u);
  app.home_over.reset();
  EXPECT_EQ(frame().floating.size(), 1u);
}

// Nor any other view of the document under it, nor a panel showing it: the
// flyout, the second window and the icon column that opens panels wait
// too, and the dock's Properties speak as with no document (they showed
// the hidden selection live).
TEST_F(FrameLayoutTest, NoViewNorPanelOfTheHiddenDocumentShowsOverTheStartScreen) {
  app.state.language = "";
  sync_interface_language(app);
  open_document();
  app.state.openPanel = "stroke";
  app.second_window = true;
  {
    Document d = *engine.docs[0].document;
    const auto made =
        new_text_frame(d, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, "Hidden", ParaFormat{});
    ASSERT_TRUE(made.has_value());
    engine.docs[0].document = share(std::move(d));
    app.story_editor_open = true;
    app.story_editor_story = made->second;
  }
  struct Case {
    bool home;
  };
  for (const Case c : {Case{false}, Case{true}, Case{false}}) {
    SCOPED_TRACE(c.home ? "start screen" : "document");
    if (c.home)
      app.home_over = engine.docs.back().uid;
    else
      app.home_over.reset();
    test::ShownTexts texts;
    const FrameRects r = frame();
    EXPECT_EQ(r.flyout.has_value(), !c.home);
    EXPECT_EQ(r.second_window.has_value(), !c.home);
    EXPECT_EQ(r.icon_column.has_value(), !c.home);
    EXPECT_TRUE(r.dock);
    EXPECT_EQ(texts.has("No document open"), c.home);
    const ImGuiWindow* editor = ImGui::FindWindowByName("###story_editor");
    EXPECT_EQ(editor != nullptr && editor->Active, !c.home);  // the Story Editor edits the story
    EXPECT_TRUE(app.story_editor_open);
    EXPECT_EQ(app.state.openPanel, std::optional<std::string>("stroke"));
  }
}

TEST(DocumentTabs, Labels) {
  EXPECT_EQ(document_tab_label("Booklet", true, 75, true, true), "*Booklet @ 75% [Preview]");
  EXPECT_EQ(document_tab_label("Booklet", true, 75, false, true), "*Booklet @ 75%");
  EXPECT_EQ(document_tab_label("Zine", false, 149.6, true, false), "Zine @ 150%");
  EXPECT_EQ(document_tab_width(100, true), 210);
  EXPECT_EQ(document_tab_width(100, false), 150);
  EXPECT_EQ(document_tab_width(200, false), 244);
}

// Clicks in a frame of the tab strip: press in one frame, release in the
// next.
class DocumentTabsTest : public FrameLayoutTest {
 protected:
  void tabs_frame(std::optional<ImVec2> pointer, bool down) {
    ImGui::SetCurrentContext(&ctx.ctx());
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer.value_or(ImVec2(-1000, -1000));
    io.MouseDown[0] = down;
    ctx.begin_frame();
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    show_document_tabs(app);
    ctx.end_frame();
  }
  void click(ImVec2 at) {
    tabs_frame(at, false);
    tabs_frame(at, true);
    tabs_frame(at, false);
  }
};

TEST_F(DocumentTabsTest, EachTabShowsItsOwnDocumentsZoom) {
  open_document(1, "Booklet");
  open_document(1, "Zine");  // active
  const DocSlot& booklet = engine.docs[0];
  const DocSlot& zine = engine.docs[1];
  app.canvas_views[booklet.uid] = CanvasViewRecord{0, 0, 0.5, 0, true};
  app.canvas_views[zine.uid] = CanvasViewRecord{0, 0, 2.0, 0, true};
  EXPECT_DOUBLE_EQ(tab_zoom_percent(app, booklet, false), 50);
  EXPECT_DOUBLE_EQ(tab_zoom_percent(app, zine, true), 200);
  app.canvas_views.erase(booklet.uid);
  EXPECT_DOUBLE_EQ(tab_zoom_percent(app, booklet, false), 100);  // never shown yet
}

TEST_F(DocumentTabsTest, CloseClosesOnlyItsOwnDocumentAndActivationRunsAlone) {
  open_document(1, "Booklet");
  open_document(1, "Zine");  // active, 210 points wide
  // The first tab is inactive and short: 150 points; the second follows.
  click(ImVec2(150 + 18, 14));  // the second tab's ×
  ASSERT_EQ(calls_of("file.close").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("file.close")[0]), "{\"index\":1}");
  EXPECT_TRUE(calls_of("file.activate").empty());
  click(ImVec2(100, 14));  // the first tab's label
  ASSERT_EQ(calls_of("file.activate").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("file.activate")[0]), "{\"index\":0}");
  EXPECT_EQ(calls_of("file.close").size(), 1u);
}

// Over the start screen Home showed, the document's tab leads back to it
// as it was left: no command runs, so a data-merge preview stays on (it
// ended with "file.activate"); another document's tab activates that one.
TEST_F(DocumentTabsTest, ADocumentsTabLeadsBackFromTheStartScreen) {
  open_document(1, "Booklet");
  app.home_over = engine.docs[0].uid;  // as the Home button leaves it
  ASSERT_TRUE(start_screen_shown(app));
  click(ImVec2(100, 14));
  EXPECT_FALSE(start_screen_shown(app));
  EXPECT_TRUE(calls_of("file.activate").empty());
  open_document(1, "Zine");  // active
  app.home_over = engine.docs[1].uid;
  click(ImVec2(100, 14));  // Booklet's tab
  EXPECT_FALSE(start_screen_shown(app));
  ASSERT_EQ(calls_of("file.activate").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("file.activate")[0]), "{\"index\":0}");
}

// Twelve documents are wider than the strip: every one is reachable, by
// its tab or by the list at the strip's right end, and no tab reaches past
// the strip under what is drawn beside it.
TEST_F(DocumentTabsTest, TwelveDocumentsAreAllReachable) {
  std::map<std::string, ImRect> rects;
  props::install_control_rect_recorder(
      [&](std::string_view salt, ImVec2 min, ImVec2 max) { rects[std::string(salt)] = ImRect(min, max); });
  for (int i = 1; i <= 12; ++i) open_document(1, "Document " + std::to_string(i));  // the last is active
  tabs_frame(std::nullopt, false);
  const float width = ImGui::GetIO().DisplaySize.x;
  ASSERT_TRUE(rects.contains("doclist"));
  EXPECT_LE(rects["doclist"].Max.x, width);
  EXPECT_GT(rects["doclist"].Max.x, width - 10);
  std::set<std::uint64_t> reached;
  const auto activated = [&] {
    for (const json::Value& args : calls_of("file.activate")) reached.insert(args.find("index")->as_u64());
  };
  // Clicks along the strip reach the tabs in view, the active one among them.
  for (float x = 40; x < rects["doclist"].Min.x; x += 60) click(ImVec2(x, 14));
  activated();
  EXPECT_TRUE(reached.contains(11)) << "the active tab is out of view";
  EXPECT_LT(reached.size(), 12u);
  // The list names them all.
  for (std::uint64_t i = 0; i < 12; ++i) {
    click(rects["doclist"].GetCenter());
    tabs_frame(std::nullopt, false);  // a new list is measured in its first frame
    const std::string entry = "doclist" + std::to_string(i);
    ASSERT_TRUE(rects.contains(entry)) << "the list has no entry " << i;
    click(rects[entry].GetCenter());
  }
  activated();
  EXPECT_EQ(reached.size(), 12u);
  props::install_control_rect_recorder({});
}

TEST_F(FrameLayoutTest, SecondPaneStartsFromTheFirstPanesView) {
  open_document();
  const std::uint64_t uid = engine.docs[0].uid;
  const std::uint64_t second = uid | (std::uint64_t{1} << 63);
  // Never shown: the default view.
  ensure_second_pane_view(app);
  EXPECT_EQ(app.canvas_views.at(second), CanvasViewRecord{});
  app.canvas_views.clear();
  app.canvas_views[uid] = CanvasViewRecord{12, 34, 1.5, 0, true};
  ensure_second_pane_view(app);
  const CanvasViewRecord& v = app.canvas_views.at(second);
  EXPECT_EQ(v.zoom, 1.5);
  EXPECT_EQ(v.x, 12);
  EXPECT_EQ(v.y, 34);
  // An existing view is left alone.
  app.canvas_views[uid].zoom = 3;
  ensure_second_pane_view(app);
  EXPECT_EQ(app.canvas_views.at(second).zoom, 1.5);
}

TEST_F(FrameLayoutTest, APanelWithoutABodySaysSoAndShowsNoOtherPanelsBody) {
  sync_interface_language(app);
  std::vector<std::string> shown;
  ui::install_text_hook([&](std::string_view text) {
    shown.emplace_back(text);
    return std::nullopt;
  });
  auto body_of = [&](std::string_view id) {
    shown.clear();
    ImGui::SetCurrentContext(&ctx.ctx());
    ImGui::NewFrame();
    ImGui::Begin("panel");
    show_panel_body(app, id);
    ImGui::End();
    ImGui::Render();
    std::string all;
    for (const std::string& t : shown) all += t + "\n";
    return all;
  };
  app.state.dockTab = "pages";
  shown.clear();
  ImGui::SetCurrentContext(&ctx.ctx());
  ImGui::NewFrame();
  ImGui::Begin("tab");
  show_dock_tab_body(app);
  ImGui::End();
  ImGui::Render();
  EXPECT_EQ(shown, std::vector<std::string>{"No document open"});  // the Pages tab without a document
  open_document();
  // Every panel of the dock has its body now; an id no panel answers to stands for one that has none.
  EXPECT_EQ(body_of("noSuchPanel"), "This panel is not available in this version yet\n");
  ui::install_text_hook({});
}

}  // namespace
}  // namespace pm::frame
