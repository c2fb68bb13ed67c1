#include "ui/bars/status_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <limits>
#include <map>
#include <string>

#include "base/strings.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widgets.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(StatusBarTexts, Zoom) {
  EXPECT_EQ(status_zoom_label(1), "100.00% ▾");
  EXPECT_EQ(status_zoom_label(0.5), "50.00% ▾");
  EXPECT_EQ(status_zoom_label(0.125), "12.50% ▾");
}

// Every line of a message is read in the bar and whole in its hover; a long
// one is cut with "…", never in half a character; a translated message is
// cut in its translation.
TEST(StatusBarTexts, ALongMessageShowsEachLineCut) {
  EXPECT_EQ(shown_status_message("Saved."), "Saved.");
  EXPECT_EQ(shown_status_message("first\nsecond"), "first \u00b7 second");
  EXPECT_EQ(shown_status_message("first \n\nsecond\n"), "first \u00b7 second");
  EXPECT_EQ(status_message_tooltip("first\nsecond"), "first\nsecond");
  const std::string huge = std::string(399, 'x') + "\u00e9" + std::string(3'000'000, 'y');
  EXPECT_EQ(shown_status_message(huge), std::string(399, 'x') + "\u2026");  // never half a character
  EXPECT_EQ(shown_status_message("a\n" + huge), "a \u00b7 " + std::string(395, 'x') + "\u2026");
  EXPECT_EQ(status_message_tooltip(huge),
            std::string(399, 'x') + "\u00e9" + std::string(3599, 'y') + "\u2026");
  EXPECT_EQ(status_message_in_language(true, "Saved.\nSaved."),
            cat(localize_text(true, "Saved."), "\n", localize_text(true, "Saved.")));
  EXPECT_EQ(status_message_in_language(false, "Saved.\nx"), "Saved.\nx");
  // Of a message of megabytes only what the bar and its hover show is
  // translated, and they show what the whole translation would give.
  const std::string saved(localize_text(true, "Saved."));
  std::string many, many_translated;
  for (int i = 0; i < 2000; ++i) many += "Saved.\n", many_translated += saved + "\n";
  const struct {
    std::string message, translated;
  } long_ones[] = {
      {"Saved.\n" + huge + "\nSaved.", saved + "\n" + huge + "\n" + saved},
      {many + huge, many_translated + huge},
  };
  for (const auto& c : long_ones) {
    const std::string read = status_message_in_language(true, c.message);
    EXPECT_LT(read.size(), 10'000u);
    EXPECT_EQ(shown_status_message(read), shown_status_message(c.translated));
    EXPECT_EQ(status_message_tooltip(read), status_message_tooltip(c.translated));
  }
}

TEST(StatusBarTexts, ErrorCountInBothLanguages) {
  struct Case {
    std::size_t count;
    bool french;
    const char* want;
  };
  const Case cases[] = {
      {0, false, "No errors ▾"},    {1, false, "1 error ▾"}, {12, false, "12 errors ▾"},
      {0, true, "Aucune erreur ▾"}, {1, true, "1 erreur ▾"}, {12, true, "12 erreurs ▾"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_error_label(c.count, c.french), c.want) << c.want;
}

TEST(StatusBarNavigation, MovesByOnePageAndStaysInTheDocument) {
  struct Case {
    std::size_t current, count;
    StatusNavigation want;
  };
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  const Case cases[] = {
      {1, 3, {0, 0, 2, 2}},
      {0, 3, {0, 0, 1, 2}},      // Previous on the first page stays there
      {2, 3, {0, 1, 2, 2}},      // Next on the last page stays there
      {0, 0, {0, 0, 1, kNone}},  // no pages: Next and Last name none
  };
  for (const Case& c : cases) {
    const StatusNavigation got = status_navigation(c.current, c.count);
    EXPECT_EQ(got.first, c.want.first);
    EXPECT_EQ(got.previous, c.want.previous);
    EXPECT_EQ(got.next, c.want.next);
    EXPECT_EQ(got.last, c.want.last);
  }
}

class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_icon_painter([this](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32) {
      icons_[std::string(name)] = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    });
  }
  void TearDown() override { install_icon_painter(nullptr); }
  void open_document(std::uint64_t pages) {
    NewDocumentOptions options;
    options.pages = pages;
    add_document(engine_, doc_slot_new(document_new(options)));
  }
  auto body(const StatusBarInputs& inputs) {
    return [this, inputs] {
      StatusBarRequest r = show_status_bar_content(app_, StatusBarColors{}, inputs);
      if (r.go_to_page) requests_.push_back(*r.go_to_page);
    };
  }

  Engine engine_ = engine_new();
  UiApp app_{engine_};
  test::WidgetHarness ui_;
  std::map<std::string, ImVec2> icons_;
  std::vector<std::size_t> requests_;
};

TEST_F(StatusBarTest, WithoutADocumentOnlyTheMessage) {
  app_.status_message = "Saved";
  ui_.frame(body({}));
  EXPECT_TRUE(icons_.empty());
}

// Home shows the start screen over the documents: their zoom and page
// controls go with them, and come back with the document.
TEST_F(StatusBarTest, OverTheStartScreenOnlyTheMessage) {
  open_document(3);
  app_.home_over = engine_.docs.back().uid;
  ui_.frame(body({}));
  EXPECT_TRUE(icons_.empty());
  app_.home_over.reset();
  ui_.frame(body({}));
  EXPECT_TRUE(icons_.count("first"));
}

TEST_F(StatusBarTest, NavigationButtonsAskForTheirPages) {
  open_document(3);
  const StatusBarInputs inputs{1, 0};
  ui_.frame(body(inputs));
  for (const char* icon : {"first", "prev", "next", "last"}) ASSERT_TRUE(icons_.count(icon)) << icon;
  for (const char* icon : {"first", "prev", "next", "last"}) ui_.click(icons_[icon], body(inputs));
  EXPECT_EQ(requests_, (std::vector<std::size_t>{0, 0, 2, 2}));
}

// The zoom list opens above the bar, wide enough for "1600%", never over
// the zoom field itself.
TEST_F(StatusBarTest, ZoomListOpensAboveTheBarAtAUsableWidth) {
  open_document(1);
  auto at_bottom = [this] {
    ImGui::SetCursorScreenPos(ImVec2(10, 580));
    StatusBarRequest r = show_status_bar_content(app_, StatusBarColors{}, StatusBarInputs{});
    (void)r;
  };
  ui_.frames(2, at_bottom);
  ui_.click(ImVec2(20, 586), at_bottom);
  ui_.frames(2, at_bottom);
  const ImGuiContext& g = ui_.context();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  const ImGuiWindow* list = g.OpenPopupStack.back().Window;
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->Size.x, 90.0f);
  EXPECT_LE(list->Pos.y + list->Size.y, 580.5f);
}

// "1 error ▾" is a button: a click brings the Preflight panel forward.
TEST_F(StatusBarTest, TheErrorCountOpensThePreflightPanel) {
  open_document(1);
  std::optional<ImRect> button;
  props::install_control_rect_recorder([&](std::string_view salt, ImVec2 min, ImVec2 max) {
    if (salt == "status_errors") button = ImRect(min, max);
  });
  const StatusBarInputs inputs{0, 1};
  ui_.frame(body(inputs));
  props::install_control_rect_recorder({});
  ASSERT_TRUE(button);
  ui_.click(button->GetCenter(), body(inputs));
  EXPECT_EQ(app_.requested_panel, std::optional<std::string>("preflight"));
}

// A kept notice stands before the message of the moment, with how many
// more wait, in both layouts of the bar; each click on it marks the oldest
// read, until none is left.
TEST_F(StatusBarTest, AKeptNoticeStaysUntilAClickOnIt) {
  for (const bool with_document : {false, true}) {
    SCOPED_TRACE(with_document);
    if (with_document) open_document(1);
    app_.kept_notices = {KeptNotice{"Left in place, not a file of the program's: {}", {"/tmp/a"}},
                         KeptNotice{"Left in place, not a file of the program's: {}", {"/tmp/b"}}};
    std::optional<ImRect> notice;
    props::install_control_rect_recorder([&](std::string_view salt, ImVec2 min, ImVec2 max) {
      if (salt == "status_kept_notice") notice = ImRect(min, max);
    });
    for (const char* message : {"Saved", "Exported", ""}) {
      app_.status_message = message;
      notice.reset();
      ui_.frames(2, body({}));
      ASSERT_TRUE(notice) << message;
      EXPECT_EQ(app_.kept_notices.size(), 2u) << message;
    }
    for (const std::size_t left : {1u, 0u}) {
      ASSERT_TRUE(notice);
      ui_.click(notice->GetCenter(), body({}));
      EXPECT_EQ(app_.kept_notices.size(), left);
      if (left == 1) {
        EXPECT_EQ(app_.kept_notices.front().values.front(), "/tmp/b");
      }
      notice.reset();
      ui_.frames(2, body({}));
      EXPECT_EQ(notice.has_value(), left > 0);
    }
    props::install_control_rect_recorder({});
  }
}

// A message longer than the bar ends in "…" at the window's edge, in both
// layouts of the bar (over a document and over the start screen).
TEST_F(StatusBarTest, ALongMessageStopsAtTheWindowsEdge) {
  app_.status_message = "Removed what an interrupted save left: ";
  for (int i = 0; i < 12; ++i)
    app_.status_message += "/home/someone/Documents/Brochure.pressmere.part-1-2-3, ";
  for (const bool with_document : {false, true}) {
    SCOPED_TRACE(with_document);
    if (with_document) open_document(1);
    float right = 0, edge = 0;
    ui_.frame([&] {
      (void)show_status_bar_content(app_, StatusBarColors{}, StatusBarInputs{});
      right = ImGui::GetItemRectMax().x;
      edge = ImGui::GetWindowPos().x + ImGui::GetWindowWidth();
    });
    EXPECT_GT(right, 0);
    EXPECT_LE(right, edge + 0.5f);
  }
}

}  // namespace
}  // namespace pm
