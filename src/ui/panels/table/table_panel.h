#pragma once
// The Table panel: the table holding the insertion point or the selected
// cells, read each frame from "table.get", with its moves, styles, cell
// justification, merges, inserts and deletes, fills and header rows.

#include <cstdint>

namespace pm {

struct UiApp;

// A typed header or footer row count: whole, never negative.
std::uint64_t table_row_count_value(double v);

void show_table_panel(UiApp& app);

}  // namespace pm
