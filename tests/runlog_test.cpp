/*
 * Checks the run log from the text of a single line up to the file on disk. RunLogLine is tested
 * on its own for exact wording; AppendRunLog and CheckRunLog are then run on real files, links,
 * FIFOs and directories, where both must give the same reason for a refusal. One test goes through
 * AnalyseLogsOfDay to see how file names reach the log, standard error and the console. The
 * fixture fixes the time zone before each test body turns local times into instants.
 */
#include "frame/runlog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "analysis/driver.h"
#include "run/run.h"
#include "test_support.h"

namespace zelto {
namespace {

class RunLog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    // The C library takes over a changed TZ for certain only after this call.
    tzset();
  }
};

// The first character tells the kinds apart: '+' for start and end, '!' for errors, '*' for posted
// statistics, ':' for a missing mailer log. Start drops the text it is given, and End adds an
// empty line that separates the runs in the file.
TEST_F(RunLog, EveryKindHasItsExactLine) {
  const std::time_t tuesday = test::LocalInstant(2026, 12, 15, 4, 8, 53);
  struct Case {
    RunLogKind kind;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {RunLogKind::Start, "ignored", "+ 15.12.26 04:08:53 Di - Start Zelto/2 V0.03i\r\n"},
      {RunLogKind::End, "", "+ 15.12.26 04:08:53 Di - Ende  Zelto/2 V0.03i\r\n\r\n"},
      {RunLogKind::FileError, "/in/x.pkt", "! 15.12.26 04:08:53 Di - Dateifehler: /in/x.pkt\r\n"},
      {RunLogKind::Error, "Speicherfehler NodeStati",
       "! 15.12.26 04:08:53 Di - Speicherfehler NodeStati\r\n"},
      {RunLogKind::StatsPosted, "LOCAL.STATS",
       "* 15.12.26 04:08:53 Di - Stati an: LOCAL.STATS\r\n"},
      {RunLogKind::MailerLogMissing, "/log/b.log",
       ": 15.12.26 04:08:53 Di - Logfile: /log/b.log nicht gefunden!\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLogLine(c.text, c.kind, tuesday), c.want) << c.want;
}

TEST_F(RunLog, WeekdaysAreGerman) {
  const char* want[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  for (int day = 0; day < 7; ++day) {
    const std::time_t t = test::LocalInstant(2026, 12, 13 + day, 12, 0, 0);  // 13 Dec 2026: Sunday
    // Mark, date and time with their blanks take 2 + 9 + 9 = 20 characters, so the weekday begins
    // at index 20.
    EXPECT_EQ(RunLogLine("", RunLogKind::Start, t).substr(20, 2), want[day]);
  }
}

TEST_F(RunLog, AppendsPerEntryAndIsSilentWhenOffOrUnwritable) {
  test::TempDir dir;
  test::TestRun t(test::LocalInstant(2026, 12, 13, 23, 59, 59));
  const std::string log = dir.File("zelto.log");
  t.run.settings.ZELTOLOGFILE = log;
  // A log that is switched off counts as success, so callers need not check the setting first.
  EXPECT_TRUE(AppendRunLog(t.run.settings, t.run.clock, "", RunLogKind::Start).ok());  // off
  EXPECT_FALSE(test::Exists(log));
  t.run.settings.runLogEnabled = true;
  EXPECT_TRUE(AppendRunLog(t.run.settings, t.run.clock, "", RunLogKind::Start).ok());
  EXPECT_TRUE(AppendRunLog(t.run.settings, t.run.clock, "", RunLogKind::End).ok());
  EXPECT_EQ(test::ReadFile(log),
            "+ 13.12.26 23:59:59 So - Start Zelto/2 V0.03i\r\n"
            "+ 13.12.26 23:59:59 So - Ende  Zelto/2 V0.03i\r\n\r\n");
  EXPECT_TRUE(CheckRunLog(log).ok());
  EXPECT_TRUE(CheckRunLog(dir.File("new.log")).ok());
  // The check approves a file that does not exist yet, but must not create it.
  EXPECT_FALSE(test::Exists(dir.File("new.log")));
  EXPECT_EQ(t.ConsoleText(), "");
}

// An entry that cannot be written says why; --check finds the same without
// writing.
TEST_F(RunLog, AnUnwritableRunLogSaysWhy) {
  test::TempDir dir;
  // The target does not exist, so an open that followed the link would create it; the last line of
  // the test looks for that.
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("link.log").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo.log").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("no/such/dir/zelto.log"), "No such file or directory"},
      {"", "no file name given"},
      {dir.File("link.log"), "a symbolic link, which is not followed"},
      {dir.File("fifo.log"), "not a regular file"},
      {dir.path(), "Is a directory"},
  };
  test::TestRun t(test::LocalInstant(2026, 12, 13, 23, 59, 59));
  t.run.settings.runLogEnabled = true;
  for (const auto& [path, reason] : cases) {
    t.run.settings.ZELTOLOGFILE = path;
    EXPECT_EQ(AppendRunLog(t.run.settings, t.run.clock, "", RunLogKind::Start).Reason(), reason)
        << path;
    EXPECT_EQ(CheckRunLog(path).Reason(), reason) << path;
  }
  EXPECT_FALSE(test::Exists(dir.File("target")));
}

// A directory named so that its path would forge a run-log entry and steer
// the terminal: the run log, standard error and the console show its control
// bytes escaped.
TEST_F(RunLog, NamesWithControlBytesCannotForgeEntriesOrSteerTheTerminal) {
  test::TempDir dir;
  // The line feed would begin a line that looks like a genuine "Stati an" entry, and the escape
  // sequence would clear the screen.
  const std::string forged = "binkd\n* 17.12.26 04:08:53 Do - Stati an: FORGED-ENTRY\x1b[2J";
  const std::string shown = "binkd\\n* 17.12.26 04:08:53 Do - Stati an: FORGED-ENTRY\\x1b[2J";
  ASSERT_TRUE(std::filesystem::create_directory(dir.File(forged)));
  // A FIFO in place of the log makes the analysis reject it, which brings the name into all three
  // outputs.
  ASSERT_EQ(mkfifo(dir.File(forged + "/binkd.log").c_str(), 0600), 0);
  test::TestRun t(test::LocalInstant(2026, 12, 17, 4, 8, 53));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.runLogEnabled = true;
  t.run.settings.ZELTOLOGFILE = dir.File("zelto.log");
  // The wildcard makes the control bytes come from the directory entry found on disk, not from the
  // configured text.
  t.run.settings.MAILERLOG.push_back({dir.File("binkd*/binkd.log"), std::nullopt});
  AnalyseLogsOfDay(t.run.settings, t.run.clock, " 17 Dec ", 2026, t.run.console, t.run.statistics);
  const std::string name = dir.File(shown + "/binkd.log");
  // The whole file is compared, so a second line made from the name would fail the test.
  EXPECT_EQ(test::ReadFile(dir.File("zelto.log")),
            ": 17.12.26 04:08:53 Do - Logfile: " + name + " nicht gefunden!\r\n");
  EXPECT_NE(t.Stderr().find("zelto: cannot read mailer log '" + name + "': not a regular file\n"),
            std::string::npos)
      << t.Stderr();
  EXPECT_NE(t.ConsoleText().find("Lese Mailer-Logdatei: " + name + "\n"), std::string::npos)
      << t.ConsoleText();
  EXPECT_EQ(t.ConsoleText().find('\x1b'), std::string::npos);
}

TEST_F(RunLog, FollowsNoLinkAndWritesNoFifo) {
  test::TempDir dir;
  test::WriteFile(dir.File("target"), "untouched");
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("link.log").c_str()), 0);
  // Writing through a dangling link would create "absent", while writing through the other would
  // change an existing file; the two cases need separate checks.
  ASSERT_EQ(symlink(dir.File("absent").c_str(), dir.File("dangling.log").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo.log").c_str(), 0600), 0);
  // A reader at the other end, so that a write would reach it instead of
  // blocking.
  const int reader = open(dir.File("fifo.log").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  test::TestRun t(0);
  t.run.settings.runLogEnabled = true;
  for (const char* name : {"link.log", "dangling.log", "fifo.log"}) {
    t.run.settings.ZELTOLOGFILE = dir.File(name);
    AppendRunLog(t.run.settings, t.run.clock, "x", RunLogKind::Error);
  }
  EXPECT_EQ(test::ReadFile(dir.File("target")), "untouched");
  EXPECT_FALSE(std::filesystem::exists(dir.File("absent")));
  char byte = 0;
  // Opened for reading and writing without blocking, an empty FIFO gives -1 here. End of file (0)
  // cannot occur, because this descriptor also counts as a writer.
  EXPECT_EQ(read(reader, &byte, 1), -1) << "the run log was written into a FIFO";
  close(reader);
  t.run.settings.ZELTOLOGFILE = dir.File("run.log");
  // The same run must still be able to write an ordinary file; otherwise the checks above would
  // also pass if nothing were ever written.
  AppendRunLog(t.run.settings, t.run.clock, "x", RunLogKind::Error);
  AppendRunLog(t.run.settings, t.run.clock, "y", RunLogKind::Error);
  // Date and time have a fixed width and both texts are one character long, so the sizes agree
  // although the entries differ.
  EXPECT_EQ(test::ReadFile(dir.File("run.log")).size(),
            2 * RunLogLine("x", RunLogKind::Error, 0).size());
}

}  // namespace
}  // namespace zelto
