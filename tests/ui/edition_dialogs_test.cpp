// The edition's bleed dialog and report, printer profiles, folded notebook,
// contents dialog, image references and image import actions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>

#include "base/json/writer.h"
#include "doc/edit/doc_new.h"
#include "doc/story.h"
#include "engine/engine.h"
#include "images/pixmap.h"
#include "panel_driver.h"
#include "panel_probe.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/edition/bleed_dialog.h"
#include "ui/edition/edition_fields.h"
#include "ui/edition/folded_dialog.h"
#include "ui/edition/image_references.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/edition/toc_dialog.h"
#include "ui/i18n/translate.h"
#include "ui/shared/font_family_list.h"
#include "ui/state/action_table.h"
#include "ui/state/ui_state.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm {
namespace {

using test::obj;

constexpr double kPt = 2.834645669291339;

class EditionDialogsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  // An A4 page (or the given size in mm), single pages unless `facing`.
  void open_page(double w_mm = 210, double h_mm = 297, std::array<double, 4> bleed_mm = {},
                 bool facing = false) {
    NewDocumentOptions o;
    o.title = "Scenario";
    o.width = w_mm * kPt;
    o.height = h_mm * kPt;
    o.facingPages = facing;
    for (std::size_t i = 0; i < 4; ++i) o.bleed[i] = bleed_mm[i] * kPt;
    add_document(engine, doc_slot_new(document_new(o)));
  }
  std::string field(std::string_view key) const {
    const json::Value* v = app.open_dialog ? app.open_dialog->values.find(key) : nullptr;
    return v ? (v->is_string() ? v->as_string() : json::to_compact(*v)) : "-";
  }
  void set(std::string_view key, json::Value v) {
    app.open_dialog->values.as_object().insert_or_assign(std::string(key), std::move(v));
  }
  // Draws the open dialog's body for one frame, without GL.
  void draw_open_dialog() {
    ui::testing::UiTestContext ui;
    ui.begin_frame();
    ImGui::Begin("dialog");
    edition_dialog_body(app, *app.open_dialog);
    ImGui::End();
    ui.end_frame();
  }
};

TEST_F(EditionDialogsTest, BleedStartsFromTheDocument) {
  open_page();
  ASSERT_TRUE(run_ui_action(app, "app.bleedDialog", json::Object{}));
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvBleed");
  EXPECT_EQ(dialog_title(app, "kvBleed"), "Bleed and Printer Template");
  EXPECT_EQ(field("trimWidth") + " " + field("trimHeight") + " " + field("bleed"), "210 297 3");
  EXPECT_EQ(field("background"), "black");
  EXPECT_EQ(field("noSpine"), "false");
  draw_open_dialog();

  // A bleed without the spine side: no spine, unless the pages face.
  for (bool facing : {false, true}) {
    engine.docs.clear();
    open_page(148.5, 210, {3, 3, 0, 3}, facing);
    open_bleed_dialog(app);
    EXPECT_EQ(field("trimWidth"), "148.5");
    EXPECT_EQ(field("bleed"), "3");
    EXPECT_EQ(field("noSpine"), facing ? "false" : "true");
    EXPECT_EQ(field("background"), "none");
    draw_open_dialog();  // facing shows the single-pages choice
  }
  engine.docs.clear();
  engine.active.reset();
  open_bleed_dialog(app);
  EXPECT_EQ(field("trimWidth") + " " + field("trimHeight") + " " + field("bleed"), "210 297 3");
}

TEST_F(EditionDialogsTest, BleedRefusalsReopenTheDialogWithTheirMessage) {
  command("layout.documentSetup");
  command("kestrova.applyBleed", Err(CommandError::msg("no active document")));
  struct Case {
    const char* width;
    const char* bleed;
    const char* message;
  };
  const Case cases[] = {
      {"210", "20,1", "Le fond perdu doit \u00eatre compris entre 0 et 20 mm."},
      {"210", "-1", "Le fond perdu doit \u00eatre compris entre 0 et 20 mm."},
      {"210", "", "Le fond perdu doit \u00eatre compris entre 0 et 20 mm."},
      {"", "", "Indiquez la largeur et la hauteur finies en mm."},
      {"210", "20", "Fond perdu non appliqu\u00e9 : no active document"},
  };
  for (const Case& c : cases) {
    open_bleed_dialog(app);
    set("trimWidth", json::Value(c.width));
    set("bleed", json::Value(c.bleed));
    set("profileName", json::Value("kept"));
    EXPECT_FALSE(apply_dialog(app));
    ASSERT_TRUE(app.open_dialog) << c.bleed;
    EXPECT_EQ(app.open_dialog->dialog, "kvBleed");
    EXPECT_EQ(field("message"), c.message) << c.width << " " << c.bleed;
    EXPECT_EQ(field("profileName"), "kept");
  }
  // Without a document the trim size is the page size: no resizing.
  EXPECT_TRUE(calls_of("layout.documentSetup").empty());
  EXPECT_EQ(calls_of("kestrova.applyBleed").size(), 1u);
}

TEST_F(EditionDialogsTest, BleedResizesOnlyBeyondATwentiethOfAMillimetre) {
  command("layout.documentSetup");
  json::Array gaps;
  for (int i = 1; i <= 45; ++i) gaps.push_back(json::Value(std::to_string(i)));
  command("kestrova.applyBleed",
          obj({{"bleed", json::Array{json::Value(3.0), json::Value(3.0), json::Value(0.0), json::Value(3.0)}},
               {"extended", json::Value(std::uint64_t{1})},
               {"backgrounds", json::Value(std::uint64_t{1})},
               {"gaps", json::Value(std::move(gaps))}}));
  open_page();
  for (const char* width : {"210.04", "210.06"}) {
    open_bleed_dialog(app);
    set("trimWidth", json::Value(width));
    ASSERT_TRUE(apply_dialog(app));
  }
  // The size goes with the bleed, in the one command of the dialog's OK.
  EXPECT_TRUE(calls_of("layout.documentSetup").empty());
  const auto applied = calls_of("kestrova.applyBleed");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(
      json::to_compact(applied[0]),
      R"({"background":"black","bleed":3.0,"extend":true,"minPpi":300.0,"safe":5.0,"singlePages":false})");
  EXPECT_NEAR(applied[1].find("trimWidth")->as_f64(), 210.06, 1e-9);
  EXPECT_NEAR(applied[1].find("trimHeight")->as_f64(), 297, 1e-9);

  EXPECT_EQ(app.status_message, "Fond perdu appliqu\u00e9 : 1 objet(s) agrandi(s), 1 fond(s).");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvBleedReport");
  const std::string pages = bleed_report_pages(*app.open_dialog->values.find("gaps"), true);
  EXPECT_TRUE(pages.starts_with("Pages : 1, 2, ")) << pages;
  EXPECT_TRUE(pages.ends_with(", 39, 40 \u2026 (+5)")) << pages;
  draw_open_dialog();
  EXPECT_EQ(bleed_report_pages(json::Array{json::Value(std::uint64_t{3})}, true), "");
  ASSERT_TRUE(apply_dialog(app));  // the report only closes
  EXPECT_FALSE(app.open_dialog);
}

// The report speaks the interface's language: French in French, English in
// English.
TEST_F(EditionDialogsTest, TheBleedReportIsInTheInterfacesLanguage) {
  struct Case {
    bool french;
    const char* counts;
    const char* nothing;
  };
  const Case cases[] = {
      {true, "2 objet(s) agrandi(s) jusqu'au bord du fond perdu, 1 fond(s) de page.",
       "Rien \u00e0 signaler : le document est pr\u00eat pour l'export PDF avec fond perdu."},
      {false, "2 object(s) extended to the bleed edge, 1 page background(s).",
       "Nothing to report: the document is ready for PDF export with bleed."},
  };
  for (const Case& c : cases) {
    app.french = c.french;
    open_ui_dialog(app, "kvBleedReport",
                   obj({{"bleed", json::Array{json::Value(2.5)}},
                        {"extended", json::Value(std::uint64_t{2})},
                        {"backgrounds", json::Value(std::uint64_t{1})}}));
    test::ShownTexts shown;
    draw_open_dialog();
    EXPECT_TRUE(shown.has(c.counts)) << c.french;
    EXPECT_TRUE(shown.has(c.nothing)) << c.french;
  }
  // The dialog's refusals too.
  app.french = false;
  open_bleed_dialog(app);
  set("trimWidth", json::Value(""));
  EXPECT_FALSE(apply_dialog(app));
  EXPECT_EQ(field("message"), "Give the finished width and height in mm.");
  const json::Value labels(json::Array{json::Value("1"), json::Value("2")});
  EXPECT_EQ(bleed_report_pages(labels, true), "Pages : 1, 2");
  EXPECT_EQ(bleed_report_pages(labels, false), "Pages: 1, 2");
}

// Names the interface proposes, in both languages: the merged copy's
// ending, the course site's menu entry and the alternate layout's name.
TEST(EditionTexts, ProposedNamesFollowTheInterfaceLanguage) {
  const UiActionInfo* website = find_ui_action("help.website");
  ASSERT_NE(website, nullptr);
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {" merged", " fusionn\u00e9"},
      {website->title, "Site du cours Kestrova"},
      {"Tablet H", "Tablette H"},
  };
  for (const auto& [english, french] : pairs) {
    EXPECT_EQ(localize_text(true, english), french);
    EXPECT_EQ(localize_text(false, english), english);
  }
}

TEST_F(EditionDialogsTest, BleedArgumentsFollowTheSpineAndBackgroundChoices) {
  struct Case {
    json::Value fields;
    const char* bleed;
    bool single;
    const char* background;
  };
  const Case cases[] = {
      {obj({{"facing", true}, {"singlePages", true}, {"noSpine", true}}), "2.5", true, "none"},
      {obj({{"facing", false}, {"singlePages", true}, {"noSpine", true}}), "[2.5,2.5,0.0,2.5]", false,
       "none"},
      {obj({{"background", "swatch"}, {"swatch", ""}}), "2.5", false, "none"},
      {obj({{"background", "swatch"}, {"swatch", "[Black]"}}), "2.5", false, "[Black]"},
      {obj({{"background", "richBlack"}}), "2.5", false, "richBlack"},
  };
  for (const Case& c : cases) {
    json::Value f = c.fields;
    f.as_object().insert_or_assign("bleed", json::Value("2,5 mm"));
    const json::Value args = bleed_command_arguments(f);
    EXPECT_EQ(json::to_compact(*args.find("bleed")), c.bleed);
    EXPECT_EQ(args.find("singlePages")->as_bool(), c.single);
    EXPECT_EQ(args.find("background")->as_string(), c.background);
  }
}

TEST_F(EditionDialogsTest, PrinterTemplatesFillTheFieldsOrSayWhy) {
  app.french = true;
  command("kestrova.printerTemplate",
          obj({{"trimWidth", 148.5},
               {"trimHeight", 210.0},
               {"bleed", json::Array{json::Value(3.0), json::Value(3.0), json::Value(0.0), json::Value(3.0)}},
               {"source", "given"}}));
  json::Value f = bleed_dialog_start_fields(app);
  import_printer_template(app, f, "/tmp/gabarits/A5 imprimeur.pdf");
  EXPECT_EQ(f.find("trimWidth")->as_string(), "148.5");
  EXPECT_EQ(f.find("bleed")->as_string(), "3");
  EXPECT_TRUE(f.find("noSpine")->as_bool());
  EXPECT_EQ(f.find("template")->as_string(), "A5 imprimeur.pdf");
  EXPECT_EQ(
      f.find("message")->as_string(),
      "Gabarit A5 imprimeur.pdf : format fini 148,5 \u00d7 210 mm, fond perdu 3 / 3 / 0 / 3 mm (format fini "
      "indiqu\u00e9 dans la fen\u00eatre : le PDF n'a pas de TrimBox).");
  // Picking only reads the PDF; OK sends it with the bleed.
  EXPECT_EQ(json::to_compact(calls_of("kestrova.printerTemplate")[0]),
            R"({"apply":false,"lang":"fr","path":"/tmp/gabarits/A5 imprimeur.pdf"})");
  command("kestrova.applyBleed", obj({}));
  app.open_dialog = OpenDialog{"kvBleed", f};
  (void)apply_dialog(app);
  ASSERT_EQ(calls_of("kestrova.applyBleed").size(), 1u);
  EXPECT_EQ(json::to_compact(*calls_of("kestrova.applyBleed")[0].find("template")),
            R"({"apply":true,"lang":"fr","path":"/tmp/gabarits/A5 imprimeur.pdf"})");
  // In English the line is English, and the guide layer is named in English.
  app.french = false;
  import_printer_template(app, f, "/tmp/gabarits/A5 imprimeur.pdf");
  EXPECT_EQ(
      f.find("message")->as_string(),
      "Template A5 imprimeur.pdf: trim size 148.5 \u00d7 210 mm, bleed 3 / 3 / 0 / 3 mm (trim size typed "
      "in the window: the PDF has no TrimBox).");
  EXPECT_EQ(calls_of("kestrova.printerTemplate")[1].find("lang")->as_string(), "");
}

TEST_F(EditionDialogsTest, APdfWithoutTrimBoxIsImportedAgainWithTheTypedSize) {
  command("kestrova.printerTemplate", Err(CommandError::msg("the PDF has no TrimBox")));
  json::Value f = obj({{"trimWidth", ""}, {"trimHeight", "210"}});
  import_printer_template(app, f, "t.pdf");
  EXPECT_EQ(calls_of("kestrova.printerTemplate").size(), 1u);
  EXPECT_TRUE(f.find("message")->as_string().starts_with("Ce PDF n'indique pas son format fini (TrimBox)."));
  f.as_object().insert_or_assign("trimWidth", json::Value("148"));
  import_printer_template(app, f, "t.pdf");
  const auto calls = calls_of("kestrova.printerTemplate");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(json::to_compact(calls[2]),
            R"({"apply":false,"lang":"fr","path":"t.pdf","trimHeight":210.0,"trimWidth":148.0})");
  EXPECT_FALSE(f.find("template"));
}

TEST_F(EditionDialogsTest, ProfilesAreSavedOncePerNameInLetterOrder) {
  json::Value f = bleed_dialog_start_fields(app);
  for (const char* name : {"b", "  A ", "c", "b"}) {
    f.as_object().insert_or_assign("profileName", json::Value(name));
    save_printer_profile(app.state, f);
  }
  f.as_object().insert_or_assign("profileName", json::Value("a"));
  save_printer_profile(app.state, f);
  // After a restart: the list as written to and read back from the settings.
  auto restored = json::read<UiState>(json::to_value(app.state));
  ASSERT_TRUE(restored);
  std::string names;
  for (const PrinterProfile& p : restored->printerProfiles) names += p.name + ",";
  EXPECT_EQ(names, "A,a,b,c,");
  EXPECT_EQ(f.find("profile")->as_string(), "a");
  json::Value chosen = json::Object{};
  choose_printer_profile(restored->printerProfiles[0], chosen);
  EXPECT_EQ(json::to_compact(chosen),
            R"({"bleed":"3","minPpi":"300","noSpine":false,"profile":"A","profileName":"A","safe":"5",)"
            R"("singlePages":false,"trimHeight":"297","trimWidth":"210"})");
}

TEST_F(EditionDialogsTest, FoldedProposesItsNameAndSendsTheLabelsOfTheLanguage) {
  command("kestrova.foldedTest", obj({{"base64", "JVBERi0="}}));
  command("file.exportFolded", obj({{"base64", "JVBERi0="}}));
  command("toc.update");
  std::vector<std::string> suggested;
  std::string written;
  app.services.pick_save_path = [&](std::string_view name) -> std::optional<std::string> {
    suggested.emplace_back(name);
    return "/out/" + std::string(name);
  };
  app.services.write_file_bytes = [&](std::string_view,
                                      std::string_view bytes) -> std::optional<std::string> {
    written = bytes;
    return std::nullopt;
  };
  ASSERT_TRUE(run_ui_action(app, "app.foldedTest", obj({{"flip", true}})));
  EXPECT_EQ(dialog_title(app, "kvFolded"), "Folded Notebook Test Print");
  EXPECT_EQ(field("flip"), "false");
  draw_open_dialog();
  const CommandResult done = apply_dialog(app);
  ASSERT_TRUE(done);
  EXPECT_EQ(json::to_compact(*done), R"({"bytes":5,"path":"/out/Folded notebook test.pdf"})");
  EXPECT_EQ(written, "%PDF-");
  EXPECT_EQ(json::to_compact(calls_of("kestrova.foldedTest")[0]),
            "{\"back\":\"back\",\"flip\":false,\"front\":\"front\",\"lang\":\"\",\"stripLabel\":\"strip "
            "{n}/{count} \u00b7 {side}\"}");

  open_page();
  app.state.language = "fr";
  app.open_dialog = open_folded_dialog(true);
  ASSERT_TRUE(apply_dialog(app));
  const json::Value french = calls_of("kestrova.foldedTest")[1];
  EXPECT_EQ(french.find("stripLabel")->as_string(), "bande {n}/{count} \u00b7 {side}");
  EXPECT_NEAR(french.find("width")->as_f64(), 210, 1e-9);
  EXPECT_NEAR(french.find("height")->as_f64(), 297, 1e-9);

  // The export refreshes a table of contents whose story still exists.
  app.state.language = "";
  app.open_dialog = open_folded_dialog(false);
  ASSERT_TRUE(apply_dialog(app));
  EXPECT_TRUE(calls_of("toc.update").empty());
  auto doc = std::make_shared<Document>(*engine.docs[0].document);
  doc->stories.emplace(Id(900), share(Story{}));
  doc->toc = Toc{};
  doc->toc->story = 900;
  engine.docs[0].document = doc;
  app.open_dialog = open_folded_dialog(false);
  ASSERT_TRUE(apply_dialog(app));
  EXPECT_EQ(calls_of("toc.update").size(), 1u);
  EXPECT_EQ(suggested.back(), "Scenario \u2014 folded.pdf");
  EXPECT_EQ(suggested[1], "Test carnet pli\u00e9.pdf");

  app.services.pick_save_path = [](std::string_view) { return std::optional<std::string>(); };
  app.open_dialog = open_folded_dialog(true);
  EXPECT_EQ(json::to_compact(*apply_dialog(app)), "null");  // cancelled: nothing runs
  EXPECT_EQ(calls_of("kestrova.foldedTest").size(), 2u);
}

// The folded PDF says where it went and what the PDF writer left out, in the
// status line and the document's list, in the interface's language.
TEST_F(EditionDialogsTest, FoldedExportNamesThePdfWarnings) {
  open_page();
  const std::string missing = "font `Nowhere Grotesk` is missing; its text was set in a fallback font";
  json::Object answer;
  answer.insert_or_assign("base64", json::Value("JVBERi0="));
  answer.insert_or_assign("warnings", json::Value(json::Array{json::Value(missing)}));
  command("file.exportFolded", json::Value(std::move(answer)));
  app.services.pick_save_path = [](std::string_view) { return std::optional<std::string>("/out/n.pdf"); };
  app.services.write_file_bytes = [](std::string_view, std::string_view) {
    return std::optional<std::string>();
  };
  for (const char* lang : {"", "fr"}) {
    app.state.language = lang;
    app.open_dialog = open_folded_dialog(false);
    const CommandResult done = apply_dialog(app);
    ASSERT_TRUE(done);
    ASSERT_NE(done->find("warnings"), nullptr);
    const auto reports = active_document_reports(app);
    ASSERT_FALSE(reports.empty());
    ASSERT_EQ(reports.back().warnings.size(), 1u);
    if (*lang == 0) {
      EXPECT_EQ(app.status_message, "Folded notebook exported to /out/n.pdf. Warnings: " + missing);
      EXPECT_EQ(reports.back().warnings[0], missing);
    } else {
      EXPECT_TRUE(
          app.status_message.starts_with("Carnet pli\u00e9 export\u00e9 vers /out/n.pdf. Avertissements : "))
          << app.status_message;
      EXPECT_NE(reports.back().warnings[0], missing);
    }
  }
}

TEST_F(EditionDialogsTest, TheFoldedTestPrintIsAValidPdf) {
  std::string written;
  app.services.pick_save_path = [](std::string_view name) {
    return std::optional<std::string>(std::string(name));
  };
  app.services.write_file_bytes = [&](std::string_view,
                                      std::string_view bytes) -> std::optional<std::string> {
    written = bytes;
    return std::nullopt;
  };
  app.open_dialog = open_folded_dialog(true);
  const CommandResult done = apply_dialog(app);
  ASSERT_TRUE(done) << test::answer(done);
  ASSERT_TRUE(written.starts_with("%PDF-"));
  if (std::system("command -v qpdf > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  const auto path = std::filesystem::temp_directory_path() / "pm_folded_test.pdf";
  std::ofstream(path, std::ios::binary) << written;
  EXPECT_EQ(std::system(("qpdf --check '" + path.string() + "' > /dev/null").c_str()), 0);
  std::filesystem::remove(path);
}

TEST_F(EditionDialogsTest, ContentsListTheStylesAndRefuseAnEmptyChoice) {
  open_page();
  auto doc = std::make_shared<Document>(*engine.docs[0].document);
  Styles styles;
  for (const char* name : {"[Basic Paragraph]", "Body", "Heading 1", "TOC Level 1", "TOCx"}) {
    ParagraphStyle s;
    s.name = name;
    styles.paragraph.push_back(s);
  }
  doc->styles = share(std::move(styles));
  engine.docs[0].document = doc;
  command("toc.generate");
  command("kestrova.insertToc", obj({{"entries", json::Value(std::uint64_t{0})}}));

  ASSERT_TRUE(run_ui_action(app, "app.tocDialog", json::Object{}));
  EXPECT_EQ(json::to_compact(app.open_dialog->values),
            R"({"levels":{"Body":0,"Heading 1":1,"TOCx":0},"pageNumbers":true,"title":"Contents"})");
  EXPECT_TRUE(dialog_available(app, "kvToc"));
  ASSERT_TRUE(apply_dialog(app));
  EXPECT_EQ(
      json::to_compact(calls_of("toc.generate")[0]),
      R"({"entries":[{"level":1,"style":"Heading 1"}],"page":1,"pageNumbers":true,"title":"Contents"})");

  // The last table's levels and title come back; every style at — is refused.
  doc = std::make_shared<Document>(*engine.docs[0].document);
  doc->toc = Toc{};
  doc->toc->title = "Sommaire";
  doc->toc->entries.push_back(TocEntry{"Body", 1});
  engine.docs[0].document = doc;
  app.open_dialog = open_toc_dialog(app);
  EXPECT_EQ(app.open_dialog->values.find("levels")->find("Body")->as_u64(), 1u);
  EXPECT_EQ(app.open_dialog->values.find("levels")->find("Heading 1")->as_u64(), 0u);
  EXPECT_EQ(field("title"), "Sommaire");
  set("levels", obj({{"Body", json::Value(std::uint64_t{0})}}));
  const CommandResult refused = apply_dialog(app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "choose at least one paragraph style");
  EXPECT_EQ(calls_of("toc.generate").size(), 1u);

  ASSERT_TRUE(run_ui_action(app, "app.quickToc", json::Object{}));
  EXPECT_EQ(json::to_compact(calls_of("kestrova.insertToc")[0]), R"({"page":0,"title":"Contents"})");
  EXPECT_EQ(app.status_message,
            "No headings yet: apply the Heading 1 / Heading 2 styles, then Layout \u203a Update Table of "
            "Contents.");
}

TEST_F(EditionDialogsTest, ReferencesFilesMustBeUtf8AndLoseTheirByteOrderMarks) {
  command("kestrova.updateImageReferences",
          obj({{"entries", json::Value(std::uint64_t{2})}, {"unknown", json::Array{json::Value("x.jpg")}}}));
  command("kestrova.imageReferences", obj({{"entries", json::Value(std::uint64_t{0})}}));
  const auto dir = std::filesystem::temp_directory_path() / "pm_references_test";
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, std::string_view bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string body = "Page\tFichier\tL\u00e9gende\n1\ta.jpg\tPhare\n";
  const CommandResult cp1252 =
      import_image_references_from(app, write("cp1252.tsv", "Page\tFichier\tL\xe9gende\n"));
  ASSERT_FALSE(cp1252);
  EXPECT_EQ(app.status_message, "Le fichier doit \u00eatre enregistr\u00e9 en texte UTF-8.");
  EXPECT_TRUE(calls_of("kestrova.updateImageReferences").empty());
  for (const std::string& bytes : {body, "\xEF\xBB\xBF\xEF\xBB\xBF" + body})
    ASSERT_TRUE(import_image_references_from(app, write("refs.tsv", bytes)));
  const auto calls = calls_of("kestrova.updateImageReferences");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[0].find("text")->as_string(), body);
  EXPECT_EQ(app.status_message, "2 r\u00e9f\u00e9rences mises \u00e0 jour ; absentes de la table : x.jpg.");
  // A folder is no references file.
  EXPECT_FALSE(import_image_references_from(app, dir.string()));
  std::filesystem::remove_all(dir);

  bool asked = false;
  app.services.pick_save_path = [&](std::string_view) {
    asked = true;
    return std::optional<std::string>("/x.tsv");
  };
  EXPECT_FALSE(run_ui_action(app, "app.exportImageReferences", json::Object{})->has_value());
  EXPECT_EQ(app.status_message,
            "Aucune table illustr\u00e9e avec r\u00e9f\u00e9rences exportables dans ce document.");
  EXPECT_FALSE(asked);
}

TEST_F(EditionDialogsTest, AFolderOfImagesOpensTheImportInNumberOrder) {
  command("kestrova.newFromTemplate");
  const auto dir = std::filesystem::temp_directory_path() / "pm_import_folder_test" / "Voyage";
  std::filesystem::create_directories(dir);
  for (int i = 12; i >= 1; --i) std::ofstream(dir / (std::to_string(i) + ".jpg")) << "x";
  std::ofstream(dir / "notes.txt") << "x";
  app.services.pick_folder = [&] { return std::optional<std::string>(dir.string()); };
  ASSERT_TRUE(run_ui_action(app, "app.importImageFolder", json::Object{}));
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "kvImportImages");
  EXPECT_EQ(import_images_header(false, app.open_dialog->values), "12 images \u2014 \u00ab Voyage \u00bb");
  const json::Array& paths = app.open_dialog->values.find("paths")->as_array();
  ASSERT_EQ(paths.size(), 12u);
  EXPECT_EQ(
      path_display_name(paths.front().as_string()) + " \u2192 " + path_display_name(paths.back().as_string()),
      "1.jpg \u2192 12.jpg");
  EXPECT_EQ(calls_of("kestrova.newFromTemplate").size(), 1u);  // a blank document first
  std::filesystem::remove_all(dir.parent_path());

  app.open_dialog.reset();
  app.services.pick_files = [](std::string_view) {
    return std::vector<std::string>{"/p/10.png", "/q/2.png"};
  };
  ASSERT_TRUE(run_ui_action(app, "app.importImages", json::Object{}));
  EXPECT_EQ(app.open_dialog->values.find("paths")->as_array().front().as_string(), "/q/2.png");
  app.services.pick_files = nullptr;
  const auto refused = run_ui_action(app, "app.importImages", json::Object{});
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().message, "needs a file picker");
}

// Where the toolkit reports the widget `id` hovered, over the left of a
// 440 × 900 view (the import dialog with its table section is taller than
// a panel; its widgets all start at the left).
std::optional<ImVec2> locate_in(test::WidgetHarness& ui, const std::function<void()>& body, ImGuiID id) {
  if (id == 0) return std::nullopt;
  for (float y = 4; y < 900; y += 4)
    for (float x = 14; x < 200; x += 30) {
      ui.move_to(ImVec2(x, y));
      ui.frame(body);
      if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
    }
  return std::nullopt;
}

// The table section's two lists, used with the pointer: the colour follows
// the background only when a click changes it, a swatch picked in the list
// and a family picked in the other reach "kestrova.importImages".
TEST_F(EditionDialogsTest, TheImageTableListsChooseTheTablesColourAndFont) {
  open_page();
  command("kestrova.importImages", json::Value(obj({{"pages", 2}})));
  open_import_images_dialog(app, {"/a/1.png", "/a/2.png"}, "");
  set("imageToc", json::Value(true));
  test::WidgetHarness ui;
  ImGui::GetIO().DisplaySize = ImVec2(440, 900);
  const std::function<void()> body = [&] { import_images_dialog_body(app, *app.open_dialog); };
  ui.frame(body);
  const auto click = [&](ImGuiID id) {
    const std::optional<ImVec2> at = locate_in(ui, body, id);
    if (at) ui.click(*at, body);
    ui.move_to(ImVec2(0, 0));
    ui.frame(body);
    return at.has_value();
  };
  // The entry's id is known once the list's window is open.
  const auto pick = [&](std::string_view combo, std::string_view entry,
                        std::initializer_list<int> pushed = {}) {
    if (!click(test::PanelDriver::raw_id(combo))) return false;
    ui.frame(body);
    return click(test::PanelDriver::wrapper_id(entry, pushed, "##Combo_00"));
  };
  const auto radio = [](std::string_view label) { return test::PanelDriver::wrapper_id(label); };

  ASSERT_TRUE(click(radio("Fond noir absolu (table uniquement)")));
  EXPECT_EQ(field("tableBackground"), "black");
  EXPECT_EQ(field("textColor"), "[Paper]");
  // A swatch of the document, as the list offers it.
  ASSERT_TRUE(pick("##image_table_colour", "[Registration]"));
  EXPECT_EQ(field("textColor"), "[Registration]");
  ASSERT_TRUE(click(radio("Fond noir absolu (table uniquement)")));  // already chosen: no change
  EXPECT_EQ(field("textColor"), "[Registration]");
  ASSERT_TRUE(click(radio("Fond blanc pour impression (table uniquement)")));
  EXPECT_EQ(field("textColor"), "[Black]");
  ASSERT_TRUE(pick("##image_table_colour", "[Paper]"));

  const Shared<std::vector<FontFamilyEntry>> families = font_family_entries(app);
  std::optional<std::size_t> other;
  for (std::size_t i = 0; i < families->size() && !other; ++i)
    if ((*families)[i].family != "Inter") other = i;
  ASSERT_TRUE(other) << "the program's own faces give more than one family";
  const FontFamilyEntry& family = (*families)[*other];
  ASSERT_TRUE(pick("##image_table_font", font_family_display_name(family, false), {int(*other)}));
  EXPECT_EQ(field("fontFamily"), family.family);

  ASSERT_TRUE(apply_dialog(app));
  const auto calls = calls_of("kestrova.importImages");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].find("textColor")->as_string(), "[Paper]");
  EXPECT_EQ(calls[0].find("fontFamily")->as_string(), family.family);
  EXPECT_EQ(calls[0].find("tableBackground")->as_string(), "white");
}

// What the dialog sends, the real command sets on every caption of the
// table.
TEST(ImportImagesOnADocument, TheTablesCaptionsTakeTheChosenColourAndFamily) {
  Engine engine = engine_new();
  UiApp app{engine};
  app.state.language = "";
  sync_interface_language(app);
  NewDocumentOptions o;
  o.width = 595;
  o.height = 842;
  add_document(engine, doc_slot_new(document_new(o)));
  const auto dir = std::filesystem::temp_directory_path() / "pm_import_table_lists_test";
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  for (const char* name : {"1.png", "2.png"}) {
    Pixmap p;
    p.width = p.height = 40;
    p.pixels.resize(40 * 40 * 4);
    const std::vector<std::uint8_t> png = encode_png(p);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    paths.push_back((dir / name).string());
  }
  open_import_images_dialog(app, paths, "");
  json::Object& f = app.open_dialog->values.as_object();
  f.insert_or_assign("imageToc", json::Value(true));
  f.insert_or_assign("textColor", json::Value("[Registration]"));
  f.insert_or_assign("fontFamily", json::Value("Noto Serif"));
  ASSERT_TRUE(apply_dialog(app)) << app.status_message;
  std::filesystem::remove_all(dir);
  std::size_t captions = 0;
  for (const auto& [id, story] : engine.active_slot()->document->stories) {
    if (story->text.find(".png") == std::string::npos) continue;
    ++captions;
    for (const CharRun& run : story->chars) {
      EXPECT_EQ(run.format.over.fill, std::optional<std::string>("[Registration]")) << story->text;
      EXPECT_EQ(run.format.over.fontFamily, std::optional<std::string>("Noto Serif")) << story->text;
    }
  }
  EXPECT_EQ(captions, 2u);
}

TEST_F(EditionDialogsTest, TheEditionsMenuEntriesAreEnabled) {
  open_page();
  for (const char* id : {"app.templates", "app.bleedDialog", "app.exportFolded", "app.foldedTest",
                         "app.tocDialog", "app.quickToc", "app.importImages", "app.importImageFolder",
                         "app.exportImageReferences", "app.importImageReferences"})
    EXPECT_TRUE(menu_item_enabled(app, id)) << id;
  for (const char* dialog : {"kvToc", "kvBleed", "kvFolded", "kvTemplate", "kvImportImages", "kvBleedReport"})
    EXPECT_TRUE(dialog_available(app, dialog)) << dialog;
}

}  // namespace
}  // namespace pm
