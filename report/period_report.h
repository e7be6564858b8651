// The text form of a period report, in German or English: a week's, a month's or any
// stretch of days' figures from the history, in the day report's layout.
// Its grids show how many sessions each half hour had over the period, as
// density symbols; a last section compares the period with the one of the
// same length before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/links.h"
#include "analysis/period.h"
#include "frame/calendar.h"
#include "frame/configuration.h"

namespace zelto {

enum class PeriodKind { kWeek, kMonth, kRange };

// What the heading of a period report names: the kind, its days, the ISO
// week (kWeek only) and the local hours of its days.
struct PeriodHeading {
  PeriodKind kind;
  DayRange range;
  IsoWeek week;
  std::int64_t hours;
};

// The text lines of a period report in the configured language, as ReportLines gives a day's:
// without line ends, the last one is the tearline. links: the link watch as of
// the period's last day, for the link section.
std::vector<std::string> PeriodReportLines(const Settings& settings, const PeriodHeading& heading,
                                           const PeriodFigures& current,
                                           const PeriodFigures& previous,
                                           const std::string& closingLine,
                                           const LinkWatch* links = nullptr);

// The fewest sessions in a half hour over a period of `days` days that show
// as each density symbol (report/layout.h kDensityMarks): 1, then a quarter
// of the days (at least 2), half of them, and all of them (one a day), each
// above the one before.
std::array<std::int64_t, 4> DensityThresholds(int days);

// The legend line of the density symbols: "Sessions je Halbstunde: ..." with
// each symbol's range of sessions.
std::string DensityLegend(int days, Language language = Language::kGerman);

// "2026-W13", "2026-03", "2026-03-01_2026-03-15": the period's key (its
// file name, and what a posting of it is remembered by).
std::string PeriodKey(const PeriodHeading& heading);

// The subject of a posted period report.
std::string PeriodSubject(const PeriodHeading& heading, Language language = Language::kGerman);

}  // namespace zelto
