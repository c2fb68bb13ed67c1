// The start values the dialogs open with, read from the document, and the
// buttons of the welcome window's action list.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/json/writer.h"
#include "doc/document.h"
#include "doc/edit/doc_new.h"
#include "doc/note_options.h"
#include "doc/styles.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/widgets/welcome_button.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(FootnoteStartValues, ProjectFormWithEveryMemberAndNullForNonFiniteNumbers) {
  FootnoteOptions o;
  o.restart = NoteRestart::Section;
  o.affixIn = AffixIn::Both;
  o.prefix = "[";
  o.rule.weight = std::numeric_limits<double>::quiet_NaN();
  o.rule.color = "Red";
  o.spaceBefore = std::numeric_limits<double>::infinity();
  const json::Value v = footnote_options_to_json(o);
  ASSERT_TRUE(v.is_object());
  std::string keys;
  for (const auto& [k, m] : v.as_object()) keys += k + " ";
  EXPECT_EQ(keys,
            "affixIn firstBaseline firstBaselineMin paraStyle prefix refCharStyle refPosition restart rule "
            "separator spaceBefore spaceBetween spanColumns startAt style suffix ");
  EXPECT_EQ(
      json::to_compact(v.as_object().at("rule")),
      R"({"color":"Red","leftIndent":0.0,"offset":0.0,"on":true,"tint":1.0,"weight":null,"width":72.0})");
  EXPECT_TRUE(v.as_object().at("spaceBefore").is_null());
  EXPECT_EQ(v.as_object().at("restart").as_string(), "section");
  EXPECT_EQ(v.as_object().at("prefix").as_string(), "[");
  EXPECT_EQ(json::to_compact(note_rule_to_json(o.rule)), json::to_compact(v.as_object().at("rule")));

  const char* restarts[] = {"never", "page", "spread", "section"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(footnote_restart_to_json(NoteRestart(i)).as_string(), restarts[i]);
  const char* affixes[] = {"none", "reference", "text", "both"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(footnote_affix_in_to_json(AffixIn(i)).as_string(), affixes[i]);
}

class DialogStartValuesTest : public ::testing::Test, public test::UiCommandsFixture {};

TEST_F(DialogStartValuesTest, FootnoteOptionsDialogOpensWithTheDocumentsOptions) {
  NewDocumentOptions n;
  Document doc = document_new(n);
  doc.footnoteOptions.startAt = 7;
  doc.footnoteOptions.rule.weight = std::nan("");
  add_document(engine, doc_slot_new(std::move(doc)));
  const auto opened = run_ui_action(app, "app.footnoteOptionsDialog", json::Object{});
  ASSERT_TRUE(opened && opened->has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "footnoteOptions");
  const json::Value& f = app.open_dialog->values;
  EXPECT_EQ(json::to_compact(*f.find("startAt")), "7");
  EXPECT_TRUE(f.find("rule.weight")->is_null());
  EXPECT_EQ(dialog_field_text(f, "rule.color"), "[Black]");
}

TEST(ParagraphExportTag, CopiesTheStoredPairOrAnswersNone) {
  Styles styles;
  styles.exportTags["p:Head"] = ExportTag{"h2", "lead"};
  styles.exportTags["c:Body"] = ExportTag{"em", "x"};  // a character style of the same name
  const auto head = paragraph_export_tag(styles, "Head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->first, "h2");
  EXPECT_EQ(head->second, "lead");
  EXPECT_FALSE(paragraph_export_tag(styles, "Body"));
  EXPECT_FALSE(paragraph_export_tag(styles, "Missing"));
}

TEST_F(DialogStartValuesTest, ParagraphStyleOptionsStartsItsExportFieldsFromTheStyle) {
  NewDocumentOptions n;
  Document doc = document_new(n);
  for (const char* name : {"Head", "Body"}) {
    ParagraphStyle style;
    style.name = name;
    make_mut(doc.styles).paragraph.push_back(style);
  }
  make_mut(doc.styles).exportTags["p:Head"] = ExportTag{"h2", "lead"};
  add_document(engine, doc_slot_new(std::move(doc)));
  struct Case {
    const char* name;
    const char* tag;
    const char* class_name;
  };
  for (const Case& c : {Case{"Head", "h2", "lead"}, Case{"Body", "[Automatic]", ""}}) {
    open_ui_dialog(app, "paragraphStyleOptions",
                   test::obj({{"name", json::Value(c.name)}, {"section", json::Value("export")}}));
    ui::testing::UiTestContext ui;
    for (int frame = 0; frame < 2; ++frame) {
      ui.begin_frame();
      show_dialog(app);
      ui.end_frame();
    }
    ASSERT_TRUE(app.open_dialog) << c.name;
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, "x.tag"), c.tag) << c.name;
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, "x.class"), c.class_name) << c.name;
  }
}

TEST(WelcomeButton, AtLeast32HighWiderForItsLabelAndClickable) {
  test::WidgetHarness h;
  ui::Response primary, plain;
  auto body = [&] {
    primary = welcome_button(IM_COL32(200, 200, 200, 255), IM_COL32(255, 0, 186, 255), "New Document…", true);
    ImGui::SameLine();
    plain = welcome_button(IM_COL32(200, 200, 200, 255), IM_COL32(255, 0, 186, 255), "Open…", false);
  };
  h.frame(body);
  EXPECT_GE(primary.size().y, 32.0f);
  EXPECT_GE(plain.size().y, 32.0f);
  EXPECT_GT(primary.size().x, plain.size().x);
  h.click(ImVec2((plain.min.x + plain.max.x) / 2, (plain.min.y + plain.max.y) / 2), [&] {
    body();
    EXPECT_FALSE(primary.clicked);
  });
  EXPECT_TRUE(plain.clicked);
}

}  // namespace
}  // namespace pm
