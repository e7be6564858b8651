// The report file: title box, node table, optional line tables with their
// legend, summary box, closing date line and tearline, in code page 437 with
// CR LF line ends. The posting copies it and cuts sections out of it by their
// heading and closing lines, so every fixed line is kept to the character.
#pragma once

#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "frame/settings.h"

namespace zelto {

// Sorts the node rows by name in unsigned byte order (names are unique).
void SortNodeRows(StatTable& nodeStati);

// Deletes the previous report file, then renames the report file to it;
// failures of either step are ignored.
void RotateReportFiles(const std::string& reportFileName, const std::string& previousReportFileName);

// The lines of the report for the statistics (node rows already sorted),
// with the period line under the title and the closing line before the
// tearline; without line ends, the last one is the tearline.
std::vector<std::string> ReportLines(const Settings& settings, const Statistics& statistics,
                                     const std::string& periodLine, const std::string& closingLine);

// The lines joined by CR LF, with no line end after the last.
std::string JoinReportLines(const std::vector<std::string>& lines);

}  // namespace zelto
