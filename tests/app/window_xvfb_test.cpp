// The program's window under Xvfb with real X input sent by xdotool: the
// pointer's hover reaches the interface without a click (a dock icon shows
// its name), and on a French AZERTY layout the letter shortcuts follow the
// keys' symbols (the key labelled Z undoes, Ctrl+A selects all the text,
// Ctrl+W never comes from another key), the window manager's close button
// asks before a changed document goes, the window opens where it was left,
// and New Document, Preferences, a style row, the canvas menu, a dropped text
// file and the spelling check answer the pointer and keys. Skipped without
// Xvfb, xdotool or setxkbmap.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/x11_clipboard.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine/tool_bridge.h"
#include "support/classic_pdf.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/view_transform.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/i18n/translate.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/shortcut_texts.h"
#include "ui/xvfb_server.h"

// Last: its macros (None, Status, Bool) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pm::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::have_program;
using test::run_output;

class WindowUnderXvfb : public ::testing::Test {
 protected:
  // Starts Xvfb with the keyboard layout, then (after `before_window`, say
  // another program taking the clipboard) the window and the application.
  void start(const std::string& layout, const std::function<void()>& before_window = {}) {
    if (!have_program("Xvfb") || !have_program("xdotool") || !have_program("setxkbmap"))
      GTEST_SKIP() << "Xvfb, xdotool or setxkbmap is not installed";
    // -noreset: without it the server resets to the US keymap as soon as
    // setxkbmap, its only client then, disconnects (the server's default).
    xvfb_ = std::make_unique<test::XvfbServer>("1440x900x24");
    if (!xvfb_->ready()) GTEST_SKIP() << xvfb_->failure();
    display_ = xvfb_->display();
    ASSERT_EQ(std::system(("setxkbmap -display " + display_ + " " + layout).c_str()), 0);
    if (before_window) before_window();
    dir_ = fs::temp_directory_path() / ("kestrova-window-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    display_env_.emplace(display_);
    ::setenv("APPDATA", dir_.c_str(), 1);
    ::setenv("PRESSMERE_NO_PREFS", "1", 1);
    ::setenv("PRESSMERE_SYNC_RENDER", "1", 1);
    WindowOptions options;
    options.video_driver = "x11";
    options.title = "pm-window-xvfb";
    options.place = place_;
    auto w = AppWindow::open(options);
    if (!w) GTEST_SKIP() << "no window under Xvfb: " << w.error().message;
    window_ = std::move(*w);
    std::ostringstream err;
    app_ = Application::create(LaunchSettings{}, *window_, err);
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects_[std::string(salt)] = ImRect(min, max);
    });
    frames(10);
    window_id_ = run_output("DISPLAY=" + display_ + " xdotool search --name pm-window-xvfb | head -1");
    ASSERT_FALSE(window_id_.empty());
    const std::string geometry =
        run_output("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + window_id_);
    if (auto at = geometry.find("X="); at != std::string::npos) wx_ = std::atoi(geometry.c_str() + at + 2);
    if (auto at = geometry.find("Y="); at != std::string::npos) wy_ = std::atoi(geometry.c_str() + at + 2);
  }
  void TearDown() override {
    props::install_control_rect_recorder({});
    rects_.clear();
    app_.reset();
    window_.reset();
    xvfb_.reset();
    display_env_.reset();
    ::unsetenv("APPDATA");
    ::unsetenv("PRESSMERE_NO_PREFS");
    ::unsetenv("PRESSMERE_SYNC_RENDER");
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  int x(const std::string& args) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str());
  }
  // Frames as the program runs them, each waiting for input at most 15 ms.
  void frames(int n) {
    static constexpr float kClear[4] = {0, 0, 0, 1};
    for (int i = 0; i < n; ++i) {
      window_->repaint_after(15ms);
      app_->prepare_frame();
      FrameInput input;
      if (!window_->begin_frame(input, [&] { return app_->filter_raw_input(); })) {
        running_ = false;
        return;
      }
      app_->run_frame_step(input);
      app_->show_frame();
      window_->end_frame(kClear);
    }
  }
  void move_to(float px, float py) {
    ASSERT_EQ(x("mousemove " + std::to_string(wx_ + int(std::lround(px))) + " " +
                std::to_string(wy_ + int(std::lround(py)))),
              0);
  }
  void key(const std::string& keys) {
    ASSERT_EQ(x("key " + keys), 0) << keys;
    frames(8);
  }
  void focus() {
    ASSERT_EQ(x("windowfocus --sync " + window_id_), 0);
    frames(5);
  }
  Engine& engine() { return app_->engine(); }
  DocSlot& slot() { return engine().docs.at(*engine().active); }
  json::Value run(std::string_view id, std::string_view args) {
    auto parsed = json::parse(args);
    CommandResult r = run_ui_command(app_->ui(), id, parsed ? *parsed : json::Value(json::Object{}));
    EXPECT_TRUE(r.has_value()) << id;
    return r ? *r : json::Value();
  }
  static bool tooltip_shown() {
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip != nullptr && tip->Active;
  }

  std::string display_, window_id_;
  std::unique_ptr<test::XvfbServer> xvfb_;
  fs::path dir_;
  std::optional<test::ScopedDisplay> display_env_;
  std::unique_ptr<AppWindow> window_;
  std::unique_ptr<Application> app_;
  // A real click (or `count` clicks 0.1 s apart) of `button` at a point of
  // the window.
  void click_at(ImVec2 p, int button = 1, int count = 1) {
    move_to(p.x, p.y);
    frames(4);
    ASSERT_EQ(x("click --repeat " + std::to_string(count) + " --delay 100 " + std::to_string(button)), 0);
    frames(8);
  }
  // The centre of a control the interface reported this frame.
  ImVec2 control(const std::string& salt) {
    rects_.clear();
    frames(3);
    EXPECT_TRUE(rects_.count(salt)) << salt;
    return rects_.count(salt) ? rects_[salt].GetCenter() : ImVec2(-1, -1);
  }
  // Replaces a field's text as a hand does: a click into it, Ctrl held
  // while A selects all, then the keys.
  void type_into(const std::string& field, const std::string& text) {
    click_at(control(field));
    ASSERT_EQ(x("keydown ctrl"), 0);
    frames(3);
    ASSERT_EQ(x("key a"), 0);
    frames(3);
    ASSERT_EQ(x("keyup ctrl"), 0);
    ASSERT_EQ(x("type --delay 40 '" + text + "'"), 0);
    frames(8);
  }
  std::map<std::string, ImRect> rects_;   // the controls of the last frames
  std::optional<ui::WindowPlace> place_;  // where the window opens
  int wx_ = 0, wy_ = 0;
  bool running_ = true;  // false once the window's frame loop has ended
};

TEST_F(WindowUnderXvfb, HoverOverADockIconShowsItsNameWithoutAClick) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("file.new", "{}");
  frames(10);
  ASSERT_TRUE(app_->last_frame_rects.icon_column.has_value());
  const frame::FrameRect icons = *app_->last_frame_rects.icon_column;
  ASSERT_GT(icons.width(), 0.0f);
  // Over the page first: no tooltip.
  move_to((icons.x0 - 300), icons.y0 + 200);
  frames(6);
  EXPECT_FALSE(tooltip_shown());
  bool shown = false;
  float y = icons.y0 + 8;
  for (; y < icons.y0 + 160 && !shown; y += 5) {
    move_to((icons.x0 + icons.x1) / 2, y);
    frames(4);
    shown = tooltip_shown();
  }
  EXPECT_TRUE(shown) << "no tooltip along the dock's icon column";
  // The pointer is where X put it, and no button was ever pressed.
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  EXPECT_NEAR(pointer.x, (icons.x0 + icons.x1) / 2, 1.5f);
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
  // Leaving the icon takes the name away again.
  move_to((icons.x0 - 300), icons.y0 + 200);
  frames(6);
  EXPECT_FALSE(tooltip_shown());
}

TEST_F(WindowUnderXvfb, TheWindowOpensWithinTheScreenWithRoomForAFrame) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  frames(3);
  // The screen is 1440 x 900: a window of that size would put its status
  // bar under a title bar's height off the bottom.
  const auto [w, h] = window_->toolkit_window().inner_size();
  EXPECT_LE(w, 1440.0f);
  EXPECT_LE(h, 900.0f - 48);
  EXPECT_GE(h, 560.0f);
}

// Xvfb has no window manager: the frame's corner is the window's own.
TEST_F(WindowUnderXvfb, TheWindowOpensWhereItWasLeftWhenThatIsOnTheScreen) {
  struct Case {
    ui::WindowPlace last;
    int x, y, width, height;  // -1: centred by the program
  };
  const Case cases[] = {
      {{100, 80, 1000, 700, false}, 100, 80, 1000, 700},
      // On a screen that has gone (or shrunk): as at a first start.
      {{3000, 2000, 1000, 700, false}, -1, -1, 1428, 852},
      // Larger than the screen now: within its work area, with room for a
      // frame.
      {{0, 0, 3000, 2000, false}, 0, 0, 1428, 852},
  };
  for (const Case& c : cases) {
    place_ = c.last;
    start("us");
    if (IsSkipped() || HasFatalFailure()) return;
    frames(3);
    const std::optional<ui::WindowPlace> now = window_->toolkit_window().place();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->width, c.width);
    EXPECT_EQ(now->height, c.height);
    if (c.x >= 0) {
      EXPECT_EQ(now->x, c.x);
      EXPECT_EQ(now->y, c.y);
    } else {
      EXPECT_GE(now->x, 0);
      EXPECT_LE(now->x + now->width, 1440);
      EXPECT_LE(now->y + now->height, 900);
    }
    TearDown();
    dir_.clear();
  }
}

// New Document, Preferences, a style row and the canvas's menu, each with
// the pointer and keys alone, and a text file dropped on the window.
TEST_F(WindowUnderXvfb, DialogsStylesAndMenusTakeRealInput) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  focus();
  UiApp& ui = app_->ui();
  // Ctrl+N: "20" in the millimetre top margin is 20 mm, and the primary
  // text frame is on the parent page.
  key("ctrl+n");
  ASSERT_TRUE(ui.open_dialog && ui.open_dialog->dialog == "newDocument");
  type_into("##field.marginTop", "20");
  type_into("##field.pages", "6");
  click_at(control("##check.facingPages"));
  click_at(control("##check.primaryTextFrame"));
  key("Return");
  ASSERT_FALSE(ui.open_dialog) << ui.status_message;
  ASSERT_EQ(engine().docs.size(), 1u) << ui.status_message;
  {
    const Document& doc = *slot().document;
    EXPECT_NEAR(doc.spreads.at(0)->pages.at(0).margins.top, 20 * 72 / 25.4, 1e-9);
    ASSERT_FALSE(doc.parents.empty());
    bool parent_frame = false;
    for (const Shared<Item>& item : doc.parents.front()->items)
      parent_frame = parent_frame || std::holds_alternative<TextFrame>(item->content);
    EXPECT_TRUE(parent_frame);
    EXPECT_TRUE(doc.settings.primaryStory);
  }
  // A typo in a margin is refused with its reason; the text stays.
  key("ctrl+n");
  type_into("##field.marginBottom", "15 mm20");
  key("Return");
  ASSERT_TRUE(ui.open_dialog);
  // The interface starts in French.
  EXPECT_EQ(dialog_field_text(ui.open_dialog->values, "status"),
            "Bas : saisissez une longueur, par exemple 15 mm");
  EXPECT_EQ(dialog_field_text(ui.open_dialog->values, "marginBottom"), "15 mm20");
  EXPECT_EQ(engine().docs.size(), 1u);
  key("Escape");
  ASSERT_FALSE(ui.open_dialog);

  // Ctrl+K, then OK, in a millimetre and an inch document: no length moves.
  for (const char* unit : {"millimeters", "inches"}) {
    run("document.preferences",
        std::string(R"({"horizontalUnits": ")") + unit +
            R"(", "baselineGrid": {"start": 13.5, "increment": 12}, "grid": {"horizontal": 12, "vertical": 13.5},
               "pasteboard": [13.5, 33.333333333333336], "keyboardIncrement": 0.30000000000000004})");
    const DocSettings before = slot().document->settings;
    key("ctrl+k");
    ASSERT_TRUE(ui.open_dialog && ui.open_dialog->dialog == "preferences") << unit;
    key("Return");
    ASSERT_FALSE(ui.open_dialog) << unit;
    EXPECT_TRUE(slot().document->settings == before) << unit;
  }

  // A double click on a paragraph style row opens its options.
  ui.state.openPanel = "paragraphStyles";
  click_at(control("style:[Basic Paragraph]"), 1, 2);
  ASSERT_TRUE(ui.open_dialog);
  EXPECT_EQ(ui.open_dialog->dialog, "paragraphStyleOptions");
  key("Escape");
  ui.state.openPanel.reset();
  frames(4);

  // A right click on a frame selects it and opens the menu with the Object
  // entries below the clipboard's.
  const json::Value made = run("frame.create", R"({"rect": [200, 200, 300, 260]})");
  run("edit.deselectAll", "{}");
  frames(5);
  ASSERT_TRUE(ui.canvas_rect);
  const CanvasViewRecord* view = canvas::active_canvas_view(ui);
  ASSERT_NE(view, nullptr);
  const ViewTransform t = canvas::view_transform_for(*view, *ui.canvas_rect);
  // The screen point of layout point (250, 230) on the first spread, from
  // two screen points (the view has no turn).
  const Point a = screen_to_document(t, 100, 100), b = screen_to_document(t, 300, 300);
  const double sx = 200 / (b.x - a.x), sy = 200 / (b.y - a.y);
  const ImVec2 on_frame(float(100 + (250 - a.x) * sx), float(100 + (230 - a.y) * sy));
  click_at(on_frame, 3);
  ASSERT_EQ(slot().selection.items.size(), 1u);
  EXPECT_EQ(slot().selection.items[0], made.find("id")->as_u64());
  ImGuiContext& g = window_->context();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_NE(menu, nullptr);
  EXPECT_GT(menu->Size.y, 150.0f) << "only the clipboard's entries";
  // Escape closes the menu and only the menu; a second one reaches the tool.
  key("Escape");
  EXPECT_TRUE(g.OpenPopupStack.empty());
  EXPECT_EQ(slot().selection.items.size(), 1u);
  key("Escape");
  EXPECT_TRUE(slot().selection.items.empty());

  // Spread 2–3 chosen in the Pages tab, then a .txt dropped on the window:
  // the text goes to page 2 (into its margin box, as the toolkit test of
  // placing measures) and the status line says so.
  ui.state.dockTab = "pages";
  click_at(control("page1"));
  const fs::path text = dir_ / "story.txt";
  std::ofstream(text) << "Une courte histoire plac\u00e9e depuis un fichier.\n";
  FrameInput input;
  input.dropped = {text.string()};
  app_->run_frame_step(input);
  frames(4);
  EXPECT_NE(ui.status_message.find("page 2"), std::string::npos) << ui.status_message;
  std::size_t frames_on_spread = 0;
  for (const Shared<Item>& item : slot().document->spreads.at(1)->items)
    frames_on_spread += std::holds_alternative<TextFrame>(item->content);
  EXPECT_EQ(frames_on_spread, 1u);

  // Edit › Spelling › Check Spelling… on a frame with typos: OK in its form
  // names the misspelled words in the status line. The document was made in
  // the French interface, so its text is checked as French.
  const json::Value typos = run("frame.create", R"({"rect": [100, 400, 400, 460], "content": "text",
    "text": "Le renard brwon saute jumsp par-dessus le chien."})");
  run("selection.set", "{\"ids\": [" + std::to_string(typos.find("id")->as_u64()) + "]}");
  activate_menu_entry(ui, "spelling.check", json::Value());
  ASSERT_TRUE(ui.open_dialog);
  key("Return");
  EXPECT_NE(ui.status_message.find("brwon"), std::string::npos) << ui.status_message;
  EXPECT_NE(ui.status_message.find("jumsp"), std::string::npos) << ui.status_message;
}

// Typing in a story with the Type tool: Escape closes the paragraph style
// list opened from the Properties panel and leaves the caret in the text;
// after that, and after a click on a panel button, the keys go on into the
// story.
TEST_F(WindowUnderXvfb, APanelsPopupAndButtonsLeaveTheTypingInTheStory) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("file.new", "{}");
  const json::Value made =
      run("frame.create", R"({"rect": [200, 200, 400, 260], "content": "text", "text": "Hello"})");
  run("tool.select", R"({"tool": "type"})");
  run("edit.deselectAll", "{}");
  frames(5);
  focus();
  ASSERT_TRUE(app_->ui().canvas_rect);
  const CanvasViewRecord* view = canvas::active_canvas_view(app_->ui());
  ASSERT_NE(view, nullptr);
  const ViewTransform t = canvas::view_transform_for(*view, *app_->ui().canvas_rect);
  const Point a = screen_to_document(t, 100, 100), b = screen_to_document(t, 300, 300);
  const double sx = 200 / (b.x - a.x), sy = 200 / (b.y - a.y);
  click_at(ImVec2(float(100 + (390 - a.x) * sx), float(100 + (210 - a.y) * sy)));
  ASSERT_TRUE(slot().selection.text.has_value());
  const Id story = slot().selection.text->ref.story;
  const auto text = [&] { return slot().document->stories.at(story)->text; };
  key("x");
  ASSERT_EQ(text(), "Hellox");

  ImGuiContext& g = window_->context();
  click_at(control("text_style_box"));
  ASSERT_FALSE(g.OpenPopupStack.empty()) << "the style list did not open";
  key("Escape");
  EXPECT_TRUE(g.OpenPopupStack.empty()) << "Escape left the style list open";
  ASSERT_TRUE(slot().selection.text.has_value()) << "Escape reached the text instead";
  EXPECT_EQ(current_tool(engine()).id(), "type");
  key("y");
  EXPECT_EQ(text(), "Helloxy");

  click_at(control("palign-center"));
  key("z");
  EXPECT_EQ(text(), "Helloxyz") << "the panel kept the keys after its button";

  // Ctrl+= and Ctrl+- zoom and type nothing into the story.
  const auto zoom = [&] { return canvas::active_canvas_view(app_->ui())->zoom; };
  const double before = zoom();
  key("ctrl+equal");
  EXPECT_GT(zoom(), before * 1.2);
  key("ctrl+minus");
  EXPECT_NEAR(zoom(), before, before * 1e-6);
  EXPECT_EQ(text(), "Helloxyz");
  (void)made;
}

TEST_F(WindowUnderXvfb, FrenchLayoutShortcutsFollowTheKeysSymbols) {
  start("fr");
  if (IsSkipped() || HasFatalFailure()) return;
  if (run_output("setxkbmap -display " + display_ + " -query | grep layout").find("fr") == std::string::npos)
    GTEST_SKIP() << "the French layout could not be set";
  run("file.new", "{}");
  const json::Value made = run("frame.create", R"({"rect": [100, 100, 200, 150]})");
  run("transform.move", R"({"dx": 30, "dy": 20})");
  frames(5);
  focus();
  const std::size_t undo_steps = slot().undo.size();
  ASSERT_GE(undo_steps, 1u);
  // The key labelled Z: Ctrl+Z undoes the move, the document stays open.
  key("ctrl+z");
  ASSERT_EQ(engine().docs.size(), 1u) << "Ctrl+Z closed the document";
  EXPECT_EQ(slot().undo.size(), undo_steps - 1);

  // In text, Ctrl+A selects the whole story.
  const json::Value text =
      run("frame.create",
          R"({"rect": [100, 300, 300, 360], "content": "text", "text": "Bonjour tout le monde"})");
  const json::Value* id = text.find("id");
  ASSERT_TRUE(id != nullptr && id->is_number());
  json::Object place;
  place.emplace("frame", *id);
  place.emplace("point", json::Value(json::Array{json::Value(120.0), json::Value(310.0)}));
  ASSERT_TRUE(run_ui_command(app_->ui(), "text.placeCaret", json::Value(std::move(place))).has_value());
  run("tool.select", R"({"tool": "type"})");
  frames(5);
  ASSERT_TRUE(slot().selection.text.has_value());
  ASSERT_TRUE(slot().selection.text->is_caret());
  key("ctrl+a");
  ASSERT_TRUE(slot().selection.text.has_value());
  EXPECT_EQ(slot().selection.text->start(), 0u);
  EXPECT_EQ(slot().selection.text->end(), std::string("Bonjour tout le monde").size());
  EXPECT_EQ(engine().docs.size(), 1u);

  // The key marked "-" (the US 6 place) with Ctrl zooms out, "=" zooms in;
  // neither types. AltGr's characters still type.
  key("End");
  const Id story = slot().selection.text->ref.story;
  const auto story_text = [&] { return slot().document->stories.at(story)->text; };
  const auto zoom = [&] { return canvas::active_canvas_view(app_->ui())->zoom; };
  const double before = zoom();
  key("ctrl+minus");
  EXPECT_LT(zoom(), before * 0.8) << "Ctrl with the key marked - did not zoom out";
  key("ctrl+equal");
  EXPECT_NEAR(zoom(), before, before * 1e-6);
  ASSERT_EQ(x("type --delay 60 '@#{'"), 0);
  frames(8);
  EXPECT_EQ(story_text(), "Bonjour tout le monde@#{");
  (void)made;
}

// The bleed dialog only reads a printer's PDF when it is picked: Cancel
// leaves the document as it was, OK applies the template with the bleed and
// one Ctrl+Z takes all of it back. Ticking the import dialog's table box
// leaves its OK button where it was.
TEST_F(WindowUnderXvfb, TheBleedAndImportDialogsWaitForOkAndKeepTheirButtons) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("file.new", "{}");
  frames(5);
  focus();
  UiApp& ui = app_->ui();
  const fs::path pdf = dir_ / "a5 printer.pdf";
  const auto pt = [](double mm) { return std::to_string(mm * 72 / 25.4); };
  std::ofstream(pdf, std::ios::binary)
      << test::classic_pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                            "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + pt(154) + " " + pt(216) +
                                "]/TrimBox[" + pt(3) + " " + pt(3) + " " + pt(151) + " " + pt(213) + "]>>"});
  ui.services.start_pick_file = nullptr;
  ui.services.pick_file = [&](std::string_view) { return std::optional<std::string>(pdf.string()); };
  const Shared<Document> start = slot().document;
  const std::size_t steps = slot().undo.size();
  for (const char* answer : {"##dialog_cancel", "##dialog_ok"}) {
    activate_menu_entry(ui, "app.bleedDialog", json::Value());
    frames(4);
    ASSERT_TRUE(ui.open_dialog && ui.open_dialog->dialog == "kvBleed");
    click_at(control("printer_template_import"));
    EXPECT_EQ(dialog_field_text(ui.open_dialog->values, "trimWidth"), "148");
    EXPECT_TRUE(same(slot().document, start)) << "picking the PDF changed the document";
    click_at(control(answer));
  }
  EXPECT_EQ(slot().document->settings.pageWidth, 148 * 72 / 25.4);
  EXPECT_EQ(slot().undo.size(), steps + 1);
  if (ui.open_dialog) key("Escape");  // the bleed report
  key("ctrl+z");
  EXPECT_EQ(slot().document->settings.pageWidth, start->settings.pageWidth);
  EXPECT_EQ(slot().document->settings.pageHeight, start->settings.pageHeight);
  EXPECT_EQ(slot().document->layers.size(), start->layers.size());

  open_import_images_dialog(ui, {(dir_ / "a.png").string(), (dir_ / "b.png").string()}, "");
  frames(6);
  const ImVec2 ok = control("##dialog_ok");
  click_at(control("##check.imageToc"));
  EXPECT_EQ(json::to_compact(*ui.open_dialog->values.find("imageToc")), "true");
  const ImVec2 after = control("##dialog_ok");
  EXPECT_EQ(after.x, ok.x);
  EXPECT_EQ(after.y, ok.y) << "the OK button moved";
  key("Escape");
}

// A wheel turn over the data-merge panel scrolls it and leaves the preview
// record alone; a zine made from its template opens on its first page.
TEST_F(WindowUnderXvfb, AWheelOverTheMergePanelKeepsTheRecordAndATemplateOpensOnPageOne) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("kestrova.newFromTemplate", R"({"template": "zine"})");
  frames(10);
  {
    const CanvasViewRecord* view = canvas::active_canvas_view(app_->ui());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(app_->ui().canvas_rect);
    const ViewTransform t = canvas::view_transform_for(*view, *app_->ui().canvas_rect);
    const ScreenRect& r = *app_->ui().canvas_rect;
    const Point centre = screen_to_document(t, float(r.x + r.width / 2), float(r.y + r.height / 2));
    const Document& doc = *slot().document;
    // Layout y grows spread by spread: the centre is on the first one.
    ASSERT_GE(doc.spreads.size(), 2u);
    EXPECT_LT(centre.y, doc.spreads[0]->pages[0].height) << "the zine opened past its first spread";
  }
  const fs::path csv = dir_ / "rows.csv";
  {
    std::ofstream out(csv);
    out << "name,n\n";
    for (int i = 1; i <= 40; ++i) out << "row" << i << "," << i << "\n";
  }
  json::Object source;
  source.emplace("path", json::Value(csv.string()));
  run("data.source.select", json::to_compact(json::Value(std::move(source))));
  run("data.preview", R"({"record": 3})");
  app_->ui().state.openPanel = "dataMerge";
  frames(10);
  focus();
  // The pointer over the record field: the turn scrolls the panel (the
  // field moves up) and the record stays.
  const ImVec2 field = control("dm_record");
  move_to(field.x, field.y);
  frames(3);
  ASSERT_EQ(x("click 5"), 0);
  frames(8);
  EXPECT_LT(control("dm_record").y, field.y) << "the panel did not scroll";
  EXPECT_EQ(slot().preview_record, std::optional<std::uint32_t>(3));
}

// What a window manager sends when its close button is clicked: the
// WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
bool send_window_manager_close(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(x, window, False, NoEventMask, &e);
  XFlush(x);
  XCloseDisplay(x);
  return sent != 0;
}

TEST_F(WindowUnderXvfb, TheWindowManagersCloseButtonAsksFirstAndCancelKeepsTheChange) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("file.new", "{}");
  run("frame.create", R"({"rect": [100, 100, 200, 150]})");
  frames(5);
  focus();
  ASSERT_TRUE(slot().unsaved());
  const std::uint64_t revision = slot().revision;
  ASSERT_TRUE(send_window_manager_close(display_, std::stoul(window_id_)));
  frames(10);
  ASSERT_TRUE(app_->ui().close_prompt.has_value()) << "the close button closed without asking";
  EXPECT_TRUE(running_);
  // Escape is the question's Cancel: everything stays.
  key("Escape");
  EXPECT_FALSE(app_->ui().close_prompt.has_value());
  EXPECT_TRUE(running_);
  ASSERT_EQ(engine().docs.size(), 1u);
  EXPECT_EQ(slot().revision, revision);
  EXPECT_TRUE(slot().unsaved());
}

// How an owner of the clipboard fails: it announces a text in pieces under
// every form and sends none, or it answers nothing at all, not even what
// it offers.
enum class Stall { No, Pieces, Silent };

// Another program holding the clipboard: an X client of its own that owns
// CLIPBOARD and answers with the text under the target names it offers
// (UTF8_STRING unless told), or offers only a PNG picture. `refuse`: it
// offers those names but gives nothing under any of them. `hold`: how long
// it takes over each answer, as a busy program does.
class ForeignClipboardOwner {
 public:
  ForeignClipboardOwner(const std::string& display, std::optional<std::string> text,
                        std::vector<std::string> offered = {"UTF8_STRING"}, bool refuse = false,
                        std::size_t piece = 0, Stall stall = Stall::No,
                        std::chrono::milliseconds hold = std::chrono::milliseconds(0))
      : text_(std::move(text)),
        offered_(std::move(offered)),
        refuse_(refuse),
        piece_(piece),
        stall_(stall),
        hold_(hold) {
    thread_ = std::thread([this, display] { serve(display); });
    for (int i = 0; i < 200 && !owned_; ++i) std::this_thread::sleep_for(5ms);
  }
  ~ForeignClipboardOwner() {
    stop_ = true;
    thread_.join();
  }
  bool owned() const { return owned_; }
  // Whether its window still owns the clipboard, asked of the server.
  bool still_owns(const std::string& display) const {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const bool owns = XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False)) == window_;
    XCloseDisplay(x);
    return owns;
  }

 private:
  void serve(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return;
    const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    const Atom targets = XInternAtom(x, "TARGETS", False);
    std::vector<Atom> offered{targets};
    if (text_)
      for (const std::string& name : offered_) offered.push_back(XInternAtom(x, name.c_str(), False));
    else
      offered.push_back(XInternAtom(x, "image/png", False));
    XSetSelectionOwner(x, clipboard, w, CurrentTime);
    XSync(x, False);
    window_ = w;
    owned_ = XGetSelectionOwner(x, clipboard) == w;
    while (!stop_) {
      while (XPending(x) > 0) {
        XEvent e;
        XNextEvent(x, &e);
        // A text sent in pieces: each deletion of the property asks for the
        // next, and an empty piece ends it.
        if (e.type == PropertyNotify && sending_ && e.xproperty.window == sending_->requestor &&
            e.xproperty.atom == sending_->property && e.xproperty.state == PropertyDelete) {
          const std::size_t n = std::min(piece_, text_->size() - sending_->at);
          XChangeProperty(x, sending_->requestor, sending_->property, sending_->type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text_->data() + sending_->at), int(n));
          sending_->at += n;
          if (n == 0) sending_.reset();
          XFlush(x);
          continue;
        }
        if (e.type != SelectionRequest || stall_ == Stall::Silent) continue;
        std::this_thread::sleep_for(hold_);
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = 0;
        const Atom property = r.property != 0 ? r.property : r.target;
        if (r.target == targets) {
          XChangeProperty(x, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
          reply.xselection.property = property;
        } else if (stall_ == Stall::Pieces) {
          // Announced in pieces, and then nothing.
          const long size = long(text_ ? text_->size() : 1);
          XChangeProperty(x, r.requestor, property, XInternAtom(x, "INCR", False), 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          reply.xselection.property = property;
        } else if (text_ && !refuse_ && piece_ > 0 &&
                   std::find(offered.begin() + 1, offered.end(), r.target) != offered.end()) {
          XSelectInput(x, r.requestor, PropertyChangeMask);
          const long size = long(text_->size());
          XChangeProperty(x, r.requestor, property, XInternAtom(x, "INCR", False), 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          sending_ = Sending{r.requestor, property, r.target, 0};
          reply.xselection.property = property;
        } else if (text_ && !refuse_ &&
                   std::find(offered.begin() + 1, offered.end(), r.target) != offered.end()) {
          XChangeProperty(x, r.requestor, property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text_->data()), int(text_->size()));
          reply.xselection.property = property;
        }
        XSendEvent(x, r.requestor, False, NoEventMask, &reply);
        XFlush(x);
      }
      std::this_thread::sleep_for(2ms);
    }
    XDestroyWindow(x, w);
    XCloseDisplay(x);
  }

  std::optional<std::string> text_;
  std::vector<std::string> offered_;
  bool refuse_ = false;
  std::size_t piece_ = 0;  // 0: the whole text at once
  Stall stall_ = Stall::No;
  std::chrono::milliseconds hold_;
  std::atomic<Window> window_{0};
  struct Sending {
    Window requestor;
    Atom property, type;
    std::size_t at;
  };
  std::optional<Sending> sending_;
  std::thread thread_;
  std::atomic<bool> owned_{false};
  std::atomic<bool> stop_{false};
};

class ClipboardUnderXvfb : public WindowUnderXvfb {
 protected:
  // A story "Bonjour" with the Type tool's caret at its end; its id.
  Id caret_in_a_story() {
    run("file.new", "{}");
    const json::Value made =
        run("frame.create", R"({"rect": [100, 300, 300, 360], "content": "text", "text": "Bonjour"})");
    const json::Value* id = made.find("id");
    EXPECT_TRUE(id != nullptr && id->is_number());
    if (!id || !id->is_number()) return 0;
    json::Object place;
    place.emplace("frame", *id);
    place.emplace("point", json::Value(json::Array{json::Value(120.0), json::Value(310.0)}));
    EXPECT_TRUE(run_ui_command(app_->ui(), "text.placeCaret", json::Value(std::move(place))).has_value());
    run("tool.select", R"({"tool": "type"})");
    frames(5);
    focus();
    key("End");
    return slot().selection.text ? slot().selection.text->ref.story : 0;
  }
  std::string story_text(Id story) { return slot().document->stories.at(story)->text; }
  // Ctrl+C, Ctrl+X and Ctrl+V on the text, with real keys.
  void cut_copy_and_paste_with_the_keys() {
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    key("ctrl+a");
    key("ctrl+c");
    key("End");
    key("ctrl+v");
    EXPECT_EQ(story_text(story), "BonjourBonjour") << app_->ui().status_message;
    key("ctrl+a");
    key("ctrl+x");
    EXPECT_EQ(story_text(story), "");
    key("ctrl+v");
    EXPECT_EQ(story_text(story), "BonjourBonjour") << app_->ui().status_message;
  }

  // Text copied, then a frame cut: Ctrl+V with nothing selected gives the
  // frame back, not the text; Ctrl+Alt+Shift+V at the Type tool's caret
  // pastes there as the menu entry does; text pasted with the Selection tool
  // lands at the view's centre, as large as its text.
  void paste_gives_what_was_cut_last_with_the_keys() {
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    key("ctrl+a");
    key("ctrl+c");
    const Id frame = run("frame.create", R"({"rect": [300, 100, 400, 150]})").find("id")->as_u64();
    run("tool.select", R"({"tool": "selection"})");
    run("selection.set", "{\"ids\": [" + std::to_string(frame) + "]}");
    frames(3);
    const auto items = [&] { return slot().document->spreads.front()->items.size(); };
    const std::size_t before = items();
    key("ctrl+x");
    ASSERT_EQ(items(), before - 1);
    key("ctrl+shift+a");
    key("ctrl+v");
    ASSERT_EQ(items(), before) << app_->ui().status_message;
    ASSERT_EQ(slot().selection.items.size(), 1u);
    const Shared<Item> pasted = item_by_id(*slot().document, slot().selection.items.front());
    ASSERT_TRUE(pasted != nullptr);
    EXPECT_FALSE(std::holds_alternative<TextFrame>(pasted->content)) << "the old text came instead";

    json::Object place;
    place.emplace("frame", slot().document->stories.at(story)->frames.front());
    place.emplace("point", json::Value(json::Array{json::Value(120.0), json::Value(310.0)}));
    ASSERT_TRUE(run_ui_command(app_->ui(), "text.placeCaret", json::Value(std::move(place))).has_value());
    run("tool.select", R"({"tool": "type"})");
    frames(3);
    key("End");
    key("ctrl+a");
    key("ctrl+c");
    key("End");
    key("ctrl+alt+shift+v");
    EXPECT_EQ(story_text(story), "BonjourBonjour") << app_->ui().status_message;

    key("Escape");
    key("ctrl+shift+a");
    ASSERT_EQ(engine().tool->id(), "selection");
    key("ctrl+v");
    ASSERT_EQ(items(), before + 1) << app_->ui().status_message;
    const Shared<Item> made = item_by_id(*slot().document, slot().selection.items.front());
    ASSERT_TRUE(made && std::holds_alternative<TextFrame>(made->content));
    const Rect box = item_bounds(*made);
    const Rect margins = page_margin_box(slot().document->spreads.front()->pages.front());
    EXPECT_LT(box.x1 - box.x0, (margins.x1 - margins.x0) / 2) << "as large as the margins";
    EXPECT_LT(box.y1 - box.y0, 60.0);
  }
};

TEST_F(ClipboardUnderXvfb, PasteGivesWhatWasCutLastOnAUsKeyboard) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  paste_gives_what_was_cut_last_with_the_keys();
}

TEST_F(ClipboardUnderXvfb, PasteGivesWhatWasCutLastOnAFrenchKeyboard) {
  start("fr");
  if (IsSkipped() || HasFatalFailure()) return;
  if (run_output("setxkbmap -display " + display_ + " -query | grep layout").find("fr") == std::string::npos)
    GTEST_SKIP() << "the French layout could not be set";
  paste_gives_what_was_cut_last_with_the_keys();
}

TEST_F(ClipboardUnderXvfb, CutCopyAndPasteInAStoryTakeTheKeysOnAUsKeyboard) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  cut_copy_and_paste_with_the_keys();
}

TEST_F(ClipboardUnderXvfb, CutCopyAndPasteInAStoryTakeTheKeysOnAFrenchKeyboard) {
  start("fr");
  if (IsSkipped() || HasFatalFailure()) return;
  if (run_output("setxkbmap -display " + display_ + " -query | grep layout").find("fr") == std::string::npos)
    GTEST_SKIP() << "the French layout could not be set";
  cut_copy_and_paste_with_the_keys();
}

// A frame copied here, then text copied in another program: Ctrl+V with the
// Selection tool gives that text in a new frame; a picture copied there
// after is not pasted, and the status line says why.
TEST_F(ClipboardUnderXvfb, PasteGivesWhatAnotherProgramCopiedLast) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  run("file.new", "{}");
  const json::Value made = run("frame.create", R"({"rect": [100, 100, 200, 150]})");
  run("tool.select", R"({"tool": "selection"})");
  frames(5);
  focus();
  key("ctrl+c");
  const auto items = [&] { return slot().document->spreads.front()->items.size(); };
  const std::size_t before = items();
  {
    ForeignClipboardOwner other(display_, "Texte d'ailleurs");
    ASSERT_TRUE(other.owned());
    frames(5);
    key("ctrl+v");
    ASSERT_EQ(items(), before + 1) << app_->ui().status_message;
    ASSERT_EQ(slot().selection.items.size(), 1u);
    const Shared<Item> pasted = item_by_id(*slot().document, slot().selection.items.front());
    ASSERT_TRUE(pasted && std::holds_alternative<TextFrame>(pasted->content)) << "the old frame came back";
    EXPECT_EQ(slot().document->stories.at(std::get<TextFrame>(pasted->content).story)->text,
              "Texte d'ailleurs");
  }
  key("ctrl+c");  // the text frame, here again
  {
    ForeignClipboardOwner picture(display_, std::nullopt);
    ASSERT_TRUE(picture.owned());
    frames(5);
    const std::uint64_t revision = slot().revision;
    key("ctrl+v");
    EXPECT_EQ(slot().revision, revision)
        << "something was pasted: "
        << (slot().document->stories.empty() ? std::string()
                                             : slot().document->stories.rbegin()->second->text);
    EXPECT_NE(app_->ui().status_message.find("the clipboard holds no text"), std::string::npos)
        << app_->ui().status_message;
  }
  (void)made;
}

// Text copied here, then another program's text offered in one form only
// (or given in none, or empty): each paste, with nothing selected and at an
// insertion point, pastes that program's text, or says the clipboard holds
// no text; never the older copy made here. With nothing copied here, such an
// owner is not "an empty clipboard".
TEST_F(ClipboardUnderXvfb, PasteTakesAnotherProgramsTextInEveryFormItOffers) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    std::vector<std::string> offered;
    std::string given;     // the bytes the owner answers with
    std::string expected;  // the text pasted; empty: refused, nothing pasted
    bool refuse = false;
  };
  const Case cases[] = {
      {{"text/plain"}, "Texte simple", "Texte simple"},
      {{"STRING"}, "Caf\xe9 latin", "Caf\u00e9 latin"},
      {{"text/plain;charset=utf-8"}, "Caf\u00e9 utf", "Caf\u00e9 utf"},
      {{"TEXT"}, "Texte court", "Texte court"},
      {{"STRING", "UTF8_STRING"}, "Caf\u00e9 d'abord", "Caf\u00e9 d'abord"},
      {{"text/plain"}, "Rien", "", true},
      {{"UTF8_STRING"}, "", ""},
  };
  struct Place {
    const char* name;
    bool caret;
    const char* keys;
  };
  const Place places[] = {{"Paste with nothing selected", false, "ctrl+v"},
                          {"Paste at a caret", true, "ctrl+v"},
                          {"Paste Without Formatting at a caret", true, "ctrl+shift+v"},
                          {"Paste in Place at a caret", true, "ctrl+alt+shift+v"}};
  for (const Case& c : cases)
    for (const Place& place : places) {
      SCOPED_TRACE(c.offered.front() + (c.refuse ? " refused" : "") + ", " + place.name);
      const Id story = caret_in_a_story();
      ASSERT_NE(story, 0u);
      key("ctrl+a");
      key("ctrl+c");  // "Bonjour", copied here
      key("End");
      ForeignClipboardOwner other(display_, c.given, c.offered, c.refuse);
      ASSERT_TRUE(other.owned());
      frames(5);
      if (!place.caret) {
        key("Escape");
        key("ctrl+shift+a");
      }
      const std::uint64_t revision = slot().revision;
      const std::size_t stories = slot().document->stories.size();
      app_->ui().status_message.clear();
      key(place.keys);
      std::string pasted;
      if (place.caret)
        pasted = story_text(story).substr(std::string("Bonjour").size());
      else if (slot().document->stories.size() > stories)
        pasted = slot().document->stories.rbegin()->second->text;
      EXPECT_NE(pasted, "Bonjour") << "the older copy made here came back";
      if (c.expected.empty()) {
        EXPECT_EQ(slot().revision, revision) << pasted;
        EXPECT_NE(app_->ui().status_message.find("the clipboard holds no text"), std::string::npos)
            << app_->ui().status_message;
      } else {
        EXPECT_EQ(pasted, c.expected) << app_->ui().status_message;
      }
    }
  // A long text sent in pieces, as programs send large copies.
  {
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    std::string longer;
    for (int i = 0; longer.size() < 200000; ++i) longer += "ligne " + std::to_string(i) + " \u00e9t\u00e9 ";
    ForeignClipboardOwner other(display_, longer, {"UTF8_STRING"}, false, 16384);
    ASSERT_TRUE(other.owned());
    frames(5);
    key("ctrl+v");
    EXPECT_EQ(story_text(story).size(), std::string("Bonjour").size() + longer.size())
        << app_->ui().status_message;
    EXPECT_TRUE(story_text(story).ends_with(longer.substr(longer.size() - 40)));
  }
  // Nothing copied here, in a program started anew: the owner's unreadable
  // or empty text is said as no text, not as an empty clipboard.
  // The empty one is there before the start; the other comes after it.
  for (const bool refuse : {true, false}) {
    TearDown();
    std::optional<ForeignClipboardOwner> other;
    const auto own = [&] {
      other.emplace(display_, refuse ? "Rien" : "", std::vector<std::string>{"text/plain"}, refuse);
    };
    start("us", refuse ? std::function<void()>() : own);
    if (IsSkipped() || HasFatalFailure()) return;
    if (refuse) own();
    ASSERT_TRUE(other && other->owned());
    run("file.new", "{}");
    run("tool.select", R"({"tool": "selection"})");
    frames(5);
    focus();
    key("ctrl+v");
    EXPECT_NE(app_->ui().status_message.find("the clipboard holds no text"), std::string::npos)
        << app_->ui().status_message;
    other.reset();
  }
}

// The window's mean brightness on the server, asked on a connection of its
// own (from any thread); -1 when it cannot be read.
double window_brightness(const std::string& display, const std::string& window_id) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return -1;
  const Window w = static_cast<Window>(std::stoul(window_id));
  double mean = -1;
  XWindowAttributes at{};
  if (XGetWindowAttributes(x, w, &at) && at.width > 0 && at.height > 0)
    if (XImage* image = XGetImage(x, w, 0, 0, unsigned(at.width), unsigned(at.height), AllPlanes, ZPixmap)) {
      double sum = 0;
      std::size_t n = 0;
      for (int py = 0; py < at.height; py += 7)
        for (int px = 0; px < at.width; px += 7, ++n) {
          const unsigned long pixel = XGetPixel(image, px, py);
          sum += double((pixel >> 16) & 0xff) + double((pixel >> 8) & 0xff) + double(pixel & 0xff);
        }
      mean = n ? sum / double(n) : -1;
      XDestroyImage(image);
    }
  XCloseDisplay(x);
  return mean;
}

// Another program's text read as its owner names it, pasted with Ctrl+V at
// a caret: a form that names UTF-8 keeps its valid characters and gives
// U+FFFD for an invalid byte; Latin-1 only for STRING and a text/plain that
// names no charset and is not UTF-8, whose C1 controls become U+FFFD; each
// change said in the status line, in the interface's language.
TEST_F(ClipboardUnderXvfb, PasteReadsTheTextAsItsOwnerNamesIt) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr std::string_view kInvalid = "{} invalid UTF-8 sequence(s) were replaced by U+FFFD";
  constexpr std::string_view kControls = "{} control character(s) or noncharacter(s) were replaced by U+FFFD";
  struct Case {
    std::string form, given, pasted;
    std::string_view says;  // empty: nothing said
    const char* count;
  };
  const Case cases[] = {
      {"UTF8_STRING", "ok \xc3\xa9 \xff end", "ok \u00e9 \ufffd end", kInvalid, "1"},
      {"UTF8_STRING", "ok \xc3\xa9 end", "ok \u00e9 end", {}, ""},
      {"text/plain;charset=utf-8", "Caf\xc3\xa9 \xe9", "Caf\u00e9 \ufffd", kInvalid, "1"},
      {"STRING", "a\x85z\xe9\x9f", "a\ufffdz\u00e9\ufffd", kControls, "2"},
      {"text/plain", "Caf\xe9\x80", "Caf\u00e9\ufffd", kControls, "1"},
      {"text/plain", "Caf\xc3\xa9", "Caf\u00e9", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form + " " + c.pasted);
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    ForeignClipboardOwner other(display_, c.given, {c.form});
    ASSERT_TRUE(other.owned());
    frames(5);
    // An earlier message on the line, which the paste's success clears, does
    // not keep the paste from saying what it changed.
    app_->ui().status_message = "Saved";
    key("ctrl+v");
    EXPECT_EQ(story_text(story), "Bonjour" + c.pasted) << app_->ui().status_message;
    const std::string said = c.says.empty() ? std::string()
                                            : localize_format(!app_->ui().state.language.empty(), c.says,
                                                              std::array<std::string, 1>{c.count});
    if (said.empty())
      EXPECT_EQ(app_->ui().status_message, "");
    else
      EXPECT_NE(app_->ui().status_message.find(said), std::string::npos) << app_->ui().status_message;
  }
}

// An owner that announces its text in pieces and then sends nothing holds
// a paste at most the one bound, however many forms it offers, and the
// window draws meanwhile (dimmed, the paste's own frame over it) and
// answers: Escape ends the wait. An owner that answers nothing, not even
// what it offers, keeps its clipboard, and the paste says it holds no text.
TEST_F(ClipboardUnderXvfb, AStalledOwnerHoldsAPasteWithinOneBoundAndKeepsItsClipboard) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<std::string> forms{
      "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "COMPOUND_TEXT"};
  struct Case {
    std::size_t forms;
    Stall stall;
    bool escape;  // Escape pressed during the wait
  };
  const Case cases[] = {{1, Stall::Pieces, false},
                        {6, Stall::Pieces, false},
                        {6, Stall::Pieces, true},
                        {1, Stall::Silent, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.forms) + (c.stall == Stall::Silent ? " silent" : " in pieces") +
                 (c.escape ? ", Escape" : ""));
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    ForeignClipboardOwner other(display_, "jamais",
                                std::vector<std::string>(forms.begin(), forms.begin() + long(c.forms)), false,
                                0, c.stall);
    ASSERT_TRUE(other.owned());
    frames(5);
    const double before = window_brightness(display_, window_id_);
    std::atomic<double> during{-1};
    std::thread watch([&] {
      std::this_thread::sleep_for(1200ms);
      during = window_brightness(display_, window_id_);
      if (c.escape) (void)x("key Escape");
    });
    app_->ui().status_message.clear();
    const auto asked = std::chrono::steady_clock::now();
    key("ctrl+v");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    watch.join();
    std::printf("paste with %zu form(s)%s%s: %.2f s\n", c.forms, c.stall == Stall::Silent ? ", silent" : "",
                c.escape ? ", Escape" : "", took);
    EXPECT_EQ(story_text(story), "Bonjour");
    EXPECT_NE(app_->ui().status_message.find("the clipboard holds no text"), std::string::npos)
        << app_->ui().status_message;
    EXPECT_LT(took, kClipboardWaitMs / 1000.0 + 2.0);
    if (c.escape) {
      EXPECT_LT(took, 4.0) << "Escape did not end the wait";
    }
    if (c.stall == Stall::Pieces) {
      EXPECT_GE(during, 0.0);
      EXPECT_LT(during, before * 0.85) << "the window was not drawn while the paste waited";
    }
    EXPECT_TRUE(other.still_owns(display_)) << "the paste took the other program's clipboard";
  }
}

// Keys typed while a paste waits for another program's clipboard are the
// user's typing on: they run after the paste, in order, as if nothing had
// waited, whether the owner answers late or never. Escape ends the wait and
// types nothing; the keys after it are typed.
TEST_F(ClipboardUnderXvfb, KeysTypedWhileAPasteWaitsRunAfterIt) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* name;
    std::chrono::milliseconds hold;  // the owner's time over each answer
    Stall stall;
    const char* keys;  // typed while the paste waits, at once
    std::string expected;
  };
  const Case cases[] = {
      {"answers held 0.5 s, x", 500ms, Stall::No, "x", "Bonjour d'ailleursx"},
      {"answers held 0.4 s, xyz", 400ms, Stall::No, "xyz", "Bonjour d'ailleursxyz"},
      {"announced in pieces and never sent, xyz", 0ms, Stall::Pieces, "xyz", "Bonjourxyz"},
      {"announced in pieces, Escape, xyz", 0ms, Stall::Pieces, "Escape x y z", "Bonjourxyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Id story = caret_in_a_story();
    ASSERT_NE(story, 0u);
    ForeignClipboardOwner other(display_, " d'ailleurs", {"UTF8_STRING"}, false, 0, c.stall, c.hold);
    ASSERT_TRUE(other.owned());
    frames(5);
    const bool escape = std::string_view(c.keys).starts_with("Escape");
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(x("key ctrl+v"), 0);
    // The keys come once the paste waits (its progress shows after 0.1 s),
    // within 0.06 s, while the frames below run the paste.
    std::thread typing([&] {
      std::this_thread::sleep_for(escape ? 1200ms : 300ms);
      (void)x(std::string(escape ? "key --delay 20 " : "type --delay 20 ") + c.keys);
    });
    frames(8);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    typing.join();
    frames(20);
    std::printf("%s: paste %.2f s, then \"%s\"\n", c.name, took, story_text(story).c_str());
    EXPECT_EQ(story_text(story), c.expected) << app_->ui().status_message;
    if (escape) {
      EXPECT_LT(took, 4.0) << "Escape did not end the wait";
    }
    EXPECT_TRUE(other.still_owns(display_)) << "the paste took the other program's clipboard";
  }
}

// A text field's Ctrl+V reads the clipboard as the Paste commands do:
// another program's STRING text comes in as Latin-1, and an owner that
// answers nothing keeps its clipboard.
TEST_F(ClipboardUnderXvfb, ATextFieldsPasteReadsTheClipboardAsPasteDoes) {
  start("us");
  if (IsSkipped() || HasFatalFailure()) return;
  focus();
  UiApp& ui = app_->ui();
  key("ctrl+n");
  ASSERT_TRUE(ui.open_dialog && ui.open_dialog->dialog == "newDocument");
  const auto paste_into_pages = [&] {
    click_at(control("##field.pages"));
    key("ctrl+a");
    key("ctrl+v");
    key("Tab");
  };
  {
    ForeignClipboardOwner other(display_, "12", {"STRING"});
    ASSERT_TRUE(other.owned());
    frames(5);
    paste_into_pages();
    ASSERT_TRUE(ui.open_dialog);
    EXPECT_EQ(dialog_field_text(ui.open_dialog->values, "pages"), "12");
  }
  {
    ForeignClipboardOwner silent(display_, "3", {"UTF8_STRING"}, false, 0, Stall::Silent);
    ASSERT_TRUE(silent.owned());
    frames(5);
    paste_into_pages();
    ASSERT_TRUE(ui.open_dialog);
    EXPECT_EQ(dialog_field_text(ui.open_dialog->values, "pages"), "12");
    EXPECT_TRUE(silent.still_owns(display_)) << "the field's paste took the other program's clipboard";
  }
  key("Escape");
}

// A picture another program copied before the start reads as no text, not
// as an empty clipboard; a frame copied here, then another picture copied
// there: Ctrl+Alt+Shift+V with nothing selected pastes the frame where it
// was, as before.
class PictureCopiedElsewhere : public ClipboardUnderXvfb {
 protected:
  void paste_after_pictures(const std::string& layout) {
    std::optional<ForeignClipboardOwner> picture;
    start(layout, [&] { picture.emplace(display_, std::nullopt); });
    if (IsSkipped() || HasFatalFailure()) return;
    if (run_output("setxkbmap -display " + display_ + " -query | grep layout").find(layout) ==
        std::string::npos)
      GTEST_SKIP() << "the layout could not be set";
    ASSERT_TRUE(picture->owned());
    run("file.new", "{}");
    run("tool.select", R"({"tool": "selection"})");
    frames(5);
    focus();
    const std::uint64_t revision = slot().revision;
    key("ctrl+v");
    EXPECT_EQ(slot().revision, revision);
    EXPECT_NE(app_->ui().status_message.find("the clipboard holds no text"), std::string::npos)
        << app_->ui().status_message;

    const Id frame = run("frame.create", R"({"rect": [100, 100, 200, 150]})").find("id")->as_u64();
    run("selection.set", "{\"ids\": [" + std::to_string(frame) + "]}");
    frames(3);
    key("ctrl+c");
    picture.reset();
    picture.emplace(display_, std::nullopt);
    ASSERT_TRUE(picture->owned());
    frames(5);
    key("ctrl+shift+a");
    const auto items = [&] { return slot().document->spreads.front()->items.size(); };
    const std::size_t before = items();
    key("ctrl+alt+shift+v");
    ASSERT_EQ(items(), before + 1) << app_->ui().status_message;
    const Shared<Item> pasted = slot().document->spreads.front()->items.back();
    const Rect was = item_bounds(*item_by_id(*slot().document, frame)), is = item_bounds(*pasted);
    EXPECT_EQ(std::vector<double>({is.x0, is.y0, is.x1, is.y1}),
              std::vector<double>({was.x0, was.y0, was.x1, was.y1}));
  }
};

TEST_F(PictureCopiedElsewhere, OnAUsKeyboard) { paste_after_pictures("us"); }
TEST_F(PictureCopiedElsewhere, OnAFrenchKeyboard) { paste_after_pictures("fr"); }

// On French keys, which need AltGr for "[" and "]" and Shift for ".", the
// menus show the keys that run the arrange and point-size shortcuts, and
// those keys (the US places, sent by key code) run them.
TEST_F(WindowUnderXvfb, OnFrenchKeysTheArrangeAndSizeShortcutsAreTheKeysTheMenusShow) {
  start("fr");
  if (IsSkipped() || HasFatalFailure()) return;
  if (run_output("setxkbmap -display " + display_ + " -query | grep layout").find("fr") == std::string::npos)
    GTEST_SKIP() << "the French layout could not be set";
  EXPECT_EQ(shortcut_display_text("Cmd+]"), "Ctrl+$");
  EXPECT_EQ(shortcut_display_text("Cmd+Shift+]"), "Shift+Ctrl+$");
  EXPECT_EQ(shortcut_display_text("Cmd+["), "Ctrl+^") << "the dead key beside P";
  EXPECT_EQ(shortcut_display_text("Cmd+Shift+."), "Shift+Ctrl+:");
  EXPECT_EQ(shortcut_display_text("Cmd+Shift+;"), "Shift+Ctrl+;") << "a key the layout has stays";
  run("file.new", "{}");
  run("frame.create", R"({"rect": [100, 100, 200, 150]})");
  run("frame.create", R"({"rect": [120, 120, 220, 170], "content": "text", "text": "Texte"})");
  run("tool.select", R"({"tool": "selection"})");
  frames(5);
  focus();
  ASSERT_EQ(slot().selection.items.size(), 1u);
  // X key codes of the US places: 34 "[", 35 "]", 60 ".".
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl+34", "object.sendBackward"},     {"ctrl+35", "object.bringForward"},
      {"ctrl+shift+34", "object.sendToBack"}, {"ctrl+shift+35", "object.bringToFront"},
      {"ctrl+shift+60", "type.sizeUp"},
  };
  for (const auto& [keys, command] : cases) {
    const std::size_t journalled = engine().journal.size();
    key(keys);
    std::vector<std::string> ran;
    for (std::size_t i = journalled; i < engine().journal.size(); ++i) ran.push_back(engine().journal[i].id);
    // The command comes last, after what it ran inside.
    ASSERT_FALSE(ran.empty()) << keys << ": " << app_->ui().status_message;
    EXPECT_EQ(ran.back(), command) << keys;
  }
}

}  // namespace
}  // namespace pm::app
