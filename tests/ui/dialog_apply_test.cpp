// What OK sends: every confirmation of the dialogs checked against a
// recording engine, the automation methods on the open dialog, and the
// generic command form.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "doc/styles.h"
#include "panel_probe.h"
#include "ui/control/control.h"
#include "ui/dialogs/color/color_dialogs.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/document_dialogs.h"
#include "ui/dialogs/interface/command_form.h"
#include "ui/dialogs/preferences/preferences_dialog.h"
#include "ui/dialogs/styles/paragraph_style_options.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

json::Value parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

class DialogApplyTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  DialogApplyTest() { sync_interface_language(app); }
  void open(std::string_view id, const std::string& fields = "{}") {
    open_ui_dialog(app, id, parsed(fields));
  }
  void set(std::string_view key, json::Value v) {
    set_dialog_field(app.open_dialog->values, key, std::move(v));
  }
  // The arguments of the only run of `id`, as compact JSON.
  std::string sent(std::string_view id) {
    const auto calls = calls_of(id);
    EXPECT_EQ(calls.size(), 1u) << id;
    return calls.empty() ? std::string() : json::to_compact(calls.back());
  }
  json::Value control(const std::string& method, const std::string& params = "{}") {
    control::ControlContext ctx;
    auto out =
        control::execute_control_request(app, ctx, control::ControlRequest{method, parsed(params), nullptr});
    return std::get<json::Value>(out);
  }
  std::string error_of(const json::Value& reply) {
    const json::Value* e = reply.find("error");
    return e ? json::to_compact(*e) : json::to_compact(reply);
  }
};

TEST_F(DialogApplyTest, AutomationOpensSetsCancelsAndConfirms) {
  const json::Value opened = control("ui.dialog.open", R"({"id": "insertTable", "fields": {"columns": 6}})");
  EXPECT_NE(json::to_compact(opened).find(
                R"({"fields":{"bodyRows":4,"columns":6,"footerRows":0,"headerRows":0},"id":"insertTable"})"),
            std::string::npos)
      << json::to_compact(opened);
  EXPECT_NE(error_of(control("ui.dialog.open", "{}")).find("missing `id`"), std::string::npos);
  control("ui.dialog.cancel");
  EXPECT_FALSE(app.open_dialog);
  EXPECT_NE(error_of(control("ui.dialog.set", R"({"field": "x", "value": 1})")).find("no dialog open"),
            std::string::npos);
  EXPECT_NE(error_of(control("ui.dialog.confirm")).find("no dialog open"), std::string::npos);
  // A dialog whose body runs its own commands: OK only closes it.
  control("ui.dialog.open", R"({"id": "keyboardShortcuts"})");
  const json::Value set = control("ui.dialog.set", R"({"field": "recording"})");
  EXPECT_NE(json::to_compact(set).find(R"("recording":null)"), std::string::npos);
  EXPECT_NE(error_of(control("ui.dialog.confirm")).find("unknown dialog keyboardShortcuts"),
            std::string::npos);
  EXPECT_FALSE(app.open_dialog);
}

TEST_F(DialogApplyTest, ConfirmFieldAppliesAtTheEndOfTheFrame) {
  command("object.color");
  ui::testing::UiTestContext ui;
  for (const char* value : {"false", "\"yes\""}) {
    open("colorPicker", R"({"hex": "#00ff00", "target": "fill"})");
    set("confirm", parsed(value));
    ui.begin_frame();
    show_dialog(app);
    ui.end_frame();
    ASSERT_TRUE(app.open_dialog) << value;
    EXPECT_FALSE(app.open_dialog->values.find("confirm")) << value;
  }
  set("confirm", json::Value(true));
  ui.begin_frame();
  show_dialog(app);
  ui.end_frame();
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(sent("object.color"), R"({"color":"#00ff00","target":"fill"})");
}

TEST_F(DialogApplyTest, EnterAppliesAndEscapeCancels) {
  command("file.new");
  test::WidgetHarness h;
  auto body = [&] { show_dialog(app); };
  open("newDocument");
  h.frames(2, body);
  h.press(ImGuiKey_Escape, body);
  EXPECT_FALSE(app.open_dialog);
  EXPECT_TRUE(calls_of("file.new").empty());
  // Enter applies the dialog.
  open("newDocument", R"({"pages": "3"})");
  h.frames(2, body);
  h.press(ImGuiKey_Enter, body);
  EXPECT_FALSE(app.open_dialog);
  ASSERT_EQ(calls_of("file.new").size(), 1u);
  EXPECT_NE(json::to_compact(calls_of("file.new")[0]).find(R"("pages":3)"), std::string::npos);
  // A dialog without a body still shows its title and OK and Cancel: the
  // keys reach its button row, and OK gives what its confirmation gives.
  struct Case {
    const char* id;
    const char* status;  // after OK
  };
  const Case cases[] = {{"noSuchDialog", ""}, {"kvBleedReport", ""}};
  for (const Case& c : cases)
    for (ImGuiKey key : {ImGuiKey_Escape, ImGuiKey_Enter}) {
      app.status_message.clear();
      open(c.id);
      h.frames(2, body);
      ASSERT_TRUE(app.open_dialog) << c.id;
      h.press(key, body);
      EXPECT_FALSE(app.open_dialog) << c.id;
      EXPECT_EQ(app.status_message, key == ImGuiKey_Enter ? c.status : "") << c.id;
    }
}

TEST_F(DialogApplyTest, FoldedNotebookTitleFollowsItsTestField) {
  for (auto [action, title] : {std::pair{"app.foldedTest", "Folded Notebook Test Print"},
                               std::pair{"app.exportFolded", "Export Folded Notebook PDF"}}) {
    app.open_dialog.reset();
    (void)run_ui_command(app, action, json::Object{});
    ASSERT_TRUE(app.open_dialog) << action;
    EXPECT_EQ(app.open_dialog->dialog, "kvFolded");
    EXPECT_EQ(dialog_title(app, "kvFolded"), title) << action;
  }
}

TEST(DialogHostKeys, AMultiLineFieldKeepsEnterForItsLines) {
  test::WidgetHarness h;
  json::Value fields = obj({{"autocorrectText", "teh -> the"}, {"word", "x"}});
  bool multi = false, single = true;
  ImVec2 multi_at, single_at;
  auto body = [&] {
    dialog_field_multiline_edit(fields, "autocorrectText", 200, 80);
    multi_at = ImGui::GetItemRectMin();
    dialog_field_text_edit(fields, "word", 100);
    single_at = ImGui::GetItemRectMin();
    if (ImGui::IsItemActive())
      single = multiline_field_active();
    else if (ImGui::GetActiveID() != 0)
      multi = multiline_field_active();
  };
  h.frame(body);
  h.click(ImVec2(multi_at.x + 5, multi_at.y + 5), body);
  h.frame(body);
  EXPECT_TRUE(multi);
  h.press(ImGuiKey_Enter, body);
  EXPECT_EQ(dialog_field_text(fields, "autocorrectText"), "\nteh -> the");  // a new line, at the caret
  h.click(ImVec2(single_at.x + 5, single_at.y + 5), body);
  h.frame(body);
  EXPECT_FALSE(single);
}

TEST_F(DialogApplyTest, CommandFormRowsAndArguments) {
  command("table.insertRow", json::Value(json::Object{}), std::nullopt, "{where?: above|below, count? (1)}",
          "Insert Row\u2026");
  struct Case {
    const char* fields;
    const char* args;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"where": "below"})", R"({"where":"below"})"},
      {R"({"where": "", "count": "12"})", R"({"count":12})"},
      {R"({"count": "[3,4]"})", R"({"count":[3,4]})"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    open("cmd:table.insertRow", c.fields);
    EXPECT_EQ(dialog_title(app, "cmd:table.insertRow"), "Insert Row");
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_EQ(sent("table.insertRow"), c.args) << c.fields;
    EXPECT_FALSE(app.open_dialog);
  }
  // A refused run keeps the form open with what was typed and the error.
  test::fake_answers()[0] = Err(CommandError::msg("no table here"));
  open("cmd:table.insertRow", R"({"count": "2"})");
  EXPECT_FALSE(apply_dialog(app).has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(json::to_compact(app.open_dialog->values), R"({"count":"2","status":"no table here"})");
  EXPECT_EQ(app.status_message, "no table here");
  // The form is drawn from the synopsis, in a frame.
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  show_dialog(app);
  ui.end_frame();
  EXPECT_TRUE(app.open_dialog);
}

// Optional target ids are the selection's: the form shows no row for them,
// and OK leaves them out so that the command acts on the selection.
TEST_F(DialogApplyTest, TheFormHasNoRowForTheSelectionsIds) {
  command("transform.rotate", json::Value(), std::nullopt, "{angle (degrees, CCW), ids?}", "Rotate");
  open("cmd:transform.rotate", R"({"angle": "30"})");
  test::ShownTexts shown;
  ui::testing::UiTestContext ui;
  ui.begin_frame();
  show_dialog(app);
  ui.end_frame();
  EXPECT_TRUE(shown.has("Angle *"));
  EXPECT_FALSE(shown.has("Ids"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(sent("transform.rotate"), R"({"angle":30})");
}

TEST_F(DialogApplyTest, AQueryRunFromItsFormShowsItsAnswer) {
  command("spelling.check", parsed(R"([{"word": "teh"}, {"word": "wrold"}, {"word": "recieve"},
                                     {"word": "a1"}, {"word": "a2"}, {"word": "a3"}])"),
          std::nullopt, "{story?, suggestions?: true}", "Check Spelling\u2026");
  open("cmd:spelling.check");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(app.status_message, "6 misspelled word(s): teh, wrold, recieve, a1, a2, \u2026");
  app.state.language = "fr";
  sync_interface_language(app);
  test::fake_answers()[0] = json::Value(json::Array{});
  open("cmd:spelling.check");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(app.status_message, "Aucun mot mal orthographi\u00e9");
  EXPECT_EQ(command_answer_summary(true, "x.list", parsed(R"([{"name": "A"}, "B", 3])")),
            "3 r\u00e9sultat(s) : A, B, 3");
  EXPECT_EQ(command_answer_summary(false, "x.get", parsed(R"({"count": 2})")), R"({"count":2})");
}

TEST_F(DialogApplyTest, NewDocumentSendsItsStartValuesInPoints) {
  command("file.new");
  open("newDocument");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(sent("file.new"),
            R"({"bleed":8.503937007874017,"columns":1,"facingPages":false,"gutter":14.173228346456694,)"
            R"("height":841.8897637795277,"margins":{"bottom":42.51968503937008,"inside":42.51968503937008,)"
            R"("outside":42.51968503937008,"top":42.51968503937008},"pages":1,"primaryTextFrame":false,)"
            R"("units":"millimeters","untitledName":"Untitled","width":595.2755905511812})");
  EXPECT_FALSE(app.open_dialog);
}

TEST_F(DialogApplyTest, NewDocumentFieldRules) {
  command("file.new",
          Err(CommandError::invalid_params("file.new", "page size out of range (0 < size \u2264 216 in)")));
  struct Case {
    const char* fields;
    const char* expect;  // a fragment of what is sent
  };
  const Case cases[] = {
      {R"({"width": "254"})", R"("width":720.0)"},  // a bare number in the millimetres shown
      {R"({"preset": "Letter", "width": "50"})", R"("width":600.0)"},  // the preset shows picas
      {R"({"width": ""})", R"("width":null)"},
      {R"({"marginTop": "", "gutter": "", "bleed": ""})", R"("gutter":12.0,)"},
      {R"({"marginTop": ""})", R"("top":36.0)"},
      {R"({"pages": "2.9", "columns": "-3"})", R"("columns":0,)"},
      {R"({"pages": "2.9"})", R"("pages":2,)"},
      {R"({"pages": ""})", R"("pages":1,)"},
      {R"({"pages": "0"})", R"("pages":0,)"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    open("newDocument", c.fields);
    EXPECT_FALSE(apply_dialog(app).has_value());
    EXPECT_NE(sent("file.new").find(c.expect), std::string::npos) << c.fields << " " << sent("file.new");
    EXPECT_FALSE(app.open_dialog);  // not opened again
  }
  EXPECT_EQ(app.status_message,
            "invalid parameters for `file.new`: page size out of range (0 < size \u2264 216 in)");
}

TEST_F(DialogApplyTest, PrintStartsOnTheFirstPrinterAndReportsWhatWasSent) {
  command("file.printers", parsed(R"({"printers": ["A", "B"], "default": null})"));
  command("file.print", parsed(R"({"printer": null, "pages": 4})"));
  open_print_dialog(app);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(json::to_compact(app.open_dialog->values),
            R"({"bleed":false,"copies":1,"marks":false,"pages":"1","printer":"A","printers":["A","B"],)"
            R"("range":"all","spreads":false})");
  struct Case {
    const char* fields;
    const char* args;
  };
  const Case cases[] = {
      {"{}", R"({"bleed":false,"copies":1,"marks":false,"pages":null,"printer":"A","spreads":false})"},
      {R"({"copies": "2.9", "range": "range", "pages": "", "printer": ""})",
       R"({"bleed":false,"copies":2,"marks":false,"pages":"","printer":null,"spreads":false})"},
      {R"({"copies": "0", "marks": true, "range": "range", "pages": "1-3,5"})",
       R"({"bleed":false,"copies":1,"marks":true,"pages":"1-3,5","printer":"A","spreads":false})"},
      {R"({"copies": "many", "spreads": "yes"})",
       R"({"bleed":false,"copies":1,"marks":false,"pages":null,"printer":"A","spreads":false})"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    open_print_dialog(app);
    const json::Value fields = parsed(c.fields);
    for (const auto& [k, v] : fields.as_object()) set(k, v);
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_EQ(sent("file.print"), c.args) << c.fields;
    EXPECT_EQ(app.status_message, "Sent 4 page(s) to the default printer");
  }
  app.state.language = "fr";
  sync_interface_language(app);
  open_print_dialog(app);
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(app.status_message, "4 page(s) envoy\u00e9e(s) \u00e0 l'imprimante par d\u00e9faut");
}

TEST_F(DialogApplyTest, FootnoteOptionsArm) {
  command("footnote.options");
  open("footnoteOptions",
       R"({"style": "hebrew", "startAt": 3, "separator": "\t", "prefix": " (", "spaceBefore": 6,
                             "rule": {"on": true, "weight": 1, "color": "Black", "tint": 50, "width": 72,
                                      "offset": 0, "leftIndent": 0}})");
  set("separator", json::Value("^m^>"));
  set("spaceBefore", json::Value("0.5 in"));
  set("spaceBetween", json::Value("abc"));
  set("startAt", json::Value("99999999999"));
  set("rule.weight", json::Value(""));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(
      sent("footnote.options"),
      R"({"affixIn":"","firstBaseline":"","paraStyle":"","prefix":" (","refCharStyle":"","refPosition":"",)"
      R"("restart":"","rule":{"color":"Black","leftIndent":0.0,"offset":0.0,"on":true,"width":72.0},)"
      "\"separator\":\"\u2003\u2002\",\"spaceBefore\":36.0,\"spanColumns\":false,\"startAt\":4294967295,"
      R"("style":"hebrew","suffix":""})");
  for (auto [text, start] :
       {std::pair{"0", "0"}, std::pair{"-5", "0"}, std::pair{"7.8", "7"}, std::pair{"", "1"}}) {
    test::fake_calls().clear();
    open("footnoteOptions", "{}");
    set("startAt", json::Value(text));
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_NE(sent("footnote.options").find(std::string("\"startAt\":") + start + ","), std::string::npos)
        << text;
  }
}

TEST_F(DialogApplyTest, PreferencesWithoutADocument) {
  command("prefs.set");
  command("spelling.setWords");
  command("document.preferences");
  open("preferences",
       R"({"uiScale": 150, "richBlack": true, "displayQuality": "Typical", "snap.alignEdges": true,
                         "snap.zone": 6, "storyEditorSize": "nan", "recoveryMinutes": "abc",
                         "autocorrectText": "Teh \u2192 the\nrecieve->receive\nno arrow\n\u2192 x\n"})");
  app.state.displayQuality = DisplayQuality::Fast;
  const CommandResult r = apply_dialog(app);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->is_null());
  const std::string prefs = sent("prefs.set");
  EXPECT_NE(prefs.find(R"("autocorrectList":[["teh","the"],["recieve","receive"]])"), std::string::npos)
      << prefs;
  EXPECT_NE(prefs.find(R"("recoveryMinutes":0.5)"), std::string::npos) << prefs;
  // Only the commands that hold without a document ran.
  EXPECT_TRUE(calls_of("spelling.setWords").empty());
  EXPECT_TRUE(calls_of("document.preferences").empty());
  EXPECT_EQ(app.state.displayQuality, DisplayQuality::High);  // "Typical" is not "typical"
  EXPECT_TRUE(app.state.richBlack);
  EXPECT_FLOAT_EQ(app.state.uiScale, 1.5f);
  EXPECT_TRUE(app.state.alignEdges);
  EXPECT_DOUBLE_EQ(app.state.snapZone, 6);
  EXPECT_FLOAT_EQ(app.state.storyEditorSize, 14);
}

TEST_F(DialogApplyTest, PreferencesStoryEditorSizeIsHeldToItsRange) {
  command("prefs.set");
  for (auto [value, size] :
       {std::pair{"\"12\"", 12.0f}, std::pair{"2", 8.0f}, std::pair{"\"500\"", 36.0f},
        std::pair{"\"inf\"", 14.0f}, std::pair{"\"-inf\"", 14.0f}, std::pair{"\"big\"", 14.0f}}) {
    open("preferences", std::string(R"({"storyEditorSize": )") + value + "}");
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_FLOAT_EQ(app.state.storyEditorSize, size) << value;
  }
}

TEST_F(DialogApplyTest, PreferencesWithADocument) {
  command("prefs.set");
  command("spelling.setWords");
  command("document.preferences", parsed(R"({"done": true})"));
  open("preferences", R"({"horizontalUnits": "millimeters", "userWords": "alpha\n\nbeta\n",
                         "bg.viewThreshold": 2, "bg.start": "-3pt", "bg.increment": "0pt", "grid.subdivisions": 7.9,
                         "adv.superscriptSize": "300", "adv.subscriptPosition": "-900",
                         "adv.superscriptPosition": "abc", "keyboardIncrement": "0", "pasteboard.h": "1p",
                         "bg.relativeTo": "topMargin"})");
  const CommandResult r = apply_dialog(app);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(json::to_compact(*r), R"({"done":true})");
  EXPECT_EQ(sent("spelling.setWords"), R"({"words":["alpha","beta"]})");
  EXPECT_EQ(
      sent("document.preferences"),
      R"({"advancedType":{"subscriptPosition":-500.0,"superscriptSize":200.0},)"
      R"("baselineGrid":{"color":[140,205,230],"relativeTo":"topMargin","start":0.0,"viewThreshold":0.05},)"
      R"("glyphFallback":false,"grid":{"color":[200,200,200],"inBack":false,"subdivisions":7},)"
      R"("horizontalUnits":"millimeters","keyboardIncrement":0.001,"overprintBlack":false})");
}

TEST_F(DialogApplyTest, PreferencesStopAtTheFirstFailure) {
  command("prefs.set", Err(CommandError::invalid_params("prefs.set", "bad value")));
  command("spelling.setWords");
  open("preferences", R"({"userWords": "x", "dynamicSpelling": true, "storyEditorSize": 20})");
  EXPECT_FALSE(apply_dialog(app).has_value());
  EXPECT_TRUE(calls_of("spelling.setWords").empty());
  EXPECT_FALSE(app.state.dynamicSpelling);
  EXPECT_FLOAT_EQ(app.state.storyEditorSize, 14);
}

TEST_F(DialogApplyTest, ColourDialogs) {
  command("object.color");
  command("color.settings", Err(CommandError::msg("unknown intent")));
  open("colorPicker", R"({"hex": "#ABCDEF", "target": "stroke"})");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(sent("object.color"), R"({"color":"#ABCDEF","target":"stroke"})");
  open("colorSettings", R"({"rgb": "sRGB", "intent": "relativeColorimetric", "profiles": []})");
  EXPECT_FALSE(apply_dialog(app).has_value());
  EXPECT_EQ(sent("color.settings"),
            R"({"bpc":false,"cmyk":"","intent":"relativeColorimetric","rgb":"sRGB"})");
  EXPECT_FALSE(app.state.colorSettings);
}

TEST_F(DialogApplyTest, ColourPickerWritesTheChangedColourAsHex) {
  ui::testing::UiTestContext ui;
  open("colorPicker", R"({"hex": "red", "target": "fill"})");
  ui.begin_frame();
  show_dialog(app);
  ui.end_frame();
  // Untouched, a colour name stays as typed.
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "hex"), "red");
  struct Case {
    const char* hex;
    std::array<int, 3> start;
  };
  const Case cases[] = {{"#F00", {255, 0, 0}},
                        {"red", {255, 0, 0}},
                        {"#12", {0, 0, 0}},
                        {"", {0, 0, 0}},
                        {"#1A2B3C", {26, 43, 60}}};
  for (const Case& c : cases) EXPECT_EQ(picker_start_color(obj({{"hex", c.hex}})), c.start) << c.hex;
  // Picking pure red from black writes it as #rrggbb; the same colour writes nothing.
  json::Value fields = obj({{"hex", "black"}});
  EXPECT_TRUE(store_picked_color(fields, {0, 0, 0}, {255, 0, 0}));
  EXPECT_EQ(dialog_field_text(fields, "hex"), "#ff0000");
  EXPECT_FALSE(store_picked_color(fields, {255, 0, 0}, {255, 0, 0}));
}

class ParagraphStyleDialogTest : public DialogApplyTest {
 protected:
  void SetUp() override {
    command("style.paragraph.edit");
    command("style.exportTag");
    const std::size_t doc = open_document();
    Document d = *engine.docs[doc].document;
    Styles styles = *d.styles;
    ParagraphStyle body;
    body.name = "Body";
    styles.paragraph.push_back(body);
    ParagraphStyle other;
    other.name = "body";
    other.basedOn = "Body";
    styles.paragraph.push_back(other);
    d.styles = share(std::move(styles));
    engine.docs[doc].document = share(std::move(d));
  }
  void draw_frames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      ui.begin_frame();
      show_dialog(app);
      ui.end_frame();
    }
  }
  ui::testing::UiTestContext ui;
};

TEST_F(ParagraphStyleDialogTest, UnchangedSendsNameAndEmptyObjects) {
  open("paragraphStyleOptions", R"({"name": "Body"})");
  draw_frames();
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "rename"), "Body");
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_EQ(sent("style.paragraph.edit"), R"({"chars":{},"name":"Body","para":{}})");
  EXPECT_TRUE(calls_of("style.exportTag").empty());
}

TEST_F(ParagraphStyleDialogTest, ChangedRowsParentRenameAndExportTag) {
  struct Case {
    const char* fields;
    const char* edit;
    const char* tag;  // empty: not sent
  };
  const Case cases[] = {
      {R"({"name": "Body", "rename": "Body", "p.spaceBefore": 6.0})",
       R"({"chars":{},"name":"Body","para":{"spaceBefore":6.0}})", ""},
      {R"({"name": "Body", "basedOn": "[No Paragraph Style]", "c.leading": {"kind": "points", "value": 14.0}})",
       R"({"basedOn":null,"chars":{"leading":{"kind":"points","value":14.0}},"name":"Body","para":{}})", ""},
      {R"({"name": "Body", "basedOn": 5, "rename": ""})",
       R"({"basedOn":"5","chars":{},"name":"Body","para":{}})", ""},
      {R"({"name": "Body", "rename": "Body Text", "x.tag": "[Automatic]", "x.class": "intro"})",
       R"({"chars":{},"name":"Body","para":{},"rename":"Body Text"})",
       R"({"class":"intro","style":"Body Text","tag":""})"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    open("paragraphStyleOptions", c.fields);
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_EQ(sent("style.paragraph.edit"), c.edit) << c.fields;
    if (*c.tag)
      EXPECT_EQ(sent("style.exportTag"), c.tag) << c.fields;
    else
      EXPECT_TRUE(calls_of("style.exportTag").empty()) << c.fields;
  }
}

TEST_F(ParagraphStyleDialogTest, EverySectionDrawsAndAMissingStyleSaysSo) {
  for (const char* section :
       {"general", "chars", "indents", "hyph", "justify", "nested", "grep", "color", "export", "nonsense"}) {
    open("paragraphStyleOptions", std::string(R"({"name": "Body", "section": ")") + section + "\"}");
    draw_frames();
    ASSERT_TRUE(app.open_dialog) << section;
  }
  // The export section shows the style's tagging, which OK then sends.
  open("paragraphStyleOptions", R"({"name": "Body", "section": "export"})");
  draw_frames();
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "x.tag"), "[Automatic]");
  open("paragraphStyleOptions", R"({"name": "Gone"})");
  draw_frames();
  ASSERT_TRUE(app.open_dialog);
  EXPECT_FALSE(app.open_dialog->values.find("rename"));  // no rows were drawn
}

}  // namespace
}  // namespace pm
