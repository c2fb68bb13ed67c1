// The document dialogs against the real commands: a new A4 document as
// PDF readers see it, Document Setup opened from and applied to a document
// (bad input refused without touching it), Print through stand-ins for the
// print system, and a paragraph style's parent that would make a cycle.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/json/writer.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/document_dialogs.h"
#include "ui/dialogs/document/insert_pages.h"
#include "ui/i18n/translate.h"
#include "ui/shared/panel_support.h"
#include "widget_harness.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

json::Value docs_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

// Runs a program and answers its standard output; none when it could not run.
std::optional<std::string> docs_output_of(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

class DialogDocumentsTest : public ::testing::Test {
 protected:
  DialogDocumentsTest() {
    app.state.language = "";
    sync_interface_language(app);
  }
  ~DialogDocumentsTest() override {
    set_french_interface(false);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  void new_document(const std::string& fields = "{}") {
    open_ui_dialog(app, "newDocument", docs_parsed(fields));
    ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  }
  json::Value setup() {
    CommandResult r = run_command(engine, "layout.documentSetup", json::Object{});
    EXPECT_TRUE(r.has_value());
    return r ? *r : json::Value();
  }
  void set_units(std::string_view unit) {
    json::Object args;
    args.insert_or_assign("horizontalUnits", std::string(unit));
    ASSERT_TRUE(run_command(engine, "document.preferences", json::Value(std::move(args))).has_value());
  }
  // A folder of this test's own, removed with it.
  fs::path temp_dir() {
    if (dir_.empty()) {
      std::string name = (fs::temp_directory_path() / "pm_dialogs_XXXXXX").string();
      if (::mkdtemp(name.data())) dir_ = name;
      EXPECT_FALSE(dir_.empty()) << name;
    }
    return dir_;
  }
  fs::path dir_;

  Engine engine = engine_new();
  UiApp app{engine};
};

TEST_F(DialogDocumentsTest, NewDocumentIsA4ForPdfReaders) {
  new_document();
  ASSERT_TRUE(engine.active_slot());
  const json::Value s = setup();
  EXPECT_EQ(json::to_compact(*s.find("width")), "595.2755905511812");
  EXPECT_EQ(engine.active_slot()->document->settings.horizontalUnits, Unit::Millimeters);
  const fs::path pdf = temp_dir() / "a4.pdf";
  json::Object args;
  args.insert_or_assign("path", pdf.string());
  ASSERT_TRUE(run_command(engine, "file.exportPdf", json::Value(std::move(args))).has_value());
  const std::optional<std::string> info = docs_output_of("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  if (!info) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(info->find("595.276 x 841.89 pts (A4)"), std::string::npos) << *info;
}

TEST_F(DialogDocumentsTest, NewDocumentOutOfRangeShowsTheCommandsError) {
  open_ui_dialog(app, "newDocument", docs_parsed(R"({"width": "6000"})"));
  EXPECT_FALSE(apply_dialog(app).has_value());
  EXPECT_EQ(app.status_message,
            "invalid parameters for `file.new`: page size out of range (0 < size \u2264 216 in)");
  EXPECT_FALSE(app.open_dialog);
}

TEST_F(DialogDocumentsTest, DocumentSetupOpensInTheDocumentsUnit) {
  new_document();
  open_document_setup_dialog(app);
  ASSERT_TRUE(app.open_dialog);
  const json::Value& f = app.open_dialog->values;
  EXPECT_EQ(app.open_dialog->dialog, "documentSetup");
  EXPECT_EQ(dialog_field_text(f, "width"), "210 mm");
  EXPECT_EQ(dialog_field_text(f, "height"), "297 mm");
  for (const char* side : {"bleedTop", "bleedBottom", "bleedInside", "bleedOutside"})
    EXPECT_EQ(dialog_field_text(f, side), "3 mm") << side;
  EXPECT_EQ(dialog_field_text(f, "slugTop"), "0 mm");
  EXPECT_FALSE(f.find("adjustLayout"));
}

TEST_F(DialogDocumentsTest, UnchangedLengthsGoBackExactly) {
  new_document();
  set_units("inches");
  open_document_setup_dialog(app);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "width"), "8.268 in");
  ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  const json::Value s = setup();
  EXPECT_EQ(json::to_compact(*s.find("width")), "595.2755905511812");
  EXPECT_EQ(json::to_compact(*s.find("height")), "841.8897637795277");
  EXPECT_EQ(json::to_compact(*s.find("bleed")),
            "[8.503937007874017,8.503937007874017,8.503937007874017,8.503937007874017]");
  // A length typed again is read as typed.
  open_document_setup_dialog(app);
  set_dialog_field(app.open_dialog->values, "width", json::Value("8.268 in"));
  set_dialog_field(app.open_dialog->values, "height", json::Value("11in"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(json::to_compact(*setup().find("height")), "792.0");
}

TEST_F(DialogDocumentsTest, ABareNumberIsInTheUnitTheFieldShows) {
  new_document(R"({"marginTop": "20", "gutter": "4", "bleed": "5"})");
  const Document& doc = *engine.active_slot()->document;
  EXPECT_DOUBLE_EQ(doc.settings.bleed[0], 5 * 72 / 25.4);
  const Page& page = doc.spreads.at(0)->pages.at(0);
  EXPECT_DOUBLE_EQ(page.margins.top, 20 * 72 / 25.4);
  EXPECT_DOUBLE_EQ(page.columns.gutter, 4 * 72 / 25.4);
  // Document Setup shows the document's unit: here inches.
  set_units("inches");
  open_document_setup_dialog(app);
  set_dialog_field(app.open_dialog->values, "height", json::Value("11"));
  ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  EXPECT_EQ(json::to_compact(*setup().find("height")), "792.0");
}

TEST_F(DialogDocumentsTest, NewDocumentRefusesTextItCannotReadAndKeepsIt) {
  struct Case {
    const char* key;
    const char* text;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {"marginTop", "15 mm20", "Top: enter a length such as 15 mm",
       "Haut : saisissez une longueur, par exemple 15 mm"},
      {"marginOutside", "quinze", "Outside: enter a length such as 15 mm", nullptr},
      {"gutter", "5,5 mm", "Gutter: enter a length such as 15 mm", nullptr},
      {"bleed", "3mmm", "Bleed: enter a length such as 15 mm", nullptr},
      {"width", "21O mm", "Width: enter a length such as 15 mm", nullptr},
      {"pages", "1O", "Pages: enter a whole number", "Pages : saisissez un nombre entier"},
  };
  for (const Case& c : cases)
    for (bool french : {false, true}) {
      if (french && !c.french) continue;
      app.state.language = french ? "fr" : "";
      sync_interface_language(app);
      open_ui_dialog(app, "newDocument", json::Object{});
      set_dialog_field(app.open_dialog->values, c.key, json::Value(c.text));
      EXPECT_FALSE(apply_dialog(app).has_value()) << c.text;
      EXPECT_FALSE(engine.active_slot()) << c.text;
      ASSERT_TRUE(app.open_dialog) << c.text;
      EXPECT_EQ(dialog_field_text(app.open_dialog->values, "status"), french ? c.french : c.english);
      EXPECT_EQ(dialog_field_text(app.open_dialog->values, c.key), c.text);
      app.open_dialog.reset();
    }
  // The refusal stays while the field is still wrong and goes once it reads.
  app.state.language = "";
  sync_interface_language(app);
  open_ui_dialog(app, "newDocument", json::Object{});
  set_dialog_field(app.open_dialog->values, "marginTop", json::Value("15 mm20"));
  EXPECT_FALSE(apply_dialog(app).has_value());
  ASSERT_TRUE(app.open_dialog);
  test::WidgetHarness ui;
  std::map<std::string, ImRect> rects;
  props::install_control_rect_recorder(
      [&](std::string_view salt, ImVec2 min, ImVec2 max) { rects[std::string(salt)] = ImRect(min, max); });
  auto body = [&] { new_document_body(app, *app.open_dialog); };
  ui.frames(3, body);  // the grid's columns settle
  ASSERT_TRUE(rects.count("##field.marginTop"));
  ui.click(rects["##field.marginTop"].GetCenter(), body);
  auto retype = [&](std::string_view text) {
    ImGui::GetIO().KeyCtrl = true;
    ui.press(ImGuiKey_A, body);
    ImGui::GetIO().KeyCtrl = false;
    ui.type(text);
    ui.frames(2, body);
  };
  retype("15 mm2");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "marginTop"), "15 mm2");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "status"), "Top: enter a length such as 15 mm");
  retype("20 mm");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "marginTop"), "20 mm");
  EXPECT_FALSE(app.open_dialog->values.find("status"));
  props::install_control_rect_recorder({});
  app.open_dialog.reset();
  // An emptied margin is no typo: it takes the default of 36 pt.
  new_document(R"({"marginTop": " "})");
  EXPECT_DOUBLE_EQ(engine.active_slot()->document->spreads.at(0)->pages.at(0).margins.top, 36);
}

TEST_F(DialogDocumentsTest, APrimaryTextFrameKeepsTheNewDocumentsPages) {
  new_document(R"({"pages": "4", "primaryTextFrame": true})");
  ASSERT_TRUE(engine.active_slot()->document->settings.primaryStory);
  // Smart text reflow runs after every command: the blank pages stay.
  ASSERT_TRUE(run_command(engine, "edit.deselectAll", json::Object{}).has_value());
  EXPECT_EQ(json::to_compact(*setup().find("pages")), "4");
}

TEST_F(DialogDocumentsTest, PreferencesConfirmedUnchangedLeaveEveryLengthAsItWas) {
  for (const char* unit : {"millimeters", "inches"}) {
    new_document();
    set_units(unit);
    json::Object lengths;
    json::Object bg, grid;
    bg.insert_or_assign("start", 13.5);
    bg.insert_or_assign("increment", 12.0);
    grid.insert_or_assign("horizontal", 12.0);
    grid.insert_or_assign("vertical", 13.5);
    lengths.insert_or_assign("baselineGrid", json::Value(std::move(bg)));
    lengths.insert_or_assign("grid", json::Value(std::move(grid)));
    lengths.insert_or_assign("pasteboard", json::Value(json::Array{13.5, 100.0 / 3}));
    lengths.insert_or_assign("keyboardIncrement", 0.1 + 0.2);
    ASSERT_TRUE(run_command(engine, "document.preferences", json::Value(std::move(lengths))).has_value());
    const DocSettings before = engine.active_slot()->document->settings;
    ASSERT_TRUE(run_ui_command(app, "app.preferences", json::Object{}).has_value());
    ASSERT_TRUE(app.open_dialog);
    ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
    const DocSettings& after = engine.active_slot()->document->settings;
    EXPECT_EQ(after.baselineGrid.start, before.baselineGrid.start) << unit;
    EXPECT_EQ(after.baselineGrid.increment, before.baselineGrid.increment) << unit;
    EXPECT_EQ(after.grid.horizontal, before.grid.horizontal) << unit;
    EXPECT_EQ(after.grid.vertical, before.grid.vertical) << unit;
    EXPECT_EQ(after.pasteboard, before.pasteboard) << unit;
    EXPECT_EQ(after.keyboardIncrement, before.keyboardIncrement) << unit;
    EXPECT_TRUE(after == before) << unit;
  }
}

TEST_F(DialogDocumentsTest, BadInputKeepsTheDialogOpenAndTheDocumentAsItWas) {
  new_document();
  struct Case {
    const char* key;
    const char* text;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {"width", "abc", "Width: enter a length above 0 and at most 216 in",
       "Largeur : saisissez une longueur sup\u00e9rieure \u00e0 0 et d'au plus 216 in"},
      {"width", "1e300 pt", "Width: enter a length above 0 and at most 216 in", nullptr},
      {"width", "-5 mm", "Width: enter a length above 0 and at most 216 in", nullptr},
      {"height", "0", "Height: enter a length above 0 and at most 216 in", nullptr},
      {"pages", "1O", "Number of Pages: enter a whole number from 1 to 9999", nullptr},
      {"bleedInside", "x", "Bleed Inside: enter a length from 0 to 216 in", nullptr},
  };
  const std::uint64_t revision = engine.active_slot()->revision;
  for (const Case& c : cases)
    for (bool french : {false, true}) {
      if (french && !c.french) continue;
      app.state.language = french ? "fr" : "";
      sync_interface_language(app);
      open_document_setup_dialog(app);
      ASSERT_TRUE(app.open_dialog);
      set_dialog_field(app.open_dialog->values, c.key, json::Value(c.text));
      EXPECT_FALSE(apply_dialog(app).has_value());
      ASSERT_TRUE(app.open_dialog) << c.key << " " << c.text;
      const std::string status = dialog_field_text(app.open_dialog->values, "status");
      if (french) {
        EXPECT_EQ(status, c.french);
      } else {
        EXPECT_EQ(status, c.english) << c.text;
      }
      EXPECT_EQ(dialog_field_text(app.open_dialog->values, c.key), c.text);
      EXPECT_EQ(engine.active_slot()->revision, revision);
      app.open_dialog.reset();
    }
  // Emptied fields are no typo: pages counts as 1, an empty width is kept.
  open_document_setup_dialog(app);
  set_dialog_field(app.open_dialog->values, "width", json::Value(""));
  set_dialog_field(app.open_dialog->values, "pages", json::Value("3"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(json::to_compact(*setup().find("pages")), "3");
  EXPECT_EQ(json::to_compact(*setup().find("width")), "595.2755905511812");
}

// Insert Pages (Layout > Pages, Ctrl+Shift+P) asks in words: how many
// pages, after which page and on which parent, starting from what the
// command does when told nothing; a count or page that does not read keeps
// the dialog open with its reason and the document as it was.
TEST_F(DialogDocumentsTest, InsertPagesAsksForACountAPageAndAParent) {
  new_document(R"({"pages": "3"})");
  activate_menu_entry(app, "layout.pages.insert", json::Value());
  ASSERT_TRUE(app.open_dialog);
  ASSERT_EQ(app.open_dialog->dialog, kInsertPagesDialog);
  const json::Value& f = app.open_dialog->values;
  EXPECT_EQ(dialog_field_text(f, "count") + " " + dialog_field_text(f, "after") + " " +
                dialog_field_text(f, "parent"),
            "1 3 A-Parent");
  // Drawn in French: its own labels and the parent by name, no argument syntax.
  app.state.language = "fr";
  sync_interface_language(app);
  {
    test::WidgetHarness ui;
    test::ShownTexts shown;
    ui.frames(2, [&] { dialog_body_content(app, *app.open_dialog); });
    EXPECT_TRUE(shown.has("Pages :"));
    EXPECT_TRUE(shown.has("Ins\u00e9rer apr\u00e8s la page :"));
    EXPECT_TRUE(shown.has("Gabarit :"));
    for (const std::string& t : shown.all()) EXPECT_EQ(t.find("|null"), std::string::npos) << t;
  }
  const std::uint64_t revision = engine.active_slot()->revision;
  struct Refusal {
    const char* key;
    const char* text;
    const char* said;
  };
  const Refusal refusals[] = {
      {"count", "deux", "Indiquez le nombre de pages \u00e0 ins\u00e9rer."},
      {"count", "0", "Indiquez le nombre de pages \u00e0 ins\u00e9rer."},
      {"after", "9", "Il n'y a pas de page \u00ab 9 \u00bb."},
  };
  for (const Refusal& r : refusals) {
    activate_menu_entry(app, "layout.pages.insert", json::Value());
    set_dialog_field(app.open_dialog->values, r.key, json::Value(r.text));
    EXPECT_FALSE(apply_dialog(app).has_value()) << r.text;
    ASSERT_TRUE(app.open_dialog) << r.text;
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, "status"), r.said);
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, r.key), r.text);
    EXPECT_EQ(engine.active_slot()->revision, revision);
    app.open_dialog.reset();
  }
  // Two pages after the first, on no parent.
  activate_menu_entry(app, "layout.pages.insert", json::Value());
  set_dialog_field(app.open_dialog->values, "count", json::Value("2"));
  set_dialog_field(app.open_dialog->values, "after", json::Value("1"));
  set_dialog_field(app.open_dialog->values, "parent", json::Value("[None]"));
  ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  EXPECT_FALSE(app.open_dialog);
  const Document& doc = *engine.active_slot()->document;
  std::vector<bool> on_parent;
  for (const Shared<Spread>& spread : doc.spreads)
    for (const Page& page : spread->pages) on_parent.push_back(page.parent.has_value());
  EXPECT_EQ(on_parent, (std::vector<bool>{true, false, false, true, true}));
}

TEST_F(DialogDocumentsTest, PrintThroughStandInsForThePrintSystem) {
  new_document();
  const fs::path bin = temp_dir() / "bin";
  fs::create_directories(bin);
  auto script = [&](const char* name, const std::string& body) {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body;
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  script("lpstat",
         "case \"$1\" in\n"
         "  -p) printf 'printer A is idle.  enabled since Jan 1\\nprinter B is idle.  enabled since Jan "
         "1\\n' ;;\n"
         "  -d) echo 'no system default destination' ;;\n"
         "esac\n");
  script("lp", "cat > /dev/null; printf '%s\\n' \"$*\" > \"$(dirname \"$0\")/lp.args\"\n");
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  open_print_dialog(app);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "printer"), "A");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "printers"), R"(["A","B"])");
  set_dialog_field(app.open_dialog->values, "copies", json::Value("2.9"));
  const CommandResult r = apply_dialog(app);
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(r.has_value()) << app.status_message;
  EXPECT_EQ(app.status_message, "Sent 1 page(s) to A");
  std::ifstream args(bin / "lp.args");
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line.substr(0, 12), "-n 2 -d A -t");
}

TEST_F(DialogDocumentsTest, CircularParentIsRefusedAndTheStyleKept) {
  new_document();
  for (const char* args : {R"({"name": "Body"})", R"({"name": "Lead", "basedOn": "Body"})"})
    ASSERT_TRUE(run_command(engine, "style.paragraph.create", docs_parsed(args)).has_value()) << args;
  const auto styles_before = engine.active_slot()->document->styles;
  open_ui_dialog(app, "paragraphStyleOptions", docs_parsed(R"({"name": "Body", "basedOn": "Lead"})"));
  EXPECT_FALSE(apply_dialog(app).has_value());
  EXPECT_EQ(app.status_message,
            "invalid parameters for `style.paragraph.edit`: based-on would create a cycle");
  EXPECT_TRUE(same(engine.active_slot()->document->styles, styles_before));
}

}  // namespace
}  // namespace pm
