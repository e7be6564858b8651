// A period report as data: the day report's model over the summed days of a
// week, a month or any stretch of days, and what only a period has: the days
// the history lacks or holds only in part, the density steps of its grids,
// and the comparison with the period before. JSON and the HTML page render
// it; the text form of a period report is built from the same figures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/period.h"
#include "frame/calendar.h"
#include "frame/configuration.h"
#include "report/model.h"

namespace zelto {

// Sessions and volumes of one node, or of all, in one of the two periods.
struct ComparedFigures {
  std::int64_t sessions = 0;
  std::int64_t received = 0;  // bytes
  std::int64_t sent = 0;
  bool operator==(const ComparedFigures&) const = default;
};

// A node of either period: its figures now and in the period before (zeros
// where it had no session).
struct ComparisonRow {
  std::string name;
  ComparedFigures now;
  ComparedFigures before;
  bool operator==(const ComparisonRow&) const = default;
};

// One row per node of either table, in the byte order of their names (both
// tables are in it), with zeros for a node that had no session in one of them.
std::vector<ComparisonRow> ComparisonRows(const StatTable& now, const StatTable& before);

struct PeriodModel {
  // The tables and summary: node and line rows with the period's sums, their
  // cells marked as a day's grid would mark them (exact counts stay in the
  // figures' tables); in/out rows from the lines' counts each way; the
  // utilisation over each recorded day's lines; the comparison section last.
  ReportModel model;
  DayRange range{};
  int days = 0;
  std::vector<LocalDate> missing;       // days the history does not hold
  std::vector<LocalDate> partial;       // held, but not completely covered by the logs
  std::vector<PeriodDay> recordedDays;  // each recorded day's figures, in date order
  // The fewest sessions of a half hour that show as each density symbol.
  std::array<std::int64_t, 4> densityThresholds{};
  DayRange previousRange{};
  std::vector<LocalDate> previousMissing;
  std::vector<ComparisonRow> comparison;  // every node of either period, in name order
  ComparisonRow comparisonTotal;          // the totals of both periods
};

// The model of a period report from the figures of the period and of the one
// before it, closed by the closing line.
PeriodModel BuildPeriodModel(const Settings& settings, const PeriodFigures& current,
                             const PeriodFigures& previous, const std::string& closingLine);

}  // namespace zelto
