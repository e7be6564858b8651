#include "delivery/body_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

bool FilterReportLine(BodyFilter& filter, std::string_view line, std::string_view sectionOptions) {
  // The binkd section goes on below its box with a line for each node with
  // failures (never an empty one), up to the empty lines that follow every
  // section.
  if (filter.belowBinkdBox && line.empty()) {
    filter.belowBinkdBox = false;
    filter.copying = true;
  }
  for (const SectionLines& section : kSectionLines) {
    if (!section.IsHeading(line)) continue;
    if (sectionOptions.find(section.option) != std::string_view::npos) filter.copying = false;
    filter.section = section.section;
  }
  const bool copy = filter.copying;
  // A section ends with its closing line, dropped or not; the line after it
  // is copied again. Inside the in/out section that is the legend's end, not
  // the table's own foot.
  if (filter.section != ReportSection::kNone && LinesOf(filter.section).Closes(line)) {
    if (filter.section == ReportSection::kBinkd) {
      filter.belowBinkdBox = true;
    } else {
      filter.copying = true;
    }
  }
  return copy;
}

std::string ReportBody(std::string_view report, std::string_view sectionOptions) {
  BodyFilter filter;
  std::string body;
  while (!report.empty()) {
    // A piece as a 1024-byte line buffer reads it.
    const std::size_t end = report.substr(0, kLinePieceLength).find('\n');
    const std::size_t length = end == std::string_view::npos
                                   ? std::min(report.size(), std::size_t{kLinePieceLength})
                                   : end + 1;
    std::string line(report.substr(0, length));
    report.remove_prefix(length);
    line.resize(std::strlen(line.c_str()));  // the text ends at its first NUL
    TrimRight(line);
    if (!FilterReportLine(filter, line, sectionOptions)) continue;
    body += line;
    body += '\r';
  }
  return body;
}

}  // namespace zelto
