// The report stage: the node rows sorted, the report built as a model and
// written in its German text form (report/render_text.h) with CR LF line
// ends, the previous report kept beside it. The posting copies the file and
// cuts sections out of it by their heading and closing lines
// (report/layout.h).
#pragma once

#include <string>
#include <vector>

#include "analysis/links.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/status.h"

namespace zelto {

// Sorts the node rows by name in unsigned byte order (names are unique).
void SortNodeRows(StatTable& nodeTable);

// Renames the report file to the previous report file (replacing it), or,
// when there is no report file, removes the previous one; a failed rename
// changes nothing.
Status RotateReportFiles(const std::string& reportFileName,
                         const std::string& previousReportFileName);

// The German text lines of the report for the statistics (node rows already
// sorted), with the period line under the title and the closing line before
// the tearline; without line ends, the last one is the tearline. links: the
// link watch of the day, for the link section.
std::vector<std::string> ReportLines(const Settings& settings, const Statistics& statistics,
                                     const std::string& periodLine, const std::string& closingLine,
                                     const LinkWatch* links = nullptr);

// The lines joined by CR LF, with no line end after the last.
std::string JoinReportLines(const std::vector<std::string>& lines);

// The steps of putting a new report in place.
enum class ReportStep { kWrite, kRotate, kPublish };

// Where putting a new report in place stopped (step), and why (status);
// status is done when every step was.
struct ReportPlacement {
  ReportStep step = ReportStep::kPublish;
  Status status;
};

// Writes the new report as a pending file beside the report, complete on the
// disk, then moves the report aside as the previous one and puts the new one
// in its place. A failure at any step leaves the report and the previous
// report as they were, and no temporary file.
ReportPlacement PutReportInPlace(const std::string& reportFileName,
                                 const std::string& previousReportFileName,
                                 const std::string& bytes);

}  // namespace zelto
