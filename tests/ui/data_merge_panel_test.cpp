#include "ui/panels/datamerge/data_merge_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/strings.h"
#include "doc/data_merge.h"
#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "ui_test_context.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(DataMergeValues, LimitAndRecords) {
  EXPECT_EQ(test::answer(test::obj({{"limit", merge_limit_value(0)}})), R"({"limit":null})");
  EXPECT_EQ(test::answer(test::obj({{"limit", merge_limit_value(25)}})), R"({"limit":25})");
  EXPECT_EQ(clamp_merge_record(0, 5), 1u);  // Previous on record 1
  EXPECT_EQ(clamp_merge_record(6, 5), 5u);  // Next on the last record
  EXPECT_EQ(clamp_merge_record(3, 0), 1u);  // no rows: one record
}

class DataMergePanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  test::WidgetHarness ui;
};

TEST_F(DataMergePanelTest, TheRangeIsSentOnceWhenItsEditEnds) {
  command("data.options");
  command("data.fields", json::Value(json::Array{}));
  open_document(1);
  Document d = *engine.docs[0].document;
  d.dataMerge.options.records = "range";
  engine.docs[0].document = share(std::move(d));
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  ImGuiWindow* w = ImGui::FindWindowByName("test");
  const ImGuiID id = w->GetID("##dm_range");
  std::optional<ImVec2> at;
  for (float y = 10; y < 500 && !at; y += 4) {
    ui.move_to(ImVec2(40, y));
    ui.frame(body);
    if (ImGui::GetCurrentContext()->HoveredId == id) at = ImVec2(40, y);
  }
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.type("1");
  ui.frame(body);
  ui.type("-");
  ui.frame(body);
  ui.type("3");
  ui.frame(body);
  EXPECT_TRUE(calls_of("data.options").empty());  // nothing while typing
  ui.press(ImGuiKey_Enter, body);
  const auto calls = calls_of("data.options");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"range":"1-3"})");
}

// Limit 0 typed into the field means no limit: null goes to the engine.
TEST_F(DataMergePanelTest, ALimitOfZeroIsSentAsNoLimit) {
  command("data.options");
  command("data.fields", json::Value(json::Array{}));
  open_document(1);
  Document d = *engine.docs[0].document;
  d.dataMerge.options.limit = 5;
  engine.docs[0].document = share(std::move(d));
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  const ImGuiID id = ImGui::FindWindowByName("test")->GetID("##dm_limit");
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(40, 10), ImVec2(40, 590), body, 4);
  ASSERT_TRUE(at);
  ImGui::GetIO().KeyCtrl = true;  // a Ctrl-click types into a drag field
  ui.click(*at, body);
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type("0");
  ui.frame(body);
  ui.press(ImGuiKey_Enter, body);
  const auto calls = calls_of("data.options");
  // The recording engine keeps the old limit, so the field may send again
  // as it closes; each time the same null.
  ASSERT_FALSE(calls.empty());
  for (const json::Value& c : calls) EXPECT_EQ(test::answer(c), R"({"limit":null})");
}

// A drag of Limit sends one data.options as the button goes up: one undo
// step per drag, with the value it ended on.
TEST_F(DataMergePanelTest, ADragOfTheLimitIsSentOnceOnRelease) {
  command("data.options");
  command("data.fields", json::Value(json::Array{}));
  open_document(1);
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  const ImGuiID id = ImGui::FindWindowByName("test")->GetID("##dm_limit");
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(40, 10), ImVec2(40, 590), body, 4);
  ASSERT_TRUE(at);
  ui.mouse_down(true);
  ui.frame(body);
  for (int dx = 5; dx <= 40; dx += 5) {
    ui.move_to(ImVec2(at->x + float(dx), at->y));
    ui.frame(body);
  }
  EXPECT_TRUE(calls_of("data.options").empty());  // nothing while dragging
  ui.mouse_down(false);
  ui.frame(body);
  ui.frame(body);
  const auto calls = calls_of("data.options");
  ASSERT_EQ(calls.size(), 1u);
  const json::Value* limit = calls[0].find("limit");
  ASSERT_TRUE(limit && limit->is_number());
  EXPECT_GT(limit->as_f64(), 20);
}

// The merge runs under the busy pointer and its warnings reach the status
// line.
TEST_F(DataMergePanelTest, TheMergeShowsTheBusyPointerAndItsWarnings) {
  command("data.options");
  command("data.fields", json::Value(json::Array{}));
  json::Object answer;
  answer.emplace("warnings",
                 json::Array{json::Value("The data file is missing. This merge used the cached rows."),
                             json::Value("Record 2, field code: the QR cell is empty.")});
  command("data.merge", json::Value(std::move(answer)));
  open_document(1);
  std::vector<bool> busy;
  app.services.show_busy = [&](bool on) { busy.push_back(on); };
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  const ImGuiID id = ImGui::FindWindowByName("test")->GetID("###Create Merged Document…");
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(40, 10), ImVec2(40, 790), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_EQ(calls_of("data.merge").size(), 1u);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(app.status_message,
            "The data file is missing. This merge used the cached rows. Record 2, field code: the QR cell is "
            "empty.");
  // The document's list keeps them, as it keeps the warnings of a place.
  const auto reports = active_document_reports(app);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].warnings.size(), 2u);
}

// Turning the wheel over the panel scrolls it to its lower buttons and does
// nothing else: the preview stays on, at the record shown, wherever the
// pointer rests and whatever passes under it.
TEST_F(DataMergePanelTest, TheWheelScrollsThePanelAndLeavesThePreview) {
  command("data.options");
  json::Array fields;
  for (const char* name : {"name", "town", "code"})
    fields.push_back(test::obj({{"name", json::Value(name)}, {"kind", json::Value("text")}}));
  command("data.fields", json::Value(std::move(fields)));
  command("data.preview");
  command("data.preview.stop");
  open_document(1);
  Document d = *engine.docs[0].document;
  DataSource source;
  source.name = "people.csv";
  source.fields_ = {DataField{"name"}, DataField{"town"}, DataField{"code"}};
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 8; ++i) rows.push_back({cat("n", i), cat("t", i), cat("c", i)});
  source.rows = CowVector<std::vector<std::string>>(std::move(rows));
  d.dataMerge.sources.push_back(std::move(source));
  d.dataMerge.options.records = "one";
  d.dataMerge.options.perPage = "multiple";
  engine.docs[0].document = share(std::move(d));
  engine.docs[0].preview_record = 3;
  ImGui::GetIO().DisplaySize = ImVec2(320, 240);  // a short panel: it scrolls
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  ImGuiWindow* w = ImGui::FindWindowByName("test");
  for (float x : {40.0f, 160.0f, 280.0f}) {
    for (float y = 20; y < 240; y += 30) {
      ui.move_to(ImVec2(x, y));
      ui.frame(body);
      for (float notch : {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) {
        ImGui::GetIO().MouseWheel = notch;
        ui.frame(body);
      }
      ImGui::GetIO().MouseWheel = 0;
      ui.frame(body);
      for (const test::RecordedCall& c : test::fake_calls())
        ASSERT_EQ(c.id, "data.fields") << "at " << x << ", " << y << ": " << test::answer(c.args);
    }
  }
  EXPECT_GT(w->ScrollMax.y, 0);  // the panel did scroll
  EXPECT_EQ(engine.docs[0].preview_record, 3u);
}

// In a narrow panel the French labels, longer than the English ones, go
// to the next row rather than being cut at the panel's edge: each button
// shows its whole label.
TEST_F(DataMergePanelTest, FrenchButtonsAreNeverCutAtThePanelsEdge) {
  json::Array fields;
  for (const char* name : {"Nom", "Adresse \u00e9lectronique du destinataire"})
    fields.push_back(test::obj({{"name", json::Value(name)}, {"kind", json::Value("text")}}));
  command("data.fields", json::Value(std::move(fields)));
  open_document(1);
  Document d = *engine.docs[0].document;
  DataSource source;
  source.name = "people.csv";
  d.dataMerge.sources.push_back(std::move(source));
  engine.docs[0].document = share(std::move(d));
  app.state.language = "fr";
  sync_interface_language(app);
  ImGui::GetIO().DisplaySize = ImVec2(300, 600);
  const test::ShownTexts shown;  // the widgets' texts through the interface's translation
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  const struct {
    ImGuiID id;
    const char* english;
  } buttons[] = {{test::probe_id({test::toolkit_label("Update")}), "Update"},
                 {test::probe_id({test::toolkit_label("Remove")}), "Remove"},
                 {test::probe_id({0, test::toolkit_label("Insert field")}), "Insert field"},
                 {test::probe_id({1, test::toolkit_label("Insert field")}), "Insert field"}};
  for (const auto& b : buttons) {
    const std::optional<ImVec2> at = test::find_hovered(ui, b.id, ImVec2(12, 10), ImVec2(290, 300), body, 4);
    ASSERT_TRUE(at) << b.english;
    // The stretch of the row where the button takes the pointer: all of it
    // is visible only when nothing is clipped.
    float left = 1e9f, right = -1;
    for (float x = 0; x < 300; x += 1) {
      ui.move_to(ImVec2(x, at->y));
      ui.frame(body);
      if (ImGui::GetCurrentContext()->HoveredId == b.id) left = std::min(left, x), right = std::max(right, x);
    }
    const std::string label(localize_text(true, b.english));
    EXPECT_GE(right - left + 2, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2)
        << label;
  }
  app.state.language = "";
  sync_interface_language(app);
}

// A field name longer than the row is cut with "…" (whole on hover) so that
// its use count stays in view at the row's right, beside the button; a
// short name shows whole.
TEST_F(DataMergePanelTest, ALongFieldNameIsCutAndItsCountStaysInView) {
  const std::string long_name = "Adresse \u00e9lectronique du destinataire principal de la lettre de rappel";
  json::Array fields;
  fields.push_back(test::obj(
      {{"name", json::Value(long_name)}, {"kind", json::Value("text")}, {"uses", json::Value(12)}}));
  fields.push_back(
      test::obj({{"name", json::Value("Nom")}, {"kind", json::Value("text")}, {"uses", json::Value(3)}}));
  command("data.fields", json::Value(std::move(fields)));
  open_document(1);
  ImGui::GetIO().DisplaySize = ImVec2(300, 600);
  const test::ShownTexts shown;
  std::vector<std::pair<std::string, ImRect>> rects;
  props::install_control_rect_recorder([&](std::string_view salt, ImVec2 min, ImVec2 max) {
    if (salt.starts_with("field_")) rects.emplace_back(std::string(salt), ImRect(min, max));
  });
  auto body = [&] { show_data_merge_panel(app); };
  ui.frame(body);
  rects.clear();
  ui.frame(body);
  const auto cut = std::find_if(shown.all().begin(), shown.all().end(), [](const std::string& t) {
    return t.starts_with("Adresse") && t.ends_with("\u2026");
  });
  ASSERT_NE(cut, shown.all().end()) << testing::PrintToString(shown.all());
  EXPECT_FALSE(shown.has(long_name));
  EXPECT_TRUE(shown.has("12"));
  EXPECT_TRUE(shown.has("Nom"));
  EXPECT_TRUE(shown.has("3"));
  // Each row: the name, then its count inside the panel's visible width,
  // both counts at one right edge.
  const float visible = ImGui::FindWindowByName("test")->InnerClipRect.Max.x;
  ASSERT_EQ(rects.size(), 4u);
  for (std::size_t row = 0; row < 2; ++row) {
    const ImRect& name = rects[2 * row].second;
    const ImRect& count = rects[2 * row + 1].second;
    EXPECT_LE(name.Max.x, count.Min.x) << row;
    EXPECT_LE(count.Max.x, visible) << row;
  }
  EXPECT_FLOAT_EQ(rects[1].second.Max.x, rects[3].second.Max.x);
  // On the button's row, the name's place shows the whole name on hover.
  const ImGuiID insert = test::probe_id({0, test::toolkit_label("Insert field")});
  const std::optional<ImVec2> at = test::find_hovered(ui, insert, ImVec2(250, 10), ImVec2(290, 400), body, 4);
  ASSERT_TRUE(at);
  ui.move_to(ImVec2(60, at->y));
  ui.frame(body);
  ui.frame(body);
  EXPECT_TRUE(shown.has(long_name));
  props::install_control_rect_recorder({});
}

// Without fields the panel says how to choose a source, in the interface's
// language.
TEST_F(DataMergePanelTest, TheEmptyPanelSaysHowToChooseASource) {
  command("data.options");
  command("data.fields", json::Value(json::Array{}));
  open_document(1);
  app.state.language = "fr";
  sync_interface_language(app);
  const test::ShownTexts shown;
  ui.frame([&] { show_data_merge_panel(app); });
  const std::string hint =
      "To choose a source, click Select Data Source… and pick a CSV, TSV, text or Excel file; its first row "
      "names the fields.";
  EXPECT_TRUE(shown.has(std::string(localize_text(true, hint)))) << "shown in French";
  EXPECT_NE(localize_text(true, hint), hint);
  app.state.language = "";
  sync_interface_language(app);
}

// In French, "Lier au bloc" and "Aperçu" take the click at the first try
// where the window drew them, in the panel's first frame on screen: opened
// in the flyout in place of a shorter panel (its scroll bar comes a frame
// later), floated, and brought back by a restart. The field's name is long
// enough that the button goes beside it without a scroll bar and under it
// with one.
TEST(DataMergePanelClicks, FrenchButtonsTakeTheFirstClickWhereTheyWereDrawn) {
  struct Case {
    const char* name;
    const char* before;  // the flyout's panel before this one, if any
    bool floating;
  };
  const Case cases[] = {{"opened in place of a shorter panel", "info", false},
                        {"floated", nullptr, true},
                        {"brought back by a restart", nullptr, false}};
  struct Target {
    const char* text;
    const char* command;
  };
  const Target targets[] = {{"Bind to frame", "data.placeholder.add"}, {"Preview", "data.preview"}};
  for (const Case& c : cases)
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(c.name) + ", " + t.text);
      test::UiCommandsFixture f;
      f.command("file.close");
      f.command("file.activate");
      f.command("tool.select");
      json::Array fields;
      for (const auto& [n, k] :
           {std::pair{"Nom", "text"}, std::pair{"Photographie du client principal", "image"},
            std::pair{"QR", "qr"}})
        fields.push_back(test::obj({{"name", json::Value(n)}, {"kind", json::Value(k)}}));
      f.command("data.fields", json::Value(std::move(fields)));
      f.command("data.placeholder.add");
      f.command("data.preview");
      f.open_document(1);
      Document d = *f.engine.docs[0].document;
      DataSource source;
      source.name = "gens.csv";
      d.dataMerge.sources.push_back(std::move(source));
      f.engine.docs[0].document = share(std::move(d));
      f.app.interface_ready = true;
      f.app.state.language = "fr";
      sync_interface_language(f.app);
      ui::testing::UiTestContext ctx;
      canvas::CanvasHost host;
      host.render->worker_started = true;
      // Where each widget is placed as it asks for its text, in this frame.
      std::optional<ImVec2> drawn_at;
      ui::install_text_hook([&](std::string_view text) -> std::optional<std::string> {
        if (text == t.text && !drawn_at) drawn_at = ImGui::GetCursorScreenPos();
        return ui_text_hook(text);
      });
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(-1000, -1000);
      auto frame = [&] {
        drawn_at.reset();
        ImGui::SetCurrentContext(&ctx.ctx());
        ImGui::NewFrame();
        frame::show_ui_frame(f.app, host);
        ImGui::Render();
      };
      if (c.before) {
        f.app.state.openPanel = c.before;
        for (int i = 0; i < 3; ++i) frame();
      }
      if (c.floating)
        frame::float_panel(f.app, "dataMerge", 300, 120);
      else
        f.app.state.openPanel = "dataMerge";
      // Frames until the panel is on screen (a new window skips its first).
      auto shown = [] {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
          if (std::string_view(w->Name).find("_body_") != std::string_view::npos && w->Active && !w->Hidden &&
              w->DrawList->CmdBuffer.Size > 0 && w->DrawList->VtxBuffer.Size > 0)
            return true;
        return false;
      };
      for (int i = 0; i < 4; ++i) {
        frame();
        if (shown() && drawn_at) break;
      }
      ASSERT_TRUE(drawn_at);
      const ImVec2 at(drawn_at->x + 6, drawn_at->y + 5);
      test::fake_calls().clear();
      io.MousePos = at;
      io.MouseDown[0] = true;
      frame();
      io.MouseDown[0] = false;
      frame();
      EXPECT_EQ(f.calls_of(t.command).size(), 1u);
      ui::install_text_hook({});
    }
}

TEST_F(DataMergePanelTest, WithoutADocumentOnlyTheNotice) {
  ui.frame([&] { show_data_merge_panel(app); });
  EXPECT_TRUE(test::fake_calls().empty());
}

}  // namespace
}  // namespace pm
