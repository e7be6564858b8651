#include "delivery/body_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The fixed lines that bound the sections, whole and trimmed on the right as
// the copy sees them: a node name may hold any of their pieces (code page 437
// box characters are ordinary bytes of a name), never a whole one. The in/out
// heading really is spelled "Statisktik".
constexpr std::string_view kHeadings[5] = {
    "                                Node-Statistik",
    "                                 Line-Statistik",
    "                    Line-Statisktik ein- und ausgehende Rufe",
    "                                 Zusammenfassung",
    "                                Binkd-Statistik"};
constexpr ReportSection kSections[5] = {ReportSection::kNode, ReportSection::kLine,
                                        ReportSection::kInOut, ReportSection::kSummary,
                                        ReportSection::kBinkd};

// The foot of a statistics table: "└───┴───┴ ... ───┘" below the grid.
const std::string& TableFoot() {
  static const std::string foot = [] {
    std::string f(15, ' ');
    f += '\xC0';
    for (int i = 0; i < 11; ++i) f += "\xC4\xC4\xC4\xC1";
    f += "\xC4\xC4\xC4\xD9";
    return f;
  }();
  return foot;
}

// The foot of the summary box: "└" 27 "─" "┴" 25 "─" "┴" 23 "─" "┘".
const std::string& SummaryFoot() {
  static const std::string foot = "\xC0" + std::string(27, '\xC4') + "\xC1" +
                                  std::string(25, '\xC4') + "\xC1" + std::string(23, '\xC4') +
                                  "\xD9";
  return foot;
}

// The foot of the binkd box: its seven columns joined by "┴".
const std::string& BinkdFoot() {
  static const std::string foot = [] {
    std::string f = "\xC0";
    const int widths[] = {17, 9, 9, 8, 9, 12, 7};
    for (int i = 0; i < 7; ++i) {
      if (i > 0) f += '\xC1';
      f += std::string(static_cast<std::size_t>(widths[i]), '\xC4');
    }
    return f + "\xD9";
  }();
  return foot;
}

// The last legend line below the in/out table, whose own foot does not end it.
constexpr std::string_view kLegendEnd =
    "               X = (i/o) Mehr als drei ein- und ausgehende Rufe";

}  // namespace

bool FilterReportLine(BodyFilter& filter, std::string_view line, std::string_view sectionOptions) {
  for (int i = 0; i < 5; ++i) {
    if (Contains(sectionOptions, std::string(1, static_cast<char>('1' + i))) &&
        line == kHeadings[i]) {
      filter.copying = false;
    }
  }
  for (int i = 0; i < 5; ++i) {
    if (line == kHeadings[i]) filter.section = kSections[i];
  }
  const bool copy = filter.copying;
  // A section ends with its closing line, dropped or not; the line after it
  // is copied again.
  if (filter.section == ReportSection::kInOut) {
    if (line == kLegendEnd) filter.copying = true;
  } else if (filter.section == ReportSection::kSummary ? line == SummaryFoot()
             : filter.section == ReportSection::kBinkd
                 ? line == BinkdFoot()
                 : filter.section != ReportSection::kNone && line == TableFoot()) {
    filter.copying = true;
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
