#include "ui/menus/quick_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/doc_new.h"
#include "doc/styles.h"
#include "engine/availability.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/state/action_table.h"
#include "widget_harness.h"

namespace pm {
namespace {

constexpr std::string_view kTypeMenu[] = {"Type"};

Styles sample_styles() {
  Styles s;
  for (const char* name : {"[Basic Paragraph]", "Body para", "Heading", "Para note"}) {
    ParagraphStyle p;
    p.name = name;
    s.paragraph.push_back(p);
  }
  CharacterStyle c;
  c.name = "Emphasis PARA";
  s.character.push_back(c);
  for (const char* name : {"[None]", "Paragraph box"}) {
    ObjectStyle o;
    o.name = name;
    s.object.push_back(o);
  }
  return s;
}

std::vector<CommandSpec> sample_commands() {
  std::vector<CommandSpec> commands;
  commands.push_back({"Cmd+Alt+T", "type.paragraphPanel", "Paragraph", {}, ""});
  commands.push_back({std::nullopt, "type.para", "Set Paragraph Attributes", kTypeMenu, ""});
  commands.push_back(
      {std::nullopt, "type.paraHidden", "Paragraph Query", {}, ""});  // neither shortcut nor menu
  for (int i = 0; i < 20; ++i)
    commands.push_back({std::nullopt, "demo.command", "Demo Command", kTypeMenu, ""});
  return commands;
}

const UiActionInfo kActions[] = {
    {"app.palette", "Quick Apply…", "", "Cmd+Return"},
    {"window.paragraphs", "Paragraph Things", "", std::nullopt},
};

std::vector<std::string> labels(const std::vector<QuickApplyEntry>& entries) {
  std::vector<std::string> out;
  for (const QuickApplyEntry& e : entries) out.push_back(e.title);
  return out;
}

TEST(QuickApplyMatches, StylesFirstThenCommandsIgnoringCase) {
  const Styles styles = sample_styles();
  const std::vector<CommandSpec> commands = sample_commands();
  const QuickApplySources sources{&styles, commands, kActions};

  const std::vector<QuickApplyEntry> lower = quick_apply_matches(sources, "para");
  EXPECT_EQ(labels(lower),
            (std::vector<std::string>{"Body para", "Para note", "Emphasis PARA", "Paragraph box", "Paragraph",
                                      "Set Paragraph Attributes", "Paragraph Things"}));
  EXPECT_EQ(labels(quick_apply_matches(sources, "PARA")), labels(lower));

  const QuickApplyEntry& style = lower[2];
  EXPECT_EQ(style.id, "style.character.apply");
  EXPECT_EQ(style.args, json::Value(json::Object::from_members({{"name", json::Value("Emphasis PARA")}})));
  EXPECT_EQ(style.kind, "Character Style");
  EXPECT_FALSE(style.shortcut);

  const QuickApplyEntry& command = lower[4];
  EXPECT_EQ(command.id, "type.paragraphPanel");
  EXPECT_EQ(command.shortcut, "Cmd+Alt+T");
  EXPECT_EQ(command.args, json::Value(json::Object{}));
  EXPECT_EQ(command.kind, "");
}

TEST(QuickApplyMatches, EmptyQueryListsCommandsOnlyAndAtMostFourteen) {
  const Styles styles = sample_styles();
  const std::vector<CommandSpec> commands = sample_commands();
  const std::vector<QuickApplyEntry> all = quick_apply_matches({&styles, commands, kActions}, "");
  ASSERT_EQ(all.size(), kQuickApplyMaxRows);
  EXPECT_EQ(all[0].title, "Paragraph");
  EXPECT_EQ(all[1].title, "Set Paragraph Attributes");
  EXPECT_EQ(all[2].title, "Demo Command");

  // Matching by id too, and nothing for a query found nowhere.
  EXPECT_EQ(labels(quick_apply_matches({&styles, commands, kActions}, "app.pal")),
            std::vector<std::string>{"Quick Apply…"});
  EXPECT_TRUE(quick_apply_matches({&styles, commands, kActions}, "zzz").empty());
  // Without a document, no styles.
  EXPECT_EQ(quick_apply_matches({nullptr, commands, kActions}, "note").size(), 0u);
}

class QuickApplyBodyTest : public ::testing::Test {
 protected:
  Engine engine_ = engine_new();
  UiApp app_{engine_};
  test::WidgetHarness ui_;
  std::string query_;
  std::optional<QuickApplyChoice> chosen_;
  bool close_ = false;

  auto body() {
    return [this] { show_quick_apply_body(query_, app_, false, chosen_, close_); };
  }
};

TEST_F(QuickApplyBodyTest, TypingGoesToTheFieldAndEnterPicksTheFirstRow) {
  ui_.frames(2, body());
  ui_.type("PAL");
  ui_.frame(body());
  EXPECT_EQ(query_, "PAL");
  const std::vector<QuickApplyEntry> shown = quick_apply_matches(app_, query_);
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.size(), kQuickApplyMaxRows);
  EXPECT_FALSE(chosen_);

  ui_.press(ImGuiKey_Enter, body());
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->command_id, shown[0].id);
  EXPECT_FALSE(close_);
}

TEST_F(QuickApplyBodyTest, EnterWithNoMatchPicksNothing) {
  query_ = "no command is called this";
  ui_.frame(body());
  ui_.press(ImGuiKey_Enter, body());
  EXPECT_FALSE(chosen_);
}

TEST_F(QuickApplyBodyTest, EscapeClosesThePaletteWithoutRunningAnything) {
  app_.palette_query = "para";
  auto owner = [this] { show_quick_apply(app_); };
  ui_.frame(owner);
  EXPECT_EQ(app_.palette_query, "para");
  const std::size_t journal = engine_.journal.size();
  ui_.press(ImGuiKey_Escape, owner);
  EXPECT_FALSE(app_.palette_query);
  EXPECT_EQ(engine_.journal.size(), journal);
}

CommandResult accept(Engine&, json::Value) { return json::Value(json::Object{}); }

TEST(QuickApplyOwner, EnterRunsTheFirstRowAfterClosing) {
  std::vector<CommandSpec> commands = sample_commands();
  for (CommandSpec& c : commands) {
    c.available = always_available;
    c.run = accept;
    c.changes_state = true;
  }
  Engine engine = engine_new();
  engine.commands = commands;
  UiApp app{engine};
  test::WidgetHarness ui;
  auto owner = [&] { show_quick_apply(app); };
  app.palette_query = "";  // as "app.palette" opens it
  ui.frame(owner);
  ui.press(ImGuiKey_Enter, owner);
  EXPECT_FALSE(app.palette_query);
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].id, "type.paragraphPanel");
  EXPECT_EQ(engine.journal[0].args, json::Value(json::Object{}));
}

// Opened from the app bar's search box over the start screen, the list runs
// nothing on the document hidden under it; shown again, the same row runs.
TEST(QuickApplyOwner, NothingRunsOnTheDocumentUnderTheStartScreen) {
  std::vector<CommandSpec> commands = sample_commands();
  for (CommandSpec& c : commands) {
    c.available = always_available;
    c.run = accept;
    c.changes_state = true;
  }
  Engine engine = engine_new();
  engine.commands = commands;
  add_document(engine, doc_slot_new(document_new(NewDocumentOptions{})));
  UiApp app{engine};
  test::WidgetHarness ui;
  auto owner = [&] { show_quick_apply(app); };
  for (const bool home : {true, false}) {
    SCOPED_TRACE(home ? "start screen" : "document");
    if (home)
      app.home_over = engine.docs.back().uid;
    else
      app.home_over.reset();
    engine.journal.clear();
    app.palette_query = "";
    ui.frame(owner);
    ui.press(ImGuiKey_Enter, owner);
    EXPECT_FALSE(app.palette_query);
    EXPECT_EQ(engine.journal.size(), home ? 0u : 1u);
  }
}

}  // namespace
}  // namespace pm
