/*
 * Compares what WriteReport leaves on disk, on the console and in the run log with expected text
 * spelled out byte for byte. Small functions build the expected lines, one function for each block
 * of the report; Concat puts the blocks in order and CrLf joins them. The Report fixture supplies
 * a run with a fixed clock, a directory of its own and two lines, and BookTheDay fills the
 * statistics with the sample day before WriteReport reads them. Some tests book other data
 * instead, to reach the widest columns, a day without nodes or the sort order. ReportWriteFailure
 * adds a run log, so that a failed write can be checked there too.
 */
#include "report/report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/runlog.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

// Temporary files of the program's own (".zelto-...tmp") beside the report.
int OwnTemporaries(const std::string& reportFileName) {
  int n = 0;
  // The directory has to exist, because directory_iterator throws on a missing one.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(reportFileName).parent_path())) {
    const std::string name = entry.path().filename().string();
    // Both ends of the name count: a user's "zelto.out.tmp" has the suffix but not the prefix and
    // is left out.
    if (name.starts_with(".zelto-") && name.ends_with(".tmp")) ++n;
  }
  return n;
}

// Code page 437 bytes of the report, as string literals so that the expected
// lines below read as the layout does.
#define BAR "\xB3"          // │
#define HALF "\xDE"         // one session began in the half hour
#define FULL "\xDB"         // two or more began there
#define SHADE "\xB2"        // ▓
// One character is half an hour, so a cell spans two hours, twelve cells span the day, and a
// closing BAR ends the row.
#define CELL BAR "   "      // an unmarked even-hour cell and the three cells after it
const char kRule = '\xC4';  // ─

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Rule(int n) { return std::string(static_cast<std::size_t>(n), kRule); }

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The separator goes before each line but the first, so nothing follows the last line: {"a", "b"}
// gives "a\r\nb". The report must end in the same way, without a closing CR LF.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

const std::string kScale = "         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24";
// The 9 blanks and 6 rule characters cover the 15 columns of the name. The 48 half hours follow in
// columns 15 to 62, with a cross at each even hour and a tick at each odd one. Column 63 closes
// the grid, and the 15 characters of the sums bring the line to 79.
const std::string kHead = "         " + Rule(6) +
                          "\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4"
                          "\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4"
                          "\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4\xC5\xC4\xC1\xC4"
                          "\xB4"
                          "Ses  Empf  Send";
// Twelve rules of 3 with their separators fill columns 15 to 63, so the corners stand exactly
// under the first and last bar of the rows.
const std::string kFoot = "               \xC0" + Rule(3) + "\xC1" + Rule(3) + "\xC1" + Rule(3) +
                          "\xC1" + Rule(3) + "\xC1" + Rule(3) + "\xC1" + Rule(3) + "\xC1" +
                          Rule(3) + "\xC1" + Rule(3) + "\xC1" + Rule(3) + "\xC1" + Rule(3) +
                          "\xC1" + Rule(3) + "\xC1" + Rule(3) + "\xD9";

// Tuesday, 15 December 2026, 14:07:33, two lines; the day of the sample:
//   line 1 (LEITUNG 1): 14:03 outgoing 2:2474/400, 34000 bytes in, 1200 out;
//                       14:31 incoming BBS caller, nothing transferred;
//   line 2 (no name):   0:07 and 0:10 incoming 2:2474/77, 342 and 1,050,000
//                       bytes in, 0 and 12,345 out.
std::vector<std::string> Title() {
  // The borders are 6 + 1 + 66 + 1 = 74 characters wide. The middle line matches them only while
  // the line count fits its two right-aligned places.
  return {
      "      \xDA" + Rule(66) + "\xBF",
      "      " BAR " " SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE
      "         MailerSessions  2 Lines        " SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE
          SHADE SHADE SHADE SHADE " " BAR,
      "      \xC0" + Rule(66) + "\xD9",
      "",
      "                    Von 0:00 bis 14:07, 15 Dezember 2026, Dienstag",
      "",
  };
}

// A session is marked at column 15 plus its half hour of the day. 14:03 is half hour 28, so seven
// cells precede its mark, which replaces the bar of the eighth. 14:31 is half hour 29 and stands
// one column further, leaving that bar visible. 0:07 and 0:10 share half hour 0 and merge into one
// FULL. Thousands are cut, not rounded: 12,345 bytes show as 12k.
std::vector<std::string> NodeTable() {
  return {
      "                                Node-Statistik",
      "",
      kScale,
      kHead,
      "2:2474/400     " CELL CELL CELL CELL CELL CELL CELL HALF "   " CELL CELL CELL CELL BAR
      "  1   34k    1k",
      "2:2474/77      " FULL "   " CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL BAR
      "  2  1.1M   12k",
      "User BBS       " CELL CELL CELL CELL CELL CELL CELL BAR HALF "  " CELL CELL CELL CELL BAR
      "  1    0b    0b",
      kFoot,
      "",
      "",
  };
}

// Both tables take the same sessions by line instead of by node, so LEITUNG 1 has the marks of
// 14:03 and 14:31 side by side. The second table swaps the blocks for letters: "oi" is one call
// out and then one in, "I" the two incoming calls just after midnight. A line without a name is
// shown by its number, counted from 1.
std::vector<std::string> LineTables() {
  return {
      "                                 Line-Statistik",
      "",
      kScale,
      kHead,
      "LEITUNG 1      " CELL CELL CELL CELL CELL CELL CELL HALF HALF "  " CELL CELL CELL CELL BAR
      "  2   34k    1k",
      "Line-Nr    2   " FULL "   " CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL BAR
      "  2  1.1M   12k",
      kFoot,
      "",
      "",
      "                    Line-Statisktik ein- und ausgehende Rufe",
      "",
      kScale,
      kHead,
      "LEITUNG 1      " CELL CELL CELL CELL CELL CELL CELL "oi  " CELL CELL CELL CELL BAR
      "  2   34k    1k",
      "Line-Nr    2   I   " CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL CELL BAR
      "  2  1.1M   12k",
      kFoot,
      "",
      "               i = (in ) Eingehender Ruf",
      "               I = (in ) Mindestens zwei eingehende Rufe",
      "               o = (out) Ausgehender Ruf",
      "               O = (out) Mindestens zwei ausgehende Rufe",
      "               x = (i/o) Ein ausgehender und ein eingehender Ruf",
      "               X = (i/o) Mehr als drei ein- und ausgehende Rufe",
      "",
      "",
  };
}

// 4 sessions, 1,084,342 bytes in, 13,545 out, 1,424 s online on 2 lines.
std::vector<std::string> Summary() {
  // 1,424 s are 23 min 44 s. The load is measured against the full 24 hours of both lines,
  // although the day has only reached 14:07: 1424 / (2 * 86400) = 0.82%.
  return {
      "                                 Zusammenfassung",
      "",
      "\xDA" + Rule(27) + "\xC2" + Rule(25) + "\xC2" + Rule(23) + "\xBF",
      BAR " Gesamt erhalten:     1.1M " BAR "  Gesamt Sessions:    4  " BAR
          " Zeit online: 00:23:44 " BAR,
      BAR " Gesamt gesendet:      13k " BAR "                         " BAR
          " Auslastung :    0.82% " BAR,
      "\xC0" + Rule(27) + "\xC1" + Rule(25) + "\xC1" + Rule(23) + "\xD9",
      "",
      "",
      "MailerSessions ermittelt am Dienstag, den 15 Dezember 2026, 14:07:33 von:",
      "",
      "--- Zelto/2 V0.03i",
  };
}

// The member named test does not get in the way of test::ReadFile and the like, since a name
// before "::" is looked up among namespaces and types only.
struct Report : ::testing::Test {
  test::TempDir dir;
  test::TestRun test{test::LocalInstant(2026, 12, 15, 14, 7, 33)};
  // This refers into the member above, which therefore has to be declared first. Run is qualified
  // because ::testing::Test has a member function of the same name.
  zelto::Run& run = test.run;

  Report() {
    run.reportFileName = dir.File("zelto.out");
    run.previousReportFileName = dir.File("zelto.old");
    // The number of entries here is the number of lines that the title shows; the names in the
    // tables come from NewLineRows.
    run.settings.MAILERLOG = {{"a.log", "LEITUNG 1"}, {"b.log", std::nullopt}};
  }

  void BookTheDay() {
    Statistics& s = run.statistics;
    NewLineRows(s, 0, "LEITUNG 1");
    // Line indexes count from 0, so this nameless line is the "Line-Nr    2" of the expected
    // tables.
    NewLineRows(s, 1, std::nullopt);
    // Booked in log order; the report sorts the nodes by name.
    BookSession(s, 0, NodeName("2:2474/400"), Direction::kOutgoing, 11403, 34000, 1200);
    // A start time is 10000 + hour * 100 + minute; the leading 1 keeps the zeros of early hours,
    // so 14:31 is 11431 and 0:07 is 10007.
    BookSession(s, 0, NodeName("User BBS"), Direction::kIncoming, 11431, 0, 0);
    BookSession(s, 1, NodeName("2:2474/77"), Direction::kIncoming, 10007, 342, 0);
    BookSession(s, 1, NodeName("2:2474/77"), Direction::kIncoming, 10010, 1050000, 12345);
    // Sessions, bytes in, bytes out and seconds online. They are set by hand and have to agree
    // with the bookings above: 34000 + 342 + 1050000 = 1084342 and 1200 + 12345 = 13545.
    s.totals = {4, 1084342, 13545, 1424};
  }

  // Writes the report and gives its lines (cut at CR LF).
  std::vector<std::string> WrittenLines() {
    // Each call writes the report anew and so also rotates the one before it.
    WriteReport(run);
    const std::string text = test::ReadFile(run.reportFileName);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    // The rest after the last CR LF is a line of its own, which makes this the exact reverse of
    // CrLf.
    lines.push_back(text.substr(start));
    return lines;
  }
};

TEST_F(Report, WritesTheWholeReportWithLineTables) {
  BookTheDay();
  run.settings.LINEAUSWERTUNG = true;
  // A user's file whose name merely looks temporary stays as it is.
  test::WriteFile(run.reportFileName + ".tmp", "user file");
  WriteReport(run);
  EXPECT_EQ(test::ReadFile(run.reportFileName),
            CrLf(Concat({Title(), NodeTable(), LineTables(), Summary()})));
  // A report that succeeds prints no message, just a line end.
  EXPECT_EQ(test.ConsoleText(), "\n");
  EXPECT_EQ(test::ReadFile(run.reportFileName + ".tmp"), "user file");
  EXPECT_EQ(OwnTemporaries(run.reportFileName), 0);
}

TEST_F(Report, WithoutLineTablesTheSummaryFollowsTheNodeTable) {
  BookTheDay();
  WriteReport(run);
  EXPECT_EQ(test::ReadFile(run.reportFileName), CrLf(Concat({Title(), NodeTable(), Summary()})));
}

TEST_F(Report, RowsKeepTheirColumnsAtTheWidestValuesTheyHold) {
  // Every half hour of the day taken, names that fill their column, and the
  // widest sum each column holds: 999 sessions, 999 bytes, 999k, 999.9M.
  Statistics& s = run.statistics;
  NewLineRows(s, 0, "LEITUNG NUMMER1");
  NewLineRows(s, 1, std::nullopt);
  // The first 48 sessions give the long name one start in every half hour; the other 999 all go to
  // "Z" and fill its three-digit session count.
  for (int i = 0; i < 48 + 999; ++i) {
    // Even i is a full hour and odd i the half hour after it: i = 29 gives 10000 + 1400 + 30 =
    // 11430.
    const TimeCode start = 10000 + (i % 48) / 2 * 100 + (i % 2) * 30;
    const std::int64_t received = i == 0 ? 999 : i == 48 ? 999900000 : 0;
    BookSession(s, i % 2, NodeName(i < 48 ? "2:24740/40000.1" : "Z"),
                i % 3 == 0 ? Direction::kOutgoing : Direction::kIncoming, start, received,
                i == 0 ? 999999 : 0);
  }
  // The sums of the loop: 48 + 999 sessions and 999 + 999900000 bytes in. 86399 s is 23:59:59, the
  // longest time below a full day.
  s.totals = {1047, 999900999, 999999, 86399};
  run.settings.LINEAUSWERTUNG = true;
  const std::vector<std::string> lines = WrittenLines();
  // The rows of each table stand between its head and foot line.
  int rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != kHead) continue;
    // The inner loop moves the same index on, so the search for the next head resumes behind this
    // table's foot line.
    for (++i; i < lines.size() && lines[i] != kFoot; ++i, ++rows) {
      EXPECT_EQ(lines[i].size(), 79u) << lines[i];
      // Steps through the even hours from column 15 to the closing bar in column 63. The size test
      // keeps the index inside a row that came out too short.
      for (std::size_t column = 15; column < 64 && lines[i].size() == 79; column += 4) {
        EXPECT_NE(std::string(BAR HALF FULL "iIoOxX").find(lines[i][column]), std::string::npos)
            << column << ": " << lines[i];
      }
      EXPECT_EQ(lines[i].substr(63, 1), BAR) << lines[i];
    }
  }
  EXPECT_EQ(rows, 2 + 2 + 2);  // two nodes, two lines in each line table
  // The top border of the summary box does not depend on any value, so it locates the two lines of
  // sums below it.
  const auto box = std::find(lines.begin(), lines.end(), Summary()[2]);
  ASSERT_NE(box, lines.end());
  for (const std::string& line : {box[1], box[2]}) {
    EXPECT_EQ(line.size(), 79u) << line;
    // The search starts at 1 to pass the left border. The parts are 27 and 25 wide, which puts the
    // inner bars at 1 + 27 = 28 and 28 + 1 + 25 = 54.
    EXPECT_EQ(line.find(BAR, 1), 28u) << line;
    EXPECT_EQ(line.find(BAR, 29), 54u) << line;
  }
}

TEST_F(Report, YesterdayRunNamesTheWholeDayBeforeButClosesWithNow) {
  BookTheDay();
  run.yesterday = true;
  const std::vector<std::string> lines = WrittenLines();
  EXPECT_EQ(lines[4], "                    Von 0:00 bis 24:00, 14 Dezember 2026, Montag");
  // Third from the end: the closing sentence, an empty line and the program's signature.
  EXPECT_EQ(lines[lines.size() - 3],
            "MailerSessions ermittelt am Dienstag, den 15 Dezember 2026, 14:07:33 von:");
}

TEST_F(Report, AHundredLinesWidenTheTitleButNotItsBox) {
  BookTheDay();
  // Three digits need one place more than the field has, so the middle line grows to 75 characters
  // and its right bar stands one column outside the box.
  run.settings.MAILERLOG.assign(100, MailerLogEntry{"a.log", std::nullopt});
  const std::vector<std::string> lines = WrittenLines();
  EXPECT_EQ(lines[1],
            "      " BAR " " SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE SHADE
            "         MailerSessions 100 Lines        " SHADE SHADE SHADE SHADE SHADE SHADE SHADE
                SHADE SHADE SHADE SHADE SHADE " " BAR);
  EXPECT_EQ(lines[0].size(), 74u);
  EXPECT_EQ(lines[2].size(), 74u);
}

// Rotation must not depend on there being something to report; otherwise an old report would
// remain and pass for today's.
TEST_F(Report, AnEmptyDayRotatesButWritesNoReport) {
  test::WriteFile(run.reportFileName, "report of the last run");
  test::WriteFile(run.previousReportFileName, "report of the run before");
  NewLineRows(run.statistics, 0, "LEITUNG 1");  // line rows exist, nodes do not
  WriteReport(run);
  EXPECT_FALSE(test::Exists(run.reportFileName));
  EXPECT_EQ(test::ReadFile(run.previousReportFileName), "report of the last run");
  EXPECT_EQ(test.ConsoleText(), "\n");
}

TEST_F(Report, TheLastReportBecomesThePreviousOne) {
  BookTheDay();
  WriteReport(run);  // a first run: nothing to rotate
  EXPECT_FALSE(test::Exists(run.previousReportFileName));
  const std::string first = test::ReadFile(run.reportFileName);
  test::WriteFile(run.previousReportFileName, "older");
  // Clock and statistics are unchanged, so the second report has the same bytes as the first, and
  // one string can be compared with both files.
  WriteReport(run);
  EXPECT_EQ(test::ReadFile(run.previousReportFileName), first);
  EXPECT_EQ(test::ReadFile(run.reportFileName), first);
}

// The byte 0x8E has to come after "fido"; compared as signed char it would be negative and come
// first. "2:2474/400" precedes "2:2474/77" because '4' is less than '7': numbers are not compared
// by value. Names are stored padded to 15 characters.
TEST_F(Report, NodeRowsSortInUnsignedByteOrder) {
  Statistics s;
  for (const char* name : {"User BBS", "fido", "2:2474/77",
                           "\x8E"
                           "rger",
                           "ZZ", "2:2474/400"}) {
    BookNodeSession(s, NodeName(name), 0, 0, 16);
  }
  SortNodeRows(s.nodeTable);
  std::vector<std::string> names;
  for (const StatRow& row : s.nodeTable.rows) names.push_back(row.name);
  const std::vector<std::string> want = {"2:2474/400     ",
                                         "2:2474/77      ",
                                         "User BBS       ",
                                         "ZZ             ",
                                         "fido           ",
                                         "\x8E"
                                         "rger          "};
  EXPECT_EQ(names, want);
  // Bookings after the sort still find their rows.
  BookNodeSession(s, NodeName("ZZ"), 5, 0, 16);
  // "ZZ" was booked fifth but is row 3 after the sort. A lookup that still used the old position
  // would add to another row, and one that missed the name would append a seventh.
  EXPECT_EQ(s.nodeTable.rows[3].received, 5);
  EXPECT_EQ(s.nodeTable.rows.size(), 6u);
}

// The base constructor has already run, so the directory and the run are ready for use here.
struct ReportWriteFailure : Report {
  ReportWriteFailure() {
    run.settings.runLogEnabled = true;
    run.settings.ZELTOLOGFILE = dir.File("run.log");
    BookTheDay();
  }
  void ExpectReported(const std::string& name) {
    // The message is followed by the same single line end that a successful report prints.
    EXPECT_EQ(test.ConsoleText(), "Ich kann die Datei '" + name + "' nicht schreiben !?!\n\n");
    // The file must hold this one entry and nothing else. The comparison includes the time and
    // relies on the clock standing still.
    EXPECT_EQ(test::ReadFile(dir.File("run.log")),
              RunLogLine(name, RunLogKind::FileError, run.clock.now()));
  }
};

TEST_F(ReportWriteFailure, AReportThatCannotBeCreatedIsShownAndLogged) {
  // A missing directory makes creation fail for every user, whereas root would get past mere file
  // permissions.
  run.reportFileName = dir.File("missing/zelto.out");
  WriteReport(run);
  EXPECT_FALSE(test::Exists(run.reportFileName));
  ExpectReported(run.reportFileName);
}

TEST_F(ReportWriteFailure, AFullDiskLeavesNoPartialReportAndTheOldOneInPlace) {
  test::WriteFile(run.reportFileName, "report of the last run");
  // Writes fail like on a full disk after part of the report has gone out.
  Outcome outcome = Outcome::kDone;
  // The sample report is longer than 1000 bytes, so the limit strikes in the middle of it, while
  // the short run log entry still fits.
  test::WithFileSizeLimit(1000, [&] { outcome = WriteReport(run); });
  EXPECT_EQ(test::ReadFile(run.reportFileName), "report of the last run");
  EXPECT_EQ(OwnTemporaries(run.reportFileName), 0);
  // The old report may be rotated only once the new one is complete, so a failure must leave no
  // previous report behind.
  EXPECT_FALSE(test::Exists(run.previousReportFileName));
  EXPECT_FALSE(run.reportWritten);
  EXPECT_EQ(outcome, Outcome::kReportNotWritten);
  ExpectReported(run.reportFileName);
}

}  // namespace
}  // namespace zelto
