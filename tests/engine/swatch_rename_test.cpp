// Listing an unnamed colour under a new name carries every use of the old
// name along, wherever in the document it is.

#include "engine/cmd/style/swatch_rename.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "engine/cmd/style/color_rows.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

constexpr std::string_view kOld = "R=255 G=0 B=0";

std::span<const CommandSpec> rename_rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

// A story of two paragraphs whose runs, overrides and rules name the colour.
Story coloured_story(std::string text) {
  Story s;
  s.text = std::move(text);
  s.paras.resize(1 + static_cast<std::size_t>(std::count(s.text.begin(), s.text.end(), '\n')));
  s.chars.push_back(CharRun{s.text.size(), CharFormat{}});
  s.chars.mut().back().format.over.fill = std::string(kOld);
  return s;
}

struct Fixture {
  Document doc;
  Id frame = 0, story = 0, other_story = 0, rect = 0;
};

Fixture fixture() {
  test::TextDoc t = test::text_document("Red words\nmore");
  Fixture f{std::move(t.doc), t.frame, t.story, 0, t.empty_frame};
  Document& doc = f.doc;
  doc.swatches.push_back(
      Swatch{std::string(kOld), SwatchColor{Rgb{1, 0, 0}, ColorType::Spot}, false, false, true});
  doc.swatches.push_back(Swatch{"Pink", SwatchTint{std::string(kOld), 0.3f}, false, true, false});
  doc.colorGroups.push_back(ColorGroup{"Warm", {std::string(kOld)}});
  doc.inks.toProcess = {std::string(kOld)};
  doc.inks.aliases = {{std::string(kOld), "[Black]"}};
  doc.footnoteOptions.rule.color = std::string(kOld);

  Item& rect = *item_by_id_mut(doc, f.rect);
  rect.fill.swatch = std::string(kOld);
  rect.stroke.gapSwatch = std::string(kOld);
  rect.effects.dropShadow.color = std::string(kOld);

  Story& story = make_mut(doc.stories.at(f.story));
  story.chars.mut().front().format.over.fill = std::string(kOld);
  story.chars.mut().front().format.over.underlineColor = std::string(kOld);
  story.paras.mut().front().para.shadingColor = std::string(kOld);
  story.paras.mut().front().para.ruleAbove = Rule{};
  story.paras.mut().front().para.ruleAbove->color = std::string(kOld);
  story.paras.mut().back().chars.stroke = std::string(kOld);
  Table table;
  table.id = 77;
  table.rows.resize(1);
  table.columns.resize(2);
  table.cells.resize(2);
  table.cells.mut()[0].fill = std::string(kOld);
  table.cells.mut()[1].strokes[2].color = std::string(kOld);
  table.cells.mut()[1].text = coloured_story("cell");
  table.options.altRows = AltFills{};
  table.options.altRows->nextColor = std::string(kOld);
  story.tables.emplace(table.id, share(std::move(table)));
  story.notes.push_back(share(Footnote{5, coloured_story("note")}));
  Item anchored = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({0, 0, 5, 5}));
  anchored.stroke.swatch = std::string(kOld);
  story.objects.push_back(share(AnchoredObject{std::move(anchored), AnchorPosition{}}));

  // A story that does not use the colour.
  Story plain;
  plain.id = issue_id(doc);
  plain.text = "plain";
  plain.paras.resize(1);
  plain.chars.push_back(CharRun{5, CharFormat{}});
  f.other_story = plain.id;
  doc.stories.emplace(plain.id, share(std::move(plain)));

  Styles& styles = styles_mut(doc);
  ParagraphStyle heads;
  heads.name = "Heads";
  heads.chars.fill = std::string(kOld);
  heads.para.borderColor = std::string(kOld);
  styles.paragraph.push_back(heads);
  CharacterStyle em;
  em.name = "Em";
  em.chars.strikethroughColor = std::string(kOld);
  styles.character.push_back(em);
  ObjectStyle box;
  box.name = "Box";
  box.fill = fill_with_swatch(std::string(kOld));
  styles.object.push_back(box);
  CellStyle cell;
  cell.name = "Cell";
  cell.fill = std::string(kOld);
  styles.cell.push_back(cell);
  return f;
}

TEST(SwatchRename, NewNameReachesEveryUse) {
  Fixture f = fixture();
  Engine e = test::engine_with(rename_rows(), f.doc);
  const Shared<Story> before = e.active_slot()->document->stories.at(f.story);
  const Shared<Story> other = e.active_slot()->document->stories.at(f.other_story);

  ASSERT_EQ(run(e, "swatch.addToSwatches", R"({"swatch": "R=255 G=0 B=0", "name": "Brick"})"),
            R"({"name":"Brick"})");
  const Document& doc = *e.active_slot()->document;
  const std::string b = "Brick";

  EXPECT_EQ(std::get<SwatchTint>(doc.swatches[doc.swatches.size() - 1].value).base, b);
  EXPECT_EQ(doc.colorGroups[0].swatches[0], b);
  EXPECT_EQ(doc.inks.toProcess[0], b);
  EXPECT_EQ(doc.inks.aliases[0].first, b);
  EXPECT_EQ(doc.footnoteOptions.rule.color, b);

  const Item& rect = *item_by_id(doc, f.rect);
  EXPECT_EQ(rect.fill.swatch, b);
  EXPECT_EQ(rect.stroke.gapSwatch, b);
  EXPECT_EQ(rect.effects.dropShadow.color, b);

  const Story& s = *doc.stories.at(f.story);
  EXPECT_EQ(s.chars.front().format.over.fill, b);
  EXPECT_EQ(s.chars.front().format.over.underlineColor, b);
  EXPECT_EQ(s.paras.front().para.shadingColor, b);
  EXPECT_EQ(s.paras.front().para.ruleAbove->color, b);
  EXPECT_EQ(s.paras.back().chars.stroke, b);
  const Table& t = *s.tables.at(77);
  EXPECT_EQ(t.cells[0].fill, b);
  EXPECT_EQ(t.cells[1].strokes[2].color, b);
  EXPECT_EQ(t.cells[1].text.chars.front().format.over.fill, b);
  EXPECT_EQ(t.options.altRows->nextColor, b);
  EXPECT_EQ(s.notes.front()->text.chars.front().format.over.fill, b);
  EXPECT_EQ(s.objects.front()->item.stroke.swatch, b);
  // Linked copies and caches learn of the change; untouched text stays shared.
  EXPECT_GT(s.rev, before->rev);
  EXPECT_TRUE(same(doc.stories.at(f.other_story), other));
  EXPECT_EQ(before->chars.front().format.over.fill, std::string(kOld));  // the undo snapshot is intact

  const Styles& st = *doc.styles;
  EXPECT_EQ(st.paragraph.back().chars.fill, b);
  EXPECT_EQ(st.paragraph.back().para.borderColor, b);
  EXPECT_EQ(st.character.back().chars.strikethroughColor, b);
  EXPECT_EQ(st.object.back().fill->swatch, b);
  EXPECT_EQ(st.cell.back().fill, b);

  // Nothing anywhere still names the old swatch.
  EXPECT_EQ(json::to_compact(json::to_value(doc)).find(kOld), std::string::npos);
}

TEST(SwatchRename, UnrelatedPartsAreNotCopied) {
  Fixture f = fixture();
  Document doc = f.doc;
  const Shared<Styles> styles = doc.styles;
  const Shared<Spread> parent = doc.parents.empty() ? nullptr : doc.parents.front();
  rename_swatch_everywhere(doc, "No Such Swatch", "Other");
  EXPECT_TRUE(same(doc.styles, styles));
  EXPECT_EQ(doc, f.doc);
  if (parent) {
    EXPECT_TRUE(same(doc.parents.front(), parent));
  }
}

}  // namespace
}  // namespace pm
