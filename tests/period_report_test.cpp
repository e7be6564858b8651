/*
 * Checks the text of week, month and range reports against literal lines, from the file key and
 * the mail subject to the closing line. The tests of whole reports start from a WeekFixture, whose
 * settings, heading and two sets of figures go to PeriodReportLines; a test changes just the
 * fields it is about. The golden test fixes each line of a week's report, while the later ones
 * look at the slice, headings or row that their change affects. The last test joins the lines and
 * runs them through ReportBody, so its line numbers depend on the layout fixed by the golden test.
 */
#include "report/period_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delivery/body_filter.h"
#include "report/report.h"

namespace zelto {
namespace {

// The key names the period's file and its posting; the subject tells a
// week's or a month's message from a day's.
TEST(PeriodReport, KeysAndSubjects) {
  // A week's key and subject take the year from the ISO week, not from the first day: 29.12.2025
  // to 04.01.2026 is 2026-W01. Months and ranges go by their days, so the week 9 in their
  // headings, the one that holds 1 March, appears in neither text.
  struct Case {
    PeriodHeading heading;
    const char* key;
    const char* subject;
  } const cases[] = {
      {{PeriodKind::kWeek, {{2026, 3, 23}, {2026, 3, 29}}, {2026, 13}, 167},
       "2026-W13",
       "MailerSession-Statistik Woche 13/2026"},
      {{PeriodKind::kWeek, {{2025, 12, 29}, {2026, 1, 4}}, {2026, 1}, 168},
       "2026-W01",
       "MailerSession-Statistik Woche 01/2026"},
      {{PeriodKind::kMonth, {{2026, 3, 1}, {2026, 3, 31}}, {2026, 9}, 743},
       "2026-03",
       "MailerSession-Statistik Maerz 2026"},
      {{PeriodKind::kRange, {{2026, 3, 1}, {2026, 3, 15}}, {2026, 9}, 359},
       "2026-03-01_2026-03-15",
       "MailerSession-Statistik 01.03.26 bis 15.03.26"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PeriodKey(c.heading), c.key);
    EXPECT_EQ(PeriodSubject(c.heading), c.subject);
  }
}

// The symbols of a half hour's sessions over d days: one session, a quarter
// of the days (at least 2), half of them, all of them, each above the last.
TEST(PeriodReport, DensityThresholdsFollowTheLengthOfThePeriod) {
  // from[i] is the smallest count that gets symbol i, and a legend entry ends one below the next
  // threshold. For 7 days the quarter and the half round up to 2 and 4, giving 1, 2-3, 4-6 and 7+.
  // For one day they would all be 2 or less, so the rule that each lies above the last spreads
  // them to 1, 2, 3, 4.
  struct Case {
    int days;
    std::array<std::int64_t, 4> from;
    const char* legend;
  } const cases[] = {
      {1, {1, 2, 3, 4}, "\xB0 1  \xB1 2  \xB2 3  \xDB 4+"},
      {7, {1, 2, 4, 7}, "\xB0 1  \xB1 2-3  \xB2 4-6  \xDB 7+"},
      {28, {1, 7, 14, 28}, "\xB0 1-6  \xB1 7-13  \xB2 14-27  \xDB 28+"},
      {31, {1, 8, 16, 31}, "\xB0 1-7  \xB1 8-15  \xB2 16-30  \xDB 31+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DensityThresholds(c.days), c.from) << c.days;
    EXPECT_EQ(DensityLegend(c.days), std::string(20, ' ') + "Sessions je Halbstunde: " + c.legend)
        << c.days;
  }
}

// The caller pads the name to 15 characters, the width that stands before the first half hour in
// the expected tables. Nothing here checks the cells against the session count, so a new row has
// to keep them in step by hand: 1 + 4 + 7 is the 12 of 1:2/3.
StatRow Row(const char* name, std::int64_t sessions, std::int64_t received, std::int64_t sent,
            std::vector<CellCount> cells) {
  return {name, "", sessions, received, sent, std::move(cells)};
}

// Week 13 of 2026: the 23rd, 25th (partly) and 26th recorded. Node 1:2/3 had
// 1 session in the first half hour, 4 in that of 9:00 and 7 in the next;
// 2:2448/400 was called once at 23:00 and twice at 23:30. The week before
// lacks the 20th and knew 1:2/3 and 3:3/3.
struct WeekFixture {
  Settings settings;
  PeriodHeading heading{PeriodKind::kWeek, {{2026, 3, 23}, {2026, 3, 29}}, {2026, 13}, 167};
  PeriodFigures current, previous;

  WeekFixture() {
    settings.LINEAUSWERTUNG = true;
    settings.MAILER = kBink;
    settings.MAILERLOG = {{"a.log", "POTS"}};
    current.range = heading.range;
    // The three days in a row print as one span, the 24th on its own. The partly recorded 25th is
    // not missing and counts as a line day, which leaves 7 - 4 = 3 for lineDays.
    current.missing = {{2026, 3, 24}, {2026, 3, 27}, {2026, 3, 28}, {2026, 3, 29}};
    current.partial = {{2026, 3, 25}};
    current.lineDays = 3;
    Statistics& s = current.statistics;
    // A cell is the half hour of the day counted from 0, then its incoming and outgoing calls:
    // {18, 3, 1} is 9:00 with 3 in and 1 out.
    s.nodeTable.rows = {Row("1:2/3          ", 12, 12345, 999, {{0, 1, 0}, {18, 3, 1}, {19, 7, 0}}),
                        Row("2:2448/400     ", 3, 1500000, 0, {{46, 0, 1}, {47, 0, 2}})};
    // The one line carried the calls of both nodes, so its cells and sums are those of the two
    // rows above together: 12 + 3 sessions, 12345 + 1500000 bytes received.
    s.lineTable.rows = {Row("POTS           ", 15, 1512345, 999,
                            {{0, 1, 0}, {18, 3, 1}, {19, 7, 0}, {46, 0, 1}, {47, 0, 2}})};
    // The last figure is the seconds online: 7384 = 2 * 3600 + 3 * 60 + 4, printed as 02:03:04.
    s.totals = {15, 1512345, 999, 7384};
    previous.range = {{2026, 3, 16}, {2026, 3, 22}};
    previous.missing = {{2026, 3, 20}};
    previous.lineDays = 6;
    // One node is in both weeks and one in each week alone, so the comparison has to show a
    // percentage, "neu" for a figure that was 0 and -100% for one that fell to 0.
    previous.statistics.nodeTable.rows = {Row("1:2/3          ", 10, 1000000, 0, {{20, 10, 0}}),
                                          Row("3:3/3          ", 2, 0, 500, {{30, 0, 2}})};
    previous.statistics.totals = {12, 1000000, 500, 100};
  }
};

// A table's empty cells: the hour scale's bar under each even hour.
std::string Empty(int hours2) {
  // One step is four half hours, the bar and three blanks. A row has 48 cells, so the steps and
  // the literal cells between them must add up to that: 4 + 3 * 4 + 4 + 7 * 4 for node 1:2/3.
  std::string cells;
  for (int i = 0; i < hours2; ++i) cells += "\xB3   ";
  return cells;
}

// The comparison box is 79 columns wide: 17 + 3 * 19 for its fields and 5 for the vertical lines.
const std::string kRule17(17, '\xC4'), kRule19(19, '\xC4');

TEST(PeriodReport, GoldenWeek) {
  const WeekFixture f;
  const std::string shades(12, '\xB2');
  // Symbols go by the period's 7 days, not by its 3 recorded ones: the 4 sessions at 9:00 get the
  // symbol for 4-6, and in the in/out section they stay a small x, while the 7 at 9:30 give a
  // capital I. A count under an even hour replaces the bar there, as at 0:00. When editing these
  // literals, put no hex digit right after a hex escape, since it would become part of the escape.
  const std::vector<std::string> want = {
      "      \xDA" + std::string(66, '\xC4') + "\xBF",
      "      \xB3 " + shades + "         MailerSessions  1 Lines        " + shades + " \xB3",
      "      \xC0" + std::string(66, '\xC4') + "\xD9",
      "",
      "                    Woche 13/2026, 7 Tage, 167 Stunden",
      "                    Von 0:00, 23 Maerz 2026 bis 24:00, 29 Maerz 2026",
      "                    Nicht erfasst: 24.03.26, 27.03.26-29.03.26",
      "                    Nur teilweise erfasst: 25.03.26",
      "                    Sessions je Halbstunde: \xB0 1  \xB1 2-3  \xB2 4-6  \xDB 7+",
      "",
      "                                Node-Statistik",
      "",
      "         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24",
      std::string(kTableHead),
      "1:2/3          \xB0   " + Empty(3) + "\xB3 \xB2\xDB" + Empty(7) + "\xB3 12   12k  999b",
      "2:2448/400     " + Empty(11) + "\xB3 \xB0\xB1\xB3  3  1.5M    0b",
      std::string(kTableFoot),
      "",
      "",
      "                                 Line-Statistik",
      "",
      "         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24",
      std::string(kTableHead),
      "POTS           \xB0   " + Empty(3) + "\xB3 \xB2\xDB" + Empty(6) +
          "\xB3 \xB0\xB1\xB3 15  1.5M  999b",
      std::string(kTableFoot),
      "",
      "",
      "                    Line-Statisktik ein- und ausgehende Rufe",
      "",
      "         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24",
      std::string(kTableHead),
      "POTS           i   " + Empty(3) + "\xB3 xI" + Empty(6) + "\xB3 oo\xB3 15  1.5M  999b",
      std::string(kTableFoot),
      "",
      "               i = (in ) Eingehende Rufe",
      "               o = (out) Ausgehende Rufe",
      "               x = (i/o) Ein- und ausgehende Rufe",
      "               Grossbuchstaben: mindestens ein Ruf je Tag im Mittel",
      "",
      "",
      "                                 Zusammenfassung",
      "",
      std::string(kSummaryTop),
      "\xB3 Gesamt erhalten:     1.5M \xB3  Gesamt Sessions:   15  \xB3 Zeit online: 02:03:04 \xB3",
      // 7,384 s over 3 line days of 86,400 s.
      "\xB3 Gesamt gesendet:     999b \xB3" + std::string(25, ' ') +
          "\xB3 Auslastung :    2.85% \xB3",
      std::string(kSummaryFoot),
      "",
      "",
      "                          Vergleich mit dem Vorzeitraum",
      "",
      "                    Vorzeitraum: 16.03.26 bis 22.03.26 (1 Tag nicht erfasst)",
      "",
      "\xDA" + kRule17 + "\xC2" + kRule19 + "\xC2" + kRule19 + "\xC2" + kRule19 + "\xBF",
      "\xB3 Node            \xB3     Sessions      \xB3     Erhalten      \xB3     Gesendet      "
      "\xB3",
      "\xB3                 \xB3 jetzt vorher Aend.\xB3 jetzt vorher Aend.\xB3 jetzt vorher "
      "Aend.\xB3",
      "\xC3" + kRule17 + "\xC5" + kRule19 + "\xC5" + kRule19 + "\xC5" + kRule19 + "\xB4",
      "\xB3 1:2/3           \xB3    12     10  +20%\xB3   12k   1.0M  -99%\xB3  999b     0b   "
      "neu\xB3",
      "\xB3 2:2448/400      \xB3     3      0   neu\xB3  1.5M     0b   neu\xB3    0b     0b     "
      "-\xB3",
      "\xB3 3:3/3           \xB3     0      2 -100%\xB3    0b     0b     -\xB3    0b   500b "
      "-100%\xB3",
      "\xC3" + kRule17 + "\xC5" + kRule19 + "\xC5" + kRule19 + "\xC5" + kRule19 + "\xB4",
      "\xB3 Gesamt          \xB3    15     12  +25%\xB3  1.5M   1.0M  +51%\xB3  999b   500b "
      "+100%\xB3",
      "\xC0" + kRule17 + "\xC1" + kRule19 + "\xC1" + kRule19 + "\xC1" + kRule19 + "\xD9",
      "",
      "",
      "MailerSessions ermittelt am Montag, den 30 Maerz 2026, 05:00:00 von:",
      "",
      "--- Zelto/2 V0.03i",
  };
  // The changes are worked out from the full figures, not from the shortened text: 1512345 against
  // 1000000 is +51%, where 1.5M against 1.0M would give +50%.
  const std::vector<std::string> got =
      PeriodReportLines(f.settings, f.heading, f.current, f.previous,
                        "MailerSessions ermittelt am Montag, den 30 Maerz 2026, 05:00:00 von:");
  // A differing count stops the test here, because the loop indexes both vectors up to want's
  // size.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    // Each symbol is one byte, so size() counts columns.
    EXPECT_LE(got[i].size(), 79u) << "line " << i + 1;
  }
}

// A month's and a range's heading lines; a long list of missing days wraps
// within 79 columns, its continuation lines starting where the list does.
TEST(PeriodReport, MonthAndRangeHeadingsAndWrappedDayLists) {
  // Only heading lines are compared below, so the tables, totals and previous week may stay those
  // of the fixture although they no longer fit the period.
  WeekFixture f;
  f.heading = {PeriodKind::kMonth, {{2026, 3, 1}, {2026, 3, 31}}, {2026, 9}, 743};
  f.current.range = f.heading.range;
  f.current.missing.clear();
  // Every second day gives 16 days with no two neighbours, so none are joined into a span. Four of
  // them with their commas end at column 74; a fifth would reach 83.
  for (int day = 1; day <= 31; day += 2) f.current.missing.push_back({2026, 3, day});
  f.current.partial.clear();
  std::vector<std::string> lines =
      PeriodReportLines(f.settings, f.heading, f.current, f.previous, "");
  const std::string list(35, ' ');
  const std::vector<std::string> month = {
      "                    Monat Maerz 2026, 31 Tage, 743 Stunden",
      "                    Von 0:00, 01 Maerz 2026 bis 24:00, 31 Maerz 2026",
      "                    Nicht erfasst: 01.03.26, 03.03.26, 05.03.26, 07.03.26,",
      list + "09.03.26, 11.03.26, 13.03.26, 15.03.26,",
      list + "17.03.26, 19.03.26, 21.03.26, 23.03.26,",
      list + "25.03.26, 27.03.26, 29.03.26, 31.03.26",
      "                    Sessions je Halbstunde: \xB0 1-7  \xB1 8-15  \xB2 16-30  \xDB 31+",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 12), month);

  f.heading = {PeriodKind::kRange, {{2026, 3, 1}, {2026, 3, 12}}, {2026, 9}, 288};
  f.current.range = f.heading.range;
  f.current.missing.clear();
  // Two neighbouring days are already written as a span, and with no missing days the line "Nicht
  // erfasst" is left out.
  f.current.partial = {{2026, 3, 11}, {2026, 3, 12}};
  lines = PeriodReportLines(f.settings, f.heading, f.current, f.previous, "");
  const std::vector<std::string> range = {
      "                    Zeitraum, 12 Tage, 288 Stunden",
      "                    Von 0:00, 01 Maerz 2026 bis 24:00, 12 Maerz 2026",
      "                    Nur teilweise erfasst: 11.03.26-12.03.26",
      "                    Sessions je Halbstunde: \xB0 1-2  \xB1 3-5  \xB2 6-11  \xDB 12+",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8), range);
}

// With binkd's statistics on, its box stands between the in/out section and
// the summary, from the summed counts; the comparison is always the last.
TEST(PeriodReport, BinkdSectionFromTheSummedCountsBeforeTheSummary) {
  WeekFixture f;
  f.settings.MAILER = kBinkd;
  f.settings.BINKDSTATISTIK = true;
  // Without LINEAUSWERTUNG neither the line section nor the in/out section is expected, which is
  // why the headings below go from 1 straight to 5.
  f.settings.LINEAUSWERTUNG = false;
  f.current.statistics.binkdNodes[{2, 2448, 400, 0}] = {3, 1, 2, 0, 4, 5, 6, 1500, 0, 3.0};
  const std::vector<std::string> lines =
      PeriodReportLines(f.settings, f.heading, f.current, f.previous, "");
  std::vector<std::string> headings;
  for (const std::string& line : lines) {
    // The options are collected in the order the headings stand in the report, so the check below
    // is one of order as well as of presence.
    for (const SectionLines& section : kSectionLines) {
      if (line == section.heading) headings.push_back(std::string(1, section.option));
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"1", "5", "4", "6"}));
  // 1,500 bytes over 3 s: 500 per second.
  const std::string row =
      "\xB3 2:2448/400      \xB3   3    1\xB3   2    0\xB3       4\xB3   5    6\xB3"
      "    1k    0b\xB3    500\xB3";
  EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end());
}

// The posting cuts a period report's sections as a day's: the in/out
// section ends with the period legend's last line, the comparison with its
// box's foot.
TEST(PeriodReport, BodyFilterCutsTheInOutAndComparisonSections) {
  const WeekFixture f;
  const std::vector<std::string> lines =
      PeriodReportLines(f.settings, f.heading, f.current, f.previous, "Schluss");
  const std::string report = JoinReportLines(lines);
  // 1-based: in/out section 28-38, comparison 49-62.
  ASSERT_EQ(lines[27], "                    Line-Statisktik ein- und ausgehende Rufe");
  // This check and the one above tie the numbers below to the layout, so a section that moved
  // shows up here and not as a long difference between two bodies.
  ASSERT_EQ(lines[48], "                          Vergleich mit dem Vorzeitraum");
  // cut holds the first and last line of each removed section, both included. The blank lines
  // after a section stay: -3 takes 28 to 38 and leaves 39 and 40. In -63W the order of the digits
  // does not matter, and the W removes no further lines.
  struct Case {
    const char* options;
    std::vector<std::pair<std::size_t, std::size_t>> cut;
  } const cases[] = {
      {"-3", {{28, 38}}},
      {"-6", {{49, 62}}},
      {"-63W", {{28, 38}, {49, 62}}},
      {"-12", {{11, 17}, {20, 25}}},
  };
  for (const Case& c : cases) {
    std::string want;
    for (std::size_t n = 1; n <= lines.size(); ++n) {
      bool cut = false;
      for (const auto& [first, last] : c.cut) cut = cut || (n >= first && n <= last);
      // In the body a lone carriage return ends each line, the last one too.
      if (!cut) want += lines[n - 1] + "\r";
    }
    EXPECT_EQ(ReportBody(report, c.options), want) << c.options;
  }
}

}  // namespace
}  // namespace zelto
