// The text form of the report, in German or English: title box, node table, optional line
// tables with their legend, optional binkd box, summary box, closing date
// line and tearline, in code page 437. The posting copies it and cuts
// sections out of it by their heading and closing lines (report/layout.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/model.h"
#include "report/texts.h"

namespace zelto {

// The lines of the report in the model's language, without line ends; the
// last one is the tearline.
std::vector<std::string> ReportTextLines(const ReportModel& model);

// Pieces a period report shares with the day's: the title box naming the
// number of lines, with the empty line below it; the binkd box of the
// model; the link table of the model; the summary box of the model (each in
// the model's language).
void AddTitleBox(std::vector<std::string>& lines, std::int64_t lineCount);
void AddBinkdBox(std::vector<std::string>& lines, const ReportModel& model);
void AddLinkTable(std::vector<std::string>& lines, const ReportModel& model);
void AddSummaryBox(std::vector<std::string>& lines, const ReportModel& model);

// One row of the link table: address, state, then for a link in trouble its
// days quiet ("5+" when it never had a good session in the history), failed
// calls and sessions since the last good one, and the main reason with
// binkd's text for the latest failure (bytes below 32 as "?"); for a good
// link the day and time of its last good session. At most 79 columns: the
// reason is cut short.
std::string LinkRowText(const LinkStatus& status, Language language);

// "letzte gute Session 17.12.26 23:14" ("last good session 2026-12-17
// 23:14"), or that the history holds no good session of the link.
std::string LastGoodText(const LinkStatus& status, Language language);

}  // namespace zelto
