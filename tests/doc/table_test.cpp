#include <gtest/gtest.h>

#include "doc/story.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::read_message;
using test::read_ok;

Story cell_story(std::string text) {
  Story s;
  ParaFormat p;
  s.paras.push_back(p);
  CharRun r;
  r.len = text.size();
  s.chars.push_back(r);
  s.text = std::move(text);
  return s;
}

// 2 × 2: the first cell spans both rows, so the cell below it is covered.
Table merged_table() {
  Table t;
  t.id = 4;
  t.rows = {Row{}, Row{20, RowHeightMode::Exactly, RowKind::Footer}};
  t.columns = {Column{100}, Column{50.5}};
  t.cells.resize(4);
  t.cells.mut()[0].rowSpan = 2;
  t.cells.mut()[0].text = cell_story("merged\ntwo lines");
  t.cells.mut()[0].text.paras.push_back(ParaFormat{});
  t.cells.mut()[0].text.chars.mut().back().len = t.cells[0].text.text.size();
  t.cells.mut()[0].vj = VerticalJustification::Center;
  t.cells.mut()[0].graphic = Graphic{};
  t.cells.mut()[1].text = cell_story("right");
  t.cells.mut()[1].insets = {1, 2, 3, 4};
  t.cells.mut()[1].borderOverrides = {true, false, false, true};
  t.cells.mut()[1].style = "Head";
  t.cells.mut()[2].text = cell_story("");
  t.cells.mut()[3].text = cell_story("x");
  t.cells.mut()[3].rotation = 90;
  t.cells.mut()[3].strokes[0] = CellStroke{0.5, "Red", 0.5f, StrokeDotted{}};
  t.options.direction = TextDirection::RightToLeft;
  t.options.repeatFooter = false;
  t.options.altCols = AltFills{2, "Blue", 0.5f, 1, "[Paper]", 1, 1, 0};
  return t;
}

TEST(Table, MergedCellsWithTextRoundTrip) {
  const Table t = merged_table();
  const std::string text = json::to_text(t);
  EXPECT_EQ(read_ok<Table>(text), t);
  EXPECT_EQ(json::to_text(read_ok<Table>(text)), text);
}

TEST(Table, WrittenForm) {
  Cell c;
  c.text = cell_story("");
  EXPECT_EQ(
      compact(c),
      R"({"rowSpan":1,"colSpan":1,"text":{"id":0,"text":"","paras":[{"style":"[Basic Paragraph]"}],)"
      R"("chars":[{"len":0,"style":"[None]"}],"frames":[],"direction":"leftToRight","rev":0},)"
      R"("fill":"[None]","fillTint":1.0,"insets":[4.0,4.0,4.0,4.0],"vj":"top","rotation":0.0,"strokes":[)"
      R"({"weight":1.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}},)"
      R"({"weight":1.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}},)"
      R"({"weight":1.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}},)"
      R"({"weight":1.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}}],)"
      R"("borderOverrides":[false,false,false,false]})");
  EXPECT_EQ(
      compact(TableOptions{}),
      R"({"direction":"leftToRight","border":{"weight":1.0,"color":"[Black]","tint":1.0,)"
      R"("kind":{"kind":"solid"}},"spaceBefore":4.0,"spaceAfter":-4.0,"repeatHeader":true,"repeatFooter":true})");
  EXPECT_EQ(
      compact(AltFills{}),
      R"({"first":1,"firstColor":"[Black]","firstTint":0.2,"next":1,"nextColor":"[None]","nextTint":1.0,)"
      R"("skipFirst":0,"skipLast":0})");
  EXPECT_EQ(compact(Row{}), R"({"height":3.0,"mode":"atLeast","kind":"body"})");
  Table t;
  t.id = 2;
  EXPECT_EQ(compact(t).find("\"style\""), std::string::npos);
}

TEST(Table, DefaultsOfAbsentKeys) {
  const Table t = read_ok<Table>(R"({"id": 1, "rows": [], "columns": [], "cells": []})");
  EXPECT_EQ(t.options, TableOptions{});
  EXPECT_TRUE(t.options.repeatHeader && t.options.repeatFooter);
  EXPECT_EQ(t.options.spaceAfter, -4.0);
  EXPECT_EQ(t.style, "");
  EXPECT_EQ(read_ok<Table>(R"([1, [], [], []])"), t);
  EXPECT_EQ(read_ok<Row>("{}"), Row{});
  EXPECT_EQ(read_ok<Row>("[]"), Row{});
  EXPECT_EQ(read_ok<Row>(R"({"height": 12})").height, 12.0);
  EXPECT_EQ(read_ok<CellStroke>(R"({"weight": 0.5})"), (CellStroke{0.5, "[Black]", 1.0f, StrokeSolid{}}));
  EXPECT_EQ(read_ok<CellStroke>(R"({"kind": {"kind": "dashed", "pattern": [3, 2]}})").kind,
            StrokeType(StrokeDashed{{3, 2}}));
  EXPECT_EQ(read_ok<AltFills>("{}"), AltFills{});
  EXPECT_EQ(read_ok<AltFills>("{}").firstTint, 0.2f);
  EXPECT_EQ(read_ok<TableOptions>(R"(["rightToLeft"])").direction, TextDirection::RightToLeft);
  EXPECT_EQ(read_ok<TableOptions>(R"({"altRows": null})").altRows, std::nullopt);
  EXPECT_EQ(read_ok<TableOptions>(R"({"altRows": {}})").altRows, AltFills{});

  Cell want;
  want.text = cell_story("a");
  const std::string story = json::to_text(want.text);
  EXPECT_EQ(read_ok<Cell>(R"({"text": )" + story + "}"), want);
  EXPECT_EQ(read_ok<Cell>("[1, 1, " + story + "]"), want);
  EXPECT_EQ(read_ok<Cell>(R"({"text": )" + story + R"(, "graphic": null})"), want);
}

TEST(Table, Messages) {
  const std::string story = R"({"id": 0, "text": "", "paras": [], "chars": [], "frames": []})";
  const std::vector<std::pair<std::string, std::string>> table_cases = {
      {R"({"rows": [], "columns": [], "cells": []})", "missing field `id`"},
      {R"({"id": 1, "columns": [], "cells": []})", "missing field `rows`"},
      {R"([1, [], []])", "invalid length 3, expected struct Table with 6 elements"},
      {R"({"id": 1, "rows": [null], "columns": [], "cells": []})", "invalid type: null, expected struct Row"},
      {R"({"id": 1, "rows": [{"kind": "Header"}], "columns": [], "cells": []})",
       "unknown variant `Header`, expected one of `header`, `body`, `footer`"},
      {R"({"id": 1, "rows": [], "columns": [{}], "cells": []})", "missing field `width`"},
      {R"({"id": 1, "rows": [], "columns": [[]], "cells": []})",
       "invalid length 0, expected struct Column with 1 element"},
      {R"({"id": 1, "rows": [], "columns": [[12.5, 1]], "cells": []})",
       "invalid length 2, expected fewer elements in array"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{}]})", "missing field `text`"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [[2, 3]]})",
       "invalid length 2, expected struct Cell with 12 elements"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": ["x"]})",
       "invalid type: string \"x\", expected struct Cell"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story + R"(, "insets": [2, 2, 2]}]})",
       "invalid length 3, expected an array of length 4"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story +
           R"(, "insets": [2, 2, 2, 2, 2]}]})",
       "invalid length 5, expected fewer elements in array"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story + R"(, "insets": 2}]})",
       "invalid type: integer `2`, expected an array of length 4"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story +
           R"(, "borderOverrides": [true, false, false, 1]}]})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story + R"(, "rowSpan": -1}]})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story + R"(, "style": null}]})",
       "invalid type: null, expected a string"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": )" + story +
           R"(, "strokes": [{}, {}, {}, {"kind": "dashed"}]}]})",
       "invalid type: string \"dashed\", expected internally tagged enum StrokeType"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [{"text": {"id": 0}}]})", "missing field `text`"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [], "options": {"repeatHeader": 0}})",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"id": 1, "rows": [], "columns": [], "cells": [], "options": {"altRows": 3}})",
       "invalid type: integer `3`, expected struct AltFills"},
  };
  for (const auto& [text, want] : table_cases) EXPECT_EQ(read_message<Table>(text), want) << text;
}

}  // namespace
}  // namespace pm
