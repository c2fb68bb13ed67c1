// The properties panel and its small panels against a recording command
// table: which sections a selection gets, and the command id and arguments
// each control sends.

#include "ui/panels/properties/properties_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <vector>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "fonts/font_lists.h"
#include "geom/shapes.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/panels/table_sections.h"
#include "ui/shared/page_sizes.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/widgets/spin_field.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::obj;

json::Value parse_args(std::string_view text) { return *json::parse(text); }

// Equal JSON, numbers compared by value (an integer 100 equals 100.0).
bool same_json(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) return a.as_f64() == b.as_f64();
  if (a.kind() != b.kind()) return false;
  if (a.is_array()) {
    if (a.as_array().size() != b.as_array().size()) return false;
    for (std::size_t i = 0; i < a.as_array().size(); ++i)
      if (!same_json(a.as_array()[i], b.as_array()[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.as_object().size() != b.as_object().size()) return false;
    for (const auto& [k, v] : a.as_object()) {
      const json::Value* w = b.find(k);
      if (!w || !same_json(v, *w)) return false;
    }
    return true;
  }
  return a == b;
}
json::Value as_json(const json::Value& v) { return v; }
json::Value as_json(const std::vector<json::Value>& v) {
  return json::Value(json::Array(v.begin(), v.end()));
}
#define EXPECT_JSON(a, b)                        \
  EXPECT_TRUE(same_json(as_json(a), as_json(b))) \
      << json::to_compact(as_json(a)) << " != " << json::to_compact(as_json(b))

class PropertiesPanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  PropertiesPanelTest() {
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects_[std::string(salt)] = ImRect(min, max);
    });
  }
  ~PropertiesPanelTest() override { props::install_control_rect_recorder({}); }

  Document& doc() { return make_mut(engine.docs[*engine.active].document); }
  Selection& selection() { return engine.docs[*engine.active].selection; }
  Id add_rect(const Rect& r) {
    const Id id = issue_id(doc());
    Item item = new_item(id, doc().layers.front().id, Shape::Rectangle, rect_path(r));
    EXPECT_TRUE(insert_item(doc(), SpreadList::Doc, 0, std::move(item)).has_value());
    return id;
  }
  Id add_frame(const Rect& r) {
    auto made =
        new_text_frame(doc(), SpreadList::Doc, 0, r, doc().layers.front().id, "text", para_format_default());
    EXPECT_TRUE(made.has_value());
    return made->first;
  }

  // Draws `body` in one frame; the controls' rectangles are recorded.
  template <class Body>
  void draw(Body&& body) {
    rects_.clear();
    ui.frame(body);
  }
  bool drawn(const std::string& salt) const { return rects_.count(salt) > 0; }
  ImVec2 centre_of(const std::string& salt) const {
    const auto it = rects_.find(salt);
    EXPECT_NE(it, rects_.end()) << salt;
    return it == rects_.end() ? ImVec2() : it->second.GetCenter();
  }
  template <class Body>
  void click(const std::string& salt, Body&& body) {
    draw(body);
    ui.click(centre_of(salt), body);
  }
  // Clicks into the field, replaces its text and presses Enter.
  template <class Body>
  void type_into(const std::string& salt, std::string_view text, Body&& body) {
    draw(body);
    ui.click(centre_of(salt), body);
    ImGui::GetIO().KeyCtrl = true;
    ui.press(ImGuiKey_A, body);
    ImGui::GetIO().KeyCtrl = false;
    ui.type(text);
    ui.frame(body);
    ui.press(ImGuiKey_Enter, body);
  }
  // The text the frame's widgets logged.
  template <class Body>
  std::string logged_text(Body&& body) {
    std::string out;
    ui.frame([&] {
      ImGui::LogToBuffer();
      body();
      out = ImGui::GetCurrentContext()->LogBuffer.c_str();
      ImGui::LogFinish();
    });
    return out;
  }

  test::WidgetHarness ui;
  std::map<std::string, ImRect> rects_;
};

// ------------------------------------------------------------------- frame

TEST(PropertiesPanelTitle, NamesTheSelection) {
  SelectionSummary s;
  s.count = 1;
  const std::pair<const char*, const char*> kinds[] = {
      {"<line>", "Line"},
      {"<group>", "Group"},
      {"<image>", "Image"},
      {"<ellipse>", "Ellipse"},
      {"<polygon>", "Polygon"},
      {"<rectangle>", "Rectangle"},
      {"<text frame>", "Text Frame"},
      {"<path>", "Path"},
      {"<spline>", "Path"},
  };
  for (const auto& [label, title] : kinds) {
    s.kind_label = label;
    EXPECT_EQ(properties_panel_title(false, s), title) << label;
  }
  EXPECT_EQ(properties_panel_title(true, s), "Characters");  // a caret wins over the frame
  EXPECT_EQ(properties_panel_title(false, std::nullopt), "No Selection");
  s.count = 2;
  EXPECT_EQ(properties_panel_title(false, s), "Multiple Objects");
}

TEST_F(PropertiesPanelTest, SectionsFollowTheSelectionKind) {
  EXPECT_NE(logged_text([&] { show_properties_panel(app); }).find("No document open"), std::string::npos);

  open_document();
  command("type.selectionAttrs",
          parse_args(R"({"paragraphStyle":"[Basic Paragraph]","chars":{"size":12},"para":{}})"));
  // Nothing selected: the document section.
  draw([&] { show_properties_panel(app); });
  EXPECT_TRUE(drawn("pagecount"));
  EXPECT_FALSE(drawn("x"));

  // A caret: text sections and the text quick actions.
  const Id frame = add_frame({10, 20, 110, 70});
  selection().items = {frame};
  selection().text = TextSelection{};
  draw([&] { show_properties_panel(app); });
  for (const char* salt : {"csize", "palign-left", "bullets", "Change Case", "tchip0"})
    EXPECT_TRUE(drawn(salt)) << salt;
  EXPECT_FALSE(drawn("x"));

  // A text frame and an image: objects, no text frame rows.
  selection().text.reset();
  const Id image = add_rect({120, 20, 160, 60});
  make_mut(doc().spreads[0]).items.back() = share([&] {
    Item i = *item_by_id(doc(), image);
    i.content = Graphic{};
    return i;
  }());
  selection().items = {frame, image};
  EXPECT_EQ(properties_panel_title(false, selection_summary(app)), "Multiple Objects");
  draw([&] { show_properties_panel(app); });
  for (const char* salt : {"x", "fillchip", "objalign-left", "wrap-none", "Convert Shape", "Arrange"})
    EXPECT_TRUE(drawn(salt)) << salt;
  EXPECT_FALSE(drawn("tfcols"));
  EXPECT_FALSE(drawn("csize"));

  // The single text frame: its rows, no wrap row.
  selection().items = {frame};
  draw([&] { show_properties_panel(app); });
  EXPECT_TRUE(drawn("tfcols"));
  EXPECT_FALSE(drawn("wrap-none"));
}

TEST(QuickActions, WidthsShareTheAvailableWidth) {
  EXPECT_EQ(quick_action_widths(200).full, 192);
  EXPECT_EQ(quick_action_widths(200).half, 91);
  EXPECT_EQ(quick_action_widths(50).full, 60);
  EXPECT_EQ(quick_action_widths(50).half, 25);
}

// --------------------------------------------------------------- transform

TEST_F(PropertiesPanelTest, TransformShowsTheReferencePointAndSendsOneCommand) {
  open_document();
  command("transform.set");
  doc().settings.horizontalUnits = Unit::Points;
  selection().items = {add_rect({10, 20, 110, 70})};
  app.state.refPoint = 4;
  const std::optional<SelectionSummary> s = selection_summary(app);
  ASSERT_TRUE(s);
  const TransformValues v = transform_values(*s, 4);
  EXPECT_EQ(v.x, 60);
  EXPECT_EQ(v.y, 45);
  EXPECT_EQ(v.width, 100);
  EXPECT_EQ(v.height, 50);

  auto body = [&] {
    if (auto summary = selection_summary(app)) show_transform_section(app, *summary);
  };
  click("constrain_wh", body);
  type_into("width", "200", body);
  ASSERT_EQ(calls_of("transform.set").size(), 1u);
  EXPECT_JSON(calls_of("transform.set")[0], parse_args(R"({"height":100,"ref":4,"width":200})"));

  // A reference point changes the interface state only.
  click("refpt8", body);
  EXPECT_EQ(app.state.refPoint, 8);
  EXPECT_EQ(calls_of("transform.set").size(), 1u);
}

TEST_F(PropertiesPanelTest, BadWidthsKeepTheValueAndSayWhy) {
  open_document();
  command("transform.set");
  doc().settings.horizontalUnits = Unit::Points;
  selection().items = {add_rect({10, 20, 110, 70})};
  auto body = [&] {
    if (auto summary = selection_summary(app)) show_transform_section(app, *summary);
  };
  for (const bool french : {false, true}) {
    app.state.language = french ? "fr" : "";
    sync_interface_language(app);
    for (const char* typed : {"abc", "1e300", "-5", "0", "2000000"}) {
      app.status_message.clear();
      type_into("width", typed, body);
      EXPECT_TRUE(calls_of("transform.set").empty()) << typed;
      EXPECT_EQ(app.status_message, refused_size_message(french, false)) << typed;
    }
  }
  EXPECT_EQ(refused_size_message(false, false), "W: type a size above 0 pt and at most 1,000,000 pt");
  EXPECT_EQ(refused_size_message(true, true),
            "H : saisissez une taille supérieure à 0 pt et d'au plus 1 000 000 pt");
  // Fields whose range is a clamp still clamp: the stroke weight.
  app.state.language = "";
  sync_interface_language(app);
  command("object.stroke");
  const SelectionSummary s = *selection_summary(app);
  app.status_message.clear();
  type_into("sw", "-5", [&] { show_fill_stroke_section(app, s); });
  EXPECT_JSON(calls_of("object.stroke"), std::vector<json::Value>{obj({{"weight", 0.0}})});
  EXPECT_EQ(app.status_message, "");
}

TEST_F(PropertiesPanelTest, ATypedValueGoesToTheSelectionOfTheMomentItIsEntered) {
  open_document();
  command("transform.set");
  doc().settings.horizontalUnits = Unit::Points;
  const Id a = add_rect({10, 20, 110, 70});
  const Id b = add_rect({200, 20, 300, 70});
  selection().items = {a};
  auto body = [&] {
    if (auto summary = selection_summary(app)) show_transform_section(app, *summary);
  };
  draw(body);
  ui.click(centre_of("x"), body);
  ImGui::GetIO().KeyCtrl = true;
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type("50");
  ui.frame(body);
  selection().items = {b};  // changed elsewhere while typing
  ui.frame(body);
  ui.press(ImGuiKey_Enter, body);
  ASSERT_EQ(calls_of("transform.set").size(), 1u);
  EXPECT_JSON(calls_of("transform.set")[0], parse_args(R"({"ref":0,"x":50})"));
}

// ------------------------------------------------------ fill, stroke, corner

TEST_F(PropertiesPanelTest, AppearanceFieldsSendTheirCommands) {
  open_document();
  for (const char* id : {"object.opacity", "object.stroke", "object.cornerOptions", "object.dropShadow"})
    command(id);
  selection().items = {add_rect({10, 20, 110, 70})};
  SelectionSummary s = *selection_summary(app);
  s.opacity = 0.456;
  s.corner_shape = 0;
  EXPECT_EQ(opacity_percent(s.opacity), 46);
  EXPECT_EQ(format_spin_value(SpinCustom{"%", 0}, opacity_percent(s.opacity)), "46%");
  auto body = [&] { show_fill_stroke_section(app, s); };
  type_into("opacity", "50", body);
  type_into("sw", "1000", body);
  type_into("corner", "6", body);
  click("fx", body);
  EXPECT_JSON(calls_of("object.opacity"), std::vector<json::Value>{obj({{"opacity", 0.5}})});
  EXPECT_JSON(calls_of("object.stroke"), std::vector<json::Value>{obj({{"weight", 800.0}})});
  EXPECT_JSON(calls_of("object.cornerOptions"),
              std::vector<json::Value>{parse_args(R"({"shape":"rounded","size":6})")});
  EXPECT_JSON(calls_of("object.dropShadow"), std::vector<json::Value>{obj({{"on", true}})});
  // A bevel stays a bevel.
  s.corner_shape = 4;
  type_into("corner", "8", body);
  EXPECT_JSON(calls_of("object.cornerOptions").back(), parse_args(R"({"shape":"bevel","size":8})"));
}

TEST_F(PropertiesPanelTest, StrokePanelTypeAndJoin) {
  open_document();
  command("object.stroke");
  selection().items = {add_rect({10, 20, 110, 70})};
  auto body = [&] { show_stroke_panel(app); };
  click("join:round", body);
  click("join:round", body);  // chosen already: sent again
  click("stype", body);
  click("stype:dashed", body);
  EXPECT_JSON(calls_of("object.stroke"),
              (std::vector<json::Value>{parse_args(R"({"join":"round"})"), parse_args(R"({"join":"round"})"),
                                        parse_args(R"({"type":{"kind":"dashed","pattern":[12.0,4.0]}})")}));
}

TEST(Pickers, ArgumentsOfTheMenus) {
  EXPECT_JSON(quick_stroke_type_args("dashed"),
              parse_args(R"({"type":{"kind":"dashed","pattern":[12.0,4.0]}})"));
  EXPECT_JSON(quick_stroke_type_args("dotted"), parse_args(R"({"type":{"kind":"dotted"}})"));
  EXPECT_JSON(corner_shape_args("fancy", 0), parse_args(R"({"shape":"fancy","size":12})"));
  EXPECT_JSON(corner_shape_args("inset", 3), parse_args(R"({"shape":"inset","size":3})"));
  const std::uint32_t ss03 = 1u << 2;
  EXPECT_JSON(stylistic_sets_args(ss03, 5), parse_args(R"({"stylisticSets":[3,5]})"));
  EXPECT_JSON(stylistic_sets_args(ss03, 3), parse_args(R"({"stylisticSets":[]})"));
}

TEST_F(PropertiesPanelTest, StylisticSetsMenuStaysOpen) {
  open_document();
  command("type.openType");
  const std::vector<std::string> features{"ss03"};
  bool open = false;
  auto body = [&] {
    if (!ImGui::IsPopupOpen("otm")) ImGui::OpenPopup("otm");
    open = ImGui::BeginPopup("otm");
    if (open) {
      stylistic_sets_menu(app, features);
      ImGui::EndPopup();
    }
  };
  ui.frames(2, body);
  // The fifth check box: rows are laid out one below the other.
  ImVec2 first;
  ui.frame([&] {
    if (ImGui::BeginPopup("otm")) {
      first = ImGui::GetCursorScreenPos();
      stylistic_sets_menu(app, features);
      ImGui::EndPopup();
    }
  });
  const float row = ImGui::GetFrameHeightWithSpacing();
  ui.click(ImVec2(first.x + 6, first.y + row * 4 + 6), body);
  ASSERT_EQ(calls_of("type.openType").size(), 1u);
  EXPECT_JSON(calls_of("type.openType")[0], parse_args(R"({"stylisticSets":[3,5]})"));
  EXPECT_TRUE(open);
}

// --------------------------------------------------------- text and paragraph

TEST_F(PropertiesPanelTest, CharacterFieldsKeepToTheirRanges) {
  open_document();
  command("type.selectionAttrs",
          parse_args(R"({"chars":{"size":12,"leading":{"kind":"auto"}},"para":{"autoLeading":1.2}})"));
  command("type.char");
  const json::Value attrs =
      parse_args(R"({"chars":{"size":12,"leading":{"kind":"auto"}},"para":{"autoLeading":1.2}})");
  const ShownLeading lead = shown_leading(attrs.find("chars"), attrs.find("para"));
  ASSERT_TRUE(lead.value);
  EXPECT_TRUE(lead.automatic);
  SpinField f;
  f.format = SpinCustom{" pt", 2};
  f.parenthesised = true;
  EXPECT_EQ(format_spin_display(f, *lead.value), "(14.4 pt)");

  for (const bool panel : {false, true}) {
    auto body = [&] { panel ? show_character_panel(app) : show_character_section(app); };
    const std::string size = panel ? "pcs" : "csize";
    type_into(size, "0.05", body);
    type_into(size, "2000", body);
    type_into(panel ? "pcl" : "clead", "9000", body);
  }
  const std::vector<json::Value> want{parse_args(R"({"attrs":{"size":0.1}})"),
                                      parse_args(R"({"attrs":{"size":1296}})"),
                                      parse_args(R"({"attrs":{"leading":{"kind":"points","value":5000}}})")};
  std::vector<json::Value> both = want;
  both.insert(both.end(), want.begin(), want.end());
  EXPECT_JSON(calls_of("type.char"), both);
}

// A variable system font: the slider of its first axis is dragged to its
// end over several frames and sends one `type.char` when let go. Inter
// Display (Debian: fonts-inter-variable) rather than Inter, which the
// interface's own static faces answer for.
TEST_F(PropertiesPanelTest, AnAxisSliderSendsOneCommandWhenLetGo) {
  const FontSet fonts{&font_catalogue(), nullptr};
  const std::string family = "Inter Display";
  const std::vector<std::string> styles = family_styles(fonts, family);
  const std::vector<VariationAxisInfo> axes =
      styles.empty() ? std::vector<VariationAxisInfo>{} : font_variation_axes(fonts, family, "Regular");
  if (axes.empty())
    GTEST_SKIP() << "no variable " << family << " among the system fonts (fonts-inter-variable)";
  open_document();
  command("type.selectionAttrs", obj({{"chars", obj({{"fontFamily", family}, {"fontStyle", "Regular"}})}}));
  command("type.char");
  auto body = [&] { show_character_panel(app); };
  draw(body);
  const std::string salt = "axis:" + axes[0].tag;
  ASSERT_TRUE(drawn(salt)) << salt;
  const ImRect slider = rects_[salt];
  const float y = slider.GetCenter().y;
  ui.move_to(ImVec2(slider.Min.x + 4, y));
  ui.frame(body);
  ui.mouse_down(true);
  for (int step = 0; step <= 6; ++step) {
    ui.move_to(ImVec2(slider.Min.x + 4 + (slider.GetWidth() + 40) * float(step) / 6, y));
    ui.frame(body);
  }
  EXPECT_TRUE(calls_of("type.char").empty()) << "nothing while the slider is held";
  ui.mouse_down(false);
  ui.frames(2, body);
  std::string want = "Regular {";
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const float v = i == 0 ? axes[i].max_value : axes[i].default_value;
    want += (i ? "," : "") + axes[i].tag + ":" + std::to_string(std::llround(v));
  }
  want += "}";
  ASSERT_EQ(calls_of("type.char").size(), 1u);
  EXPECT_JSON(calls_of("type.char")[0], obj({{"attrs", obj({{"fontStyle", want}})}}));
}

TEST_F(PropertiesPanelTest, TextStyleShowsOverridesAndKerningLabels) {
  const json::Value one =
      parse_args(R"({"paragraphStyle":"[Basic Paragraph]","paraOverrides":0,"charOverrides":1})");
  EXPECT_EQ(text_style_shown_name(one, 0, false), "[Basic Paragraph]+");
  EXPECT_JSON(text_style_shown_name(parse_args(R"({"paragraphStyle":"Body"})"), 0, false), "Body");
  EXPECT_JSON(text_style_shown_name(parse_args(R"({})"), 1, false), "[None]");
  const std::pair<const char*, const char*> kern[] = {
      {R"({})", "Metrics"},
      {R"({"kerning":{"kind":"none"}})", "0"},
      {R"({"kerning":{"kind":"optical"}})", "Optical"},
      {R"({"kerning":{"kind":"manual","value":-25}})", "-25"},
      {R"({"kerning":{"kind":"manual","value":12.5}})", "12.5"},
  };
  for (const auto& [chars, label] : kern) {
    const json::Value c = parse_args(chars);
    EXPECT_EQ(kerning_label(&c), label) << chars;
  }
}

TEST_F(PropertiesPanelTest, RightToLeftMirrorsALeftAlignment) {
  open_document();
  command("type.selectionAttrs", parse_args(R"({"para":{"align":"left","direction":"leftToRight"}})"));
  command("type.para");
  auto body = [&] { show_paragraph_panel(app); };
  click("Right to Left", body);
  click("Left to Right", body);  // already chosen: nothing
  ASSERT_EQ(calls_of("type.para").size(), 1u);
  EXPECT_JSON(calls_of("type.para")[0],
              parse_args(R"({"attrs":{"align":"right","direction":"rightToLeft"}})"));
}

TEST_F(PropertiesPanelTest, TableCountsBecomeRowAndColumnCommands) {
  const json::Value t = 77u;
  const auto check = [&](bool rows, double typed, std::size_t current, const char* id, const char* args) {
    const auto cmd = table_count_command(rows, typed, current, t);
    ASSERT_TRUE(cmd) << typed;
    EXPECT_EQ(cmd->id, id);
    EXPECT_JSON(cmd->args, parse_args(args)) << typed;
  };
  check(true, 2, 5, "table.deleteRow", R"({"rows":[2,4],"table":77})");
  check(true, -3, 5, "table.deleteRow", R"({"rows":[1,4],"table":77})");
  check(true, 0, 5, "table.deleteRow", R"({"rows":[1,4],"table":77})");
  check(true, 5, 3, "table.insertRow", R"({"count":2,"rows":[2,2],"table":77,"where":"below"})");
  check(false, 2.6, 5, "table.deleteColumn", R"({"cols":[3,4],"table":77})");
  EXPECT_FALSE(table_count_command(true, 5, 5, t));

  open_document();
  command("table.deleteRow");
  TableSectionData data = table_section_data(
      parse_args(R"({"table":77,"rows":[{},{},{},{},{}],"columns":[{}],"range":{"r0":0,"c0":0}})"),
      Unit::Points);
  auto body = [&] {
    if (ImGui::BeginTable("tp", 4)) {
      table_rows_columns_grid(app, data);
      ImGui::EndTable();
    }
  };
  type_into("tp_rows", "2", body);
  EXPECT_JSON(calls_of("table.deleteRow"),
              std::vector<json::Value>{parse_args(R"({"rows":[2,4],"table":77})")});
}

// ---------------------------------------------------------------- document

TEST(PageSizes, PresetsMatchEitherOrientation) {
  const std::tuple<double, double, const char*> cases[] = {
      {612, 792, "Letter"}, {792, 612, "Letter"}, {612.5, 791.5, "Letter"}, {612.6, 792, "Custom"},
      {595.3, 841.9, "A4"}, {600, 800, "Custom"}, {841.89, 595.276, "A4"},  {NAN, 792, "Custom"},
  };
  for (const auto& [w, h, name] : cases) EXPECT_EQ(page_size_preset_name(w, h), name) << w << " × " << h;
  EXPECT_JSON(preset_setup_args(page_size_presets()[1], 842, 595),
              parse_args(R"({"height":612,"width":1008})"));
  EXPECT_JSON(preset_setup_args(page_size_presets()[1], 500, 500),
              parse_args(R"({"height":1008,"width":612})"));
  for (const auto& [typed, count] : std::initializer_list<std::pair<double, std::uint32_t>>{
           {-3, 1}, {0, 1}, {12.6, 13}, {20000, 9999}, {NAN, 1}})
    EXPECT_EQ(page_count_from_value(typed), count) << typed;
  const auto down = page_count_command(5, 8);
  ASSERT_TRUE(down);
  EXPECT_JSON(down->args, parse_args(R"({"pages":[5,6,7]})"));
  const auto up = page_count_command(8, 5);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->id, "layout.pages.insert");
  EXPECT_JSON(up->args, parse_args(R"({"after":4,"count":3})"));
  EXPECT_FALSE(page_count_command(3, 3));
}

TEST_F(PropertiesPanelTest, DocumentSectionCommandsAndTheirRefusals) {
  open_document();
  command("layout.pages.delete",
          Err(CommandError::invalid_params("layout.pages.delete", "a document needs at least one page")));
  command("layout.documentSetup");
  command("layout.pages.insert");
  doc().settings.pageWidth = 842;
  doc().settings.pageHeight = 595;
  auto body = [&] { show_document_section(app); };
  click("Delete Page", body);
  EXPECT_NE(app.status_message.find("a document needs at least one page"), std::string::npos);
  type_into("pagecount", "-3", body);  // one page already: nothing to do
  EXPECT_EQ(calls_of("layout.pages.delete").size(), 1u);
  type_into("pagecount", "20000", body);
  EXPECT_JSON(calls_of("layout.pages.insert"),
              std::vector<json::Value>{parse_args(R"({"after":0,"count":9998})")});
  click("orient-portrait", body);
  EXPECT_JSON(calls_of("layout.documentSetup"),
              std::vector<json::Value>{parse_args(R"({"height":842,"width":595})")});
}

// ------------------------------------------------------ preflight and info

TEST_F(PropertiesPanelTest, PreflightAndInfoTexts) {
  std::vector<PreflightRow> issues(5);
  issues[0].severity = issues[3].severity = "error";
  for (PreflightRow* i : {&issues[1], &issues[2], &issues[4]}) i->severity = "warning";
  EXPECT_EQ(preflight_summary_text(false, issues), "2 errors, 3 warnings");
  EXPECT_EQ(preflight_summary_text(true, issues), "2 erreurs, 3 avertissements");
  EXPECT_EQ(preflight_summary_text(false, {}), "No errors");
  // One of each takes the singular, in both languages.
  const std::vector<PreflightRow> one_each(issues.begin() + 2, issues.begin() + 4);
  EXPECT_EQ(preflight_summary_text(false, one_each), "1 error, 1 warning");
  EXPECT_EQ(preflight_summary_text(true, one_each), "1 erreur, 1 avertissement");
  const std::vector<PreflightRow> no_warning(issues.begin() + 3, issues.begin() + 4);
  EXPECT_EQ(preflight_summary_text(true, no_warning), "1 erreur, 0 avertissement");

  sync_interface_language(app);  // English
  open_document(2);
  // One spread of two pages: a group of three shapes and a text frame.
  std::vector<Shared<Item>> members;
  for (int k = 0; k < 3; ++k)
    members.push_back(share(new_item(issue_id(doc()), doc().layers.front().id, Shape::Rectangle,
                                     rect_path({10.0 * k, 0, 10.0 * k + 5, 5}))));
  Item group = new_item(issue_id(doc()), doc().layers.front().id, Shape::Group, {});
  group.content = Group{members};
  ASSERT_TRUE(insert_item(doc(), SpreadList::Doc, 0, std::move(group)).has_value());
  add_frame({0, 50, 100, 90});
  while (doc().spreads.size() > 1) {  // both pages on the first spread
    Spread& first = make_mut(doc().spreads[0]);
    for (const Page& p : doc().spreads[1]->pages) first.pages.push_back(p);
    doc().spreads.pop_back();
  }
  EXPECT_EQ(document_counts_text(app), "2 pages · 1 stories · 5 items");

  // A selection 72 pt wide, 36 pt from the page's left edge, in inches.
  doc().settings.horizontalUnits = Unit::Inches;
  selection().items = {add_rect({36, 0, 108, 72})};
  const std::vector<std::string> lines = selection_info_lines(app);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 6), "X: 0.5");
  EXPECT_EQ(lines[1].substr(0, 4), "W: 1");
  app.french = true;  // the labels in French too, not "W:", "X:" or "Fond:"
  EXPECT_EQ(selection_info_lines(app)[0].substr(0, 8), "X : 0,5 ");
  EXPECT_EQ(selection_info_lines(app)[1], "L : 1 in   H : 1 in");
  EXPECT_EQ(selection_info_lines(app)[2].substr(0, 7), "Fond : ");
  app.french = false;
}

// ------------------------------------------------------------------- links

TEST_F(PropertiesPanelTest, LinksRowsAndFolderRelink) {
  EXPECT_JSON(linked_story_label(parse_args(R"({"story":41,"parent":7,"outOfDate":false})")),
              "Story 41 ← story 7");
  const LinkRowTexts twice = link_row_texts(parse_args(
      R"({"asset":1,"status":"ok","uses":[{"id":5,"page":"3","ppi":120},{"id":6,"page":"4","ppi":300}]})"));
  EXPECT_EQ(twice.page, "3 · 120 ppi (+1)");
  EXPECT_TRUE(twice.page_amber);
  EXPECT_FALSE(link_row_texts(parse_args(R"({"uses":[{"page":"3","ppi":150}]})")).page_amber);
  EXPECT_JSON(link_row_texts(parse_args(R"({"uses":[{"page":"3","ppi":240.4}]})")).page, "3 · 240 ppi");
  EXPECT_JSON(link_row_texts(parse_args(R"({"uses":[{"page":null}]})")).page, "PB");
  EXPECT_JSON(link_row_texts(parse_args(R"({"uses":[]})")).page, "unused");
  const LinkRowTexts missing = link_row_texts(parse_args(R"({"status":"missing"})"));
  EXPECT_EQ(missing.status, "⚠ Missing");
  EXPECT_EQ(missing.status_tone, LinkRowTexts::Tone::Red);
  EXPECT_EQ(link_row_texts(parse_args(R"({"status":"modified"})")).status_tone, LinkRowTexts::Tone::Amber);
  const std::vector<std::string> outside{"/home/u/p.png"};
  EXPECT_TRUE(link_row_texts(parse_args(R"({"path":"/home/u/p.png"})"), outside).outside);
  EXPECT_FALSE(link_row_texts(parse_args(R"({"path":"/home/u/q.png"})"), outside).outside);
  EXPECT_FALSE(link_row_texts(parse_args(R"({"path":null})"), outside).outside);
  EXPECT_EQ(folder_of_path("moved/a.jpg"), "moved");
  EXPECT_EQ(folder_of_path(R"(C:\Photos\moved\a.jpg)"), R"(C:\Photos\moved)");
  EXPECT_FALSE(folder_of_path("a.jpg"));
  EXPECT_EQ(folder_of_path("/a.jpg"), "/");

  open_document();
  command("story.links", json::Value(json::Array{}));
  command("links.list", parse_args(R"([{"asset":3,"name":"a.jpg","status":"missing","uses":[]}])"));
  command("links.relinkFolder", parse_args(R"({"relinked":2,"notFound":[]})"));
  command("links.goTo");
  std::optional<std::string> picked = "moved/a.jpg";
  app.services.pick_file = [&](std::string_view purpose) {
    EXPECT_EQ(purpose, "relink");
    return picked;
  };
  auto body = [&] { show_links_panel(app); };
  click("Relink to Folder…", body);
  EXPECT_JSON(calls_of("links.relinkFolder"), std::vector<json::Value>{obj({{"dir", "moved"}})});
  EXPECT_EQ(app.status_message, "Relinked 2");
  picked.reset();  // cancelled
  click("Relink to Folder…", body);
  EXPECT_EQ(calls_of("links.relinkFolder").size(), 1u);

  // The chosen asset: its actions, until the asset leaves the list.
  draw(body);
  EXPECT_FALSE(drawn("Go To"));
  click("link:a.jpg", body);
  click("Go To", body);
  EXPECT_JSON(calls_of("links.goTo"), std::vector<json::Value>{obj({{"asset", 3u}})});
  test::fake_answers()[1] = json::Value(json::Array{});
  engine.docs[*engine.active].revision += 1;
  draw(body);
  test::fake_answers()[1] = parse_args(R"([{"asset":3,"name":"a.jpg","status":"missing","uses":[]}])");
  engine.docs[*engine.active].revision += 1;
  draw(body);
  EXPECT_FALSE(drawn("Go To"));
  EXPECT_FALSE(drawn("outside:a.jpg"));

  // A file the open found outside the document's folder is marked.
  test::fake_answers()[1] =
      parse_args(R"([{"asset":3,"name":"a.jpg","path":"/elsewhere/a.jpg","status":"ok","uses":[]}])");
  engine.docs[*engine.active].outside_links = {"/elsewhere/a.jpg"};
  engine.docs[*engine.active].revision += 1;
  draw(body);
  EXPECT_TRUE(drawn("outside:a.jpg"));
}

// -------------------------------------------------------- align and wrap

TEST_F(PropertiesPanelTest, AlignAndWrapCommands) {
  open_document();
  command("object.distribute",
          Err(CommandError::invalid_params("object.distribute", "select at least three objects")));
  command("object.align");
  command("object.textWrap");
  click("Distribute ↔", [&] { show_align_panel(app); });
  EXPECT_EQ(app.status_message, "invalid parameters for `object.distribute`: select at least three objects");
  click("objalign-left", [&] { show_align_row(app); });
  EXPECT_JSON(calls_of("object.align"),
              std::vector<json::Value>{parse_args(R"({"edge":"left","to":"selection"})")});

  doc().settings.horizontalUnits = Unit::Millimeters;
  type_into("wo", "6", [&] { show_text_wrap_panel(app); });
  const std::vector<json::Value> wrap = calls_of("object.textWrap");
  ASSERT_EQ(wrap.size(), 1u);
  EXPECT_EQ(*wrap[0].find("mode"), json::Value("boundingBox"));
  EXPECT_NEAR(wrap[0].find("offset")->as_f64(), 17.0079, 1e-4);
}

TEST_F(PropertiesPanelTest, EffectsBlendModeAloneAndShadowOpacityKeptToAPercentage) {
  open_document();
  command("object.opacity");
  command("object.dropShadow");
  Item shape =
      new_item(issue_id(doc()), doc().layers.front().id, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  shape.opacity = 0.5f;
  shape.effects.dropShadow.on = true;
  const Id id = shape.id;
  ASSERT_TRUE(insert_item(doc(), SpreadList::Doc, 0, std::move(shape)).has_value());
  selection().items = {id};
  auto body = [&] { show_effects_panel(app); };
  type_into("dso", "150", body);
  type_into("eop", "150", body);
  EXPECT_JSON(calls_of("object.dropShadow"),
              std::vector<json::Value>{parse_args(R"({"on":true,"opacity":1.0})")});
  EXPECT_JSON(calls_of("object.opacity"), std::vector<json::Value>{obj({{"opacity", 1.0}})});
}

TEST_F(PropertiesPanelTest, ArrowheadPreviewPutsTheHeadAtItsEnd) {
  const ImU32 color = IM_COL32(200, 10, 10, 255);
  // Vertices of the colour left and right of the preview's middle (x 28),
  // and the highest and lowest of them.
  auto measure = [&](std::uint8_t kind, bool start) {
    std::array<int, 2> sides{};
    float top = 1e9f, bottom = -1e9f;
    ui.frame([&] {
      ImDrawList& list = *ImGui::GetWindowDrawList();
      const int first = list.VtxBuffer.Size;
      paint_arrowhead_preview(list, ImVec2(0, 0), kind, start, color);
      for (int i = first; i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        if (v.col != color) continue;
        ++sides[v.pos.x < 28 ? 0 : 1];
        top = std::min(top, v.pos.y);
        bottom = std::max(bottom, v.pos.y);
      }
    });
    return std::tuple(sides, bottom - top);
  };
  const auto [none_sides, none_height] = measure(0, false);
  EXPECT_LT(none_height, 3);                                  // the line alone
  const auto [start_sides, start_height] = measure(3, true);  // a triangle at the left
  EXPECT_GT(start_height, 3);
  EXPECT_GT(start_sides[0], start_sides[1]);
  const auto [end_sides, end_height] = measure(3, false);
  EXPECT_GT(end_sides[1], end_sides[0]);
}

}  // namespace
}  // namespace pm
