// The edition's welcome screen, template cards and template dialog, and the
// number form of the edition's fields.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "panel_probe.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/interface/about_box.h"
#include "ui/dialogs/interface/about_credits.h"
#include "ui/edition/edition_fields.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/edition/template_cards.h"
#include "ui/edition/template_dialog.h"
#include "ui/edition/welcome_screen.h"
#include "ui/i18n/translate.h"
#include "ui/panels/glyphs/glyphs_panel.h"
#include "ui/shared/brand_marks.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm {
namespace {

json::Value edition_args(std::string_view key, json::Value value) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(value));
  return json::Value(std::move(o));
}

TEST(EditionNumberForm, WritesOneDecimalAndReadsCommasAndMillimetres) {
  struct Written {
    double value;
    const char* text;
  };
  const Written written[] = {{148.5, "148.5"},
                             {105.0, "105"},
                             {210, "210"},
                             {3.04, "3"},
                             {0.25, "0.2"},
                             {0.75, "0.8"},
                             {0.05, "0.1"},
                             {-0.04, "-0"},
                             {1e21, "1000000000000000000000"},
                             {std::nan(""), "NaN"},
                             {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const Written& w : written) EXPECT_EQ(format_field_number(w.value), w.text) << w.value;
  EXPECT_EQ(format_display_number(148.5, true), "148,5");
  EXPECT_EQ(format_display_number(148.5, false), "148.5");

  json::Object f;
  f.insert_or_assign("a", json::Value("12,5 mm"));
  f.insert_or_assign("b", json::Value(" 12.5mm "));
  f.insert_or_assign("c", json::Value("\u00a012,5 "));
  f.insert_or_assign("d", json::Value("3 MM"));
  f.insert_or_assign("e", json::Value("1 234"));
  f.insert_or_assign("n", json::Value(std::uint64_t{7}));
  f.insert_or_assign("t", json::Value(true));
  f.insert_or_assign("m", json::Value("4mmmm"));
  const json::Value fields(std::move(f));
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(read_field_number(fields, key), 12.5) << key;
  for (const char* key : {"d", "e", "t", "missing"}) EXPECT_FALSE(read_field_number(fields, key)) << key;
  EXPECT_EQ(read_field_number(fields, "n"), 7);
  EXPECT_EQ(read_field_number(fields, "m"), 4);
  EXPECT_EQ(path_display_name("/home/x/Voyage/"), "Voyage");
  EXPECT_EQ(path_display_name("/a/b\xff.pdf"), "b\ufffd.pdf");
  EXPECT_EQ(path_display_name("/"), "/");
}

class TemplateDialogTest : public ::testing::Test, public test::UiCommandsFixture {};

TEST_F(TemplateDialogTest, OpensOnTheTemplatesStartValues) {
  const auto opened = run_ui_action(app, "app.templates", edition_args("template", json::Value("zine")));
  ASSERT_TRUE(opened && opened->has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvTemplate");
  EXPECT_EQ(dialog_title(app, "kvTemplate"), "New from Template");
  EXPECT_EQ(
      json::to_compact(app.open_dialog->values),
      R"({"bleed":"3","facing":true,"height":"148","layout":true,"marginBottom":"10","marginInside":"10",)"
      R"("marginOutside":"8","marginTop":"8","pages":8,"template":"zine","width":"105"})");
  EXPECT_TRUE(dialog_available(app, "kvTemplate"));

  for (const char* key : {"poster", ""}) {
    const OpenDialog d = open_template_dialog(key, false);
    EXPECT_EQ(d.values.find("template")->as_string(), "carnet");
    EXPECT_EQ(d.values.find("width")->as_string(), "148.5");
  }
  EXPECT_FALSE(open_template_dialog("vierge", false).values.find("layout")->as_bool());
  const PrintableTemplate* carnet = find_printable_template("carnet");
  ASSERT_TRUE(carnet);
  EXPECT_EQ(template_card_details(*carnet, false), "148.5 \u00d7 105 mm \u00b7 16 pages");
  EXPECT_EQ(localize_text(true,
                          "Page layout for teaching: reports, booklets, zines, portfolios, posters \u2014 "
                          "exported as PDF."),
            "La mise en page pour l'enseignement : dossiers, livrets, zines, portfolios, affiches \u2014 "
            "export\u00e9s en PDF.");
  EXPECT_EQ(template_card_details(*carnet, true), "148,5 \u00d7 105 mm \u00b7 16 pages");
  // The French fields write 148,5 as the French card does, and still send 148.5.
  const OpenDialog french = open_template_dialog("carnet", true);
  EXPECT_EQ(french.values.find("width")->as_string(), "148,5");
  EXPECT_EQ(json::to_compact(*template_dialog_arguments(app, french.values).find("width")), "148.5");
}

TEST_F(TemplateDialogTest, SendsTheFieldsAsTheCommandsArguments) {
  struct Case {
    const char* pages;
    const char* sent;  // the "pages" argument, or "-" when left out
  };
  const Case cases[] = {{"0", "1"},   {"2.7", "2"}, {"12", "12"},
                        {"inf", "-"}, {"nan", "-"}, {"1e30", "18446744073709551615"},
                        {"abc", "-"}};
  for (const Case& c : cases) {
    OpenDialog d = open_template_dialog("zine", false);
    d.values.as_object().insert_or_assign("pages", json::Value(c.pages));
    const json::Value args = template_dialog_arguments(app, d.values);
    const json::Value* pages = args.find("pages");
    EXPECT_EQ(pages ? json::to_compact(*pages) : std::string("-"), c.sent) << c.pages;
  }
  OpenDialog d = open_template_dialog("zine", false);
  auto& f = d.values.as_object();
  f.insert_or_assign("bleed", json::Value("12,5"));
  f.insert_or_assign("width", json::Value("inf"));
  f.insert_or_assign("height", json::Value(""));
  EXPECT_EQ(json::to_compact(template_dialog_arguments(app, d.values)),
            R"({"bleed":12.5,"facing":true,"lang":"","layout":true,"margins":[8.0,10.0,10.0,8.0],"pages":8,)"
            R"("template":"zine","width":null})");
  f.insert_or_assign("marginTop", json::Value(""));
  EXPECT_FALSE(template_dialog_arguments(app, d.values).find("margins"));

  // The dialog host applies it through the command.
  command("kestrova.newFromTemplate", edition_args("index", json::Value(std::uint64_t{0})));
  app.open_dialog = open_template_dialog("livret", false);
  ASSERT_TRUE(apply_dialog(app));
  const auto calls = calls_of("kestrova.newFromTemplate");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].find("template")->as_string(), "livret");
}

TEST_F(TemplateDialogTest, ImportImagesOpensOnAFolderAndChecksTheThumbnailSize) {
  command("kestrova.newFromTemplate");
  command("kestrova.importImages", edition_args("pages", json::Value(std::uint64_t{12})));
  std::vector<std::string> paths;
  for (int i = 1; i <= 12; ++i) paths.push_back("/photos/Voyage/" + std::to_string(i) + ".jpg");
  open_import_images_dialog(app, paths, "Voyage");
  // Without a document a blank one is asked for first.
  const auto blank = calls_of("kestrova.newFromTemplate");
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(json::to_compact(blank[0]), R"({"lang":"","layout":false,"template":"vierge"})");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvImportImages");
  EXPECT_TRUE(dialog_available(app, "kvImportImages"));
  json::Value& f = app.open_dialog->values;
  EXPECT_EQ(import_images_header(true, f), "12 images \u2014 \u00ab Voyage \u00bb");
  EXPECT_EQ(f.find("place")->as_string(), "trim");
  EXPECT_EQ(
      import_images_header(false, edition_args("paths", json::Value(json::Array{json::Value("a.png")}))),
      "1 image");

  struct Case {
    bool table;
    const char* typed;
    const char* sent;  // thumbnailMm, or the refusal
  };
  const Case cases[] = {{true, "12,5 mm", "12.5"},
                        {true, "abc", "Indiquez une taille de vignette entre 5 et 80 mm."},
                        {false, "abc", "20"},
                        {true, "4", "4.0"}};
  for (const Case& c : cases) {
    f.as_object().insert_or_assign("imageToc", json::Value(c.table));
    f.as_object().insert_or_assign("thumbnailMm", json::Value(c.typed));
    const CommandResult args = import_images_arguments(app, f);
    EXPECT_EQ(args ? json::to_compact(*args->find("thumbnailMm")) : args.error().message, c.sent) << c.typed;
    if (args) {
      EXPECT_FALSE(args->find("folder"));
    }
  }
  f.as_object().insert_or_assign("imageToc", json::Value(false));
  ASSERT_TRUE(apply_dialog(app));
  ASSERT_EQ(calls_of("kestrova.importImages").size(), 1u);
  EXPECT_EQ(app.status_message, "12 page(s) created.");
}

TEST_F(TemplateDialogTest, TheWelcomeScreenRendersEachThumbnailOncePerLanguage) {
  ui::testing::UiTestContext ui;
  auto frame = [&] {
    ui.begin_frame();
    draw_welcome_screen(app, nullptr);
    ui.end_frame();
  };
  const std::uint64_t start = template_thumbnails_rendered();
  frame();
  EXPECT_EQ(template_thumbnails_rendered() - start, 7u);
  frame();
  EXPECT_EQ(template_thumbnails_rendered() - start, 7u);
  app.state.language = "fr";
  app.french = true;
  frame();
  EXPECT_EQ(template_thumbnails_rendered() - start, 14u);
  app.state.language = "";
  app.french = false;
  frame();
  EXPECT_EQ(template_thumbnails_rendered() - start, 14u);
}

// Between the buttons and the template heading: the box for users coming
// with IDML files, in the interface's language.
TEST_F(TemplateDialogTest, TheWelcomeScreenShowsTheIdmlGuideAfterItsButtons) {
  ui::testing::UiTestContext ui;
  for (const bool french : {false, true}) {
    app.state.language = french ? "fr" : "";
    sync_interface_language(app);
    test::ShownTexts shown;
    ui.begin_frame();
    draw_welcome_screen(app, nullptr);
    ui.end_frame();
    const std::string_view heading = french ? "VOUS VENEZ D'INDESIGN ?" : "COMING FROM INDESIGN?";
    const std::string button(localize_text(french, "Import a Folder of Images\u2026"));
    EXPECT_EQ(shown.order_of({button, heading}), (std::vector<std::string>{button, std::string(heading)}));
  }
  app.state.language = "";
  sync_interface_language(app);
}

TEST(AboutBox, CountsWidthsAndTheContributorOrder) {
  EXPECT_EQ(grouped_thousands(1234567), "1,234,567");
  EXPECT_EQ(grouped_thousands(999), "999");
  EXPECT_EQ(grouped_thousands(0), "0");
  EXPECT_EQ(credits_signed_delta(0, 1234), "\u22121,234");
  EXPECT_EQ(credits_signed_delta(5, 5), "+0");
  EXPECT_EQ(about_window_width(0), 460);
  EXPECT_EQ(about_window_width(1), 640);
  EXPECT_EQ(about_window_width(2), 640);
  EXPECT_TRUE(built_in_contributors().records.empty());

  std::vector<CreditsEntry> people(3);
  people[0].handle = "zoe";
  people[0].first_commit = "2021-03-04T10:00:00Z";
  people[0].commits = 700;
  people[1].handle = "@adam";
  people[1].name_b = "Zed Real";
  people[1].first_commit = "";
  people[1].commits = 200;
  people[2].handle = "Bea";
  people[2].first_commit = "2020-01-01T00:00:00Z";
  people[2].commits = 300;
  people[2].lines_deleted = 1234;
  EXPECT_EQ(contributors_summary(people.size(), 1200), "3 contributors \u00b7 1,200 commits");
  EXPECT_EQ(contributors_summary(0, 0, true), "0 contributeurs \u00b7 0 commits");
  auto order = [&](std::uint8_t form, std::uint8_t key, bool ascending) {
    std::string out;
    for (const CreditsEntry& e : sorted_contributors(people, form, key, ascending)) out += e.handle + " ";
    return out;
  };
  EXPECT_EQ(order(0, 8, true), "Bea zoe @adam ");  // an undated first commit last
  EXPECT_EQ(order(0, 8, false), "@adam zoe Bea ");
  EXPECT_EQ(order(0, 0, true), "@adam Bea zoe ");  // "@" skipped, lower-cased
  EXPECT_EQ(order(2, 0, true), "Bea @adam zoe ");  // the real name "Zed Real"
  EXPECT_EQ(order(0, 2, false), "zoe Bea @adam ");
  EXPECT_EQ(order(0, 5, true), "Bea @adam zoe ");
  EXPECT_EQ(credits_hover_text(people[1]).find("\u2014 \u2013 \u2014") != std::string::npos, true);
}

TEST(BrandMarks, ImagesKeepTheirProportions) {
  EXPECT_EQ(brand_logo_image().width, 256u);
  EXPECT_EQ(brand_logo_image().height, 256u);
  EXPECT_EQ(brand_favicon_image().width, 128u);
  EXPECT_EQ(brand_favicon_image().height, 130u);
  EXPECT_EQ(brand_logo_image().rgba.size(), 256u * 256u * 4u);
  const ImRect logo = brand_image_rect(256, 256, 10, 50, 30);
  EXPECT_FLOAT_EQ(logo.GetWidth(), 30);
  EXPECT_FLOAT_EQ(logo.Min.y, 35);
  EXPECT_NEAR(brand_image_rect(128, 130, 0, 0, 48).GetWidth(), 47.26f, 0.01f);
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  const float w = wordmark_width(13);
  const ImRect r = paint_wordmark(*ImGui::GetWindowDrawList(), 0, 20, 13, 0xffffffff, 0xffffffff);
  ui.end_frame();
  EXPECT_FLOAT_EQ(r.GetWidth(), w);
}

TEST_F(TemplateDialogTest, TheAboutBoxClosesWithItsButtonAndDrawsNothingWhenOff) {
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  show_about_modal(app);
  ui.end_frame();
  EXPECT_FALSE(app.state.about);
  ASSERT_TRUE(run_ui_action(app, "help.about", edition_args("tab", json::Value("contributors"))));
  EXPECT_TRUE(app.state.about);
  EXPECT_EQ(app.about_tab, 1);
  for (int i = 0; i < 3; ++i) {
    ui.begin_frame();
    show_about_modal(app);
    ui.end_frame();
  }
  EXPECT_TRUE(app.state.about);
}

TEST(GlyphsPanel, SearchesCellsTilesAndTheRecentList) {
  std::vector<char32_t> face;
  for (char32_t c = 0; c < 0x3000; ++c) face.push_back(c);
  face.push_back(U'A');  // a repeat
  auto text = [](const std::vector<char32_t>& cs) {
    std::string out;
    for (char32_t c : cs) out += utf8::encode(c);
    return out;
  };
  EXPECT_EQ(text(shown_glyphs(face, "u+41")), "+14Au");
  EXPECT_EQ(text(shown_glyphs(face, " U+ ")), "+U");
  EXPECT_EQ(text(shown_glyphs(face, "\u00e9")), "\u00e9");
  EXPECT_FALSE(glyph_search_code("U+"));
  EXPECT_FALSE(glyph_search_code("U+123456789"));
  EXPECT_EQ(glyph_search_code("u++41"), U'A');
  const std::vector<char32_t> all = shown_glyphs(face, "");
  ASSERT_EQ(all.size(), 1200u);
  EXPECT_EQ(all.front(), U' ');
  EXPECT_EQ(glyph_code_label(U'\u00e9'), "U+00E9");
  EXPECT_EQ(glyph_code_label(U'\U0001F600'), "U+1F600");
  EXPECT_EQ(glyphs_footer(false, 1200), "1200 glyphs \u2014 click to insert at the text cursor");

  EXPECT_EQ(glyph_columns(70), 2u);
  EXPECT_EQ(glyph_columns(20), 1u);
  EXPECT_EQ(glyph_cell_at(10, 25, 4 * 30 + 1, 61), 24u);  // the 25th cell, column 4 of row 2
  EXPECT_EQ(glyph_cell_at(10, 25, 5 * 30 + 1, 61), std::nullopt);
  EXPECT_EQ(glyph_cell_at(10, 25, 1000, 1), 9u);  // past the right edge: the last column

  // One column of 1,200 glyphs at 30 pixels is 36,000 pixels: five tiles.
  const std::vector<std::uint32_t> tiles = glyph_tile_rows(1200, 30);
  ASSERT_EQ(tiles.size(), 5u);
  EXPECT_EQ(tiles.front(), 273u);
  std::uint32_t total = 0;
  for (std::uint32_t t : tiles) {
    EXPECT_LE(t * 30, kGlyphTileMaxPixels);
    total += t;
  }
  EXPECT_EQ(total, 1200u);

  std::vector<char32_t> recent;
  for (char32_t c = U'a'; c < U'a' + 13; ++c) push_recent_glyph(recent, c);
  push_recent_glyph(recent, U'f');
  ASSERT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front(), U'f');
  EXPECT_EQ(std::count(recent.begin(), recent.end(), U'f'), 1);
  EXPECT_EQ(std::find(recent.begin(), recent.end(), U'a'), recent.end());
}

TEST_F(TemplateDialogTest, TheGlyphsPanelDrawsOneColumnInANarrowPanel) {
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  ImGui::BeginChild("narrow", ImVec2(20, 400));
  show_glyphs_panel(app);
  ImGui::EndChild();
  ui.end_frame();
  EXPECT_EQ(glyph_columns(20), 1u);
}

}  // namespace
}  // namespace pm
