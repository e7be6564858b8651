// Reading the mailer logs of the MAILERLOG list: the lines of the analysed
// day, prepared, go to the reader of the configured dialect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"
#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/console.h"

namespace zelto {

// Makes the line rows of every MAILERLOG entry and follows every session in
// the lines that hold dayFilter (the analysed day, " 15 Dec ") of the
// analysed year into the statistics and run totals, noting what each log gave
// in statistics.logs. A session belongs to the day it began: behind the day's
// lines, those stamped nextDayFilter (" 16 Dec ") are read as long as a
// session begun on the day is open, up to the end of that day at the latest;
// a session without its end by then, or at the end of the logs (still open
// at the run's moment), is not counted, with a notice. A log that cannot be
// opened is shown, written to the run log and named with its reason on
// standard error. False (an error on standard error) when a read error broke
// off a log or no log could be read: the run cannot report the day.
bool AnalyseLogsOfDay(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                      int year, Console& console, Statistics& statistics);

// The figures of one local calendar day of the logs.
struct LoggedDay {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  Statistics statistics;
};

// Reads every MAILERLOG entry once and gives every day that the time stamps
// of its lines name, oldest first, with the figures that AnalyseLogsOfDay
// gives for that day (its year from the year stretches of each log file),
// and how much of the day the logs cover: the first day of the oldest log is
// partial, as is a day not over at the run's moment. Logs that cannot be
// read are reported as AnalyseLogsOfDay reports them; false as there.
bool AnalyseLogsOfEveryDay(const Settings& settings, const Clock& clock, Console& console,
                           std::vector<LoggedDay>& days);

}  // namespace zelto
