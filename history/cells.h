// The half-hour cells of a stored node or line row, packed into the row's
// `cells` column: a JSON array with one [cell, in, out] for every cell that
// had sessions, in cell order, e.g. [[18,1,1],[19,1,0],[47,0,1]] (cell 0 is
// the grid's 0:00 cell, 47 its 23:30 one; in: calls the remote placed, out:
// calls this node placed). A busy hub's day holds tens of thousands of such
// rows: one column read with its row costs a fraction of a table with a row
// per cell, and SQL readers still get at every cell with json_each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"

namespace zelto {

// The packed text of a row's cells (in cell order, as a StatRow keeps them).
std::string PackCells(const std::vector<CellCount>& cells);

// The cells of a packed text, in cell order; a cell given twice is summed,
// counts too large saturate. False when the text is not such an array or
// names a cell outside 0-47: a damaged store.
bool UnpackCells(std::string_view text, std::vector<CellCount>& cells);

// The packed cells of a row of a store of schema 1 or 2, which kept each
// cell in a `cell` table of its own: an SQL expression over the `row` table
// that gives the same text as the `cells` column does now, so that a reader
// that may not bring such a store up to date (a read-only one) reads it
// alike, and so that the update itself packs them.
inline constexpr const char* kCellsOfCellTable =
    "'[' || coalesce((SELECT group_concat('[' || cell.cell || ',' || cell.sessions_in || ','"
    " || cell.sessions_out || ']', ',') FROM cell WHERE cell.date = row.date"
    " AND cell.kind = row.kind AND cell.ord = row.ord AND cell.cell BETWEEN 0 AND 47), '')"
    " || ']'";

// The SQL that gives a row's packed cells in a store of that schema.
inline const char* CellsColumn(int schema) { return schema >= 3 ? "row.cells" : kCellsOfCellTable; }

}  // namespace zelto
