#include "ui/bars/control_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string_view>
#include <thread>

#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/shared/panel_helpers.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"

namespace pm {
namespace {

using test::obj;

class ControlBarTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  ControlBarTest() {
    ImGui::GetIO().DisplaySize = ImVec2(1400, 200);
    for (const char* id : {"transform.set", "type.char", "type.para", "object.opacity", "object.stroke"})
      command(id);
  }

  // A millimetre document with one 100 × 50 pt rectangle at (72, 36) on its
  // page, selected.
  void open_with_rectangle(Unit unit = Unit::Millimeters) {
    const std::size_t slot = open_document(1);
    Document doc = *engine.docs[slot].document;
    doc.settings.horizontalUnits = unit;
    Item item;
    item.path = rect_path(Rect{72, 36, 172, 86});
    const DocResult<Id> id = insert_item(doc, SpreadList::Doc, 0, std::move(item));
    ASSERT_TRUE(id.has_value());
    engine.docs[slot].document = share(std::move(doc));
    engine.docs[slot].selection.items = {*id};
  }

  void draw() { show_control_bar(app); }

  // Fields stay where they are between frames: each is looked for once.
  ImVec2 field_at(std::string_view salt) {
    if (auto it = found.find(std::string(salt)); it != found.end()) return it->second;
    auto body = [&] { draw(); };
    ui.frame(body);
    const std::optional<ImVec2> at =
        test::find_hovered(ui, test::spin_edit_id(salt), ImVec2(10, 12), ImVec2(1300, 60), body);
    EXPECT_TRUE(at.has_value()) << salt;
    found[std::string(salt)] = at.value_or(ImVec2(0, 0));
    return at.value_or(ImVec2(0, 0));
  }
  std::map<std::string, ImVec2> found;
  void type_into(std::string_view salt, std::string_view text) {
    const ImVec2 at = field_at(salt);
    test::type_into_at(ui, at, text, [&] { draw(); });
  }
  // The text a field shows, read from its edit once it has the focus.
  std::string shown_text(std::string_view salt) {
    const ImVec2 at = field_at(salt);
    ui.click(at, [&] { draw(); });
    const ImGuiInputTextState* state = ImGui::GetInputTextState(test::spin_edit_id(salt));
    return state ? std::string(state->TextA.Data, std::size_t(state->CurLenA)) : std::string("(no edit)");
  }

  test::WidgetHarness ui;
};

TEST_F(ControlBarTest, SummaryMeasuresFromThePageUnderTheBox) {
  open_with_rectangle();
  const std::optional<SelectionSummary> s = selection_summary(app);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, 1u);
  EXPECT_EQ(s->kind_label, "<rectangle>");
  EXPECT_DOUBLE_EQ(s->bounds().x0, 72);
  EXPECT_DOUBLE_EQ(s->bounds().x1 - s->bounds().x0, 100);
  engine.docs[0].selection.items = {999};  // no longer in the document
  EXPECT_FALSE(selection_summary(app));
}

TEST_F(ControlBarTest, WidthInMillimetresTravelsInPointsAlone) {
  open_with_rectangle();
  type_into("cw", "50");
  const auto calls = calls_of("transform.set");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"width":141.73228346456693})");
}

TEST_F(ControlBarTest, RotationShowsOneDecimal) {
  open_with_rectangle();
  command("transform.info", obj({{"rotation", 12.34}, {"scaleX", 100}, {"scaleY", 100}, {"shear", 0}}));
  EXPECT_EQ(shown_text("crot"), "12.3°");
  EXPECT_EQ(shown_text("csx"), "100%");
}

TEST_F(ControlBarTest, BadWidthKeepsTheValueAndSaysWhy) {
  struct Case {
    const char* language;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", "abc", "Width: enter a value above 0 and at most 352777.778 mm."},
      {"", "1e300", "Width: enter a value above 0 and at most 352777.778 mm."},
      {"", "-5", "Width: enter a value above 0 and at most 352777.778 mm."},
      {"fr", "-5", "Largeur : saisissez une valeur supérieure à 0 et d'au plus 352777,778 mm."},
      {"fr", "abc", "Largeur : saisissez une valeur supérieure à 0 et d'au plus 352777,778 mm."},
  };
  open_with_rectangle();
  for (const Case& c : cases) {
    app.state.language = c.language;
    sync_interface_language(app);
    app.status_message.clear();
    type_into("cw", c.typed);
    EXPECT_TRUE(calls_of("transform.set").empty()) << c.typed;
    EXPECT_EQ(app.status_message, c.message) << c.typed;
    // The old width, with a decimal comma in French.
    EXPECT_EQ(shown_text("cw"), std::string_view(c.language).empty() ? "35.278 mm" : "35,278 mm") << c.typed;
    ui.press(ImGuiKey_Escape, [&] { draw(); });
  }
}

TEST_F(ControlBarTest, PositionsTakeAnySignWithinRange) {
  EXPECT_TRUE(bar_value_allowed(BarFieldLimit::Length, -5));
  EXPECT_FALSE(bar_value_allowed(BarFieldLimit::Length, 1e300));
  EXPECT_FALSE(bar_value_allowed(BarFieldLimit::Size, 0));
  EXPECT_TRUE(bar_value_allowed(BarFieldLimit::Size, 1e6));
  EXPECT_FALSE(bar_value_allowed(BarFieldLimit::Number, std::numeric_limits<double>::infinity()));
}

class ControlBarTextTest : public ControlBarTest {
 protected:
  ControlBarTextTest() { engine.tool = create_tool("type"); }
};

TEST_F(ControlBarTextTest, TypeToolGivesTextModeWithEmptyFields) {
  EXPECT_TRUE(control_bar_text_mode(app));
  open_with_rectangle();
  EXPECT_EQ(shown_text("csize"), "");
}

TEST_F(ControlBarTextTest, AutomaticLeadingShowsAndBecomesFixed) {
  open_with_rectangle();
  command("type.selectionAttrs",
          obj({{"chars", obj({{"size", 10}, {"leading", obj({{"kind", "auto"}})}, {"hScale", 0.85}})},
               {"para", obj({})}}));
  EXPECT_EQ(shown_text("clead"), "12 pt");
  EXPECT_EQ(shown_text("chs"), "85%");
  ui.press(ImGuiKey_Escape, [&] { draw(); });
  type_into("clead", "14");
  auto calls = calls_of("type.char");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"attrs":{"leading":{"kind":"points","value":14}}})");
  type_into("chs", "90");
  calls = calls_of("type.char");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::answer(calls[1]), R"({"attrs":{"hScale":0.9}})");
}

TEST(ControlBarLeading, ShownLeading) {
  const json::Value auto_leading = test::obj({{"size", 10}});
  const json::Value para = test::obj({{"autoLeading", 1.5}});
  const json::Value fixed =
      test::obj({{"size", 10}, {"leading", test::obj({{"kind", "points"}, {"value", 13}})}});
  EXPECT_EQ(shown_leading(&auto_leading, nullptr).value, 12);
  EXPECT_EQ(shown_leading(&auto_leading, &para).value, 15);
  EXPECT_EQ(shown_leading(&fixed, &para).value, 13);
  EXPECT_EQ(shown_leading(nullptr, &para).value, std::nullopt);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

class PreflightCountTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  // Puts `n` picture frames without their image on the active document's
  // first spread, as a new snapshot: an error each.
  void add_missing_pictures(std::size_t n) {
    Document doc = *engine.docs[*engine.active].document;
    for (std::size_t i = 0; i < n; ++i) {
      Item picture = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle,
                              rect_path(Rect{10, 10 + 30.0 * double(i), 40, 30 + 30.0 * double(i)}));
      picture.content = Graphic{};
      EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(picture)));
    }
    engine.docs[*engine.active].document = share(std::move(doc));
  }
  // The count at `now` once the counting thread has answered the count it
  // was asked for by this call (the call itself answers at once).
  std::uint64_t answered_count(double now, std::uint64_t& made, const std::function<void(double)>& r = {}) {
    const std::uint64_t asked = made;
    preflight_error_count(app, now, r);  // hands the snapshot to the thread
    for (int i = 0; i < 20000 && preflight_counts_made() == asked; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    made = preflight_counts_made();
    EXPECT_EQ(made, asked + 1) << "no count was made";
    return preflight_error_count(app, now, r);
  }
};

TEST_F(PreflightCountTest, CountedOffTheInterfaceThreadOncePerSnapshotAndKeptWithIt) {
  EXPECT_EQ(preflight_error_count(app), 0u);  // no document
  open_document(1);
  add_missing_pictures(2);
  std::uint64_t made = preflight_counts_made();
  // The checks compose every story: the window does not wait for them.
  EXPECT_EQ(preflight_error_count(app), 0u);
  EXPECT_EQ(answered_count(0, made), 2u);
  EXPECT_EQ(preflight_error_count(app), 2u);
  // Another snapshot, even one that might reuse a freed address, is counted
  // again, once the document has not changed for a moment: until then the
  // count before stays, and the frame that counts is asked for.
  double asked = -1;
  const auto repaint_after = [&](double seconds) { asked = seconds; };
  add_missing_pictures(1);
  EXPECT_EQ(preflight_error_count(app, 10, repaint_after), 2u);
  engine.docs[0].document = share(Document(*engine.docs[0].document));
  EXPECT_EQ(preflight_error_count(app, 10.25, repaint_after), 2u);
  EXPECT_DOUBLE_EQ(asked, kPreflightQuiet);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(preflight_counts_made(), made);
  // Without a window to wake, the frames look for the answer.
  asked = -1;
  EXPECT_EQ(answered_count(10.25 + kPreflightQuiet, made, repaint_after), 3u);
  EXPECT_GT(asked, 0);
  EXPECT_EQ(preflight_error_count(app, 12, repaint_after), 3u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(preflight_counts_made(), made);
  // Another document is counted at once, and the first keeps its count.
  open_document(1, "Other");
  add_missing_pictures(1);
  EXPECT_EQ(answered_count(12, made, repaint_after), 1u);
  set_active_document(engine, 0);
  EXPECT_EQ(preflight_error_count(app, 13, repaint_after), 3u);
  // A closed document's snapshots are let go.
  const Shared<Document> other = engine.docs[1].document;
  close_document(engine, 1);
  EXPECT_EQ(preflight_error_count(app, 14, repaint_after), 3u);
  EXPECT_EQ(other.use_count(), 1);
}

// The Preflight panel lists what the status line's count found, from the
// same thread: its frames never run the checks, it says it is checking
// until the first answer, and the findings before stand until the next.
TEST_F(PreflightCountTest, PanelListsTheCountsFindingsWithoutCheckingInItsFrames) {
  command("preflight.run", json::Value(json::Array{}));
  app.french = false;
  test::WidgetHarness ui;
  std::vector<std::string> shown;
  ui::install_text_hook([&](std::string_view t) -> std::optional<std::string> {
    shown.emplace_back(t);
    return std::nullopt;
  });
  const auto frame = [&] {
    shown.clear();
    ui.frame([&] { show_preflight_panel(app); });
    return std::find(shown.begin(), shown.end(), "2 errors, 0 warnings") != shown.end()   ? 2
           : std::find(shown.begin(), shown.end(), "3 errors, 0 warnings") != shown.end() ? 3
           : std::find(shown.begin(), shown.end(), "Checking…") != shown.end()            ? -1
                                                                                          : 0;
  };
  const auto answered = [&](std::uint64_t& made) {
    for (int i = 0; i < 20000 && preflight_counts_made() == made; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    made = preflight_counts_made();
  };
  open_document(1);
  add_missing_pictures(2);
  std::uint64_t made = preflight_counts_made();
  EXPECT_EQ(frame(), -1) << testing::PrintToString(shown);
  answered(made);
  EXPECT_EQ(frame(), 2);
  const std::shared_ptr<const std::vector<PreflightIssue>> findings = preflight_findings(app);
  ASSERT_TRUE(findings);
  ASSERT_EQ(findings->size(), 2u);
  EXPECT_EQ(findings->front().kind, "missingImage");
  EXPECT_EQ(findings->front().page, std::optional<std::size_t>(0));
  // An edit: the two stand while the document changes and until the thread
  // answers for the new snapshot.
  add_missing_pictures(1);
  EXPECT_EQ(frame(), 2);
  for (int i = 0; i < 20000 && frame() == 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(frame(), 3) << testing::PrintToString(shown);
  EXPECT_TRUE(calls_of("preflight.run").empty());
  // The findings read in the interface's language.
  app.french = true;
  shown.clear();
  ui.frame([&] { show_preflight_panel(app); });
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& t) { return t.starts_with("⛔  Image manquante"); }),
            3)
      << testing::PrintToString(shown);
  ui::install_text_hook({});
}

TEST_F(ControlBarTest, StrokeChipPicksASwatchFromItsPopup) {
  open_with_rectangle();
  auto body = [&] { draw(); };
  ui.frame(body);
  const ImGuiID chip = ImGui::FindWindowByName("test")->GetID("ctlstroke");
  const std::optional<ImVec2> at = test::find_hovered(ui, chip, ImVec2(10, 12), ImVec2(1300, 60), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.frame(body);
  ImGuiWindow* list = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow &&
        (w->ParentWindow->Flags & ImGuiWindowFlags_Popup))
      list = w;
  ASSERT_NE(list, nullptr);
  EXPECT_LE(list->Size.y, 320.0f);
  const std::string first = engine.docs[0].document->swatches.front().name;
  ui.click(ImVec2(list->Pos.x + 60, list->Pos.y + 7), body);
  const auto calls = calls_of("object.stroke");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"swatch":")" + first + R"("})");
}

}  // namespace
}  // namespace pm
