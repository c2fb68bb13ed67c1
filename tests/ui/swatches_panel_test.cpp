#include "ui/panels/swatches/swatches_panel.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

class SwatchesTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  SwatchesTest() {
    command("object.fill");
    command("type.char");
  }
};

TEST_F(SwatchesTest, ANewDocumentListsTheFourLockedSwatches) {
  open_document(1);
  const auto lines = swatch_panel_lines(*engine.docs[0].document, {});
  ASSERT_EQ(lines.size(), 4u);
  const char* names[] = {"[None]", "[Registration]", "[Paper]", "[Black]"};
  const char* kinds[] = {"", "", "", "CMYK"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].name, names[i]);
    ASSERT_NE(lines[i].swatch, nullptr);
    EXPECT_TRUE(lines[i].swatch->locked) << names[i];
    EXPECT_EQ(swatch_kind_label(*lines[i].swatch), kinds[i]) << names[i];
  }
}

TEST_F(SwatchesTest, GroupsHiddenSwatchesAndKindLabels) {
  open_document(1);
  Document d = *engine.docs[0].document;
  d.swatches.push_back(Swatch{"Spot", SwatchColor{Cmyk{}, ColorType::Spot}});
  d.swatches.push_back(Swatch{"Quarter", SwatchTint{"Spot", 0.25f}});
  Swatch hidden{"C=1", SwatchColor{Rgb{}, ColorType::Process}};
  hidden.hidden = true;
  d.swatches.push_back(hidden);
  d.colorGroups.push_back(ColorGroup{"Brand", {"Spot", "Missing", "C=1"}});
  const auto open = swatch_panel_lines(d, {});
  std::vector<std::string> names;
  for (const auto& l : open) names.push_back((l.group ? "group " : "") + l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"[None]", "[Registration]", "[Paper]", "[Black]", "Quarter",
                                             "group Brand", "Spot", "C=1"}));
  EXPECT_EQ(swatch_kind_label(*open[4].swatch), "25%");
  EXPECT_EQ(swatch_kind_label(*open[6].swatch), "\u25CF CMYK");
  const auto closed = swatch_panel_lines(d, [](const std::string&) { return false; });
  EXPECT_EQ(closed.size(), 6u);
}

TEST_F(SwatchesTest, AClickFillsObjectsOrText) {
  apply_swatch_click(app, "[Black]", false);
  apply_swatch_click(app, "[Paper]", true);
  EXPECT_EQ(test::answer(calls_of("object.fill").at(0)), R"({"swatch":"[Black]"})");
  EXPECT_EQ(test::answer(calls_of("type.char").at(0)), R"({"attrs":{"fill":"[Paper]"}})");
}

// A swatch whose name holds a mark (an older program's, a reader's) beside
// its twin named with U+FFFD: a click fills with the swatch clicked.
TEST_F(SwatchesTest, AClickOnASwatchNamedWithAMarkFillsWithThatSwatch) {
  open_document(1);
  Document d = *engine.docs[0].document;
  for (const char* name : {"Qq\uE00ASw", "Qq\uFFFDSw"})
    d.swatches.push_back(Swatch{name, SwatchColor{Rgb{}, ColorType::Process}});
  engine.docs[0].document = share(std::move(d));
  apply_swatch_click(app, "Qq\uE00ASw", false);
  apply_swatch_click(app, "Qq\uE00ASw", true);
  EXPECT_EQ(calls_of("object.fill").at(0).find("swatch")->as_string(), "Qq\uE00ASw");
  EXPECT_EQ(calls_of("type.char").at(0).find("attrs")->find("fill")->as_string(), "Qq\uE00ASw");
}

}  // namespace
}  // namespace pm
