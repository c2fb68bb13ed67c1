#include "ui/dialogs/dialog_layouts.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "widget_harness.h"

namespace pm {
namespace {

// The size of the pane's own area, as the pane sees it.
Pane measure(ImVec2& size) {
  return [&size] {
    size = ImGui::GetWindowSize();
    ImGui::Dummy(ImVec2(900, 900));  // a long list is cut or scrolled, never grows the pane
  };
}

// Each pane of the cross-reference formats and the preferences keeps its
// size whatever it holds: a pane given more than fits (900 × 900 here)
// scrolls or cuts it, and the dialog neither grows past the screen nor
// moves its OK and Cancel as a list lengthens. The sizes are the dialogs'
// own, so a change to them is seen here.
TEST(DialogLayouts, PanesKeepTheirSizes) {
  test::WidgetHarness ui;
  ImVec2 styles, paragraphs, list, page;
  ui.frame([&] { xref_format_lists_layout(measure(styles), measure(paragraphs)); });
  EXPECT_EQ(styles.x, 180);
  EXPECT_EQ(styles.y, 240);
  EXPECT_EQ(paragraphs.x, 330);
  EXPECT_EQ(paragraphs.y, 240);

  ui.frame([&] { preferences_body_layout(measure(list), measure(page)); });
  EXPECT_EQ(list.x, 150);
  EXPECT_EQ(list.y, 240);
  EXPECT_EQ(page.y, 240);
}

TEST(DialogLayouts, ParagraphStyleOptionsSeeTheCharacterStyles) {
  Engine engine = engine_new();
  UiApp app{engine};
  test::WidgetHarness ui;
  std::size_t sections = 0;
  std::vector<std::string> names{"stale"};
  float height = 0;
  auto body = [&] {
    paragraph_style_options_layout(
        app, [&](std::span<const StyleOptionsSection> s) { sections = s.size(); },
        [&](const std::vector<std::string>& n) {
          names = n;
          height = ImGui::GetWindowSize().y;
        });
  };
  ui.frame(body);
  EXPECT_EQ(sections, 9u);
  EXPECT_TRUE(names.empty());  // no document
  EXPECT_EQ(height, 380);

  Document doc = document_new({});
  Styles styles = *doc.styles;
  styles.character.clear();
  for (const char* name : {"Emphasis", "Strong"}) {
    CharacterStyle c;
    c.name = name;
    styles.character.push_back(c);
  }
  doc.styles = share(std::move(styles));
  add_document(engine, doc_slot_new(std::move(doc)));
  ui.frame(body);
  EXPECT_EQ(names, (std::vector<std::string>{"Emphasis", "Strong"}));
}

TEST(DialogLayouts, ColorPickerEditsTheColour) {
  test::WidgetHarness ui;
  std::array<float, 3> rgb{0.2f, 0.4f, 0.6f};
  bool fields_shown = false;
  ui.frame([&] { color_picker_body_layout(rgb, [&] { fields_shown = true; }); });
  EXPECT_TRUE(fields_shown);
  EXPECT_FLOAT_EQ(rgb[1], 0.4f);  // untouched without input
}

}  // namespace
}  // namespace pm
