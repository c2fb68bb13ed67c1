#include "ui/shared/control_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "engine/availability.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "widget_harness.h"

namespace pm {
namespace {

CommandResult accept(Engine&, json::Value) { return json::Value(json::Object{}); }

// Commands that only record that they ran (through the journal).
std::vector<CommandSpec> recording_commands() {
  std::vector<CommandSpec> out;
  for (const char* id : {"object.opacity", "object.stroke", "object.textFrameOptions", "type.para",
                         "transform.rotate", "object.textWrap"}) {
    CommandSpec spec;
    spec.id = id;
    spec.title = id;
    spec.available = always_available;
    spec.run = accept;
    spec.changes_state = true;
    out.push_back(spec);
  }
  return out;
}

json::Value obj(std::string_view key, json::Value value) {
  json::Value v = json::Object{};
  v[key] = std::move(value);
  return v;
}

class ControlStripTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_.commands = commands_; }

  // Types `text` into the field the row draws last and presses Enter; answers
  // the commands that ran.
  template <class Draw>
  std::vector<JournalEntry> type_into(Draw draw, std::string_view text) {
    ImVec2 min, max;
    auto body = [&] {
      draw();
      min = ImGui::GetItemRectMin();
      max = ImGui::GetItemRectMax();
    };
    ui_.frame(body);
    engine_.journal.clear();
    ui_.click(ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), body);
    ImGui::GetIO().KeyCtrl = true;
    ui_.press(ImGuiKey_A, body);
    ImGui::GetIO().KeyCtrl = false;
    ui_.type(text);
    ui_.frame(body);
    ui_.press(ImGuiKey_Enter, body);
    return engine_.journal;
  }

  std::vector<CommandSpec> commands_ = recording_commands();
  Engine engine_ = engine_new();
  UiApp app_{engine_};
  test::WidgetHarness ui_;
  SelectionSummary summary_;
};

TEST_F(ControlStripTest, TypedValuesBecomeCommandArgumentsWithinRange) {
  struct Case {
    const char* row;
    const char* typed;
    JournalEntry want;
  };
  const Case cases[] = {
      {"opacity", "50", {"object.opacity", obj("opacity", 0.5)}},
      {"opacity", "150", {"object.opacity", obj("opacity", 1.0)}},  // at most 100 %
      {"opacity", "-20", {"object.opacity", obj("opacity", 0.0)}},
      {"stroke", "2.5", {"object.stroke", obj("weight", 2.5)}},
      {"stroke", "-3", {"object.stroke", obj("weight", 0.0)}},  // never negative
      {"stroke", "5000", {"object.stroke", obj("weight", 800.0)}},
      {"columns", "0", {"object.textFrameOptions", obj("columns", 1u)}},
      {"columns", "-3", {"object.textFrameOptions", obj("columns", 1u)}},
      {"columns", "2.9", {"object.textFrameOptions", obj("columns", 2u)}},
  };
  summary_.opacity = 0.3;
  summary_.stroke_weight = 1;
  summary_.text_frame_columns = 3;
  for (const Case& c : cases) {
    const std::string row = c.row;
    auto draw = [&] {
      if (row == "opacity") show_opacity_row(app_, &summary_);
      if (row == "stroke") show_stroke_row(app_, &summary_, {});
      if (row == "columns") show_columns_field(app_, &summary_);
    };
    const std::vector<JournalEntry> ran = type_into(draw, c.typed);
    ASSERT_EQ(ran.size(), 1u) << c.row << " " << c.typed;
    EXPECT_EQ(ran[0], c.want) << c.row << " " << c.typed;
  }
}

TEST_F(ControlStripTest, FieldsAreEmptyWithoutASelection) {
  // Nothing typed into an empty field: nothing runs.
  EXPECT_TRUE(type_into([&] { show_opacity_row(app_, nullptr); }, "").empty());
}

TEST_F(ControlStripTest, HyphenateCheckboxRunsTheParagraphCommand) {
  const json::Value attrs = obj("para", json::Object{});  // no "hyphenate": ticked
  ImVec2 min;
  auto body = [&] {
    show_paragraph_style_and_hyphenate(app_, &attrs, {});
    min = ImGui::GetItemRectMin();
  };
  ui_.frame(body);
  ui_.click(ImVec2(min.x + 5, min.y + 5), body);
  ASSERT_EQ(engine_.journal.size(), 1u);
  EXPECT_EQ(engine_.journal[0], (JournalEntry{"type.para", obj("attrs", obj("hyphenate", false))}));
}

TEST_F(ControlStripTest, TextFrameOptionsReplacesTheOpenDialog) {
  app_.open_dialog = OpenDialog{"frameSize", json::Object{}};
  ImVec2 min;
  auto body = [&] {
    show_text_frame_options_button(app_);
    min = ImGui::GetItemRectMin();
  };
  ui_.frame(body);
  ui_.click(ImVec2(min.x + 12, min.y + 12), body);
  ASSERT_TRUE(app_.open_dialog);
  EXPECT_EQ(app_.open_dialog->dialog, "textFrameOptions");
  // The dialog's own start values.
  EXPECT_EQ(json::to_compact(app_.open_dialog->values),
            R"({"columns":1,"gutter":"1p0","inset":"0p0","verticalJustification":"top"})");
}

TEST(ControlStripAttrs, AlignmentHyphenationAndOverrides) {
  EXPECT_EQ(text_attrs_alignment(nullptr), 0u);
  const json::Value spine = obj("para", obj("align", "towardsSpine"));
  EXPECT_EQ(text_attrs_alignment(&spine), 7u);  // no alignment button is selected
  const json::Value full = obj("para", obj("align", "fullyJustified"));
  EXPECT_EQ(text_attrs_alignment(&full), 6u);
  const json::Value unknown = obj("para", obj("align", "sideways"));
  EXPECT_EQ(text_attrs_alignment(&unknown), 0u);
  const json::Value number = obj("para", obj("align", 2));
  EXPECT_EQ(text_attrs_alignment(&number), 0u);

  const json::Value no_hyphenate = obj("para", json::Object{});
  EXPECT_TRUE(text_attrs_hyphenate(&no_hyphenate));
  const json::Value off = obj("para", obj("hyphenate", false));
  EXPECT_FALSE(text_attrs_hyphenate(&off));

  json::Value overrides = json::Object{};
  EXPECT_FALSE(text_attrs_overridden(&overrides));
  EXPECT_FALSE(text_attrs_overridden(nullptr));
  overrides["paraOverrides"] = 0;
  overrides["charOverrides"] = 2;
  EXPECT_TRUE(text_attrs_overridden(&overrides));
  overrides["charOverrides"] = -2;  // not a count
  EXPECT_FALSE(text_attrs_overridden(&overrides));

  const json::Value chars = obj("chars", obj("fontFamily", "Minion Pro"));
  EXPECT_EQ(text_attrs_string(&chars, "chars", "fontFamily"), "Minion Pro");
  EXPECT_EQ(text_attrs_string(&chars, "chars", "fontStyle"), "");
}

TEST(ControlStripAttrs, ColumnCounts) {
  EXPECT_EQ(column_count_from_value(2.9), 2u);
  EXPECT_EQ(column_count_from_value(0), 1u);
  EXPECT_EQ(column_count_from_value(-3), 1u);
  EXPECT_EQ(column_count_from_value(std::nan("")), 1u);
  EXPECT_EQ(column_count_from_value(1e20), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace pm
