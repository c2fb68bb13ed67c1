// What OK sends for the object, text and small dialogs, checked against a
// recording engine: the arguments each arm builds from its fields, the
// fields it refuses (the dialog stays open with a status line and nothing
// is sent) and the arms that run nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/selection.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/objects/object_dialogs.h"
#include "ui/dialogs/small_confirmations.h"
#include "ui/dialogs/text/cross_reference.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

json::Value objtest_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

class DialogObjectsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  DialogObjectsTest() { sync_interface_language(app); }
  // Opens the dialog with exactly these fields (no start values) and
  // confirms it.
  CommandResult confirm(std::string_view id, const std::string& fields) {
    app.open_dialog = OpenDialog{std::string(id), objtest_parsed(fields)};
    return apply_dialog(app);
  }
  // The arguments of the last run of `id`, as compact JSON.
  std::string last(std::string_view id) {
    const auto calls = calls_of(id);
    return calls.empty() ? std::string("(none)") : json::to_compact(calls.back());
  }
  void french(bool on) {
    app.state.language = on ? "fr" : "";
    sync_interface_language(app);
  }
};

struct ArmCase {
  const char* fields;
  const char* sent;
};

TEST_F(DialogObjectsTest, FindChangeRunsOnlyInTextModeAndAgainAfterChangeAll) {
  command("find.change", objtest_parsed(R"({"count": 2})"));
  // Object mode: OK only closes, even with a fill to change.
  EXPECT_EQ(test::answer(confirm("findChange", R"({"objectMode": true, "objChangeFill": "Red"})")), "null");
  EXPECT_TRUE(calls_of("find.change").empty());
  EXPECT_FALSE(app.open_dialog);
  // Text mode, as after the body's "Change All": OK runs it a second time.
  const std::string fields = R"({"find": "a", "change": "b", "grep": "true", "caseSensitive": true,
                                 "scope": "nowhere", "status": "2 changed"})";
  (void)run_ui_command(app, "find.change", objtest_parsed(R"({"find":"a","change":"b"})"));
  EXPECT_EQ(test::answer(confirm("findChange", fields)), R"({"count":2})");
  ASSERT_EQ(calls_of("find.change").size(), 2u);
  EXPECT_EQ(
      last("find.change"),
      R"({"caseSensitive":true,"change":"b","find":"a","grep":false,"scope":"nowhere","wholeWord":false})");
}

TEST_F(DialogObjectsTest, FrameFittingArguments) {
  command("object.fittingOptions");
  const ArmCase cases[] = {
      {R"({"fitting": "centerContent", "align": "4.9", "cropTop": "1p", "cropLeft": 5, "cropBottom": "12",
           "cropRight": ""})",
       R"({"align":4,"crop":[12.0,5.0,12.0,0.0],"fitting":"centerContent"})"},
      {R"({"autoFit": true, "align": "-3"})", R"({"align":0,"autoFit":true})"},
      {R"({"align": 20, "fitting": "odd"})", R"({"align":20,"fitting":"odd"})"},
      {R"({"align": "x", "cropTop": "-2pt"})", R"({"align":4,"crop":[-2.0,0.0,0.0,0.0]})"},
  };
  for (const ArmCase& c : cases) {
    ASSERT_TRUE(confirm("fittingOptions", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("object.fittingOptions"), c.sent) << c.fields;
    EXPECT_FALSE(app.open_dialog);
  }
}

// A crop side or a rectangle size that does not read keeps the dialog open
// with a line naming the field and its range; nothing is sent.
TEST_F(DialogObjectsTest, BadLengthsKeepTheDialogOpen) {
  command("object.fittingOptions");
  command("frame.create");
  struct Case {
    const char* id;
    const char* fields;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {"fittingOptions", R"({"cropTop": "abc"})", "Top: enter a length from -1,000,000 pt to 1,000,000 pt",
       "Haut : saisissez une longueur de -1 000 000 pt \u00e0 1 000 000 pt"},
      {"fittingOptions", R"({"cropRight": "1e300"})",
       "Right: enter a length from -1,000,000 pt to 1,000,000 pt", nullptr},
      {"frameSize", R"({"width": "1e300", "height": "5"})",
       "Width: enter a length above 0 and at most 1,000,000 pt",
       "Largeur : saisissez une longueur sup\u00e9rieure \u00e0 0 et d'au plus 1 000 000 pt"},
      {"frameSize", R"({"width": "-5"})", "Width: enter a length above 0 and at most 1,000,000 pt", nullptr},
      {"frameSize", R"({"width": "2", "height": "0"})",
       "Height: enter a length above 0 and at most 1,000,000 pt", nullptr},
      {"frameSize", R"({"height": "abc"})", "Height: enter a length above 0 and at most 1,000,000 pt",
       nullptr},
      {"frameSize", R"({"width": 2000000})", "Width: enter a length above 0 and at most 1,000,000 pt",
       nullptr},
  };
  for (const Case& c : cases)
    for (bool fr : {false, true}) {
      if (fr && !c.french) continue;
      french(fr);
      EXPECT_FALSE(confirm(c.id, c.fields).has_value()) << c.fields;
      ASSERT_TRUE(app.open_dialog) << c.fields;
      EXPECT_EQ(dialog_field_text(app.open_dialog->values, "status"), fr ? c.french : c.english) << c.fields;
      // What was typed stays.
      const json::Value typed = objtest_parsed(c.fields);
      for (const auto& [key, value] : typed.as_object())
        EXPECT_EQ(json::to_compact(*app.open_dialog->values.find(key)), json::to_compact(value));
    }
  EXPECT_TRUE(calls_of("object.fittingOptions").empty());
  EXPECT_TRUE(calls_of("frame.create").empty());
}

TEST_F(DialogObjectsTest, RectangleAndPlacePdfArguments) {
  command("frame.create");
  command("file.place");
  const ArmCase rects[] = {
      {R"({"width": "10", "height": "5"})",
       R"({"content":"","rect":[0.0,0.0,120.0,60.0],"shape":"","spread":0})"},
      {R"({"width": "36pt", "height": "2in"})",
       R"({"content":"","rect":[0.0,0.0,36.0,144.0],"shape":"","spread":0})"},
      {R"({"width": "", "height": ""})",
       R"({"content":"","rect":[0.0,0.0,72.0,72.0],"shape":"","spread":0})"},
      {R"({"x": "100", "y": 10, "width": 50, "spread": {"a": 1}, "shape": "ellipse"})",
       R"({"content":"","rect":[0.0,10.0,50.0,82.0],"shape":"ellipse","spread":{"a":1}})"},
      {R"({"x": 100})", R"({"content":"","rect":[100.0,0.0,172.0,72.0],"shape":"","spread":0})"},
  };
  for (const ArmCase& c : rects) {
    ASSERT_TRUE(confirm("frameSize", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("frame.create"), c.sent) << c.fields;
  }
  const ArmCase pdfs[] = {
      {R"({"path": "a.pdf", "page": "3"})", R"({"path":"a.pdf","pdfCrop":"crop","pdfPage":3})"},
      {R"({"page": "0"})", R"({"path":"","pdfCrop":"crop","pdfPage":1})"},
      {R"({"page": "-2"})", R"({"path":"","pdfCrop":"crop","pdfPage":1})"},
      {R"({"page": "2.9", "crop": "trim"})", R"({"path":"","pdfCrop":"trim","pdfPage":2})"},
      {R"({"page": "x", "crop": "Bleed"})", R"({"path":"","pdfCrop":"Bleed","pdfPage":1})"},
  };
  for (const ArmCase& c : pdfs) {
    ASSERT_TRUE(confirm("pdfImport", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("file.place"), c.sent) << c.fields;
  }
  EXPECT_EQ(pdf_box_label(false, "Bleed"), "Crop");
  EXPECT_EQ(pdf_box_label(false, "art"), "Art");
}

// A click with the rectangle tool gives its size in points; a millimetre
// document shows and reads it in millimetres (picas only without one).
TEST_F(DialogObjectsTest, TheRectangleDialogSpeaksTheDocumentsUnit) {
  command("frame.create");
  const auto opened = [&] {
    open_ui_dialog(app, "frameSize", objtest_parsed(R"({"width": 72, "height": 36})"));
    return json::to_compact(app.open_dialog->values);
  };
  EXPECT_EQ(opened(), R"({"height":"3p0","width":"6p0"})");
  NewDocumentOptions o;
  o.width = 300;
  o.height = 300;
  Document doc = document_new(o);
  doc.settings.horizontalUnits = Unit::Millimeters;
  add_document(engine, doc_slot_new(std::move(doc)));
  EXPECT_EQ(opened(), R"({"height":"12.7 mm","width":"25.4 mm"})");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("frame.create"), R"({"content":"","rect":[0.0,0.0,72.0,36.0],"shape":"","spread":0})");
  // A bare number is read in the unit shown.
  ASSERT_TRUE(confirm("frameSize", R"({"width": "10", "height": "10"})").has_value());
  const json::Value sent = calls_of("frame.create").back();
  EXPECT_NEAR(sent.find("rect")->as_array()[2].as_f64(), 10 * 2.834645669291339, 1e-9);
  // With a decimal comma in French, both ways.
  french(true);
  EXPECT_EQ(opened(), R"({"height":"12,7 mm","width":"25,4 mm"})");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_NEAR(calls_of("frame.create").back().find("rect")->as_array()[2].as_f64(), 72, 1e-9);
  french(false);
}

// Text Frame Options in a millimetre document shows its gutter and inset in
// millimetres, reads a bare number in them, and gives back the start gutter
// exactly when it is left as shown.
TEST_F(DialogObjectsTest, TextFrameOptionsSpeakTheDocumentsUnit) {
  command("object.textFrameOptions");
  const auto opened = [&] {
    open_ui_dialog(app, "textFrameOptions");
    const json::Value& v = app.open_dialog->values;
    return cat(dialog_field_text(v, "gutter"), " | ", dialog_field_text(v, "inset"));
  };
  EXPECT_EQ(opened(), "1p0 | 0p0");
  Document doc = document_new(NewDocumentOptions{});
  doc.settings.horizontalUnits = Unit::Millimeters;
  add_document(engine, doc_slot_new(std::move(doc)));
  EXPECT_EQ(opened(), "4.233 mm | 0 mm");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("object.textFrameOptions"), "(none)") << "confirmed untouched, it has nothing to change";
  ASSERT_TRUE(confirm("textFrameOptions", R"({"gutter": "5", "inset": "1p0"})").has_value());
  const json::Value sent = calls_of("object.textFrameOptions").back();
  EXPECT_NEAR(sent.find("gutter")->as_f64(), 5 * 2.834645669291339, 1e-9);
  EXPECT_NEAR(sent.find("inset")->as_f64(), 12, 1e-9);
  french(true);
  EXPECT_EQ(opened(), "4,233 mm | 0 mm");
  set_dialog_field(app.open_dialog->values, "gutter", json::Value("5,5 mm"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_NEAR(calls_of("object.textFrameOptions").back().find("gutter")->as_f64(), 5.5 * 2.834645669291339,
              1e-9);
  french(false);
}

// Text Frame Options on an empty ellipse would change nothing: OK says so
// in the status line, as the dialog did on opening, and runs nothing; with
// a text frame among the selection it runs.
TEST_F(DialogObjectsTest, TextFrameOptionsSayWhyAnEmptyShapeKeepsNone) {
  command("object.textFrameOptions");
  Document doc = document_new(NewDocumentOptions{});
  const Id ellipse = issue_id(doc);
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0,
                          new_item(ellipse, doc.layers.front().id, Shape::Oval, rect_path({10, 10, 90, 60})))
                  .has_value());
  auto frame = new_text_frame(doc, SpreadList::Doc, 0, Rect{100, 10, 200, 60}, doc.layers.front().id, "Text",
                              para_format_default());
  ASSERT_TRUE(frame.has_value());
  add_document(engine, doc_slot_new(std::move(doc)));
  engine.active_slot()->selection.items = {ellipse};
  for (bool fr : {false, true}) {
    french(fr);
    const CommandResult refused = confirm("textFrameOptions", R"({"columns": "2"})");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(app.status_message, fr ? "Les options de bloc de texte s'appliquent aux blocs de texte : aucun "
                                       "objet s\u00e9lectionn\u00e9 n'en est un."
                                     : "Text Frame Options change text frames: nothing selected is one.");
  }
  french(false);
  EXPECT_TRUE(calls_of("object.textFrameOptions").empty());
  engine.active_slot()->selection.items = {ellipse, frame->first};
  ASSERT_TRUE(confirm("textFrameOptions", R"({"columns": "2"})").has_value());
  EXPECT_EQ(calls_of("object.textFrameOptions").size(), 1u);
}

// Text Frame Options opens on the selected frame's own options: confirmed
// untouched it sends nothing, and changed it sends what changed (at a caret
// with the story's frames as targets); an inset that differs by side shows
// mixed.
TEST_F(DialogObjectsTest, TextFrameOptionsOpenOnTheSelectedFrame) {
  command("object.textFrameOptions");
  Document doc = document_new(NewDocumentOptions{});
  auto frame = new_text_frame(doc, SpreadList::Doc, 0, Rect{100, 10, 300, 160}, doc.layers.front().id, "Text",
                              para_format_default());
  ASSERT_TRUE(frame.has_value());
  TextFrameOptions& options = std::get<TextFrame>(item_by_id_mut(doc, frame->first)->content).options;
  options.columns = 3;
  options.gutter = 20;
  options.inset = {6, 6, 6, 6};
  options.verticalJustification = VerticalJustification::Bottom;
  const Id story = std::get<TextFrame>(item_by_id(doc, frame->first)->content).story;
  add_document(engine, doc_slot_new(std::move(doc)));
  engine.active_slot()->selection.items = {frame->first};
  open_ui_dialog(app, "textFrameOptions");
  EXPECT_EQ(json::to_compact(app.open_dialog->values),
            R"({"columns":3,"gutter":"20 pt","inset":"6 pt","verticalJustification":"bottom"})");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("object.textFrameOptions"), "(none)");
  open_ui_dialog(app, "textFrameOptions");
  set_dialog_field(app.open_dialog->values, "columns", json::Value("4"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("object.textFrameOptions"), R"({"columns":4})");
  std::get<TextFrame>(item_by_id_mut(make_mut(engine.active_slot()->document), frame->first)->content)
      .options.inset = {6, 0, 6, 0};
  engine.active_slot()->selection.items.clear();
  TextSelection caret;
  caret.ref = text_ref_story(story);
  engine.active_slot()->selection.text = caret;
  open_ui_dialog(app, "textFrameOptions");
  EXPECT_TRUE(dialog_field_mixed(*app.open_dialog, "inset"));
  EXPECT_FALSE(dialog_field_mixed(*app.open_dialog, "gutter"));
  set_dialog_field(app.open_dialog->values, "verticalJustification", json::Value("center"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("object.textFrameOptions"),
            "{\"ids\":[" + std::to_string(frame->first) + R"(],"verticalJustification":"center"})");
}

TEST_F(DialogObjectsTest, TextFrameTableAndPolygonArguments) {
  command("object.textFrameOptions");
  command("table.insert");
  command("tool.polygonSettings");
  const ArmCase frames[] = {
      {R"({"columns": "3", "gutter": "1p6", "inset": "6pt", "verticalJustification": "middle"})",
       R"({"columns":3,"gutter":18.0,"inset":6.0,"verticalJustification":"middle"})"},
      {R"({"columns": " 2 ", "gutter": "2"})", R"({"columns":2,"gutter":24.0})"},
      {R"({"columns": "2.7", "gutter": "", "inset": ""})", R"({"columns":2})"},
      {R"({"columns": "two"})", R"({"columns":1})"},
      {R"({"columns": "-1"})", R"({"columns":0})"},
  };
  for (const ArmCase& c : frames) {
    ASSERT_TRUE(confirm("textFrameOptions", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("object.textFrameOptions"), c.sent) << c.fields;
  }
  // Create Table with its start values, then with odd ones.
  open_ui_dialog(app, "insertTable");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(last("table.insert"), R"({"cols":4,"footerRows":0,"headerRows":0,"rows":4})");
  ASSERT_TRUE(confirm("insertTable", R"({"bodyRows": "0", "columns": "abc", "headerRows": "-2",
                                         "footerRows": "1.5"})")
                  .has_value());
  EXPECT_EQ(last("table.insert"), R"({"cols":4,"footerRows":1,"headerRows":0,"rows":1})");
  const ArmCase polygons[] = {
      {R"({"sides": "8", "starInset": "25"})", R"({"sides":8,"starInset":25.0})"},
      {R"({"sides": "7.9", "starInset": ""})", R"({"sides":7,"starInset":0.0})"},
      {R"({"sides": "many"})", R"({"sides":6,"starInset":0.0})"},
      {R"({"sides": "-4"})", R"({"sides":0,"starInset":0.0})"},
  };
  for (const ArmCase& c : polygons) {
    ASSERT_TRUE(confirm("polygonSettings", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("tool.polygonSettings"), c.sent) << c.fields;
  }
}

TEST_F(DialogObjectsTest, QrCodeGoesToThePageInViewWhenNothingIsSelected) {
  command("object.qrCode");
  NewDocumentOptions o;
  o.width = 612;
  o.height = 792;
  o.pages = 3;
  o.facingPages = true;
  add_document(engine, doc_slot_new(document_new(o)));
  ASSERT_EQ(engine.active_slot()->document->spreads.size(), 2u);
  ASSERT_EQ(engine.active_slot()->document->spreads[1]->pages[1].x, 612);
  app.canvas_rect = ScreenRect{0, 0, 1000, 700};
  (void)active_canvas_view_or_new(app);
  go_to_page(app, 2);  // the second page of the facing spread
  ASSERT_EQ(page_at_view_centre(app), std::optional<std::size_t>(2));
  const std::string fields =
      R"({"type": "email", "content": "https://x", "to": "a@b", "rect": [1, 2, 3, 4]})";
  ASSERT_TRUE(confirm("qrCode", fields).has_value());
  EXPECT_EQ(
      last("object.qrCode"),
      R"({"content":"https://x","rect":[648.0,36.0,792.0,180.0],"spread":1,"to":"a@b","type":"email"})");
  // With a frame selected the fields go as they are, "rect" included.
  engine.active_slot()->selection.items = {engine.active_slot()->document->nextId};
  ASSERT_TRUE(confirm("qrCode", fields).has_value());
  EXPECT_EQ(last("object.qrCode"), R"({"content":"https://x","rect":[1,2,3,4],"to":"a@b","type":"email"})");
  EXPECT_EQ(qr_type_label("URL"), "Web Hyperlink");
  EXPECT_EQ(qr_type_fields("URL").front().label, "URL:");
}

TEST_F(DialogObjectsTest, CrossReferenceDestinations) {
  command("xref.insert");
  const ArmCase good[] = {
      {R"({"target": "7:2", "format": "Page Number"})", R"({"format":"Page Number","para":2,"story":7})"},
      {R"({"target": "a:15"})", R"({"anchor":15,"format":""})"},
      {R"({"target": "+3:+0"})", R"({"format":"","para":0,"story":3})"},
  };
  for (const ArmCase& c : good) {
    ASSERT_TRUE(confirm("insertXref", c.fields).has_value()) << c.fields;
    EXPECT_EQ(last("xref.insert"), c.sent) << c.fields;
    EXPECT_FALSE(app.open_dialog);
  }
  // Targets that do not read are no destination, never story 0.
  for (const char* target : {"", "7", "ab:3", "a:x", "-1:2", "7:", "99999999999999999999:1", "a:1:2"}) {
    const std::string fields = std::string(R"({"format": "F", "target": ")") + target + "\"}";
    const CommandResult r = confirm("insertXref", fields);
    ASSERT_FALSE(r.has_value()) << target;
    EXPECT_EQ(fmt_command_error(r.error()), "no destination chosen");
    ASSERT_TRUE(app.open_dialog) << target;
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, "status"),
              "Choose a destination paragraph or text anchor.");
    EXPECT_EQ(dialog_field_text(app.open_dialog->values, "target"), target);
  }
  EXPECT_EQ(calls_of("xref.insert").size(), 3u);
}

TEST_F(DialogObjectsTest, FindFontRunsOnlyWithAFontAndAFamily) {
  command("font.replace");
  for (const char* fields : {R"({"family": "A"})", R"({"toFamily": "B"})", "{}"}) {
    EXPECT_EQ(test::answer(confirm("findFont", fields)), "null");
    EXPECT_FALSE(app.open_dialog);
  }
  EXPECT_TRUE(calls_of("font.replace").empty());
  ASSERT_TRUE(confirm("findFont", R"({"family": "A", "style": "Bold", "toFamily": "B"})").has_value());
  EXPECT_EQ(last("font.replace"), R"({"family":"A","style":"Bold","toFamily":"B","toStyle":""})");
}

TEST_F(DialogObjectsTest, SmallConfirmations) {
  command("type.ruby");
  command("object.layerOptions");
  command("file.place");
  ASSERT_TRUE(confirm("ruby", R"({"text": " ka "})").has_value());
  EXPECT_EQ(last("type.ruby"), R"({"text":" ka "})");
  ASSERT_TRUE(confirm("ruby", "{}").has_value());
  EXPECT_EQ(last("type.ruby"), R"({"text":""})");
  const ArmCase layers[] = {
      {R"({"layers": [{"name": "A", "visible": true}, {"name": "B", "visible": false}, {"name": "C"},
                      {"visible": false}, 3, {"name": "D", "visible": "false"}]})",
       R"({"hidden":["B",null]})"},
      {R"({"layers": {"name": "A", "visible": false}})", R"({"hidden":[]})"},
  };
  for (const ArmCase& c : layers) {
    ASSERT_TRUE(confirm("layerOptions", c.fields).has_value());
    EXPECT_EQ(last("object.layerOptions"), c.sent);
  }
  // Import Options: "(import)" removed the key; the map goes as it is.
  ASSERT_TRUE(
      confirm("importOptions", R"({"path": "a.docx", "removeStyles": "yes", "styleConflicts": "redefine",
                                           "map": {"Head": "Title"}})")
          .has_value());
  EXPECT_EQ(
      last("file.place"),
      R"({"path":"a.docx","removeStyles":false,"styleConflicts":"redefine","styleMap":{"Head":"Title"}})");
  ASSERT_TRUE(confirm("importOptions", R"({"map": "odd"})").has_value());
  EXPECT_EQ(last("file.place"), R"({"path":"","removeStyles":false,"styleConflicts":"","styleMap":"odd"})");
  ASSERT_TRUE(confirm("importOptions", "{}").has_value());
  EXPECT_EQ(last("file.place"), R"({"path":"","removeStyles":false,"styleConflicts":"","styleMap":{}})");
}

TEST_F(DialogObjectsTest, ImportNoticesReachTheStatusLine) {
  command("file.place", objtest_parsed(R"({"warnings": ["Pictures in the RTF file were not imported.",
                                                         "3 footnote(s) in the RTF file were not imported."]})"));
  ASSERT_TRUE(confirm("importOptions", R"({"path": "a.rtf"})").has_value());
  EXPECT_EQ(app.status_message,
            "Pictures in the RTF file were not imported. 3 footnote(s) in the RTF file were not imported.");
  french(true);
  ASSERT_TRUE(confirm("importOptions", R"({"path": "a.rtf"})").has_value());
  EXPECT_EQ(app.status_message,
            "Les images du fichier RTF n'ont pas été importées. 3 note(s) de bas de page du fichier RTF non "
            "importée(s).");
}

TEST_F(DialogObjectsTest, GoToPageScrollsOrSaysSoInTheStatusBar) {
  open_document(3);
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  (void)active_canvas_view_or_new(app);
  const CanvasViewRecord before = *active_canvas_view(app);
  for (const char* fields : {R"({"page": "12"})", R"({"page": 3.0})", R"({"page": "zz"})"}) {
    app.status_message.clear();
    const CommandResult r = confirm("goToPage", fields);
    ASSERT_FALSE(r.has_value()) << fields;
    const std::string text = dialog_field_text(objtest_parsed(fields), "page");
    EXPECT_EQ(fmt_command_error(r.error()), "no page \"" + text + "\"");
    EXPECT_EQ(app.status_message, "no page \"" + text + "\"");
    EXPECT_EQ(*active_canvas_view(app), before);
    EXPECT_FALSE(app.open_dialog);
  }
  EXPECT_EQ(test::answer(confirm("goToPage", R"({"page": 3})")), "null");
  EXPECT_NE(active_canvas_view(app)->y, before.y);
  EXPECT_EQ(page_at_view_centre(app), std::optional<std::size_t>(2));
  EXPECT_EQ(test::answer(confirm("goToPage", "{}")), "null");  // page "1"
  EXPECT_EQ(page_at_view_centre(app), std::optional<std::size_t>(0));
}

TEST_F(DialogObjectsTest, EditionDialogsAreRoutedByExactId) {
  command("file.new");
  // The report only closes.
  EXPECT_EQ(test::answer(confirm("kvBleedReport", R"({"x": 1})")), "null");
  EXPECT_FALSE(app.open_dialog);
  EXPECT_TRUE(test::fake_calls().empty());
  // The others run their own steps: an empty contents choice is refused
  // before any command, a bleed without a size reopens its dialog.
  const CommandResult toc = confirm("kvToc", "{}");
  ASSERT_FALSE(toc.has_value());
  EXPECT_EQ(fmt_command_error(toc.error()), "choose at least one paragraph style");
  const CommandResult bleed = confirm("kvBleed", "{}");
  ASSERT_FALSE(bleed.has_value());
  EXPECT_EQ(fmt_command_error(bleed.error()), "Give the finished width and height in mm.");
  ASSERT_TRUE(app.open_dialog);
  app.open_dialog.reset();
  const CommandResult other_case = confirm("kvbleedreport", "{}");
  ASSERT_FALSE(other_case.has_value());
  EXPECT_EQ(fmt_command_error(other_case.error()), "unknown dialog kvbleedreport");
  EXPECT_TRUE(test::fake_calls().empty());
}

TEST(DialogFieldPoints, CropLengthsReadInPoints) {
  struct Case {
    const char* fields;
    std::optional<double> points;
  };
  const Case cases[] = {
      {R"({"c": "12"})", 12.0},
      {R"({"c": "1p"})", 12.0},
      {R"({"c": ""})", 0.0},
      {"{}", 0.0},
      {R"({"c": 5})", 5.0},
      {R"({"c": "abc"})", std::nullopt},
      {R"({"c": true})", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dialog_field_points(objtest_parsed(c.fields), "c"), c.points) << c.fields;
  EXPECT_EQ(xref_target_number("18446744073709551615"),
            std::optional<std::uint64_t>(18446744073709551615ull));
  EXPECT_EQ(xref_target_number("18446744073709551616"), std::nullopt);
}

}  // namespace
}  // namespace pm
