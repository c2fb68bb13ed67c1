// Every dialog of the dialog host drawn at 1440 × 900 on SDL's offscreen
// driver, in English and in French; Document Setup, Footnote Options and
// Preferences are kept as golden images.

#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/styles.h"
#include "engine/engine.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

json::Value pixels_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

struct DialogShot {
  const char* name;  // of the PNG, without language and extension
  const char* id;
  const char* fields;
  const char* golden;  // a golden image under tests/data/ui, or none
};

const DialogShot kShots[] = {
    {"new_document", "newDocument", "{}", nullptr},
    {"document_setup", "documentSetup",
     R"({"intent": "print", "pages": 12, "startPage": 1, "facingPages": true, "binding": "leftToRight",
         "width": "210 mm", "height": "297 mm", "bleedTop": "3 mm", "bleedBottom": "3 mm", "bleedInside": "3 mm",
         "bleedOutside": "3 mm", "slugTop": "0 mm", "slugBottom": "0 mm", "slugInside": "0 mm", "slugOutside": "0 mm",
         "status": "Width: enter a length above 0 and at most 216 in"})",
     "dialog_document_setup.png"},
    {"print", "print",
     R"({"printers": ["Office", "Studio"], "printer": "Office", "copies": 1, "range": "range", "pages": "1-3",
         "spreads": false, "marks": true, "bleed": false})",
     nullptr},
    {"footnote_options", "footnoteOptions",
     R"({"style": "arabic", "startAt": 1, "restart": "page", "affixIn": "none", "prefix": "", "suffix": "",
         "refPosition": "superscript", "refCharStyle": "[None]", "paraStyle": "[Basic Paragraph]", "separator": "\t"})",
     "dialog_footnote_options.png"},
    {"footnote_layout", "footnoteOptions",
     R"({"tab": "layout", "spaceBefore": "12 pt", "spaceBetween": "6 pt", "firstBaseline": "ascent",
         "firstBaselineMin": "0 pt", "rule": {"on": true, "weight": "1 pt", "color": "Black", "width": "72 pt",
         "offset": "0 pt", "leftIndent": "0 pt"}})",
     nullptr},
    {"preferences", "preferences",
     R"({"section": "grids", "horizontalUnits": "millimeters", "bg.color": [140, 205, 230], "bg.start": "12.7 mm",
         "bg.relativeTo": "topOfPage", "bg.increment": "4.233 mm", "bg.viewThreshold": 75,
         "grid.color": [200, 200, 200], "grid.horizontal": "25.4 mm", "grid.vertical": "25.4 mm",
         "grid.subdivisions": 8})",
     "dialog_preferences.png"},
    {"preferences_units", "preferences", R"({"section": "units", "horizontalUnits": "millimeters"})",
     nullptr},
    {"color_picker", "colorPicker", R"({"hex": "#1a73e8", "target": "fill"})", nullptr},
    {"color_settings", "colorSettings",
     R"({"rgb": "sRGB IEC61966-2.1", "cmyk": "Generic CMYK", "intent": "relative", "bpc": true,
         "profiles": [{"name": "sRGB IEC61966-2.1", "kind": "rgb", "builtin": true}]})",
     nullptr},
    {"paragraph_style_options", "paragraphStyleOptions", R"({"name": "Body", "section": "indents"})",
     nullptr},
    {"command_form", "cmd:table.insertRow", R"({"status": "no table here"})", nullptr},
    {"preferences_general", "preferences", R"({"scaleStrokes": true})", nullptr},
    {"preferences_autocorrect", "preferences",
     R"({"section": "autocorrect", "autocorrect": true, "autocorrectText": "teh \u2192 the\nadn \u2192 and"})",
     nullptr},
    {"paragraph_style_grep", "paragraphStyleOptions",
     R"({"name": "Body", "section": "grep", "p.grepStyles": [{"style": "[None]", "pattern": "\\d+"},
         {"style": "[None]", "pattern": "("}, {"style": "[None]", "pattern": ""}]})",
     nullptr},
    {"paragraph_style_nested", "paragraphStyleOptions",
     R"({"name": "Body", "section": "nested", "p.nestedStyles": [{"style": "[None]", "through": false, "count": 2,
         "until": {"kind": "chars", "chars": ":"}}], "p.nestedLineStyles": [{"style": "[None]", "lines": 2}]})",
     nullptr},
    {"find_change_text", "findChange", R"j({"find": "colour", "change": "color", "status": "3 match(es)"})j",
     nullptr},
    {"find_change_object", "findChange", R"({"objectMode": true, "status": "2 found"})", nullptr},
    {"place_pdf", "pdfImport",
     R"({"path": "/home/ana/brochure.pdf", "pages": 12, "page": "1", "crop": "trim"})", nullptr},
    {"import_options", "importOptions",
     R"({"path": "/home/ana/chapter.docx", "conflicts": ["Body", "Heading 1"], "styleConflicts": "useExisting",
         "styles": ["Body", "Heading 1", "Quote"], "map": {"Body": "Body"}})",
     nullptr},
    {"layer_options", "layerOptions",
     R"({"layers": [{"name": "Text"}, {"name": "Notes", "visible": false}]})", nullptr},
    {"qr_code", "qrCode", R"({"type": "email", "to": "ana@example.org"})", nullptr},
    {"fitting_options", "fittingOptions", R"({"autoFit": true, "fitting": "fitProportionally", "align": 2})",
     nullptr},
    {"insert_table", "insertTable", "{}", nullptr},
    {"text_frame_options", "textFrameOptions", "{}", nullptr},
    {"toc_levels", "kvToc", R"({"levels": {"Body": 0, "Heading 1": 1, "Heading 2": 2, "Note": "x"}})",
     nullptr},
    {"folded_test", "kvFolded", R"({"test": true})", nullptr},
    {"unknown", "noSuchDialog", "{}", nullptr},
};

class DialogPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_ui_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    command("table.insertRow", json::Value(json::Object{}), std::nullopt, "{where?: above|below, count? (1)}",
            "Insert Row\u2026");
    const std::size_t doc = open_document(4, "Booklet");
    Document d = *engine.docs[doc].document;
    Styles styles = *d.styles;
    ParagraphStyle body;
    body.name = "Body";
    styles.paragraph.push_back(body);
    d.styles = share(std::move(styles));
    engine.docs[doc].document = share(std::move(d));
  }
  // Three frames of the dialog alone; the last one's pixels.
  const ui::Screenshot& draw() {
    for (int frame = 0; frame < 3; ++frame) {
      window->capture_frames(frame == 2);
      window->begin_frame();
      show_dialog(app);
      window->end_frame();
    }
    return window->last_frame();
  }
  std::unique_ptr<ui::GlWindow> window;
};

TEST_F(DialogPixelsTest, EveryDialogInEnglishAndFrench) {
  for (const std::string language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    ui::setup_ui_fonts(window->context(), language);
    window->reload_fonts();
    for (const DialogShot& s : kShots) {
      SCOPED_TRACE(std::string(s.name) + " " + language);
      open_ui_dialog(app, s.id, pixels_parsed(s.fields));
      const ui::Screenshot& shot = draw();
      ASSERT_EQ(shot.width, 1440);
      ASSERT_EQ(shot.height, 900);
      ASSERT_TRUE(app.open_dialog);  // drawing alone neither applies nor cancels
      const std::string file = std::string("dialog_") + s.name + (language.empty() ? "_en" : "_fr") + ".png";
      const auto out = ui::testing::write_screenshot(shot, file);
      // The backdrop dims the corner; the dialog sits in the middle.
      const std::uint8_t* corner = &shot.rgba[0];
      const std::uint8_t* middle = &shot.rgba[(std::size_t(450) * shot.width + 720) * 4];
      EXPECT_LT(int(corner[0]) + corner[1] + corner[2], 3 * 200);
      const bool same_colour = corner[0] == middle[0] && corner[1] == middle[1] && corner[2] == middle[2];
      EXPECT_FALSE(same_colour);
      if (s.golden && language.empty())
        ui::testing::expect_matches_golden(shot, out, std::filesystem::path("tests/data/ui") / s.golden);
    }
  }
}

}  // namespace
}  // namespace pm
