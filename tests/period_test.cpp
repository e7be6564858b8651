/*
 * Follows a period from the command line to its report. ReadCommandLine turns the arguments into a
 * PeriodRequest, ResolvePeriod completes that from today's date and gives the days, week number
 * and hours, and PreviousPeriod finds the days to compare with. ReportCompletedPeriods lets a run
 * for yesterday write the reports of the week or month which that day ended. The tests take these
 * steps one at a time, each from a table of cases, with today's date given in the table or by a
 * fixed test clock, so the real date plays no part.
 */
#include "run/period.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frame/calendar.h"
#include "history/store.h"
#include "run/command_line.h"
#include "test_support.h"

namespace zelto {
namespace {

using Arguments = std::vector<std::string>;

// All zeros is no calendar date; it stands for a day the user left out. The parser leaves it in
// place, also in last for weeks and months, and ResolvePeriod then works from today instead.
constexpr LocalDate kDefault{0, 0, 0};

TEST(Period, ResolvesWeeksMonthsAndRangesWithTheirDefaults) {
  // The expected hours need a zone that changes its clocks on 29 March and 25 October 2026: those
  // weeks have 167 and 169 hours instead of 168, and March has 31 * 24 - 1 = 743.
  const test::BerlinTime zone;
  struct Case {
    const char* what;
    PeriodRequest request;
    // today decides only where the request names no day. On Sunday, 3 January 2027, week 53 is
    // still running, so the default is week 52; one day later it is week 53.
    LocalDate today;
    DayRange range;
    IsoWeek week;  // weeks only
    std::int64_t hours;
  };
  const Case cases[] = {
      // The default week is the one before the week that holds today, also
      // across the turn of the year.
      {"week on New Year's Day",
       {PeriodKind::kWeek, kDefault, kDefault},
       {2026, 1, 1},
       {{2025, 12, 22}, {2025, 12, 28}},
       {2025, 52},
       168},
      {"week on the Monday after a week 53",
       {PeriodKind::kWeek, kDefault, kDefault},
       {2027, 1, 4},
       {{2026, 12, 28}, {2027, 1, 3}},
       {2026, 53},
       168},
      {"week on the Sunday ending a week 53",
       {PeriodKind::kWeek, kDefault, kDefault},
       {2027, 1, 3},
       {{2026, 12, 21}, {2026, 12, 27}},
       {2026, 52},
       168},
      {"week 53 named by its Saturday in the new year",
       {PeriodKind::kWeek, {2027, 1, 2}, kDefault},
       {2027, 6, 1},
       {{2026, 12, 28}, {2027, 1, 3}},
       {2026, 53},
       168},
      {"week 1 that begins in December",
       {PeriodKind::kWeek, {2024, 12, 31}, kDefault},
       {2026, 6, 1},
       {{2024, 12, 30}, {2025, 1, 5}},
       {2025, 1},
       168},
      {"week of the spring clock change",
       {PeriodKind::kWeek, {2026, 3, 25}, kDefault},
       {2026, 3, 25},
       {{2026, 3, 23}, {2026, 3, 29}},
       {2026, 13},
       167},
      {"week of the autumn clock change",
       {PeriodKind::kWeek, {2026, 10, 25}, kDefault},
       {2026, 11, 2},
       {{2026, 10, 19}, {2026, 10, 25}},
       {2026, 43},
       169},
      // The default month is the one before today's: December in January.
      {"month in January",
       {PeriodKind::kMonth, kDefault, kDefault},
       {2026, 1, 15},
       {{2025, 12, 1}, {2025, 12, 31}},
       {0, 0},
       744},
      {"month on the first of March",
       {PeriodKind::kMonth, kDefault, kDefault},
       {2026, 3, 1},
       {{2026, 2, 1}, {2026, 2, 28}},
       {0, 0},
       672},
      {"a leap February",
       {PeriodKind::kMonth, {2024, 2, 1}, kDefault},
       {2026, 3, 1},
       {{2024, 2, 1}, {2024, 2, 29}},
       {0, 0},
       696},
      {"March with its lost hour",
       {PeriodKind::kMonth, {2026, 3, 1}, kDefault},
       {2026, 3, 10},
       {{2026, 3, 1}, {2026, 3, 31}},
       {0, 0},
       743},
      {"range",
       {PeriodKind::kRange, {2026, 3, 1}, {2026, 3, 12}},
       {2026, 4, 1},
       {{2026, 3, 1}, {2026, 3, 12}},
       {0, 0},
       288},
  };
  for (const Case& c : cases) {
    const PeriodHeading heading = ResolvePeriod(c.request, c.today);
    EXPECT_EQ(heading.kind, c.request.kind) << c.what;
    EXPECT_EQ(heading.range, c.range) << c.what;
    EXPECT_EQ(heading.hours, c.hours) << c.what;
    // The {0, 0} in the month and range rows is a filler and not an expected value, so the week
    // number is compared for weeks alone.
    if (c.request.kind == PeriodKind::kWeek) {
      EXPECT_EQ(heading.week.year, c.week.year) << c.what;
      EXPECT_EQ(heading.week.week, c.week.week) << c.what;
    }
  }
}

TEST(Period, ThePreviousPeriodHasTheSameKind) {
  struct Case {
    PeriodKind kind;
    DayRange range, previous;
  };
  // Several rows cross the end of a year or of February, where going back by the period's own
  // length would be wrong for a month: 31 days before 1 March 2026 is 29 January, not 1 February.
  const Case cases[] = {
      {PeriodKind::kWeek, {{2025, 12, 29}, {2026, 1, 4}}, {{2025, 12, 22}, {2025, 12, 28}}},
      // A month is compared with the whole month before, of its own length.
      {PeriodKind::kMonth, {{2026, 3, 1}, {2026, 3, 31}}, {{2026, 2, 1}, {2026, 2, 28}}},
      {PeriodKind::kMonth, {{2024, 3, 1}, {2024, 3, 31}}, {{2024, 2, 1}, {2024, 2, 29}}},
      {PeriodKind::kMonth, {{2026, 1, 1}, {2026, 1, 31}}, {{2025, 12, 1}, {2025, 12, 31}}},
      // A range with as many days directly before it.
      {PeriodKind::kRange, {{2026, 3, 1}, {2026, 3, 15}}, {{2026, 2, 14}, {2026, 2, 28}}},
      {PeriodKind::kRange, {{2026, 1, 1}, {2026, 1, 1}}, {{2025, 12, 31}, {2025, 12, 31}}},
  };
  for (const Case& c : cases) {
    // Week and hours are passed as zeros, so the answer has to come from the kind and the range.
    EXPECT_EQ(PreviousPeriod({c.kind, c.range, {0, 0}, 0}), c.previous) << DateText(c.range.first);
  }
}

TEST(Period, OptionsNameOnePeriod) {
  struct Case {
    Arguments arguments;
    PeriodRequest request;
    bool reportOnly;
  };
  // The rows mix spellings that must be read alike: a value as the next argument or after "=", a
  // switch in either case, --to before --from. A month is kept as its first day, so 2024-02
  // becomes 2024-02-01. Where the optional value is absent, the switch that follows is still read
  // as a switch.
  const Case cases[] = {
      {{"zelto", "--week"}, {PeriodKind::kWeek, kDefault, kDefault}, false},
      {{"zelto", "--week", "2026-03-25", "-out"},
       {PeriodKind::kWeek, {2026, 3, 25}, kDefault},
       true},
      // A switch after an optional value is no value.
      {{"zelto", "--week", "-OUT"}, {PeriodKind::kWeek, kDefault, kDefault}, true},
      {{"zelto", "--week=2027-01-02"}, {PeriodKind::kWeek, {2027, 1, 2}, kDefault}, false},
      {{"zelto", "--month", "--config", "node.cfg"},
       {PeriodKind::kMonth, kDefault, kDefault},
       false},
      {{"zelto", "--month", "2024-02"}, {PeriodKind::kMonth, {2024, 2, 1}, kDefault}, false},
      {{"zelto", "--to", "2026-03-15", "--from=2026-03-01"},
       {PeriodKind::kRange, {2026, 3, 1}, {2026, 3, 15}},
       false},
      {{"zelto", "--from", "2026-03-01", "--to", "2026-03-01"},
       {PeriodKind::kRange, {2026, 3, 1}, {2026, 3, 1}},
       false},
  };
  for (const Case& c : cases) {
    // Each case gets a new run, because ReadCommandLine leaves its results in the run and a later
    // case could pass on the values of an earlier one.
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    ASSERT_EQ(ReadCommandLine(t.run, c.arguments).action, CommandLineResult::kRun)
        << c.arguments[1];
    // Has to be an assertion that ends the test, since the lines below dereference period.
    ASSERT_TRUE(t.run.period.has_value()) << c.arguments[1];
    EXPECT_EQ(t.run.period->kind, c.request.kind) << c.arguments[1];
    EXPECT_EQ(t.run.period->day, c.request.day) << c.arguments[1];
    EXPECT_EQ(t.run.period->last, c.request.last) << c.arguments[1];
    EXPECT_EQ(t.run.reportOnly, c.reportOnly) << c.arguments[1];
  }
}

TEST(Period, UnusableOptionsAreErrorsThatShowTheAcceptedForm) {
  struct Case {
    Arguments arguments;
    const char* error;
  };
  // A required value is read differently from an optional one: --week leaves a following -OUT
  // alone, but --to must have a day, so it takes -Y as its value and refuses it. The form is
  // strict too. 2026-3-5 lacks its zeros, and an empty value after "=" is an error, not a request
  // for the default. 1979-12-31 exists in the calendar and is refused all the same.
  const Case cases[] = {
      {{"zelto", "--week", "2026-02-30"},
       "--week: '2026-02-30' is no day (accepted: --week [JJJJ-MM-TT])"},
      {{"zelto", "--week=2026-3-5"},
       "--week: '2026-3-5' is no day (accepted: --week [JJJJ-MM-TT])"},
      {{"zelto", "--week="}, "--week: '' is no day (accepted: --week [JJJJ-MM-TT])"},
      {{"zelto", "--week", "1979-12-31"},
       "--week: '1979-12-31' is no day (accepted: --week [JJJJ-MM-TT])"},
      // A day where the month is asked for is taken, and refused, rather
      // than passed over as an ignored argument.
      {{"zelto", "--month", "2026-02-01"},
       "--month: '2026-02-01' is no month (accepted: --month [JJJJ-MM])"},
      {{"zelto", "--month", "2026-13"},
       "--month: '2026-13' is no month (accepted: --month [JJJJ-MM])"},
      {{"zelto", "--from"},
       "--from: a day is needed (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT)"},
      {{"zelto", "--to", "-Y"},
       "--to: '-Y' is no day (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT)"},
      {{"zelto", "--from", "2026-03-01"},
       "--from: --from and --to go together (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT)"},
      {{"zelto", "--from", "2026-03-10", "--to", "2026-03-01"},
       "--from 2026-03-10: after --to 2026-03-01 (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT, "
       "the first day not after the last)"},
  };
  for (const Case& c : cases) {
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    const CommandLineResult result = ReadCommandLine(t.run, c.arguments);
    EXPECT_EQ(result.action, CommandLineResult::kError) << c.arguments[1];
    EXPECT_EQ(result.error, c.error);
    // No period may be left behind by a failed command line, not even where one option was good by
    // itself, as with --from 2026-03-01 without --to.
    EXPECT_FALSE(t.run.period.has_value()) << c.arguments[1];
  }
}

TEST(Period, OnePeriodAtATimeAndNoDayRun) {
  // Each message of this test ends with the same list of forms, so the table holds only the part
  // before it.
  const std::string forms =
      " (accepted: zelto --week [JJJJ-MM-TT] | --month [JJJJ-MM] | --from JJJJ-MM-TT --to "
      "JJJJ-MM-TT, with -OUT and --config DATEI)";
  struct Case {
    Arguments arguments;
    std::string error;
  };
  // The message begins with the first period option, wherever the clashing argument stands:
  // --import --week is reported under --week, and a second --to under --from. The clashing switch
  // is named in its standard spelling, so -y appears as -Y. Giving the same option twice is
  // refused as well, even if only one of the two has a value.
  const Case cases[] = {
      {{"zelto", "--week", "--month"}, "--week: one period at a time"},
      {{"zelto", "--month", "2026-01", "--week"}, "--month: one period at a time"},
      {{"zelto", "--week", "--week", "2026-03-25"}, "--week: one period at a time"},
      {{"zelto", "--from", "2026-03-01", "--to", "2026-03-02", "--to", "2026-03-03"},
       "--from: one period at a time"},
      {{"zelto", "--week", "-y"}, "--week: not with -Y"},
      {{"zelto", "--date", "2026-12-01", "--month"}, "--month: not with --date"},
      {{"zelto", "--import", "--week"}, "--week: not with --import"},
      {{"zelto", "--from", "2026-03-01", "--to", "2026-03-02", "--check"},
       "--from: not with --check"},
  };
  for (const Case& c : cases) {
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    const CommandLineResult result = ReadCommandLine(t.run, c.arguments);
    EXPECT_EQ(result.action, CommandLineResult::kError) << c.arguments[1];
    EXPECT_EQ(result.error, c.error + forms);
    EXPECT_FALSE(t.run.period.has_value()) << c.arguments[1];
  }
}

// The -Y run that ends a week or a month writes that period's report (here
// report-only, so nothing is posted); other days write none.
TEST(Period, TheYesterdayRunReportsTheWeekOrMonthItsDayEnds) {
  const test::BerlinTime zone;
  struct Case {
    const char* what;
    LocalDate today;
    // store creates a history file before the run, and historyOff stands for HISTORY NONE. The
    // last two rows differ in historyOff alone: with the history switched off the run is done and
    // writes no report, while a run that wants the history and finds none fails.
    bool store, historyOff;
    // The names are that of the day's report, zelto.out, with the period's key put in before the
    // extension.
    std::set<std::string> files;
    Outcome outcome;
  };
  // The texts name the day reported on, which is the one before today. 31 May 2026 is both a
  // Sunday and the end of its month, so that run writes two reports.
  const Case cases[] = {
      {"Sunday, 31 May",
       {2026, 6, 1},
       true,
       false,
       {"zelto-2026-05.out", "zelto-2026-W22.out"},
       Outcome::kDone},
      {"Sunday, 7 June", {2026, 6, 8}, true, false, {"zelto-2026-W23.out"}, Outcome::kDone},
      {"Tuesday, 30 June", {2026, 7, 1}, true, false, {"zelto-2026-06.out"}, Outcome::kDone},
      {"Thursday, 4 June", {2026, 6, 5}, true, false, {}, Outcome::kDone},
      {"HISTORY NONE", {2026, 6, 8}, false, true, {}, Outcome::kDone},
      // The week cannot be reported without its history: the run fails.
      {"no store", {2026, 6, 8}, false, false, {}, Outcome::kFatal},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    if (c.store) {
      // opened lives only in this block, so the test has let go of the store before the run under
      // test needs it; that run is handed no open store.
      OpenedStore opened = OpenHistory(dir.File("zelto.db"), StoreMode::kReadWrite);
      ASSERT_TRUE(opened.store.has_value()) << opened.status.Reason();
      // One recorded day with empty statistics is enough. The other days of the week or month are
      // missing from the store, and the report is written even so.
      ASSERT_EQ(RecordDay(*opened.store, AddDays(c.today, -1), Statistics{}).outcome,
                RecordOutcome::kRecorded);
    }
    // The clock stands at four in the morning of today; with yesterday set, the run's day is the
    // one recorded above.
    test::TestRun t(test::LocalInstant(c.today.year, c.today.month, c.today.day, 4, 0, 0));
    t.run.yesterday = true;
    t.run.reportOnly = true;
    // Nothing else tells the run about the temporary directory, so both the period reports and the
    // store are located by way of this name.
    t.run.reportFileName = dir.File("zelto.out");
    t.run.settings.historyOff = c.historyOff;
    EXPECT_EQ(ReportCompletedPeriods(t.run), c.outcome) << c.what;
    std::set<std::string> names = test::DirectoryNames(dir.path());
    // erase does nothing if the name is absent, so the rows without a store need no special
    // treatment. Comparing the whole set of names also catches a report too many, which a check
    // for single files would miss.
    names.erase("zelto.db");
    EXPECT_EQ(names, c.files) << c.what;
  }
}

}  // namespace
}  // namespace zelto
