/*
 * Builds a period's model by running the day report's builder over the summed statistics, then
 * replacing what a day's rules would get wrong: the utilisation and the in/out rows. The node
 * tables of the two periods are merged by name for the comparison.
 */
#include "report/period_model.h"

#include <algorithm>

#include "frame/text.h"
#include "report/layout.h"
#include "report/period_report.h"

namespace zelto {

namespace {

ComparedFigures FiguresOf(const StatRow* row) {
  return row == nullptr ? ComparedFigures{}
                        : ComparedFigures{row->sessions, row->received, row->sent};
}

// The in/out cell of a day's grid for these calls of a half hour: each way
// one or "two or more", both ways 1 and 1, or 2 and 1 for three or more.
HalfHour DirectionCell(std::int64_t in, std::int64_t out) {
  // One call in and four out give {3, 2, 1}, and so do four in and one out: with calls both ways
  // the cell does not tell which way had more. The saturating sum keeps huge counts from wrapping
  // below 3.
  if (in > 0 && out > 0) {
    return SaturatingAdd(in, out) >= 3 ? HalfHour{3, 2, 1} : HalfHour{2, 1, 1};
  }
  // Here at most one way has calls, so the maximum picks it and the cap makes it fit a byte: 5 in
  // and 0 out give {2, 2, 0}.
  const auto some = static_cast<std::uint8_t>(std::min<std::int64_t>(std::max(in, out), 2));
  return in > 0 ? HalfHour{some, some, 0} : HalfHour{some, 0, some};
}

// The in/out rows of the period, from the line rows' counts each way.
std::vector<GridRow> DirectionRows(const StatTable& lines) {
  std::vector<GridRow> rows;
  rows.reserve(lines.rows.size());
  for (const StatRow& line : lines.rows) {
    GridRow row{line.name, {}, line.sessions, line.received, line.sent};
    for (const CellCount& cell : line.cells) {
      // An index past the grid is skipped rather than written outside the array.
      if (cell.cell < kHalfHours && (cell.in > 0 || cell.out > 0)) {
        row.cells[cell.cell] = DirectionCell(cell.in, cell.out);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// A merge of two sorted lists, which relies on both being in ascending name order; otherwise a
// node could get two rows. A, C now and B, C before give A (before zero), B (now zero) and C with
// both.
std::vector<ComparisonRow> ComparisonRows(const StatTable& now, const StatTable& before) {
  std::vector<ComparisonRow> rows;
  std::size_t i = 0, j = 0;
  while (i < now.rows.size() || j < before.rows.size()) {
    const StatRow* a = i < now.rows.size() ? &now.rows[i] : nullptr;
    const StatRow* b = j < before.rows.size() ? &before.rows[j] : nullptr;
    if (a != nullptr && b != nullptr && a->name != b->name) {
      if (a->name < b->name) {
        // The larger name is set aside for this round; its index stays put, so it is compared
        // again next time.
        b = nullptr;
      } else {
        a = nullptr;
      }
    }
    // The loop condition guarantees that at least one pointer is set, so a name always exists.
    rows.push_back({a != nullptr ? a->name : b->name, FiguresOf(a), FiguresOf(b)});
    i += a != nullptr ? 1 : 0;
    j += b != nullptr ? 1 : 0;
  }
  return rows;
}

PeriodModel BuildPeriodModel(const Settings& settings, const PeriodFigures& current,
                             const PeriodFigures& previous, const std::string& closingLine) {
  PeriodModel period;
  ReportModel& model = period.model;
  // This call assigns the whole model, so it must precede the changes below. No LinkWatch is
  // passed, so a link section, if on, reads as not evaluated.
  model = BuildReportModel(settings, current.statistics, "", closingLine);
  // A period's lines are available on the days the history holds.
  model.summary.utilisationPercent =
      UtilisationPercent(current.statistics.totals.onlineSeconds, current.lineDays);
  // Replaces the rows taken from directionTable.
  if (settings.LINEAUSWERTUNG) model.directions = DirectionRows(current.statistics.lineTable);
  model.sections.push_back(ReportSection::kComparison);
  period.range = current.range;
  period.days = DayCount(current.range);
  period.missing = current.missing;
  period.partial = current.partial;
  period.recordedDays = current.days;
  period.densityThresholds = DensityThresholds(period.days);
  period.previousRange = previous.range;
  period.previousMissing = previous.missing;
  period.comparison = ComparisonRows(current.statistics.nodeTable, previous.statistics.nodeTable);
  const RunTotals& a = current.statistics.totals;
  const RunTotals& b = previous.statistics.totals;
  period.comparisonTotal = {std::string(kBinkdTotalName),
                            {a.sessions, a.bytesReceived, a.bytesSent},
                            {b.sessions, b.bytesReceived, b.bytesSent}};
  return period;
}

}  // namespace zelto
