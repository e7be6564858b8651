// The German text form of the report: title box, node table, optional line
// tables with their legend, optional binkd box, summary box, closing date
// line and tearline, in code page 437. The posting copies it and cuts
// sections out of it by their heading and closing lines (report/layout.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/model.h"

namespace zelto {

// The lines of the report, without line ends; the last one is the tearline.
std::vector<std::string> GermanReportLines(const ReportModel& model);

// Pieces a period report shares with the day's: the title box naming the
// number of lines, with the empty line below it; the binkd box of the
// model; the summary box.
void AddTitleBox(std::vector<std::string>& lines, std::int64_t lineCount);
void AddBinkdBox(std::vector<std::string>& lines, const ReportModel& model);
void AddSummaryBox(std::vector<std::string>& lines, const SummaryFigures& summary);

}  // namespace zelto
