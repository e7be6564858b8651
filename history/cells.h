// The half-hour cells of a stored node or line row, packed into the row's
// `cells` column: a JSON array with one [cell, in, out] for every cell that
// had sessions, in cell order, e.g. [[18,1,1],[19,1,0],[47,0,1]] (cell 0 is
// the grid's 0:00 cell, 47 its 23:30 one; in: calls the remote placed, out:
// calls this node placed). A busy hub's day holds tens of thousands of such
// rows: one column read with its row costs a fraction of a table with a row
// per cell, and SQL readers still get at every cell with json_each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"

namespace zelto {

// The packed text of a row's cells (in cell order, as a StatRow keeps them).
std::string PackCells(const std::vector<CellCount>& cells);

// Appends the packed text of a row's cells.
void AppendCells(std::string& text, const std::vector<CellCount>& cells);

// The cells of a packed text, in cell order; a cell given twice is summed,
// counts too large saturate. False when the text is not such an array or
// names a cell outside 0-47: a damaged store.
bool UnpackCells(std::string_view text, std::vector<CellCount>& cells);

// The node rows of a day, packed into the one row of the day in the `nodes`
// table: a JSON array with one [name, sessions, in, out, received, sent,
// cells] for each node row, in the node table's order, e.g.
// [["2:240/1234     ",3,2,1,52000,1200,[[18,1,1],[19,1,0]]]]; the name as
// booked (padded to 15 characters; quote, backslash and control characters
// escaped as JSON escapes them, any other byte as it is), in and out the
// sessions each way, the cells as above. A hub of 100,000 nodes records its
// day in one row, and a month of it is read back as 31 texts rather than
// millions of rows; SQL readers take them apart with json_each (the view
// `row` does).
struct PackedRow {
  std::string name;
  std::int64_t sessions = 0, sessionsIn = 0, sessionsOut = 0, received = 0, sent = 0;
  std::vector<CellCount> cells;
};

// Appends a row to the packed text of a day's node rows, which begins with
// "[" and gets its closing "]" when the last row is in; the figures are
// sessions, in, out, received and sent, the cells the row's cells or their
// packed text as a store holds it.
void AppendPackedRow(std::string& text, std::string_view name, const std::int64_t (&figures)[5],
                     const std::vector<CellCount>& cells);
void AppendPackedRow(std::string& text, std::string_view name, const std::int64_t (&figures)[5],
                     std::string_view cells);

// Reads the rows of a packed text one after the other.
struct PackedRows {
  const char* at;
  const char* end;
  bool cells = true;  // false: the cells are passed over, not read
  bool begun = false;
  bool damaged = false;  // the text is no such array: a damaged store
};

PackedRows ReadPackedRows(std::string_view text, bool cells = true);

// The next row into `row`; false at the end of the text, or when it is
// damaged (then rows.damaged).
bool NextPackedRow(PackedRows& rows, PackedRow& row);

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

// The table of a store of that schema that holds the line rows (and before
// schema 4 the node rows too), as `row` to the SQL of CellsColumn.
inline const char* RowTable(int schema) { return schema >= 4 ? "lines AS row" : "row"; }

// The SQL that gives a row's packed cells in a store of that schema.
inline const char* CellsColumn(int schema) { return schema >= 3 ? "row.cells" : kCellsOfCellTable; }

}  // namespace zelto
