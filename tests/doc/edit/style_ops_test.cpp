#include "doc/edit/style_ops.h"

#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc/text/resolve.h"

namespace pm {
namespace {

ParagraphStyle para_style(std::string name, std::optional<std::string> based_on = std::nullopt) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.basedOn = std::move(based_on);
  return s;
}

std::vector<std::string> names(const auto& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.name);
  return out;
}

TEST(StyleOps, DefaultStyles) {
  const Styles s = default_styles();
  EXPECT_EQ(names(s.paragraph), (std::vector<std::string>{"[No Paragraph Style]", "[Basic Paragraph]"}));
  EXPECT_EQ(names(s.character), (std::vector<std::string>{"[None]"}));
  EXPECT_EQ(names(s.object),
            (std::vector<std::string>{"[None]", "[Basic Graphics Frame]", "[Basic Text Frame]"}));
  EXPECT_EQ(names(s.cell), (std::vector<std::string>{"[None]"}));
  EXPECT_EQ(names(s.table), (std::vector<std::string>{"[Basic Table]"}));
  ObjectStyle none;
  none.name = "[None]";
  EXPECT_EQ(s.object[0], none);
  EXPECT_EQ(s.object[1].stroke, default_stroke());
  EXPECT_EQ(s.object[2].fill, fill_with_swatch("[None]"));
  EXPECT_FALSE(s.object[2].stroke.has_value());
  EXPECT_EQ(s.object[2].paragraphStyle, "[Basic Paragraph]");
  EXPECT_EQ(s.defaultParagraph, "[Basic Paragraph]");
  EXPECT_EQ(s.defaultTextFrame, "[Basic Text Frame]");
  EXPECT_EQ(s.defaultGraphicFrame, "[Basic Graphics Frame]");
  // The built-in styles resolve to the built-in defaults.
  const ResolvedPara basic = resolve_paragraph_style(s, "[Basic Paragraph]");
  EXPECT_EQ(basic.para, para_props_defaults());
  EXPECT_EQ(basic.chars, char_props_defaults());
}

Styles chain_styles() {
  Styles s;
  s.paragraph = {para_style("A", "B"), para_style("B", "C"), para_style("C"), para_style("D")};
  return s;
}

TEST(StyleOps, StyleCyclesAreRefused) {
  const Styles s = chain_styles();
  struct Case {
    const char* style;
    const char* parent;
    bool cycle;
  } cases[] = {
      // clang-format off
      {"C", "A", true},   // C ← B ← A: basing C on A closes the loop
      {"B", "A", true},
      {"A", "A", true},   // a style on itself
      {"X", "X", true},   // equal names, even unknown
      {"A", "D", false},
      {"D", "A", false},
      {"C", "Missing", false},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(based_on_creates_cycle(s.paragraph, c.style, c.parent), c.cycle)
        << c.style << " on " << c.parent;
}

TEST(StyleOps, AnExistingCycleEndsTheChain) {
  Styles s;
  s.paragraph = {para_style("A", "B"), para_style("B", "A")};
  s.paragraph[0].para.spaceBefore = 6.0;
  s.paragraph[1].para.spaceBefore = 3.0;
  const auto chain = paragraph_style_chain(s.paragraph, "A");
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain.front()->name, "B");  // root first
  EXPECT_EQ(resolve_paragraph_style(s, "A").para.spaceBefore, 6.0);
}

TEST(StyleOps, StylesMutCopiesOnlyWhenShared) {
  Document doc;
  doc.styles = share(default_styles());
  const Document before = doc;
  Styles& writable = styles_mut(doc);
  writable.paragraph.push_back(para_style("New"));
  EXPECT_FALSE(same(doc.styles, before.styles));
  EXPECT_EQ(before.styles->paragraph.size(), 2u);
  const Styles* first = doc.styles.get();
  styles_mut(doc);  // now unshared: written in place
  EXPECT_EQ(doc.styles.get(), first);
}

TEST(StyleOps, ExportTags) {
  Styles s;
  s.exportTags["p:Body"] = {"p", "body"};
  s.exportTags["c:Body"] = {"span", ""};
  EXPECT_EQ(find_export_tag(s, "Body", false), (ExportTag{"p", "body"}));
  EXPECT_EQ(find_export_tag(s, "Body", true), (ExportTag{"span", ""}));
  EXPECT_FALSE(find_export_tag(s, "Other", false).has_value());
}

TEST(StyleOps, InkAliases) {
  InkManager inks;
  inks.aliases = {{"A", "B"}, {"B", "C"}, {"X", "Y"}, {"Y", "X"}, {"S", "S"}};
  inks.toProcess = {"C"};
  struct Case {
    const char* ink;
    std::string want;
    bool process;
  } cases[] = {
      // clang-format off
      {"A", "C", true},  // two steps, then a process ink
      {"B", "C", true},
      {"X", "X", false},  // a loop stops after eight steps
      {"S", "S", false},
      {"Q", "Q", false},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(resolve_ink_alias(inks, c.ink), std::pair(c.want, c.process)) << c.ink;
  inks.allToProcess = true;
  EXPECT_TRUE(resolve_ink_alias(inks, "Q").second);
}

TEST(StyleOps, HyphenationExceptionMap) {
  const auto map = hyphenation_exception_map({"  Hy~phen~~a~tion ", "~ab~c", "Éclat", "hy~phenation"});
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("hyphenation"), (std::vector<std::size_t>{2}));  // the later entry replaced the first
  EXPECT_EQ(map.at("abc"), (std::vector<std::size_t>{2}));          // a leading "~" marks nothing
  EXPECT_EQ(map.at("éclat"), (std::vector<std::size_t>{}));
  EXPECT_EQ(hyphenation_exception_map({"Hy~phen~~a~tion"}).at("hyphenation"),
            (std::vector<std::size_t>{2, 6, 7}));
}

}  // namespace
}  // namespace pm
