#include "doc/styles.h"

#include <gtest/gtest.h>

#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::read_message;
using test::read_ok;

ParagraphStyle paragraph_style(std::string name, std::optional<std::string> based_on) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.basedOn = std::move(based_on);
  return s;
}

// Chains in every list that has them: Heading 2 -> Heading 1 -> Body ->
// [Basic Paragraph]; Strong -> Emphasis; Caption Frame -> [Basic Text Frame].
Styles chained_styles() {
  Styles s;
  CompositeFont font;
  font.name = "Mixed";
  font.entries.resize(2);
  font.entries[0].family = "Source Serif 4";
  font.entries[1].characters = "\u3042\u3044";
  font.entries[1].family = "Noto Sans CJK JP";
  font.entries[1].relativeSize = 0.9;
  font.entries[1].scaleOption = false;
  s.compositeFonts.push_back(font);
  MojikumiTable moji;
  moji.name = "Tight";
  moji.overrides.push_back(MojikumiAki{-1, 3, true, 0, 0.25, 0.5, 7, true});
  s.mojikumiTables.push_back(moji);
  s.exportTags["p:Heading 1"] = ExportTag{"h1", "title"};
  s.exportTags["c:Strong"] = ExportTag{"strong", ""};

  s.paragraph.push_back(paragraph_style("[No Paragraph Style]", std::nullopt));
  s.paragraph.push_back(paragraph_style("[Basic Paragraph]", std::nullopt));
  s.paragraph.push_back(paragraph_style("Body", "[Basic Paragraph]"));
  s.paragraph.back().para.spaceAfter = 6;
  s.paragraph.back().chars.fontFamily = "Source Serif 4";
  s.paragraph.push_back(paragraph_style("Heading 1", "Body"));
  s.paragraph.back().nextStyle = "Body";
  s.paragraph.back().chars.size = 18;
  s.paragraph.back().para.kinsoku = std::optional<Kinsoku>();
  s.paragraph.back().shortcut = "Ctrl+1";
  s.paragraph.push_back(paragraph_style("Heading 2", "Heading 1"));
  s.paragraph.back().chars.size = 14;

  CharacterStyle none;
  none.name = "[None]";
  CharacterStyle emphasis;
  emphasis.name = "Emphasis";
  emphasis.chars.fontStyle = "Italic";
  CharacterStyle strong;
  strong.name = "Strong";
  strong.basedOn = "Emphasis";
  strong.chars.fontStyle = "Bold Italic";
  strong.chars.underlineOffset = std::optional<double>();
  strong.shortcut = "Ctrl+B";
  s.character = {none, emphasis, strong};

  ObjectStyle frame;
  frame.name = "[Basic Text Frame]";
  frame.textFrame = TextFrameOptions{};
  ObjectStyle caption;
  caption.name = "Caption Frame";
  caption.basedOn = "[Basic Text Frame]";
  caption.fill = Fill{};
  caption.stroke = Stroke{};
  caption.paragraphStyle = "Body";
  s.object = {ObjectStyle{}, frame, caption};

  CellStyle head;
  head.name = "Head";
  head.fill = "Gray";
  head.fillTint = 0.5f;
  head.insets = std::array<double, 4>{4, 2, 4, 2};
  head.vj = VerticalJustification::Bottom;
  head.stroke = CellStroke{};
  head.paragraphStyle = "Heading 2";
  s.cell = {head, CellStyle{}};
  TableStyle grid;
  grid.name = "Grid";
  grid.header = "Head";
  grid.rightColumn = "Head";
  grid.border = CellStroke{2, "Red", 1, StrokeSolid{}};
  grid.altRows = AltFills{};
  grid.spaceBefore = 6;
  s.table = {grid};

  s.defaultParagraph = "[Basic Paragraph]";
  s.defaultCharacter = "[None]";
  s.defaultTextFrame = "[Basic Text Frame]";
  s.defaultGraphicFrame = "[Basic Graphics Frame]";
  return s;
}

TEST(Styles, ChainsRoundTrip) {
  const Styles s = chained_styles();
  const std::string text = json::to_text(s);
  const Styles back = read_ok<Styles>(text);
  EXPECT_EQ(back, s);
  EXPECT_EQ(json::to_text(back), text);
  EXPECT_EQ(back.paragraph[4].basedOn, "Heading 1");
  EXPECT_EQ(back.character[2].chars.underlineOffset,
            std::optional<std::optional<double>>(std::optional<double>()));
}

TEST(Styles, WrittenForm) {
  Styles s;
  s.defaultParagraph = "P";
  s.defaultCharacter = "C";
  s.defaultTextFrame = "T";
  s.defaultGraphicFrame = "G";
  EXPECT_EQ(compact(s),
            R"({"paragraph":[],"character":[],"object":[],"cell":[],"table":[],"defaultParagraph":"P",)"
            R"("defaultCharacter":"C","defaultTextFrame":"T","defaultGraphicFrame":"G"})");
  // Character tags sort before paragraph tags, whatever the names.
  s.exportTags["p:A"] = ExportTag{"p", ""};
  s.exportTags["c:Z"] = ExportTag{"", "z"};
  EXPECT_EQ(compact(s).substr(0, 60), R"({"exportTags":{"c:Z":{"tag":"","class":"z"},"p:A":{"tag":"p")");

  EXPECT_EQ(compact(paragraph_style("Body", std::nullopt)), R"({"name":"Body","para":{},"chars":{}})");
  ObjectStyle o;
  o.paragraphStyle = "Body";
  EXPECT_EQ(compact(o), R"({"name":"","paragraphStyle":"Body"})");
  CellStyle c;
  c.insets = std::array<double, 4>{4, 2, 4, 2};
  EXPECT_EQ(compact(c), R"({"name":"","insets":[4.0,2.0,4.0,2.0]})");
  TableStyle t;
  t.body = "B";
  EXPECT_EQ(compact(t), R"({"name":"","body":"B"})");
  MojikumiTable m;
  m.overrides.push_back(MojikumiAki{});
  m.overrides[0].targetClass = -1;
  EXPECT_EQ(
      compact(m),
      R"({"name":"","basedOn":"","overrides":[{"targetClass":-1,"sideClass":0,"after":false,"minimum":0.0,)"
      R"("desired":0.0,"maximum":0.0,"priority":0,"doesNotFloat":false}]})");
}

TEST(Styles, DefaultsOfAbsentKeys) {
  const std::string minimal =
      R"({"paragraph": [], "character": [], "object": [], "defaultParagraph": "P", "defaultCharacter": "C",
          "defaultTextFrame": "T", "defaultGraphicFrame": "G"})";
  const Styles s = read_ok<Styles>(minimal);
  EXPECT_TRUE(s.compositeFonts.empty() && s.mojikumiTables.empty() && s.exportTags.empty() &&
              s.cell.empty() && s.table.empty());
  EXPECT_EQ(read_ok<Styles>(R"([[], [], {}, [], [], [], [], [], "P", "C", "T", "G"])"), s);
  EXPECT_EQ(read_ok<ParagraphStyle>(R"({"name": "Body", "basedOn": null})"),
            paragraph_style("Body", std::nullopt));
  EXPECT_EQ(read_ok<ParagraphStyle>(R"(["Body", null, null])"), paragraph_style("Body", std::nullopt));
  EXPECT_EQ(read_ok<ObjectStyle>("{}"), ObjectStyle{});
  EXPECT_EQ(read_ok<ObjectStyle>("[]"), ObjectStyle{});
  EXPECT_EQ(read_ok<ObjectStyle>(R"({"fill": null})"), ObjectStyle{});
  EXPECT_EQ(read_ok<CellStyle>("[]"), CellStyle{});
  EXPECT_EQ(read_ok<CellStyle>(R"({"vj": {"top": null}})").vj, VerticalJustification::Top);
  EXPECT_EQ(read_ok<TableStyle>(R"({"spaceBefore": 6})").spaceBefore, 6.0);
  EXPECT_EQ(read_ok<ExportTag>(R"(["h2", "title"])"), (ExportTag{"h2", "title"}));
  const auto tags =
      read_ok<Styles>(R"({"exportTags": {"p:Body": {"tag": "p"}}, "paragraph": [], "character": [],
      "object": [], "defaultParagraph": "P", "defaultCharacter": "C", "defaultTextFrame": "T",
      "defaultGraphicFrame": "G"})")
          .exportTags;
  EXPECT_EQ(tags.at("p:Body"), (ExportTag{"p", ""}));
  // Composite font entries fill absent keys from the default entry.
  CompositeFontEntry family_only;
  family_only.family = "Hiragino Sans";
  EXPECT_EQ(read_ok<CompositeFontEntry>(R"({"family": "Hiragino Sans"})"), family_only);
  EXPECT_EQ(read_ok<CompositeFontEntry>(R"(["", "", "Hiragino Sans"])"), family_only);
  EXPECT_EQ(read_ok<CompositeFontEntry>(R"({"relativeSize": 2})").relativeSize, 2.0);
  EXPECT_EQ(read_ok<MojikumiAki>("[1, 2, true, 0, 0.25, 0.5]"),
            (MojikumiAki{1, 2, true, 0, 0.25, 0.5, 0, false}));
}

TEST(Styles, Messages) {
  const std::vector<std::pair<std::string, std::string>> styles_cases = {
      {R"({"paragraph": [], "character": [], "object": [], "defaultParagraph": "P", "defaultCharacter": "C",
          "defaultTextFrame": "T"})",
       "missing field `defaultGraphicFrame`"},
      {R"({"paragraph": [], "object": [], "defaultCharacter": "C", "defaultTextFrame": "T",
          "defaultGraphicFrame": "G"})",
       "missing field `character`"},
      {R"({"cell": null})", "invalid type: null, expected a sequence"},
      {R"({"exportTags": []})", "invalid type: sequence, expected a map"},
      {R"({"paragraph": [{"para": {}}]})", "missing field `name`"},
      {R"({"paragraph": [{"name": "A", "para": null}]})", "invalid type: null, expected struct ParaAttrs"},
      {R"({"paragraph": [[]]})", "invalid length 0, expected struct ParagraphStyle with 6 elements"},
      {R"({"character": [{"name": "A", "chars": null}]})", "invalid type: null, expected struct CharAttrs"},
      {R"({"character": [{"name": "A", "shortcut": null}]})", "invalid type: null, expected a string"},
      {R"({"character": [[]]})", "invalid length 0, expected struct CharacterStyle with 4 elements"},
      {R"({"object": [{"name": null}]})", "invalid type: null, expected a string"},
      {R"({"object": [{"fill": "[None]"}]})", "invalid type: string \"[None]\", expected struct Fill"},
      {R"({"object": [5]})", "invalid type: integer `5`, expected struct ObjectStyle"},
      {R"({"cell": [{"insets": [1, 2, 3]}]})", "invalid length 3, expected an array of length 4"},
      {R"({"cell": [{"insets": 4}]})", "invalid type: integer `4`, expected an array of length 4"},
      {R"({"cell": [{"vj": "middle"}]})",
       "unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`"},
      {R"({"table": [{"spaceBefore": "4"}]})", "invalid type: string \"4\", expected f64"},
      {R"({"compositeFonts": [{"entries": {}}]})", "invalid type: map, expected a sequence"},
      {R"({"compositeFonts": [{"entries": [5]}]})",
       "invalid type: integer `5`, expected struct CompositeFontEntry"},
      {R"({"compositeFonts": [{"entries": [{"style": null}]}]})", "invalid type: null, expected a string"},
      {R"({"compositeFonts": [["Main", null]]})", "invalid type: null, expected a sequence"},
      {R"({"mojikumiTables": [{"overrides": [{"targetClass": 40000}]}]})",
       "invalid value: integer `40000`, expected i16"},
      {R"({"mojikumiTables": [{"overrides": [[1.0]]}]})", "invalid type: floating point `1.0`, expected i16"},
      {R"([[], [], {}, [], [], [], [], [], "P", "C", "T"])",
       "invalid length 11, expected struct Styles with 12 elements"},
      {R"([[], [], {}])", "invalid length 3, expected struct Styles with 12 elements"},
      {R"([[], [], {}, [], [], [], [], []])", "invalid length 8, expected struct Styles with 12 elements"},
  };
  for (const auto& [text, want] : styles_cases) EXPECT_EQ(read_message<Styles>(text), want) << text;
  EXPECT_EQ(read_message<Kinsoku>(R"(["a", "b", "c", "d", "e", "f"])"),
            "invalid length 6, expected fewer elements in array");
}

}  // namespace
}  // namespace pm
