// Find/Replace Font over the real commands: the fonts a document uses with
// the missing ones flagged, and replacements after which the document uses
// the new family only.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "doc/edit/doc_items.h"
#include "engine/runner.h"
#include "engine/text_fixtures.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "widget_harness.h"
#include "xvfb_server.h"

namespace pm {
namespace {

CharRun ffexport_run(std::uint64_t len, std::string family, std::string style) {
  CharRun run;
  run.len = len;
  run.format.over.fontFamily = std::move(family);
  run.format.over.fontStyle = std::move(style);
  return run;
}

TEST(FindFontExport, ThreeFontsTwoFlaggedThenOneFamilyLeft) {
  test::TextDoc t = test::text_document("One Two Three");
  item_by_id_mut(t.doc, t.frame)->layer = t.doc.layers.front().id;  // so the export draws it
  // "One " in a family nobody has, "Two " in a style DejaVu Sans lacks.
  story_by_id_mut(t.doc, t.story)->chars = {ffexport_run(4, "Nowhere Grotesk", "Bold"),
                                            ffexport_run(4, "DejaVu Sans", "Wobbly"),
                                            ffexport_run(5, "DejaVu Serif", "Book")};
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(t.doc)));
  // The counts and the replacement need DejaVu Sans and DejaVu Serif Book
  // among the fonts the program finds.
  const CommandResult used = run_command(engine, "font.list", json::Object{});
  ASSERT_TRUE(used.has_value() && used->is_array());
  for (const json::Value& font : used->as_array()) {
    const std::string family = font.find("family")->as_string();
    const bool missing = font.find("missing")->as_bool(),
               style_missing = font.find("styleMissing")->as_bool();
    if ((family == "DejaVu Sans" && missing) || (family == "DejaVu Serif" && (missing || style_missing)))
      GTEST_SKIP() << family << " is not among the fonts found (fonts-dejavu-core): the counts would differ";
  }
  UiApp app{engine};
  app.state.language = "";
  sync_interface_language(app);
  test::WidgetHarness ui;
  open_ui_dialog(app, "findFont");
  std::string shown;
  ui.frame([&] {
    ImGui::LogToBuffer();
    dialog_body_content(app, *app.open_dialog);
    shown = ImGui::GetCurrentContext()->LogBuffer.c_str();
    ImGui::LogFinish();
  });
  const json::Value* listed_fonts = app.open_dialog->values.find("_fonts");
  ASSERT_TRUE(listed_fonts && listed_fonts->is_array()) << shown;
  const json::Array fonts = listed_fonts->as_array();  // the dialog is opened again below
  EXPECT_NE(shown.find("Fonts in Document: 3    Missing: 2"), std::string::npos) << shown;
  std::size_t flagged = 0;
  for (std::size_t at = shown.find("\u26a0 "); at != std::string::npos; at = shown.find("\u26a0 ", at + 1))
    ++flagged;
  EXPECT_EQ(flagged, 2u) << shown;
  // Every font in the list goes to DejaVu Sans Book, one OK each.
  for (const json::Value& font : fonts) {
    open_ui_dialog(app, "findFont");
    for (const char* key : {"family", "style"})
      set_dialog_field(app.open_dialog->values, key, *font.find(key));
    set_dialog_field(app.open_dialog->values, "toFamily", json::Value("DejaVu Sans"));
    set_dialog_field(app.open_dialog->values, "toStyle", json::Value("Book"));
    ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
    EXPECT_FALSE(app.open_dialog);
  }
  // The document now uses the new family only.
  const CommandResult after = run_command(engine, "font.list", json::Object{});
  ASSERT_TRUE(after.has_value());
  ASSERT_TRUE(after->is_array());
  ASSERT_FALSE(after->as_array().empty());
  for (const json::Value& font : after->as_array()) {
    EXPECT_EQ(font.find("family")->as_string(), "DejaVu Sans") << json::to_compact(*after);
    EXPECT_FALSE(font.find("missing")->as_bool());
  }
  // And so does its PDF.
  if (!test::have_program("pdffonts")) GTEST_SKIP() << "pdffonts is not installed (poppler-utils)";
  const std::filesystem::path pdf =
      std::filesystem::temp_directory_path() / ("pm_find_font_" + std::to_string(::getpid()) + ".pdf");
  json::Object args;
  args.insert_or_assign("path", pdf.string());
  ASSERT_TRUE(run_command(engine, "file.exportPdf", json::Value(std::move(args))).has_value());
  const std::string listed = test::run_output("pdffonts " + pdf.string() + " 2>&1");
  std::filesystem::remove(pdf);
  EXPECT_NE(listed.find("DejaVuSans"), std::string::npos) << listed;
  for (const char* gone : {"Nowhere", "DejaVuSerif"})
    EXPECT_EQ(listed.find(gone), std::string::npos) << listed;
}

}  // namespace
}  // namespace pm
