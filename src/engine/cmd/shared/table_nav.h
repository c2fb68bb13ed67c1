#pragma once
// Moving the caret from table cell to cell: the table commands' next and
// previous cell, and a tab typed in a cell.

#include "engine/command.h"

namespace pm {

struct Engine;

// Moves the caret to the next (appending a row after the last cell) or the
// previous cell in grid order; {"col", "row"} of the cell reached, or null
// when nothing moved. Records no undo step: callers that are document edits
// (a typed tab) record their own.
CommandResult move_to_adjacent_cell(Engine& engine, bool forward);

}  // namespace pm
