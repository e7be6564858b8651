// The figures of a period (a week, a month, any stretch of calendar days),
// summed from the days the history holds: the tables and totals of a day's
// statistics, over more days.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/statistics.h"
#include "frame/calendar.h"

namespace zelto {

// One recorded day of a period: its sessions and volumes, as its report
// showed them.
struct PeriodDay {
  LocalDate date{};
  std::int64_t sessions = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesSent = 0;
  bool operator==(const PeriodDay&) const = default;
};

// The figures of a stretch of calendar days, summed from the history.
struct PeriodFigures {
  DayRange range;
  std::vector<LocalDate> missing;  // days of the range the history does not hold
  std::vector<LocalDate> partial;  // held, but not completely covered by the logs
  std::int64_t lineDays = 0;       // each recorded day's number of lines, summed
  std::vector<PeriodDay> days;     // the recorded days in date order (missing ones absent)
  Statistics statistics;           // nodeTable, lineTable: rows summed by name, with
                                   // exact cells (CellCount in/out summed per cell);
                                   // totals; binkdNodes/binkdOtherNodes; nodeRowsFull
};

}  // namespace zelto
