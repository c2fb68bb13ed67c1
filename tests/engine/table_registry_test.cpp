// The table family as registered: every row in order with its exact texts,
// availability and flags, and the family's place in the whole registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/availability.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/table/table_commands.h"
#include "engine/registry.h"

namespace pm {
namespace {

struct Row {
  const char* id;
  const char* title;
  const char* menu;  // joined by " > "
  const char* shortcut;
  const char* help;
  const char* available;
  const char* flags;  // edit, state or query
};

const Row kTableRegistryGolden[] = {
    {"style.cell.create", R"~(New Cell Style…)~", R"~()~", "",
     R"~({name, fromSelection?: bool (the target cell's look), fill?, tint?, insets?: n|[t,l,b,r], vj?: top|center|bottom|justify, stroke?: {weight, color, tint?}, paragraphStyle?} → {name})~",
     "require_document", "edit"},
    {"style.cell.apply", R"~(Apply Cell Style)~", R"~()~", "",
     R"~({name, story?, table?} — the target cells (the whole table when the cursor is in it))~",
     "require_table", "edit"},
    {"style.cell.edit", R"~(Cell Style Options…)~", R"~()~", "",
     R"~({name, …same as style.cell.create} — cells using the style follow)~", "require_document", "edit"},
    {"style.table.create", R"~(New Table Style…)~", R"~()~", "",
     R"~({name, header?, body?, footer?, leftColumn?, rightColumn?: cell style names, border?: {weight, color}, altRows?: {first, firstColor, next, nextColor}, spaceBefore?, spaceAfter?} → {name})~",
     "require_document", "edit"},
    {"style.table.apply", R"~(Apply Table Style)~", R"~()~", "", R"~({name, story?, table?})~",
     "require_table", "edit"},
    {"style.table.edit", R"~(Table Style Options…)~", R"~()~", "",
     R"~({name, …same as style.table.create} — tables using the style follow)~", "require_document", "edit"},
    {"table.insert", R"~(Create Table)~", R"~()~", "Cmd+Alt+Shift+T",
     R"~({rows?: body rows (4), cols? (4), headerRows? (0), footerRows? (0), width?} — at the text insertion point)~",
     "require_text_caret", "edit"},
    {"table.convertFromText", R"~(Convert Text to Table)~", R"~(Table)~", "",
     R"~({columnSeparator?: tab|comma} — selected paragraphs become rows)~", "require_text_caret", "edit"},
    {"table.convertToText", R"~(Convert Table to Text)~", R"~(Table)~", "",
     R"~({} — cells separated by tabs, rows by paragraphs)~", "require_table", "edit"},
    {"table.insertRow", R"~(Insert Row)~", R"~()~", "", R"~({where?: above|below, count? (1)})~",
     "require_table", "edit"},
    {"table.insertRowAbove", R"~(Insert Row Above)~", R"~(Table > Insert)~", "", R"~({count?})~",
     "require_table", "edit"},
    {"table.insertRowBelow", R"~(Insert Row Below)~", R"~(Table > Insert)~", "", R"~({count?})~",
     "require_table", "edit"},
    {"table.insertColumn", R"~(Insert Column)~", R"~()~", "", R"~({where?: left|right, count? (1), width?})~",
     "require_table", "edit"},
    {"table.insertColumnLeft", R"~(Insert Column Left)~", R"~(Table > Insert)~", "", R"~({count?})~",
     "require_table", "edit"},
    {"table.insertColumnRight", R"~(Insert Column Right)~", R"~(Table > Insert)~", "", R"~({count?})~",
     "require_table", "edit"},
    {"table.deleteRow", R"~(Delete Row)~", R"~(Table > Delete)~", "",
     R"~({} — the rows of the target cells)~", "require_table", "edit"},
    {"table.deleteColumn", R"~(Delete Column)~", R"~(Table > Delete)~", "",
     R"~({} — the columns of the target cells)~", "require_table", "edit"},
    {"table.delete", R"~(Delete Table)~", R"~(Table > Delete)~", "", R"~({})~", "require_table", "edit"},
    {"table.merge", R"~(Merge Cells)~", R"~(Table)~", "", R"~({} — merge the target cell range)~",
     "require_table", "edit"},
    {"table.dropCells", R"~(Drag Rows or Columns)~", R"~()~", "",
     R"~({frame, from: [x, y], to: [x, y]} — selected whole rows (or columns) dragged from `from` move to the row (column) at `to`; otherwise a text drag)~",
     "require_document", "edit"},
    {"table.placeGraphic", R"~(Convert Cell to Graphic Cell)~", R"~(Table > Convert Cell Type)~", "",
     R"~({path | base64+name, fit?: proportional|fill (default proportional)} — an image in the target cell (its text is kept but hidden))~",
     "require_table", "edit"},
    {"table.textCell", R"~(Convert Cell to Text Cell)~", R"~(Table > Convert Cell Type)~", "",
     R"~({} — drop the target cells' graphics)~", "require_table", "edit"},
    {"table.moveRow", R"~(Move Row)~", R"~()~", "",
     R"~({from?, to} (0-based; from defaults to the target row) — like dragging a row)~", "require_table",
     "edit"},
    {"table.moveColumn", R"~(Move Column)~", R"~()~", "",
     R"~({from?, to} (0-based; from defaults to the target column))~", "require_table", "edit"},
    {"table.sortRows", R"~(Sort)~", R"~(Table)~", "",
     R"~({column?: 0-based (default: the target cell's), descending?: bool} — body rows by that column's text (numbers numerically))~",
     "require_table", "edit"},
    {"table.unmerge", R"~(Unmerge Cells)~", R"~(Table)~", "", R"~({})~", "require_table", "edit"},
    {"table.splitHorizontally", R"~(Split Cell Horizontally)~", R"~(Table)~", "",
     R"~({} — the target cell becomes two, one above the other)~", "require_table", "edit"},
    {"table.splitVertically", R"~(Split Cell Vertically)~", R"~(Table)~", "",
     R"~({} — the target cell becomes two, side by side)~", "require_table", "edit"},
    {"table.setCell", R"~(Cell Options)~", R"~()~", "",
     R"~({fill?: swatch, tint?, insets?: n | [t,l,b,r], vj?: top|center|bottom|justify, text?, stroke?: {weight?, color?, tint?, type?: solid|dashed|dotted, edges?: all|outer|inner|top|left|bottom|right}})~",
     "require_table", "edit"},
    {"table.setRowHeight", R"~(Row Height)~", R"~()~", "", R"~({height, mode?: atLeast|exactly})~",
     "require_table", "edit"},
    {"table.setColumnWidth", R"~(Column Width)~", R"~()~", "", R"~({width})~", "require_table", "edit"},
    {"table.distributeColumns", R"~(Distribute Columns Evenly)~", R"~(Table)~", "", R"~({})~",
     "require_table", "edit"},
    {"table.options", R"~(Table Options)~", R"~()~", "",
     R"~({direction?: leftToRight|rightToLeft, border?: {weight?, color?, tint?, type?}, spaceBefore?, spaceAfter?, headerRows?, footerRows?, repeatHeader?, repeatFooter?, altRows?: {first, firstColor, firstTint, next, nextColor, nextTint, skipFirst, skipLast} | null, altCols?: … | null})~",
     "require_table", "edit"},
    {"table.select", R"~(Select Cells)~", R"~()~", "",
     R"~({story?, table?, rows?: [a,b], cols?: [a,b], what?: cell|row|column|table})~", "require_document",
     "state"},
    {"table.selectTable", R"~(Select Table)~", R"~(Table > Select)~", "", R"~({})~", "require_table",
     "state"},
    {"table.selectRow", R"~(Select Row)~", R"~(Table > Select)~", "", R"~({})~", "require_table", "state"},
    {"table.selectColumn", R"~(Select Column)~", R"~(Table > Select)~", "", R"~({})~", "require_table",
     "state"},
    {"table.nextCell", R"~(Next Cell)~", R"~()~", "", R"~({})~", "require_table_cell", "state"},
    {"table.prevCell", R"~(Previous Cell)~", R"~()~", "", R"~({})~", "require_table_cell", "state"},
    {"table.get", R"~(Get Table)~", R"~()~", "",
     R"~({story?, table?} → rows, columns, cells (text, spans, fill), options)~", "require_document",
     "query"},
};

std::string availability_name(Availability a) {
  if (a == require_document) return "require_document";
  if (a == require_text_caret) return "require_text_caret";
  if (a == require_table) return "require_table";
  if (a == require_table_cell) return "require_table_cell";
  return "other";
}

TEST(TableRegistry, RowsEqualTheGoldenTable) {
  const std::vector<CommandSpec> rows = register_table_commands();
  ASSERT_EQ(rows.size(), std::size(kTableRegistryGolden));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CommandSpec& spec = rows[i];
    const Row& row = kTableRegistryGolden[i];
    EXPECT_EQ(spec.id, row.id);
    EXPECT_EQ(spec.title, row.title) << row.id;
    std::string menu;
    for (std::string_view part : spec.menu) menu += (menu.empty() ? "" : " > ") + std::string(part);
    EXPECT_EQ(menu, row.menu) << row.id;
    EXPECT_EQ(spec.shortcut.value_or(""), row.shortcut) << row.id;
    EXPECT_EQ(spec.help, row.help) << row.id;
    EXPECT_EQ(availability_name(spec.available), row.available) << row.id;
    const std::string flags = spec.edits_document ? "edit" : spec.changes_state ? "state" : "query";
    EXPECT_EQ(flags, row.flags) << row.id;
    EXPECT_NE(spec.run, nullptr) << row.id;
  }
}

TEST(TableRegistry, FamilyIsOneBlockInTheRegistry) {
  std::vector<std::string_view> ids;
  for (const CommandSpec& spec : command_registry()) ids.push_back(spec.id);
  const auto first = std::find(ids.begin(), ids.end(), "style.cell.create");
  ASSERT_GT(ids.end() - first, static_cast<std::ptrdiff_t>(std::size(kTableRegistryGolden)));
  for (std::size_t i = 0; i < std::size(kTableRegistryGolden); ++i)
    EXPECT_EQ(first[static_cast<std::ptrdiff_t>(i)], kTableRegistryGolden[i].id);
  // The style family's rows come just before, the layout family's after.
  EXPECT_NE(first, ids.begin());
  EXPECT_FALSE(first[static_cast<std::ptrdiff_t>(std::size(kTableRegistryGolden))].starts_with("table."));
}

}  // namespace
}  // namespace pm
