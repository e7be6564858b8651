#include "delivery/body_filter.h"

#include <string>

#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// Heading substrings of the four sections, in option-digit order. The in/out
// heading really is spelled "Statisktik", so the line heading is no part of it.
constexpr std::string_view kHeadings[4] = {
    "  Node-Statistik", "  Line-Statistik", "  Line-Statisktik ein", "  Zusammenfassung"};
constexpr ReportSection kSections[4] = {
    ReportSection::kNode, ReportSection::kLine, ReportSection::kInOut, ReportSection::kSummary};

// The bottom-left corner of a table foot or box: "└───" in code page 437.
constexpr std::string_view kTableBottom = "\xC0\xC4\xC4\xC4";
// The last legend line below the in/out table, whose own foot does not end it.
constexpr std::string_view kLegendEnd = "X = (i/o) M";

}  // namespace

bool FilterReportLine(BodyFilter& filter, std::string_view line, std::string_view sectionOptions) {
  for (int i = 0; i < 4; ++i) {
    if (Contains(sectionOptions, std::string(1, static_cast<char>('1' + i))) && Contains(line, kHeadings[i])) {
      filter.copying = false;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (Contains(line, kHeadings[i])) filter.section = kSections[i];
  }
  const bool copy = filter.copying;
  // A section ends with its closing line, dropped or not; the line after it
  // is copied again.
  if (filter.section == ReportSection::kInOut) {
    if (Contains(line, kLegendEnd)) filter.copying = true;
  } else if (filter.section != ReportSection::kNone && Contains(line, kTableBottom)) {
    filter.copying = true;
  }
  return copy;
}

bool CopyReportBody(std::FILE* report, std::FILE* message, std::string_view sectionOptions) {
  BodyFilter filter;
  std::string line;
  while (ReadLinePiece(report, line)) {
    TrimRight(line);
    if (!FilterReportLine(filter, line, sectionOptions)) continue;
    line += '\r';
    if (std::fwrite(line.data(), 1, line.size(), message) != line.size()) return false;
  }
  return !std::ferror(report) && !std::ferror(message);
}

}  // namespace zelto
