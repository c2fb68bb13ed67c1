// The export flows: the path, the command's arguments, what is written.
#include "ui/export/export_flows.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/selection.h"
#include "doc/edit/style_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/bars/status_bar.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

class ExportFlowsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  ExportFlowsTest() {
    app.services.write_file_bytes = [this](std::string_view path, std::string_view bytes) {
      written.emplace_back(std::string(path), std::string(bytes));
      return std::optional<std::string>();
    };
    app.services.pick_save_path = [this](std::string_view suggested) {
      suggestions.push_back(std::string(suggested));
      return picked;
    };
  }
  // Text export writes the story the caret is in.
  void put_caret() { engine.docs[*engine.active].selection.text = TextSelection{}; }

  std::vector<std::pair<std::string, std::string>> written;
  std::vector<std::string> suggestions;
  std::optional<std::string> picked = "/out/picked.pdf";
};

TEST_F(ExportFlowsTest, PdfOptionsPathAndReply) {
  // "%PDF" in Base64, with a character outside the alphabet skipped.
  command("file.exportPdf", json::Value(obj({{"base64", "JVBE\nRg=="}, {"pages", 2}})));
  command("toc.update");
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportPdf", json::Object{})), "error: no document");
  open_document(1, "Booklet");
  app.state.flattener = "medium";
  CommandResult r = run_ui_command(app, "app.exportPdf", obj({{"path", "/out/a.pdf"}, {"bleed", false}}));
  EXPECT_EQ(test::answer(r), R"({"bytes":4,"pages":2,"path":"/out/a.pdf","warnings":null})");
  EXPECT_EQ(calls_of("file.exportPdf")[0], obj({{"bleed", false}, {"flatten", "medium"}, {"tagged", true}}));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].first, "/out/a.pdf");
  EXPECT_EQ(written[0].second, "%PDF");
  EXPECT_TRUE(suggestions.empty());

  (void)run_ui_command(app, "app.exportInteractivePdf", obj({{"pageLayout", "facing"}}));
  EXPECT_EQ(suggestions, std::vector<std::string>{"Booklet.pdf"});
  EXPECT_EQ(calls_of("file.exportPdf")[1], obj({{"bleed", true},
                                                {"bookmarksPanel", true},
                                                {"flatten", "medium"},
                                                {"media", true},
                                                {"pageLayout", "facing"},
                                                {"tagged", true},
                                                {"view", "fitPage"}}));
  picked.reset();  // cancelled: nothing runs
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportPdf", json::Object{})), "null");
  EXPECT_EQ(calls_of("file.exportPdf").size(), 2u);
}

// Once saved as doc1, the document is doc1: the suggested file names and
// the PDF's title follow its saved name, not the title it was made with.
TEST_F(ExportFlowsTest, NamesFollowTheSavedName) {
  command("file.exportPdf", json::Value(obj({{"base64", "JVBERg=="}})));
  const std::size_t doc = open_document(1, "Untitled-1");
  (void)run_ui_command(app, "app.exportPdf", json::Object{});
  EXPECT_EQ(suggestions.back(), "Untitled-1.pdf");
  EXPECT_EQ(calls_of("file.exportPdf").back().find("title"), nullptr);  // the document's own title
  engine.docs[doc].path = std::filesystem::path("/w/doc1.kvbe");
  (void)run_ui_command(app, "app.exportPdf", json::Object{});
  EXPECT_EQ(suggestions.back(), "doc1.pdf");
  ASSERT_NE(calls_of("file.exportPdf").back().find("title"), nullptr);
  EXPECT_EQ(*calls_of("file.exportPdf").back().find("title"), json::Value("doc1"));
  picked.reset();
  (void)run_ui_command(app, "app.saveDialog", json::Object{});
  EXPECT_EQ(suggestions.back(), "doc1.kvbe");
}

TEST_F(ExportFlowsTest, AnExportWithoutDataWritesNoFile) {
  open_document();
  put_caret();
  command("file.exportPdf", json::Value(obj({{"pages", 1}})));
  command("file.exportEpub", json::Value(obj({{"base64", "!!"}})));
  command("file.exportText", json::Value(obj({{"text", ""}})));
  const char* kNoData = "error: the export gave no data: no file was written";
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportPdf", obj({{"path", "/out/a.pdf"}}))), kNoData);
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportEpub", obj({{"path", "/out/a.epub"}}))), kNoData);
  EXPECT_TRUE(written.empty());
  // An empty text is the text of an empty story: written as it is.
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportText", obj({{"path", "/out/a.txt"}}))),
            R"({"bytes":0,"path":"/out/a.txt"})");
  EXPECT_EQ(written.size(), 1u);
}

TEST_F(ExportFlowsTest, TextFormatFollowsTheChosenExtension) {
  open_document();
  put_caret();
  command("file.exportText", json::Value(obj({{"text", "hello"}})));
  command("file.exportEpub", json::Value(obj({{"base64", "aGk="}})));
  for (auto [path, format] : {std::pair{"/out/Notes.TXT", "txt"}, std::pair{"/out/Notes.rtf", "rtf"},
                              std::pair{"/out/Notes", "rtf"}})
    (void)run_ui_command(app, "app.exportText", obj({{"path", path}, {"extra", 1}}));
  std::vector<json::Value> calls = calls_of("file.exportText");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], obj({{"extra", 1}, {"format", "txt"}}));
  EXPECT_EQ(calls[2], obj({{"extra", 1}, {"format", "rtf"}}));
  EXPECT_EQ(written.back().first, "/out/Notes");
  EXPECT_EQ(written.back().second, "hello");
  std::vector<bool> busy;  // the wait cursor is up while the command runs
  app.services.show_busy = [&](bool on) { busy.push_back(on); };
  (void)run_ui_command(app, "app.exportEpub", obj({{"path", "/out/e.epub"}, {"cover", false}}));
  EXPECT_EQ(calls_of("file.exportEpub")[0], obj({{"cover", true}}));
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  app.services.write_file_bytes = nullptr;
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportEpub", json::Object{})), "error: no writer");
}

// Without a story to export the user is told what to select, in the
// interface's language, before any file is asked for; a selected frame
// that holds no text is no story either. An e-book takes the document's
// text language.
TEST_F(ExportFlowsTest, TextExportAsksForAStoryAndEbooksTakeTheTextsLanguage) {
  command("file.exportText", json::Value(obj({{"text", "hi"}})));
  command("file.exportEpub", json::Value(obj({{"base64", "UEsD"}})));
  command("file.exportHtml", json::Value(obj({{"text", "<p>"}})));
  command("file.exportFixedEpub", json::Value(obj({{"base64", "UEsD"}})));
  NewDocumentOptions o;
  o.width = o.height = 300;
  Document doc = document_new(o);
  Item box = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(Rect{0, 0, 9, 9}));
  const Id box_id = box.id;
  make_mut(doc.spreads[0]).items.push_back(share(std::move(box)));
  set_default_text_language(doc, "French");
  add_document(engine, doc_slot_new(std::move(doc)));
  for (const bool french : {false, true}) {
    app.state.language = french ? "fr" : "";
    sync_interface_language(app);
    activate_menu_entry(app, "app.exportText", json::Value());
    // The status bar shows the message through the interface's translation.
    EXPECT_EQ(localize_text(french, app.status_message),
              french ? "S\u00e9lectionnez un bloc de texte, ou cliquez dans son texte, pour en exporter "
                       "l'article."
                     : "Select a text frame, or click in its text, to export its story.");
  }
  engine.docs[*engine.active].selection.items = {box_id};
  EXPECT_FALSE(run_ui_command(app, "app.exportText", obj({{"path", "/out/a.txt"}})));
  EXPECT_TRUE(suggestions.empty());
  EXPECT_TRUE(calls_of("file.exportText").empty());
  app.state.language = "";
  sync_interface_language(app);

  (void)run_ui_command(app, "app.exportEpub", obj({{"path", "/out/a.epub"}}));
  (void)run_ui_command(app, "app.exportFixedEpub", obj({{"path", "/out/b.epub"}}));
  (void)run_ui_command(app, "app.exportHtml", obj({{"path", "/out/a.html"}, {"language", "de"}}));
  EXPECT_EQ(calls_of("file.exportEpub")[0], obj({{"cover", true}, {"language", "fr"}}));
  EXPECT_EQ(calls_of("file.exportFixedEpub")[0], obj({{"language", "fr"}}));
  EXPECT_EQ(calls_of("file.exportHtml")[0], obj({{"language", "de"}}));  // the caller's own
}

TEST_F(ExportFlowsTest, PngScaleMustBeAboveZero) {
  open_document(2, "Booklet");
  for (json::Value scale : {json::Value(0), json::Value(-2.5), json::Value(0.0)})
    EXPECT_EQ(test::answer(run_ui_command(app, "app.exportPng", obj({{"scale", scale}}))),
              "error: the scale must be a number above 0")
        << json::to_compact(scale);
  EXPECT_TRUE(suggestions.empty());  // refused before asking for a path
  EXPECT_TRUE(written.empty());
  picked = "/out/p.png";
  CommandResult r = run_ui_command(app, "app.exportPng", obj({{"page", 1}, {"scale", 0.5}}));
  EXPECT_EQ(test::answer(r), R"({"height":150,"path":"/out/p.png","width":100})");
  EXPECT_EQ(suggestions, std::vector<std::string>{"Booklet-p2.png"});
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].second.substr(1, 3), "PNG");
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportPng", obj({{"page", 7}}))), "error: no such page");
}

TEST_F(ExportFlowsTest, IdmlTellsHowToOpenItInFrench) {
  open_document();
  command("file.exportIdml", json::Value(obj({{"base64", "UEsD"}})));
  app.state.language = "fr";
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportIdml", obj({{"path", "C:\\Livres\\Livre.idml"}}))),
            R"({"bytes":3,"path":"C:\\Livres\\Livre.idml"})");
  EXPECT_EQ(
      app.status_message,
      "Livre.idml export\u00e9 pour InDesign : dans InDesign, Fichier \u203a Ouvrir\u2026 ce fichier, puis "
      "enregistrez-le en .indd.");
  // A folder that takes no file: the writer's error, which names the path.
  app.services.write_file_bytes = [](std::string_view path, std::string_view) {
    return std::optional<std::string>(std::string(path) + ": Permission denied");
  };
  EXPECT_EQ(test::answer(run_ui_command(app, "app.exportIdml", obj({{"path", "/ro/Livre.idml"}}))),
            "error: /ro/Livre.idml: Permission denied");
}

// A book or a page says where it went and what it left out, in the
// interface's language; the command's warnings are in the answer.
TEST_F(ExportFlowsTest, EpubAndHtmlSayWhereTheyWentAndWhatWasLeftOut) {
  open_document();
  const json::Value warnings(json::Array{json::Value("2 anchored frame(s) left out"),
                                         json::Value("1 SVG picture(s) written as PNG")});
  command("file.exportEpub", json::Value(obj({{"base64", "UEsD"}, {"warnings", warnings}})));
  command("file.exportHtml", json::Value(obj({{"text", "<p>"}, {"warnings", json::Array{}}})));
  EXPECT_EQ(
      test::answer(run_ui_command(app, "app.exportEpub", obj({{"path", "/out/a.epub"}}))),
      R"({"bytes":3,"path":"/out/a.epub","warnings":["2 anchored frame(s) left out","1 SVG picture(s) written as PNG"]})");
  EXPECT_EQ(app.status_message,
            "EPUB exported to /out/a.epub. Warnings: 2 anchored frame(s) left out; 1 SVG picture(s) written "
            "as PNG");
  app.state.language = "fr";
  (void)run_ui_command(app, "app.exportEpub", obj({{"path", "/out/a.epub"}}));
  EXPECT_EQ(
      app.status_message,
      "EPUB export\u00e9 vers /out/a.epub. Avertissements : 2 bloc(s) ancr\u00e9(s) omis ; 1 image(s) SVG "
      "\u00e9crite(s) en PNG");
  (void)run_ui_command(app, "app.exportHtml", obj({{"path", "/out/a.html"}}));
  EXPECT_EQ(app.status_message, "Page HTML export\u00e9e vers /out/a.html");
}

// Every export from the window says where the file went and what it left
// out, in the interface's language, and the document keeps it.
TEST_F(ExportFlowsTest, EveryExportSaysWhereItWentAndWhatItLeftOut) {
  open_document(1, "Livre");
  put_caret();
  const json::Value pdf_warnings(
      json::Array{json::Value("font `Arial` is missing; its text was set in a fallback font"),
                  json::Value("overprint is not exported yet")});
  const json::Value one_loss(json::Array{json::Value("2 anchored frame(s) left out")});
  command("file.exportPdf", json::Value(obj({{"base64", "JVBERg=="}, {"warnings", pdf_warnings}})));
  command("file.exportText", json::Value(obj({{"text", "hi"}, {"warnings", one_loss}})));
  command("file.exportIdml", json::Value(obj({{"base64", "UEsD"}, {"warnings", one_loss}})));
  command("file.exportEpub", json::Value(obj({{"base64", "UEsD"}, {"warnings", one_loss}})));
  command("file.exportHtml", json::Value(obj({{"text", "<p>"}, {"warnings", one_loss}})));
  command("file.exportFixedEpub",
          json::Value(obj({{"base64", "UEsD"},
                           {"warnings", json::Array{json::Value("1 bookmark(s) left out"),
                                                    json::Value("2 button action(s) left out")}}})));
  command("toc.update");
  const struct {
    const char* action;
    const char* path;
    bool french;
    std::string said;
    std::vector<std::string> warnings;
  } cases[] = {
      {"app.exportPdf",
       "/out/a.pdf",
       false,
       "PDF exported to /out/a.pdf",
       {"font `Arial` is missing; its text was set in a fallback font", "overprint is not exported yet"}},
      {"app.exportPdf",
       "/out/a.pdf",
       true,
       "PDF export\u00e9 vers /out/a.pdf",
       {"la police `Arial` est absente ; son texte a \u00e9t\u00e9 compos\u00e9 dans une police de "
        "remplacement",
        "la surimpression n'est pas encore export\u00e9e"}},
      {"app.exportText",
       "/out/a.rtf",
       false,
       "Text exported to /out/a.rtf",
       {"2 anchored frame(s) left out"}},
      {"app.exportText",
       "/out/a.txt",
       true,
       "Texte export\u00e9 vers /out/a.txt",
       {"2 bloc(s) ancr\u00e9(s) omis"}},
      {"app.exportIdml",
       "/out/a.idml",
       false,
       "a.idml exported for InDesign: in InDesign, File \u203a Open\u2026 this file, then save it as .indd.",
       {"2 anchored frame(s) left out"}},
      {"app.exportEpub",
       "/out/a.epub",
       false,
       "EPUB exported to /out/a.epub",
       {"2 anchored frame(s) left out"}},
      {"app.exportHtml",
       "/out/a.html",
       true,
       "Page HTML export\u00e9e vers /out/a.html",
       {"2 bloc(s) ancr\u00e9(s) omis"}},
      {"app.exportFixedEpub",
       "/out/a.epub",
       false,
       "Fixed-layout EPUB exported to /out/a.epub",
       {"1 bookmark(s) left out", "2 button action(s) left out"}},
  };
  for (const auto& c : cases) {
    app.state.language = c.french ? "fr" : "";
    const CommandResult r = run_ui_command(app, c.action, obj({{"path", c.path}}));
    ASSERT_TRUE(r) << c.action << ": " << test::answer(r);
    std::string joined;
    for (const std::string& w : c.warnings) joined += (joined.empty() ? "" : c.french ? " ; " : "; ") + w;
    const std::string separator = c.said.ends_with('.') ? " " : ". ";
    EXPECT_EQ(app.status_message,
              c.said + separator + (c.french ? "Avertissements : " : "Warnings: ") + joined)
        << c.action;
    const auto reports = active_document_reports(app);
    ASSERT_FALSE(reports.empty()) << c.action;
    EXPECT_EQ(reports.back(), (DocumentReport{c.said, c.warnings})) << c.action;
  }
  EXPECT_EQ(active_document_reports(app).size(), kKeptDocumentReports);
}

// The warnings of a document read whole after the user went to another
// document and back: the status line's button opens its list, each
// warning in full, however long, in a list that stays inside the window.
TEST_F(ExportFlowsTest, ADocumentsWarningsReadWholeAfterSwitchingDocuments) {
  sync_interface_language(app);  // English
  open_document(1, "First");
  std::string long_warning = "linked file not found: ";
  for (int i = 0; i < 30; ++i) long_warning += "/very/long/folder/name/" + std::to_string(i);
  command("file.exportPdf",
          json::Value(obj({{"base64", "JVBERg=="},
                           {"warnings", json::Array{json::Value(long_warning),
                                                    json::Value("overprint is not exported yet")}}})));
  command("toc.update");
  command("view.zoom");
  ASSERT_TRUE(run_ui_command(app, "app.exportPdf", obj({{"path", "/out/first.pdf"}})));
  open_document(1, "Second");
  (void)run_ui_command(app, "view.zoom", json::Object{});  // the status line moves on
  EXPECT_EQ(app.status_message, "");
  EXPECT_TRUE(active_document_reports(app).empty());  // the second document's own list is empty

  test::WidgetHarness ui;
  std::vector<std::string> shown;
  ui::install_text_hook([&](std::string_view t) -> std::optional<std::string> {
    shown.emplace_back(t);
    return std::nullopt;
  });
  auto bar = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 580));
    (void)show_status_bar_content(app, StatusBarColors{}, StatusBarInputs{});
  };
  auto button_shown = [&] {
    shown.clear();
    ui.frame(bar);
    return std::find(shown.begin(), shown.end(), "2 warnings \u25be") != shown.end();
  };
  EXPECT_FALSE(button_shown());
  ASSERT_TRUE(run_ui_command(app, "window.nextDocument", json::Object{}));  // back to the first
  ASSERT_EQ(engine.docs[*engine.active].document->title, "First");
  ASSERT_TRUE(button_shown());
  std::optional<ImRect> button;
  props::install_control_rect_recorder([&](std::string_view salt, ImVec2 min, ImVec2 max) {
    if (salt == "status_warnings") button = ImRect(min, max);
  });
  ui.frame(bar);
  props::install_control_rect_recorder({});
  ASSERT_TRUE(button);
  ui.click(button->GetCenter(), bar);
  ui.frame(bar);
  ASSERT_EQ(ui.context().OpenPopupStack.size(), 1u);
  shown.clear();
  ui.frame(bar);
  ui::install_text_hook({});
  for (const std::string& text : {std::string("PDF exported to /out/first.pdf"), long_warning,
                                  std::string("overprint is not exported yet")})
    EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
  const ImGuiWindow* list = ui.context().OpenPopupStack.back().Window;
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->Pos.x, 0);
  EXPECT_LE(list->Pos.x + list->Size.x, 800.5f);  // inside the window: nothing cut at its edge
  EXPECT_LE(list->Pos.y + list->Size.y, 580.5f);  // above the bar
}

// An open names its first three warnings in the status line; the document
// keeps them all, whole and in the interface's language.
TEST_F(ExportFlowsTest, AnOpensWarningsAreAllKept) {
  open_document(1, "Opened");
  json::Array list;
  for (int i = 1; i <= 5; ++i)
    list.push_back(json::Value("linked file not found: /pictures/p" + std::to_string(i) + ".png"));
  const json::Value result(obj({{"warnings", json::Value(std::move(list))}}));
  app.state.language = "fr";
  show_open_warnings(app, result);
  EXPECT_EQ(
      app.status_message,
      "Ouvert, avec des avertissements : fichier li\u00e9 introuvable : /pictures/p1.png; fichier li\u00e9 "
      "introuvable : /pictures/p2.png; fichier li\u00e9 introuvable : /pictures/p3.png (+2)");
  const auto reports = active_document_reports(app);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].said, "Ouvert, avec des avertissements");
  ASSERT_EQ(reports[0].warnings.size(), 5u);
  EXPECT_EQ(reports[0].warnings[4], "fichier li\u00e9 introuvable : /pictures/p5.png");
}

TEST_F(ExportFlowsTest, PackageNamesItsIdmlCopy) {
  open_document(1, "Livre");
  command("file.package",
          json::Value(obj({{"dir", "/out/Livre Folder"},
                           {"files", json::Array{json::Value("/out/Livre Folder/Livre.kvbe"),
                                                 json::Value("/out/Livre Folder/Livre.idml"),
                                                 json::Value("/out/Livre Folder/Report.txt")}}})));
  picked = "/out/Livre Folder";
  app.state.language = "";
  sync_interface_language(app);
  (void)run_ui_command(app, "app.packageDialog", json::Object{});
  EXPECT_EQ(app.status_message, "Packaged 3 files into /out/Livre Folder, with the IDML copy Livre.idml");
  app.state.language = "fr";
  sync_interface_language(app);
  (void)run_ui_command(app, "app.packageDialog", json::Object{});
  EXPECT_EQ(app.status_message,
            "3 fichiers rassembl\u00e9s dans /out/Livre Folder, dont la copie IDML Livre.idml");
  // The folder proposed is named in the interface language.
  EXPECT_EQ(suggestions, (std::vector<std::string>{"Livre Folder", "Dossier Livre"}));
}

}  // namespace
}  // namespace pm
