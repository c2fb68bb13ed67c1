// The dialog bodies without a window: what each draws from its fields, what
// it writes back, and what the buttons that act at once send, checked
// against a recording engine (or the real one where a count matters).

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/styles.h"
#include "ui/dialogs/dialog_body.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/objects/object_dialog_bodies.h"
#include "ui/dialogs/objects/object_dialogs.h"
#include "ui/dialogs/place/place_dialogs.h"
#include "ui/dialogs/preferences/preferences_body.h"
#include "ui/dialogs/preferences/preferences_dialog.h"
#include "ui/dialogs/styles/paragraph_style_options.h"
#include "ui/dialogs/styles/style_list_editors.h"
#include "ui/dialogs/text/find_change_body.h"
#include "ui/lib/toolkit.h"
#include "ui/state/ui_state.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "ui_test_context.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

json::Value bodies_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

// Every widget text drawn while it lives, in drawing order.
class DrawnTexts {
 public:
  DrawnTexts() {
    ui::install_text_hook([this](std::string_view t) -> std::optional<std::string> {
      texts.emplace_back(t);
      return std::nullopt;
    });
  }
  ~DrawnTexts() { ui::install_text_hook({}); }
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;
  bool has(std::string_view t) const {
    for (const std::string& s : texts)
      if (s == t) return true;
    return false;
  }
  // Whether `wanted` appear in this order (others may come between).
  bool in_order(const std::vector<std::string_view>& wanted) const {
    std::size_t at = 0;
    for (const std::string& s : texts)
      if (at < wanted.size() && s == wanted[at]) ++at;
    return at == wanted.size();
  }
  // All of them, for a failure's message.
  std::string all() const {
    std::string out;
    for (const std::string& t : texts) out += "[" + t + "] ";
    return out;
  }
  std::vector<std::string> texts;
};

class DialogBodiesTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  DialogBodiesTest() { sync_interface_language(app); }
  void open(std::string_view id, const std::string& fields = "{}") {
    open_ui_dialog(app, id, bodies_parsed(fields));
  }
  json::Value& fields() { return app.open_dialog->values; }
  std::string field(std::string_view key) { return dialog_field_text(fields(), key); }
  void draw(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ui.begin_frame();
      show_dialog(app);
      ui.end_frame();
    }
  }
  std::string sent_args(std::string_view id) {
    const auto calls = calls_of(id);
    EXPECT_EQ(calls.size(), 1u) << id;
    return calls.empty() ? std::string() : json::to_compact(calls.back());
  }
  ui::testing::UiTestContext ui;
};

// ---------------------------------------------------------------- dispatcher

TEST(DialogBodyDispatcher, WidthLimitsByDialog) {
  for (auto [id, max] :
       {std::pair{"kvTemplate", 900.0f}, std::pair{"preferences", 640.0f},
        std::pair{"cmd:object.rotate", 640.0f}, std::pair{"kvTemplateX", 640.0f}, std::pair{"", 640.0f}}) {
    const DialogWidthLimits w = dialog_body_width(id);
    EXPECT_FLOAT_EQ(w.min, 380) << id;
    EXPECT_FLOAT_EQ(w.max, max) << id;
  }
}

TEST_F(DialogBodiesTest, AnUnknownIdShowsItsTitleAndTheButtonRowOnly) {
  open("noSuchDialog", R"({"x": 1})");
  DrawnTexts drawn;
  draw();
  EXPECT_EQ(drawn.texts, (std::vector<std::string>{"Dialog", "  OK  ", "Cancel"}));
  const ImGuiWindow* window = ImGui::FindWindowByName("dialog");
  ASSERT_NE(window, nullptr);
  EXPECT_GE(window->Size.x, 380.0f);  // no body is narrower
  EXPECT_LE(window->Size.x, 640.0f);
  ASSERT_TRUE(app.open_dialog);
}

TEST_F(DialogBodiesTest, TheOkButtonIsFilledWithTheAccent) {
  open("noSuchDialog");
  draw(2);
  // The OK button's fill: the default palette's accent.
  const ImGuiWindow* window = ImGui::FindWindowByName("dialog");
  ASSERT_NE(window, nullptr);
  bool found = false;
  std::set<ImU32> colours;
  for (int i = 0; i < window->DrawList->VtxBuffer.Size; ++i) {
    colours.insert(window->DrawList->VtxBuffer[i].col);
    if (window->DrawList->VtxBuffer[i].col == IM_COL32(196, 0, 143, 255)) found = true;
  }
  std::string seen;
  for (ImU32 c : colours)
    seen += std::to_string(c & 0xff) + "," + std::to_string((c >> 8) & 0xff) + "," +
            std::to_string((c >> 16) & 0xff) + "," + std::to_string(c >> 24) + " ";
  EXPECT_TRUE(found) << seen;
}

TEST_F(DialogBodiesTest, CommandIdsOfAnyLengthReachTheCommandForm) {
  const std::string id(300, 'x');
  command(id, json::Value(json::Object{}), std::nullopt, "{where?: above|below, count? (1)}", "Rotate Far");
  open("noSuchDialog");
  draw(2);
  const float bare = ImGui::FindWindowByName("dialog")->Size.y;
  open("cmd:" + id);
  DrawnTexts drawn;
  draw(2);
  EXPECT_TRUE(drawn.has("Rotate Far")) << drawn.all();
  EXPECT_GT(ImGui::FindWindowByName("dialog")->Size.y, bare + 20);  // the form's rows
}

TEST_F(DialogBodiesTest, EnterConfirmsAndEnterWithEscapeCancels) {
  command("file.new");
  test::WidgetHarness h;
  auto body = [&] { show_dialog(app); };
  open("newDocument");
  h.frames(2, body);
  h.key(ImGuiKey_Enter, true);
  h.key(ImGuiKey_Escape, true);
  h.frame(body);
  h.key(ImGuiKey_Enter, false);
  h.key(ImGuiKey_Escape, false);
  h.frame(body);
  EXPECT_FALSE(app.open_dialog);
  EXPECT_TRUE(calls_of("file.new").empty());
  open("newDocument");
  h.frames(2, body);
  h.press(ImGuiKey_Enter, body);  // no button clicked
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(calls_of("file.new").size(), 1u);
}

TEST_F(DialogBodiesTest, EnterInsideTheAutocorrectEditorKeepsTheDialogOpen) {
  command("prefs.set");
  test::WidgetHarness h;
  auto body = [&] { show_dialog(app); };
  open("preferences", R"({"section": "autocorrect", "autocorrectText": "teh \u2192 the"})");
  h.frames(3, body);
  const ImGuiWindow* editor = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::strstr(w->Name, "##lines.autocorrectText") != nullptr) editor = w;
  ASSERT_NE(editor, nullptr);
  h.click(ImVec2(editor->Pos.x + 20, editor->Pos.y + 8), body);
  h.frame(body);
  h.press(ImGuiKey_Enter, body);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_TRUE(calls_of("prefs.set").empty());
  EXPECT_NE(field("autocorrectText").find('\n'), std::string::npos);  // Enter made a new line
}

// --------------------------------------------------------------- preferences

TEST_F(DialogBodiesTest, PreferencesListsElevenSectionsWithoutADocumentAndSeventeenWithOne) {
  for (bool with_document : {false, true}) {
    const auto sections = preferences_sections(with_document);
    EXPECT_EQ(sections.size(), with_document ? 17u : 11u);
    open("preferences", with_document ? R"({"horizontalUnits": "points"})" : "{}");
    DrawnTexts drawn;
    draw();
    std::vector<std::string_view> labels;
    for (const PreferencesSection& s : sections) labels.push_back(s.label);
    EXPECT_TRUE(drawn.in_order(labels)) << with_document << drawn.all();
    EXPECT_EQ(drawn.has("Units & Increments"), with_document);
    EXPECT_TRUE(drawn.has("Absolute Numbering (instead of Section Numbering)"));  // General by default
  }
  EXPECT_EQ(preferences_sections(true)[16].key, "files");
  EXPECT_EQ(preferences_sections(false)[4].key, "spelling");
}

TEST_F(DialogBodiesTest, PreferencesSectionsDrawTheirRows) {
  struct Case {
    const char* fields;
    std::vector<std::string_view> shown;
    std::vector<std::string_view> hidden;
  };
  const Case cases[] = {
      {R"({"section": "nonsense"})", {"When Scaling", "Transform", "Page Numbering"}, {}},
      {R"({"section": "composition"})", {"Highlight", "H&J Violations"}, {"Missing Glyphs"}},
      {R"({"section": "composition", "glyphFallback": false})",
       {"Missing Glyphs", "Draw Missing Glyphs from Fallback Fonts"},
       {}},
      {R"({"section": "black", "horizontalUnits": "points"})",
       {"On Screen:", "Printing / Exporting:"},
       {"[Black] Overprint"}},
      {R"({"section": "black", "horizontalUnits": "points", "richBlack": true, "overprintBlack": true})",
       {"[Black] Overprint", "Overprint [Black] Swatch at 100%"},
       {}},
      {R"({"section": "display"})", {"Default View:"}, {}},
      {R"({"section": "guides", "horizontalUnits": "points"})", {"Smart Spacing", "Snap to Zone"}, {}},
      {R"({"section": "units", "horizontalUnits": "points"})", {"Keyboard Increments", "Cursor Key:"}, {}},
      {R"({"section": "dictionary", "horizontalUnits": "points"})", {"Words, one per line:"}, {}},
      {R"({"section": "files"})", {"Save recovery data every:"}, {}},
  };
  for (const Case& c : cases) {
    open("preferences", c.fields);
    DrawnTexts drawn;
    draw();
    for (std::string_view t : c.shown)
      EXPECT_TRUE(drawn.has(t)) << c.fields << " " << t << " " << drawn.all();
    for (std::string_view t : c.hidden) EXPECT_FALSE(drawn.has(t)) << c.fields << " " << t;
  }
}

TEST(PreferencesBody, NumbersShownFromTheirFields) {
  struct Case {
    const char* value;
    double shown;
  };
  const Case cases[] = {{R"("12")", 12}, {R"(" 12 ")", 12}, {R"("abc")", 14}, {"null", 14},
                        {"500", 36},     {"2", 8},          {R"("nan")", 14}, {"20.5", 20.5}};
  for (const Case& c : cases) {
    const json::Value f = bodies_parsed(std::string(R"({"storyEditorSize": )") + c.value + "}");
    EXPECT_DOUBLE_EQ(preferences_number_shown(f, "storyEditorSize", 14, 8, 36), c.shown) << c.value;
  }
}

TEST_F(DialogBodiesTest, AutocorrectLinesKeepOnlyTheirPairs) {
  command("prefs.set");
  open("preferences", "{}");
  set_dialog_field(fields(), "autocorrectText", json::Value("Teh \u2192 the\nadn -> and\nx\ny \u2192"));
  ASSERT_TRUE(apply_dialog(app).has_value());
  EXPECT_NE(sent_args("prefs.set").find(R"("autocorrectList":[["teh","the"],["adn","and"]])"),
            std::string::npos)
      << sent_args("prefs.set");
}

TEST_F(DialogBodiesTest, BlankUserWordLinesAreNotSentAsWords) {
  command("prefs.set");
  command("spelling.setWords");
  command("document.preferences");
  for (auto [text, words] : {std::pair{"alpha\n\nbeta", R"(["alpha","beta"])"}, std::pair{"\n \n\t\n", "[]"},
                             std::pair{"a\r\n\r\nb\r\n", R"(["a","b"])"}, std::pair{"", "[]"}}) {
    test::fake_calls().clear();
    open("preferences", R"({"horizontalUnits": "points"})");
    set_dialog_field(fields(), "userWords", json::Value(text));
    ASSERT_TRUE(apply_dialog(app).has_value());
    EXPECT_EQ(sent_args("spelling.setWords"), std::string(R"({"words":)") + words + "}") << text;
  }
}

// ------------------------------------------------------- list editors

class StyleListEditorsTest : public DialogBodiesTest {
 protected:
  void SetUp() override {
    const std::size_t doc = open_document();
    Document d = *engine.docs[doc].document;
    Styles styles = *d.styles;
    ParagraphStyle body;
    body.name = "Body";
    styles.paragraph.push_back(body);
    d.styles = share(std::move(styles));
    engine.docs[doc].document = share(std::move(d));
  }
  // Draws one editor directly in a harness frame.
  template <class Editor>
  void editor_frame(test::WidgetHarness& h, Editor editor, json::Value& f, const json::Value& para,
                    const std::vector<std::string>& names) {
    h.frame([&] { editor(StyleListEditorInput{app, f, para, names}); });
  }
};

TEST_F(StyleListEditorsTest, AddButtonsAppendTheirDefaults) {
  struct Case {
    void (*editor)(const StyleListEditorInput&);
    const char* field;
    const char* button;
    std::vector<std::string> names;
    const char* want;
  };
  const Case cases[] = {
      {&nested_styles_editor,
       "p.nestedStyles",
       "New Nested Style",
       {"[None]"},
       R"([{"count":1,"style":"","through":true,"until":{"kind":"words"}}])"},
      {&nested_styles_editor,
       "p.nestedStyles",
       "New Nested Style",
       {"[None]", "Emphasis"},
       R"([{"count":1,"style":"Emphasis","through":true,"until":{"kind":"words"}}])"},
      {&nested_line_styles_editor,
       "p.nestedLineStyles",
       "New Line Style",
       {"[None]", "Caps"},
       R"([{"lines":1,"style":"Caps"}])"},
      {&grep_styles_editor, "p.grepStyles", "New GREP Style", {}, R"([{"pattern":"\\d+","style":""}])"},
  };
  for (const Case& c : cases) {
    test::WidgetHarness h;
    json::Value f = json::Object{};
    const json::Value para;
    // Untouched, the list stays out of the fields.
    editor_frame(h, c.editor, f, para, c.names);
    EXPECT_EQ(f.find(c.field), nullptr) << c.field;
    // The add button is the last item drawn: click its middle.
    ImVec2 at;
    h.frame([&] {
      c.editor(StyleListEditorInput{app, f, para, c.names});
      at = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                  (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    });
    h.click(at, [&] { c.editor(StyleListEditorInput{app, f, para, c.names}); });
    ASSERT_NE(f.find(c.field), nullptr) << c.button;
    EXPECT_EQ(json::to_compact(*f.find(c.field)), c.want) << c.button;
  }
}

TEST_F(StyleListEditorsTest, RowsEditTheirEntries) {
  const std::vector<std::string> names{"[None]", "Emphasis"};
  bool changed = false;
  std::optional<std::size_t> removal;
  test::WidgetHarness h;
  json::Value entry = bodies_parsed(R"({"style": 7, "through": "x", "count": -2, "extra": [1]})");
  h.frame([&] { nested_style_row(entry, 0, names, app, changed, removal); });
  EXPECT_FALSE(changed);  // wrong types show defaults and are not rewritten
  EXPECT_EQ(json::to_compact(entry), R"({"count":-2,"extra":[1],"style":7,"through":"x"})");
  pick_nested_until(entry, "chars");
  EXPECT_EQ(json::to_compact(*entry.find("until")), R"({"chars":":","kind":"chars"})");
  pick_nested_until(entry, "words");
  EXPECT_EQ(json::to_compact(*entry.find("until")), R"({"kind":"words"})");
  // Removing the only entry stores an empty list.
  json::Value f = obj({{"p.grepStyles", bodies_parsed(R"([{"style": "Emphasis", "pattern": "a"}])")}});
  const json::Value para;
  ImGuiID remove_id = 0;
  auto body = [&] {
    grep_styles_editor(StyleListEditorInput{app, f, para, names});
    ImGui::PushID("p.grepStyles");
    ImGui::PushID(0);
    remove_id = ImGui::GetID("x###\u00d7##gs_rm0");
    ImGui::PopID();
    ImGui::PopID();
  };
  h.frame(body);
  const std::optional<ImVec2> at = test::find_hovered(h, remove_id, ImVec2(0, 0), ImVec2(700, 120), body, 4);
  ASSERT_TRUE(at);
  h.click(*at, body);
  ASSERT_NE(f.find("p.grepStyles"), nullptr);
  EXPECT_EQ(json::to_compact(*f.find("p.grepStyles")), "[]");
}

TEST_F(StyleListEditorsTest, SummaryLineAndCharacterColours) {
  open("paragraphStyleOptions", R"({"name": "Body"})");
  {
    DrawnTexts drawn;
    draw();
    bool summary = false;
    for (const std::string& t : drawn.texts)
      summary = summary || (t.ends_with(" pt \u00b7 Align left") && t.find(".0 pt") != std::string::npos);
    EXPECT_TRUE(summary) << drawn.all();
  }
  open("paragraphStyleOptions", R"({"name": "Body", "section": "color", "c.fill": "[Paper]"})");
  DrawnTexts drawn;
  draw();
  std::vector<std::string_view> swatches;
  for (const Swatch& sw : engine.active_slot()->document->swatches) swatches.push_back(sw.name);
  ASSERT_FALSE(swatches.empty());
  EXPECT_TRUE(drawn.in_order(swatches)) << drawn.all();
}

TEST(GrepRows, PatternColourAndOneCheckPerChangeOfText) {
  for (auto [pattern, red] : {std::pair{"(", true}, std::pair{"\\d+", false}, std::pair{"", false},
                              std::pair{"[a-", true}, std::pair{"\\C", true}}) {
    test::WidgetHarness h;
    bool invalid = false;
    h.frame([&] { invalid = grep_row_pattern_invalid(ImGui::GetID("row"), pattern); });
    EXPECT_EQ(invalid, red) << pattern;
  }
  test::WidgetHarness h;
  std::string text = "(";
  bool invalid = false;
  auto body = [&] { invalid = grep_row_pattern_invalid(ImGui::GetID("row"), text); };
  const std::size_t before = grep_row_pattern_checks();
  h.frames(30, body);
  EXPECT_TRUE(invalid);
  EXPECT_EQ(grep_row_pattern_checks() - before, 1u);
  text = "(a)";
  h.frames(30, body);
  EXPECT_FALSE(invalid);
  EXPECT_EQ(grep_row_pattern_checks() - before, 2u);
}

TEST_F(StyleListEditorsTest, LineRowSaysLineOrLines) {
  const std::vector<std::string> names{"[None]"};
  for (auto [lines, word, other] : {std::tuple{"1", "line", "lines"}, std::tuple{"2", "lines", "line"},
                                    std::tuple{"\"x\"", "line", "lines"}}) {
    test::WidgetHarness h;
    DrawnTexts drawn;
    json::Value entry = bodies_parsed(std::string(R"({"style": "[None]", "lines": )") + lines + "}");
    bool changed = false;
    std::optional<std::size_t> removal;
    h.frame([&] { nested_line_style_row(entry, 0, names, app, changed, removal); });
    EXPECT_TRUE(drawn.has(word)) << lines;
    EXPECT_FALSE(drawn.has(other)) << lines;
  }
}

// -------------------------------------------------------------- find/change

TEST_F(DialogBodiesTest, FindTextButtonsAndTheirStatus) {
  command("find.next", json::Value());
  command("find.change", bodies_parsed(R"({"count": 0})"));
  command("find.find", bodies_parsed("[{}, {}, {}]"));
  open("findChange", R"({"find": "cat", "caseSensitive": true, "grep": 1})");
  EXPECT_EQ(
      json::to_compact(find_text_arguments(fields())),
      R"({"caseSensitive":true,"change":"","find":"cat","grep":false,"scope":"document","wholeWord":false})");
  find_next_clicked(app, fields());
  EXPECT_EQ(field("status"), "No matches");
  find_count_clicked(app, fields());
  EXPECT_EQ(field("status"), "3 match(es)");
  find_change_all_clicked(app, fields());
  EXPECT_EQ(field("status"), "0 replacement(s) made");
  EXPECT_EQ(calls_of("find.next").size(), 1u);
  EXPECT_NE(json::to_compact(calls_of("find.next")[0]).find(R"("change":"")"), std::string::npos);
}

// The dialog is centred when it opens. As it grows it keeps its left and
// bottom edges, so OK and Cancel stay under the pointer (the import dialog's
// table box adds its options above them); Find/Change keeps room for its
// result line, so nothing there moves when one comes. Another dialog opened
// in its place is centred again.
TEST_F(DialogBodiesTest, ADialogsButtonsStayWhereTheyWereWhileItGrows) {
  const auto rect = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("dialog");
    EXPECT_NE(w, nullptr);
    return w != nullptr ? ImVec4(w->Pos.x, w->Pos.y, w->Size.x, w->Size.y) : ImVec4();
  };
  const auto centred = [](ImVec4 r) {
    return std::abs(r.x + r.z / 2 - 720) <= 1 && std::abs(r.y + r.w / 2 - 450) <= 1;
  };
  open("findChange", R"({"find": "cat"})");
  draw(4);
  const ImVec4 opened = rect();
  EXPECT_TRUE(centred(opened));
  set_dialog_field(fields(), "status", json::Value("3 match(es)"));
  draw(4);
  const ImVec4 found = rect();
  EXPECT_EQ(found.y, opened.y);
  EXPECT_EQ(found.w, opened.w);

  open("kvImportImages");
  draw(4);
  const ImVec4 before = rect();
  set_dialog_field(fields(), "imageToc", json::Value(true));
  draw(2);
  const ImVec4 grown = rect();
  EXPECT_GT(grown.w, before.w + 20);
  EXPECT_EQ(grown.x, before.x);
  EXPECT_FLOAT_EQ(grown.y + grown.w, before.y + before.w);
  set_dialog_field(fields(), "imageToc", json::Value(false));
  draw(2);
  EXPECT_FLOAT_EQ(rect().y, before.y);
  open("goToPage");
  draw(4);
  EXPECT_TRUE(centred(rect()));
}

TEST_F(DialogBodiesTest, FindErrorsShowTheirText) {
  command("find.next", Err(CommandError::msg("bad pattern")));
  command("find.objects", Err(CommandError::msg("nothing open")));
  open("findChange");
  find_next_clicked(app, fields());
  EXPECT_EQ(field("status"), "bad pattern");
  find_objects_clicked(app, fields());
  EXPECT_EQ(field("status"), "0 found");
}

TEST_F(DialogBodiesTest, FindObjectCriteriaAndChangeAll) {
  command("find.objects", bodies_parsed(R"({"ids": [4, 5]})"));
  command("find.changeObjects", bodies_parsed(R"({"changed": 2})"));
  open("findChange", R"({"objectMode": true})");
  // "(any)" and "(any)" send an empty object.
  find_objects_clicked(app, fields());
  EXPECT_EQ(sent_args("find.objects"), "{}");
  EXPECT_EQ(field("status"), "2 found");
  // "(unchanged)" runs nothing and keeps the status.
  find_change_objects_clicked(app, fields());
  EXPECT_TRUE(calls_of("find.changeObjects").empty());
  EXPECT_EQ(field("status"), "2 found");
  set_dialog_field(fields(), "objFill", json::Value("Red"));
  set_dialog_field(fields(), "objKind", json::Value("shape"));
  set_dialog_field(fields(), "objChangeFill", json::Value("Blue"));
  find_change_objects_clicked(app, fields());
  EXPECT_EQ(sent_args("find.changeObjects"), R"({"change":{"fill":"Blue"},"fill":"Red","kind":"shape"})");
  EXPECT_EQ(field("status"), "2 changed");
}

TEST_F(DialogBodiesTest, FindModesFollowTheirFlags) {
  struct Case {
    const char* fields;
    const char* click;
    const char* after;  // grep and objectMode after the click
  };
  const Case cases[] = {{R"({"grep": true, "objectMode": true})", "Text", "false false"},
                        {R"({"grep": "yes"})", "GREP", "true false"},
                        {R"({"grep": true})", "Object", "true true"},
                        {R"({"grep": false, "objectMode": true})", "Object", "false true"}};
  for (const Case& c : cases) {
    test::WidgetHarness h;
    json::Value f = bodies_parsed(c.fields);
    ImGuiID id = 0;
    auto body = [&] {
      find_mode_row(app, f);
      id = ImGui::GetID((std::string("x###") + c.click + "##mode_" + c.click).c_str());
    };
    h.frame(body);
    const std::optional<ImVec2> at = test::find_hovered(h, id, ImVec2(0, 0), ImVec2(300, 40), body, 4);
    ASSERT_TRUE(at) << c.click;
    h.click(*at, body);
    EXPECT_EQ(std::string(dialog_field_bool(f, "grep") ? "true" : "false") + " " +
                  (dialog_field_bool(f, "objectMode") ? "true" : "false"),
              c.after)
        << c.fields << " " << c.click;
  }
  // Clicking a mode stores its flags; "Object" keeps "grep".
  open("findChange", R"({"grep": true})");
  DrawnTexts drawn;
  draw();
  EXPECT_TRUE(drawn.in_order({"Text", "GREP", "Object", "Find what:", "Change to:", "Search:",
                              "Case sensitive", "Whole word", "Find Next", "Change All", "Count"}))
      << drawn.all();
  set_dialog_field(fields(), "objectMode", json::Value(true));
  drawn.texts.clear();
  draw();
  EXPECT_TRUE(drawn.in_order({"Find fill:", "Change fill to:", "Kind:", "Find All", "Change All"}))
      << drawn.all();
  EXPECT_TRUE(dialog_field_bool(fields(), "grep"));
}

// The real find commands over a story holding three matches.
TEST(FindChangeOnADocument, CountsAndReplacements) {
  Engine engine = engine_new();
  UiApp app{engine};
  app.state.language = "";
  sync_interface_language(app);
  NewDocumentOptions o;
  o.width = 300;
  o.height = 300;
  Document doc = document_new(o);
  ASSERT_TRUE(new_text_frame(doc, SpreadList::Doc, 0, Rect{10, 10, 200, 200}, std::nullopt,
                             "cat and cat and cat", ParaFormat{})
                  .has_value());
  add_document(engine, doc_slot_new(std::move(doc)));
  json::Value f = bodies_parsed(R"({"find": "cat", "change": "dog", "scope": "document"})");
  find_count_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "3 match(es)");
  set_dialog_field(f, "find", json::Value("zebra"));
  find_change_all_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "0 replacement(s) made");
  set_dialog_field(f, "find", json::Value("c.t"));
  set_dialog_field(f, "grep", json::Value(true));
  find_change_all_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "3 replacement(s) made");
  find_count_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "0 match(es)");
  // A change text holding a character kept for marks says what it replaced
  // (in the text given, once).
  set_dialog_field(f, "find", json::Value("d.g"));
  set_dialog_field(f, "change", json::Value("\uE00Adog"));
  find_change_all_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"),
            "3 replacement(s) made. Warnings: 1 character(s) of the ranges U+E000\u2013U+E010 and "
            "U+E100\u2013U+E1FF were replaced by U+FFFD");
  set_dialog_field(f, "find", json::Value("\uFFFD"));
  set_dialog_field(f, "change", json::Value(""));
  set_dialog_field(f, "grep", json::Value(false));
  find_change_all_clicked(app, f);
  set_dialog_field(f, "grep", json::Value(true));
  // The counts in the French interface.
  app.state.language = "fr";
  sync_interface_language(app);
  set_dialog_field(f, "find", json::Value("d.g"));
  find_count_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "3 occurrence(s)");
  find_change_all_clicked(app, f);
  EXPECT_EQ(dialog_field_text(f, "status"), "3 remplacement(s) effectu\u00e9(s)");
  app.state.language = "";
  sync_interface_language(app);
}

// ------------------------------------------------------------ place/import

TEST_F(DialogBodiesTest, PlacePdfPageLabelAndCropFace) {
  struct Case {
    const char* pages;
    const char* label;
  };
  const Case cases[] = {{"12", "Page (1\u201312):"},       {"12.0", "Page (1\u201312):"},
                        {"2.5", "Page (1\u20132.5):"},     {R"("7")", "Page (1\u20137):"},
                        {R"("many")", "Page (1\u20131):"}, {"null", "Page (1\u20131):"}};
  for (const Case& c : cases)
    EXPECT_EQ(pdf_page_label(app, bodies_parsed(std::string(R"({"pages": )") + c.pages + "}")), c.label)
        << c.pages;
  for (auto [value, face] : {std::pair{"media", "Media"}, std::pair{"art", "Art"}, std::pair{"", "Crop"},
                             std::pair{"Media", "Crop"}, std::pair{"box", "Crop"}})
    EXPECT_EQ(pdf_crop_label(value), face) << value;
  open("pdfImport", R"({"path": "/tmp/a.pdf", "pages": 12, "page": 1, "crop": "trim"})");
  DrawnTexts drawn;
  draw();
  EXPECT_TRUE(drawn.in_order({"/tmp/a.pdf", "Page (1\u201312):", "Crop to:"})) << drawn.all();
}

TEST_F(DialogBodiesTest, ImportOptionsConflictsAndRemoveStyles) {
  EXPECT_EQ(import_conflicts_line(bodies_parsed(R"({"conflicts": ["Body", 3, "Head"]})")),
            "2 conflict(s): Body, Head");
  EXPECT_EQ(import_conflicts_line(bodies_parsed(R"({"conflicts": "Body"})")), "No conflicts");
  open("importOptions", R"({"path": "a.docx", "conflicts": ["Body"], "styleConflicts": "redefine",
                          "styles": ["Body", "Quote"]})");
  {
    DrawnTexts drawn;
    draw();
    EXPECT_TRUE(
        drawn.in_order({"a.docx", "Remove Styles and Formatting from Text and Tables", "Style Name Conflicts",
                        "1 conflict(s): Body", "Use Document Style Definition", "Redefine Document Style",
                        "Auto Rename", "Style Mapping", "Body", "Quote"}))
        << drawn.all();
  }
  set_dialog_field(fields(), "removeStyles", json::Value(true));
  DrawnTexts drawn;
  draw();
  EXPECT_FALSE(drawn.has("Style Name Conflicts"));
  EXPECT_FALSE(drawn.has("Style Mapping"));
  EXPECT_EQ(field("styleConflicts"), "redefine");  // kept for when the box is unticked
}

TEST_F(DialogBodiesTest, LayerOptionsStoreTheirListEveryFrame) {
  open("layerOptions", R"({"layers": []})");
  {
    DrawnTexts drawn;
    draw();
    EXPECT_TRUE(drawn.has("This PDF has no layers."));
    EXPECT_EQ(json::to_compact(*fields().find("layers")), "[]");
  }
  open("layerOptions", R"({"layers": "x"})");
  draw();
  EXPECT_EQ(json::to_compact(*fields().find("layers")), "[]");
  // A layer without "visible" starts ticked; unticking it writes false.
  test::WidgetHarness h;
  json::Value f =
      bodies_parsed(R"({"layers": [{"name": "Notes", "id": 9}, {"name": "Art", "visible": false}]})");
  OpenDialog d{"layerOptions", f};
  ImVec2 first;
  h.frame([&] {
    layer_options_body(app, d);
    (void)first;
  });
  const ImGuiWindow* win = ImGui::FindWindowByName("test");
  ASSERT_NE(win, nullptr);
  // The first checkbox sits at the layout's start.
  h.click(ImVec2(win->Pos.x + 10 + 6, win->Pos.y + 10 + 6), [&] { layer_options_body(app, d); });
  EXPECT_EQ(json::to_compact(*d.values.find("layers")),
            R"([{"id":9,"name":"Notes","visible":false},{"name":"Art","visible":false}])");
}

// ------------------------------------------------------- object dialogs

TEST_F(DialogBodiesTest, QrCodeRowsFollowTheType) {
  struct Case {
    const char* type;
    const char* face;
    std::vector<std::string_view> rows;
  };
  const Case cases[] = {
      {"email", "Email", {"Email Address:", "Subject:", "Message:", "Color:"}},
      {"sms", "Text Message", {"Cell Number:", "Message:", "Color:"}},
      {"vcard", "Business Card", {"Name:", "Organization:", "Phone:", "Email:", "URL:", "Color:"}},
      {"text", "Plain Text", {"Text:", "Color:"}},
      {"gopher", "Web Hyperlink", {"URL:", "Color:"}},
  };
  for (const Case& c : cases) {
    open("qrCode", std::string(R"({"type": ")") + c.type + R"(", "to": "a@b.c"})");
    DrawnTexts drawn;
    draw();
    EXPECT_EQ(qr_type_label(c.type), std::string_view(c.face));
    std::vector<std::string_view> order{"Type:"};
    order.insert(order.end(), c.rows.begin(), c.rows.end());
    EXPECT_TRUE(drawn.in_order(order)) << c.type << drawn.all();
    EXPECT_EQ(qr_type_fields(c.type).size() + 1, c.rows.size()) << c.type;
    EXPECT_EQ(field("to"), "a@b.c");  // fields of other types are kept
  }
}

TEST(ObjectDialogs, AlignPointAndFittingFace) {
  for (auto [align, point] : {std::pair{"7.9", 7}, std::pair{"-3", 0}, std::pair{"300", 255},
                              std::pair{R"("5")", 5}, std::pair{"null", 4}, std::pair{R"("x")", 4}}) {
    const json::Value f = bodies_parsed(std::string(R"({"align": )") + align + "}");
    EXPECT_EQ(align_point_of(f), point) << align;
  }
  EXPECT_EQ(align_point_of(json::Object{}), 4);
  for (auto [value, face] :
       {std::pair{"", "None"}, std::pair{"centerContent", "Center Content"},
        std::pair{"fitProportionally", "Fit Content Proportionally"}, std::pair{"FILL", "None"}})
    EXPECT_EQ(fitting_label(value), face) << value;
}

TEST_F(DialogBodiesTest, ObjectDialogsDrawTheirRows) {
  struct Case {
    const char* id;
    std::vector<std::string_view> shown;
  };
  const Case cases[] = {
      {"frameSize", {"Width", "Height"}},
      {"fittingOptions",
       {"Auto-Fit", "Content Fitting", "Fitting:", "Align From:", "Crop Amount",
        "Top:", "Left:", "Bottom:", "Right:"}},
      {"polygonSettings", {"Number of Sides:", "Star Inset:", "%"}},
      {"ruby", {"Ruby:", "Set over the selected text; empty removes it."}},
      {"goToPage", {"Page"}},
      {"insertTable", {"Table Dimensions", "Body Rows", "Columns", "Header Rows", "Footer Rows"}},
      {"textFrameOptions", {"Number of columns", "Gutter", "Inset spacing", "Vertical justification"}},
  };
  for (const Case& c : cases) {
    open(c.id);
    DrawnTexts drawn;
    draw();
    const std::string title = dialog_title(app, c.id);
    std::vector<std::string_view> order{title};
    order.insert(order.end(), c.shown.begin(), c.shown.end());
    order.push_back("  OK  ");
    EXPECT_TRUE(drawn.in_order(order)) << c.id << drawn.all();
  }
}

TEST_F(DialogBodiesTest, FittingGridStoresTheClickedPoint) {
  test::WidgetHarness h;
  OpenDialog d{"fittingOptions", bodies_parsed(R"({"align": 300})")};
  ImVec2 origin;
  h.frame([&] {
    align_from_row(app, d.values);
    origin = ImGui::GetItemRectMin();  // the grid group
  });
  // Square 8, the bottom right: two squares and two gaps in.
  h.click(ImVec2(origin.x + 2 * 16 + 7, origin.y + 2 * 16 + 7), [&] { align_from_row(app, d.values); });
  EXPECT_EQ(json::to_compact(*d.values.find("align")), "8");
}

TEST(PrinterProfileJson, EveryMemberWithNonFiniteLengthsAsNull) {
  PrinterProfile p;
  p.name = "Lulu 6x9";
  p.trimWidth = 152.4;
  p.trimHeight = 228.6;
  p.bleed = std::numeric_limits<double>::quiet_NaN();
  p.singlePages = true;
  EXPECT_EQ(json::to_compact(printer_profile_to_json(p)),
            R"({"bleed":null,"minPpi":0.0,"name":"Lulu 6x9","noSpine":false,"safe":0.0,"singlePages":true,)"
            R"("trimHeight":228.6,"trimWidth":152.4})");
}

}  // namespace
}  // namespace pm
