// The dialogs that work while open (Keyboard Shortcuts with a conflict,
// Find/Replace Font, New Cross-Reference, User Dictionary) and the
// InDesign guide, drawn at 1440 × 900 on SDL's offscreen driver in English
// and French; Keyboard Shortcuts, Find/Replace Font and the guide are kept
// as golden images.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "doc/document.h"
#include "engine/engine.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

json::Value toolpix_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

class DialogToolsPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_ui_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    command("file.close", json::Value(json::Object{}), "Cmd+W", "{}", "Close");
    command("font.list", toolpix_parsed(R"([
        {"family": "Gone Sans", "style": "Regular", "missing": true},
        {"family": "DejaVu Sans", "style": "Heavy", "styleMissing": true},
        {"family": "DejaVu Sans", "style": "Book"}])"));
    command("hyphenation.list", toolpix_parsed(R"(["ex~am~ple", "hy~phen~ation", "Pressmere"])"));
    const std::size_t doc = open_document(2, "Booklet");
    Document d = *engine.docs[doc].document;
    d.xrefFormats = {{"Full Paragraph & Page Number", ""}, {"Page Number", ""}};
    engine.docs[doc].document = share(std::move(d));
  }
  const ui::Screenshot& draw(const std::function<void()>& body) {
    for (int frame = 0; frame < 3; ++frame) {
      window->capture_frames(frame == 2);
      window->begin_frame();
      body();
      window->end_frame();
    }
    return window->last_frame();
  }
  std::unique_ptr<ui::GlWindow> window;
};

TEST_F(DialogToolsPixelsTest, ToolDialogsAndTheGuideInEnglishAndFrench) {
  struct Shot {
    const char* name;
    const char* id;  // empty: the InDesign guide
    const char* fields;
    const char* golden;
  };
  const Shot shots[] = {
      {"keyboard_shortcuts", "keyboardShortcuts", R"({"query": "", "message": "Also used by: file.close"})",
       "dialog_keyboard_shortcuts.png"},
      {"find_font", "findFont", R"({"family": "DejaVu Sans", "style": "Book", "toFamily": "DejaVu Serif"})",
       "dialog_find_font.png"},
      {"cross_reference", "insertXref",
       R"({"linkTo": "anchor", "status": "Choose a destination paragraph or text anchor."})", nullptr},
      {"user_dictionary", "userDictionary", R"({"word": "co~op"})", nullptr},
      {"indesign_guide", "", "{}", "indesign_guide.png"},
  };
  for (const std::string language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    ui::setup_ui_fonts(window->context(), language);
    window->reload_fonts();
    app.state.shortcuts = {{"view.actualSize", "Cmd+W"}};
    for (const Shot& s : shots) {
      SCOPED_TRACE(std::string(s.name) + " " + language);
      std::function<void()> body;
      if (*s.id) {
        open_ui_dialog(app, s.id, toolpix_parsed(s.fields));
        if (std::string_view(s.id) == "keyboardShortcuts" && !language.empty())
          set_dialog_field(app.open_dialog->values, "message",
                           json::Value("\u00c9galement utilis\u00e9 par : file.close"));
        body = [&] { show_dialog(app); };
      } else {
        explain_indesign_document(app, "C:\\Work\\Poster.indd");
        body = [&] { show_indesign_guide(app); };
      }
      const ui::Screenshot& shot = draw(body);
      ASSERT_EQ(shot.width, 1440);
      ASSERT_EQ(shot.height, 900);
      if (*s.id) {
        ASSERT_TRUE(app.open_dialog);
      } else {
        ASSERT_TRUE(app.indesign_guide_open);
      }
      const std::string file = std::string("dialog_") + s.name + (language.empty() ? "_en" : "_fr") + ".png";
      const auto out = ui::testing::write_screenshot(shot, file);
      if (s.golden && language.empty())
        ui::testing::expect_matches_golden(shot, out, std::filesystem::path("tests/data/ui") / s.golden);
      app.open_dialog.reset();
      app.indesign_guide_open = false;
    }
  }
}

}  // namespace
}  // namespace pm
