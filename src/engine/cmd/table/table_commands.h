#pragma once
// The table commands: creating, converting and deleting tables, their rows,
// columns and cells, selection and navigation in tables, the table
// description, and table and cell styles.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_style_cell_create(Engine& engine, json::Value args);
CommandResult handle_style_cell_apply(Engine& engine, json::Value args);
CommandResult handle_style_cell_edit(Engine& engine, json::Value args);
CommandResult handle_style_table_create(Engine& engine, json::Value args);
CommandResult handle_style_table_apply(Engine& engine, json::Value args);
CommandResult handle_style_table_edit(Engine& engine, json::Value args);
CommandResult handle_table_insert(Engine& engine, json::Value args);
CommandResult handle_table_convert_from_text(Engine& engine, json::Value args);
CommandResult handle_table_convert_to_text(Engine& engine, json::Value args);
CommandResult handle_table_insert_row(Engine& engine, json::Value args);
CommandResult handle_table_insert_row_above(Engine& engine, json::Value args);
CommandResult handle_table_insert_row_below(Engine& engine, json::Value args);
CommandResult handle_table_insert_column(Engine& engine, json::Value args);
CommandResult handle_table_insert_column_left(Engine& engine, json::Value args);
CommandResult handle_table_insert_column_right(Engine& engine, json::Value args);
CommandResult handle_table_delete_row(Engine& engine, json::Value args);
CommandResult handle_table_delete_column(Engine& engine, json::Value args);
CommandResult handle_table_delete(Engine& engine, json::Value args);
CommandResult handle_table_merge(Engine& engine, json::Value args);
CommandResult handle_table_drop_cells(Engine& engine, json::Value args);
CommandResult handle_table_place_graphic(Engine& engine, json::Value args);
CommandResult handle_table_text_cell(Engine& engine, json::Value args);
CommandResult handle_table_move_row(Engine& engine, json::Value args);
CommandResult handle_table_move_column(Engine& engine, json::Value args);
CommandResult handle_table_sort_rows(Engine& engine, json::Value args);
CommandResult handle_table_unmerge(Engine& engine, json::Value args);
CommandResult handle_table_split_horizontally(Engine& engine, json::Value args);
CommandResult handle_table_split_vertically(Engine& engine, json::Value args);
CommandResult handle_table_set_cell(Engine& engine, json::Value args);
CommandResult handle_table_set_row_height(Engine& engine, json::Value args);
CommandResult handle_table_set_column_width(Engine& engine, json::Value args);
CommandResult handle_table_distribute_columns(Engine& engine, json::Value args);
CommandResult handle_table_options(Engine& engine, json::Value args);
CommandResult handle_table_select(Engine& engine, json::Value args);
CommandResult handle_table_select_table(Engine& engine, json::Value args);
CommandResult handle_table_select_row(Engine& engine, json::Value args);
CommandResult handle_table_select_column(Engine& engine, json::Value args);
CommandResult handle_table_next_cell(Engine& engine, json::Value args);
CommandResult handle_table_prev_cell(Engine& engine, json::Value args);
CommandResult handle_table_get(Engine& engine, json::Value args);

// The family's 40 entries, in registry order.
std::vector<CommandSpec> register_table_commands();

}  // namespace pm
