// The report file: title box, node table, optional line tables with their
// legend, summary box, closing date line and tearline, in code page 437 with
// CR LF line ends. The posting copies it and cuts sections out of it by their
// heading and closing lines, so every fixed line is kept to the character.
#pragma once

#include <string>
#include <vector>

#include "analysis/statistics.h"

namespace zelto {

struct Run;

// Sorts the node rows by name in unsigned byte order (names are unique).
void SortNodeRows(StatTable& nodeStati);

// Deletes the previous report file, then renames the report file to it;
// failures of either step are ignored.
void RotateReportFiles(const Run& run);

// The lines of the report for the run's statistics (node rows already
// sorted), without line ends; the last one is the tearline.
std::vector<std::string> ReportLines(const Run& run);

// The lines joined by CR LF, with no line end after the last.
std::string JoinReportLines(const std::vector<std::string>& lines);

// Sorts the node rows, rotates the previous report aside and, when at least
// one session was found, writes the new report file. A report that cannot be
// written completely is shown, logged and left out: no partial file remains.
void WriteReport(Run& run);

}  // namespace zelto
