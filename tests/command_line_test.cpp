/*
 * Checks how ReadCommandLine turns an argument list into the fields of a run and into an action:
 * run, help, version or error. The tests walk tables of cases, and each case gets a fresh
 * test::TestRun, so nothing set by one command line can carry over into the next. Where a value is
 * refused, the tests look beyond the action at what the run still holds. The date tests go one
 * step further and pass the run to AnalysedDayText, which ties the option to the texts made from
 * the chosen day.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/date_lines.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

using Arguments = std::vector<std::string>;

// A program path holding ".exe" lends its directory and stem to all three names, so the files sit
// beside the program. "/usr/bin/zelto" holds none and gets bare names without a directory.
TEST(CommandLine, FileNamesFromTheProgramPath) {
  struct Case {
    const char* path;
    const char* cfg;
    const char* out;
    const char* old;
  };
  const Case cases[] = {
      {"C:\\FIDO\\ZELTO.EXE", "C:\\FIDO\\ZELTO.cfg", "C:\\FIDO\\ZELTO.out", "C:\\FIDO\\ZELTO.old"},
      // The path keeps its case; ".exe" is found in any case.
      {"c:\\fido\\zelto.exe", "c:\\fido\\zelto.cfg", "c:\\fido\\zelto.out", "c:\\fido\\zelto.old"},
      // The stem ends at the first dot of the whole path.
      {"C:\\FIDO.NET\\ZELTO.EXE", "C:\\FIDO.cfg", "C:\\FIDO.out", "C:\\FIDO.old"},
      {"/usr/bin/zelto", "zelto.cfg", "zelto.out", "zelto.old"},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    EXPECT_EQ(ReadCommandLine(t.run, {c.path}).action, CommandLineResult::kRun);
    EXPECT_EQ(t.run.configFileName, c.cfg) << c.path;
    EXPECT_EQ(t.run.reportFileName, c.out) << c.path;
    EXPECT_EQ(t.run.previousReportFileName, c.old) << c.path;
  }
}

// "-YES" and "-Y2" are not "-Y", and "/Y" and "OUT" lack the dash. Unknown words with a single
// dash are passed over and the run goes on, unlike misspelt long options.
TEST(CommandLine, SwitchesAreWholeWordsInAnyCase) {
  struct Case {
    Arguments arguments;
    bool reportOnly, yesterday;
  };
  const Case cases[] = {
      {{"zelto", "-out", "-y"}, true, true},
      {{"zelto", "-Out", "-OUT"}, true, false},
      {{"zelto", "/Y", "-YES", "-Y2", "OUT", "-unknown"}, false, false},
      // A long option's value is never read as a switch.
      {{"zelto", "--config", "-Y"}, false, false},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    EXPECT_EQ(ReadCommandLine(t.run, c.arguments).action, CommandLineResult::kRun);
    // The failure message reads arguments[1], so a case needs at least one argument after the
    // program name.
    EXPECT_EQ(t.run.reportOnly, c.reportOnly) << c.arguments[1];
    EXPECT_EQ(t.run.yesterday, c.yesterday) << c.arguments[1];
  }
}

// --repost is a switch of its own: it takes no value, and a run without it
// is limited.
TEST(CommandLine, RepostIsASwitchWithoutValue) {
  struct Case {
    Arguments arguments;
    CommandLineResult::Action action;
    bool repost;
  };
  const Case cases[] = {
      {{"zelto", "-Y", "--repost"}, CommandLineResult::kRun, true},
      {{"zelto", "-Y"}, CommandLineResult::kRun, false},
      {{"zelto", "--repost=yes"}, CommandLineResult::kError, false},
      {{"zelto", "--reposts"}, CommandLineResult::kError, false},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    EXPECT_EQ(ReadCommandLine(t.run, c.arguments).action, c.action) << c.arguments.back();
    // Checked after errors too: a refused spelling such as "--repost=yes" must not lift the limit.
    EXPECT_EQ(t.run.repost, c.repost) << c.arguments.back();
  }
}

// "/etc/fido/node" has no extension, so ".out" is appended; "stats.v2.conf" loses only ".conf",
// and the dot in "fido.d" belongs to the directory. A program path is cut differently, at its
// first dot.
TEST(CommandLine, ConfigFileNamesTheReportAfterItsStem) {
  struct Case {
    Arguments arguments;
    const char* cfg;
    const char* out;
    const char* old;
  };
  const Case cases[] = {
      {{"zelto", "--config", "/etc/fido/zelto.cfg"},
       "/etc/fido/zelto.cfg",
       "/etc/fido/zelto.out",
       "/etc/fido/zelto.old"},
      {{"zelto", "--config=/etc/fido/node"},
       "/etc/fido/node",
       "/etc/fido/node.out",
       "/etc/fido/node.old"},
      // Only the last extension of the file name itself goes.
      {{"zelto", "--config", "fido.d/stats.v2.conf"},
       "fido.d/stats.v2.conf",
       "fido.d/stats.v2.out",
       "fido.d/stats.v2.old"},
      {{"zelto", "--config", "fido.d/zelto"},
       "fido.d/zelto",
       "fido.d/zelto.out",
       "fido.d/zelto.old"},
      // --config wins over the names taken from a program path.
      {{"C:\\FIDO\\ZELTO.EXE", "--config", "Node.CFG"}, "Node.CFG", "Node.out", "Node.old"},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    EXPECT_EQ(ReadCommandLine(t.run, c.arguments).action, CommandLineResult::kRun);
    EXPECT_EQ(t.run.configFileName, c.cfg);
    EXPECT_EQ(t.run.reportFileName, c.out);
    EXPECT_EQ(t.run.previousReportFileName, c.old);
  }
}

TEST(CommandLine, UnusableOptionValuesAreErrors) {
  const Arguments cases[] = {
      {"zelto", "--config"},
      {"zelto", "--config="},
      {"zelto", "--date"},
      // The configuration would be overwritten or rotated away by the report.
      {"zelto", "--config", "/etc/fido/zelto.out"},
      {"zelto", "--config=zelto.old"},
  };
  for (const Arguments& arguments : cases) {
    test::TestRun t(0);
    const CommandLineResult result = ReadCommandLine(t.run, arguments);
    EXPECT_EQ(result.action, CommandLineResult::kError) << arguments.back();
    EXPECT_FALSE(result.error.empty());
    // The name derived from the program path "zelto" is still in place: a refused value is not
    // stored.
    EXPECT_EQ(t.run.configFileName, "zelto.cfg");
  }
}

// Arguments take effect from left to right, and the first one that settles the action ends the
// reading: "--help --date garbage" gives help, while "--date garbage --help" is an error. Long
// options are case-sensitive, and "-help" is just an unknown single-dash word.
TEST(CommandLine, HelpAndVersionActWhereTheyStand) {
  struct Case {
    Arguments arguments;
    CommandLineResult::Action action;
  };
  const Case cases[] = {
      {{"zelto", "--help"}, CommandLineResult::kHelp},
      {{"zelto", "-Y", "-h", "--date", "garbage"}, CommandLineResult::kHelp},
      {{"zelto", "-Y", "--version", "--help"}, CommandLineResult::kVersion},
      {{"zelto", "--help", "--date", "garbage"}, CommandLineResult::kHelp},
      {{"zelto", "--date", "garbage", "--help"}, CommandLineResult::kError},
      {{"zelto", "-help", "--check"}, CommandLineResult::kRun},
      // A misspelt long option would change what the run does: an error.
      {{"zelto", "-help", "--HELP"}, CommandLineResult::kError},
      {{"zelto", "--dtae", "2026-12-09"}, CommandLineResult::kError},
      {{"zelto", "--Date=2026-12-09"}, CommandLineResult::kError},
      {{"zelto", "--"}, CommandLineResult::kError},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    EXPECT_EQ(ReadCommandLine(t.run, c.arguments).action, c.action) << c.arguments[1];
  }
}

TEST(CommandLine, DateSelectsAWholePastDay) {
  // A fixed local time keeps "past" independent of the real clock: 14 December is the last day
  // that can be chosen.
  const std::time_t now = test::LocalInstant(2026, 12, 15, 14, 7, 33);
  // The year is not a field, because the expected instant below is built with 2026; a case from
  // another year would need one.
  struct Case {
    Arguments arguments;
    int month, day;
    const char* filter;
    const char* period;
  };
  const Case cases[] = {
      {{"zelto", "--date", "2026-12-01"},
       12,
       1,
       " 01 Dec ",
       "                    Von 0:00 bis 24:00, 01 Dezember 2026, Dienstag"},
      // The day before the run, and --date winning over -Y.
      {{"zelto", "-Y", "--date=2026-12-14"},
       12,
       14,
       " 14 Dec ",
       "                    Von 0:00 bis 24:00, 14 Dezember 2026, Montag"},
      // A day on which summer time begins in much of Europe.
      {{"zelto", "--date", "2026-03-29"},
       3,
       29,
       " 29 Mar ",
       "                    Von 0:00 bis 24:00, 29 Maerz 2026, Sonntag"},
  };
  for (const Case& c : cases) {
    test::TestRun t(now);
    ASSERT_EQ(ReadCommandLine(t.run, c.arguments).action, CommandLineResult::kRun);
    // The day is held as its local noon, which stays inside the right date even on 29 March, when
    // the clock change makes the day an hour shorter.
    EXPECT_EQ(t.run.analysedDay, test::LocalInstant(2026, c.month, c.day, 12, 0, 0));
    // The filter carries an English month between blanks (" 29 Mar "), while the period line is
    // German ("29 Maerz 2026").
    EXPECT_EQ(AnalysedDayText(t.run, DateLineKind::DayFilter), c.filter);
    EXPECT_EQ(AnalysedDayText(t.run, DateLineKind::Period), c.period);
  }
}

// The form is strict: four, two and two digits joined by hyphens, with no sign and nothing after
// them. 1979-12-31 is a real past day and still refused, so there is a lower bound as well.
TEST(CommandLine, DateMustBeAValidPastDay) {
  const std::time_t now = test::LocalInstant(2026, 12, 15, 14, 7, 33);
  const char* cases[] = {
      "2026-12-15",  // today is not over yet
      "2026-12-16", "2027-01-01",  "2026-02-29", "2026-13-01", "2026-00-10",
      "2026-04-31", "2026-1-01",   "26-12-01",   "2026/12/01", "2026-12-1x",
      "+026-12-01", "2026-12-011", "1979-12-31",
  };
  for (const char* date : cases) {
    test::TestRun t(now);
    const CommandLineResult result = ReadCommandLine(t.run, {"zelto", "--date", date});
    EXPECT_EQ(result.action, CommandLineResult::kError) << date;
    // The message must quote the date as it was typed.
    EXPECT_NE(result.error.find(date), std::string::npos) << result.error;
    EXPECT_EQ(t.run.analysedDay, 0) << date;
  }
  test::TestRun t(now);
  // 2024 is a leap year, so the 29 February refused above for 2026 is accepted here.
  EXPECT_EQ(ReadCommandLine(t.run, {"zelto", "--date", "2024-02-29"}).action,
            CommandLineResult::kRun);
}

}  // namespace
}  // namespace zelto
