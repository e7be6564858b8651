/*
 * Drives the posting of a finished report into a temporary node and reads back what it leaves:
 * echomail packets, netmail messages, the serial file, the run log, the console and standard
 * error. PostingRun supplies the settings, the report and a clock, and a test alters these before
 * it calls PostReport. Two tests go one level lower, taking a PostingContext from PostingOf,
 * changing its ledger, kind or subject and reading the counts that PostToEveryTarget returns. The
 * entry syntax is checked on plain strings, without a run. Expected file names and MSGIDs follow
 * from the clock, so changing the fixture's time or the order of its entries changes them
 * throughout.
 */
#include "delivery/posting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "delivery/body_filter.h"
#include "frame/runlog.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

const std::string kReportFixture = std::string(ZELTO_FIXTURES) + "/delivery/report.out";

// The order in which directory_iterator yields entries is unspecified; the sorted set makes the
// comparisons independent of it. A directory that does not exist throws and so fails the test.
std::set<std::string> DirectoryNames(const std::string& path) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.insert(entry.path().filename());
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A configured node at 15 Dec 2026 04:08:32 with two echo areas and two
// netmail recipients, and an entry of each kind that lacks a separator.
struct PostingRun {
  // Members are built in this order and later ones use earlier ones: the zone stands before the
  // clock's local instant is computed, and inbound and netmail need dir. Destruction runs
  // backwards, so the temporary directory goes last.
  test::TempDir dir;
  test::BerlinTime zone;
  // The first serial is this instant as Unix time in hex: 04:08:32 in Berlin is 03:08:32 UTC,
  // 1797304112 seconds, which is 6b20af30.
  test::TestRun test{test::LocalInstant(2026, 12, 15, 4, 8, 32)};
  Run& run = test.run;
  std::string inbound = dir.File("in");
  std::string netmail = dir.File("net");

  PostingRun() {
    std::filesystem::create_directory(inbound);
    std::filesystem::create_directory(netmail);
    Settings& s = run.settings;
    // The two directory settings end in a slash, while inbound and netmail do not; the expected
    // paths in the tests therefore add it themselves.
    s.INBOUNDDIR = inbound + "/";
    s.NETMAILDIR = netmail + "/";
    s.ORIGIN = "Testnode Berlin";
    s.ABSENDERNAME = "Hans Muster";
    s.ANECHOEMPFAENGER = "All";
    s.ZELTOLOGFILE = dir.File("run.log");
    s.runLogEnabled = true;
    // The first entry has blanks around the "@" and no options, the second is written tightly and
    // has options, the third has no "@". ANNAME likewise holds one entry with options, one without
    // the "#", and one written tightly.
    s.ECHOAREA = {"STATISTIK @ 2:2448/9999.1", "NODESTAT@2:2448/9999 !-34", "KEINADRESSE"};
    s.ANNAME = {"2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1", "2:2448/9999 @ 2:2448/1",
                "2:2448/9999#Sysop@2:2448/1"};
    run.reportFileName = dir.File("zelto.out");
    // The text is held in memory as well as in the file. Posting needs both reportText and
    // reportWritten; a test that sets up its own run has to fill them too.
    run.reportText = test::ReadFile(kReportFixture);
    test::WriteFile(run.reportFileName, run.reportText);
    run.reportWritten = true;
  }
};

// The part before the first "!-" loses its trailing blank, and the options keep their "-". So
// "NODESTAT@2:2448/9999 !-34" gives "NODESTAT@2:2448/9999" and "-34", while a second marker stays
// inside the options.
TEST(Posting, SplitSectionOptionsCutsAtTheFirstMarker) {
  struct Case {
    const char* entry;
    const char* rest;
    const char* options;
  };
  const Case cases[] = {
      {"STATISTIK @ 2:2448/9999.1", "STATISTIK @ 2:2448/9999.1", ""},
      {"NODESTAT@2:2448/9999 !-34", "NODESTAT@2:2448/9999", "-34"},
      {"A@1:1/1 ! -3", "A@1:1/1 ! -3", ""},  // "!" without "-" is no marker
      {"A@1:1/1!-1!-2", "A@1:1/1", "-1!-2"},
      {"!-", "", "-"},
  };
  for (const Case& c : cases) {
    const EntryParts parts = SplitSectionOptions(c.entry);
    EXPECT_EQ(parts.rest, c.rest) << c.entry;
    EXPECT_EQ(parts.sectionOptions, c.options) << c.entry;
  }
}

TEST(Posting, EchomailGoesBeforeNetmailWithConsecutiveIdentities) {
  PostingRun p;
  const Outcome outcome = PostReport(p.run);

  // Serials are drawn in posting order: af30 and af31 for the two areas, af32 and af33 for the two
  // recipients. The entries without a separator use up neither a serial nor a message number, so
  // no gap appears. In an empty netmail directory numbering starts at 2.
  EXPECT_EQ(DirectoryNames(p.inbound), (std::set<std::string>{"6b20af30.pkt", "6b20af31.pkt"}));
  EXPECT_EQ(DirectoryNames(p.netmail), (std::set<std::string>{"2.msg", "3.msg"}));
  // The two entries without a separator count as messages not written.
  EXPECT_EQ(outcome, Outcome::kPostingFailed);
  // The node's last serial is kept beside the report.
  EXPECT_EQ(test::ReadFile(p.dir.File(".zelto.serial")), "6b20af33\n");

  // The NUL is appended as a character because a string built from a plain literal would end
  // before it. It ties the end of the subject to the AREA line that follows at once.
  const std::string subject =
      std::string("MailerSession-Statistik vom 15.12.26 Uhr 04:08:32") + '\0';
  const std::string first = test::ReadFile(p.inbound + "/6b20af30.pkt");
  EXPECT_TRUE(Contains(first, subject + "AREA:STATISTIK\r\x01MSGID: 2:2448/9999.1 6b20af30\r"));
  EXPECT_TRUE(Contains(first, "  Zusammenfassung\r"));
  // This entry has the options "-34", so the node and line sections are present and the summary is
  // not. The first area has no options and does get the summary.
  const std::string second = test::ReadFile(p.inbound + "/6b20af31.pkt");
  EXPECT_TRUE(Contains(second, subject + "AREA:NODESTAT\r\x01MSGID: 2:2448/9999 6b20af31\r"));
  EXPECT_TRUE(Contains(second, "  Node-Statistik\r"));
  EXPECT_TRUE(Contains(second, "  Line-Statistik\r"));
  EXPECT_FALSE(Contains(second, "Line-Statisktik"));
  EXPECT_FALSE(Contains(second, "Zusammenfassung"));

  const std::string toPoint = test::ReadFile(p.netmail + "/2.msg");
  // The recipient's name starts at byte 36 and the subject at byte 72. The explicit length 12
  // keeps the closing NUL in the expected string, so a longer name that merely begins the same way
  // would not match.
  EXPECT_EQ(toPoint.substr(36, 12), std::string("Point Sysop\0", 12));
  EXPECT_EQ(toPoint.substr(72, subject.size()), subject);
  EXPECT_TRUE(Contains(toPoint, "\x01MSGID: 2:2448/9999 6b20af32\r"));
  EXPECT_FALSE(Contains(toPoint, "Node-Statistik"));
  const std::string toSysop = test::ReadFile(p.netmail + "/3.msg");
  EXPECT_EQ(toSysop.substr(36, 6), std::string("Sysop\0", 6));
  EXPECT_TRUE(Contains(toSysop, "\x01MSGID: 2:2448/9999 6b20af33\r"));
  EXPECT_TRUE(Contains(toSysop, "Node-Statistik"));

  // An empty line separates the echomail lines from the netmail lines.
  EXPECT_EQ(p.test.ConsoleText(), "PktFile  " + p.inbound + "/6b20af30.pkt\nPktFile  " + p.inbound +
                                      "/6b20af31.pkt\n\nMsgFile  " + p.netmail +
                                      "/2.msg\nMsgFile  " + p.netmail + "/3.msg\n");
  // The fixture's clock stands still, so reading it after posting gives the same time the log
  // lines carry. The log names the area or the recipient, not the address.
  const std::time_t t = p.run.clock.now();
  EXPECT_EQ(test::ReadFile(p.run.settings.ZELTOLOGFILE),
            RunLogLine("STATISTIK", RunLogKind::StatsPosted, t) +
                RunLogLine("NODESTAT", RunLogKind::StatsPosted, t) +
                RunLogLine("Point Sysop", RunLogKind::StatsPosted, t) +
                RunLogLine("Sysop", RunLogKind::StatsPosted, t));
}

// A report file left by an earlier run is never posted again.
TEST(Posting, NothingIsPostedOnAReportOnlyRunOrWithoutAReportOfThisRun) {
  // Each round breaks just one condition: first reportOnly is set although a report was written,
  // then no report was written although posting is allowed. Either one is enough to stop posting
  // before the entries are looked at, so even the malformed ones do not turn kDone into a failure.
  for (const bool reportOnly : {true, false}) {
    PostingRun p;
    p.run.reportOnly = reportOnly;
    if (!reportOnly) p.run.reportWritten = false;
    const Outcome outcome = PostReport(p.run);
    EXPECT_TRUE(DirectoryNames(p.inbound).empty());
    EXPECT_TRUE(DirectoryNames(p.netmail).empty());
    EXPECT_EQ(outcome, Outcome::kDone);
    EXPECT_FALSE(test::Exists(p.dir.File(".zelto.serial")));
    EXPECT_EQ(p.test.ConsoleText(), "");
    EXPECT_FALSE(test::Exists(p.run.settings.ZELTOLOGFILE));
  }
}

TEST(Posting, FailedWritersAreLoggedAsPostedAndNothingPostedIsExitCode1) {
  PostingRun p;
  p.run.settings.INBOUNDDIR = p.dir.File("missing") + "/";
  p.run.settings.ANNAME.clear();
  const Outcome outcome = PostReport(p.run);
  EXPECT_EQ(outcome, Outcome::kPostingFailed);
  const std::string log = test::ReadFile(p.run.settings.ZELTOLOGFILE);
  // "Stati an" is logged for an attempt, not for a success: the packet's directory does not exist,
  // and the same log also holds the file error. Only the outcome tells whether a message was
  // written.
  EXPECT_TRUE(Contains(log, "Stati an: STATISTIK\r\n"));
  EXPECT_TRUE(Contains(log, "Stati an: NODESTAT\r\n"));
  EXPECT_TRUE(Contains(log, "Dateifehler: " + p.dir.File("missing") + "/6b20af30.pkt\r\n"));
}

TEST(Posting, EverySubjectNamesTheMomentOfItsMessage) {
  PostingRun p;
  std::time_t t = test::LocalInstant(2026, 12, 15, 4, 8, 32);
  // The lambda holds t by reference, so t must outlive the posting. The clock starts at second 32,
  // and the subjects keep the minute 04:08 only while it is read fewer than 29 times before the
  // last subject is made.
  p.run.clock.now = [&t] { return t++; };  // a clock that moves on at every reading
  p.run.settings.ANNAME.clear();
  PostReport(p.run);
  std::vector<std::string> subjects;
  for (const auto& name : DirectoryNames(p.inbound)) {
    const std::string packet = test::ReadFile(p.inbound + "/" + name);
    // Both names end in a NUL, which makes 3 + 1 and 11 + 1 bytes; the subject begins behind them.
    // Changing ANECHOEMPFAENGER or ABSENDERNAME in the fixture moves this offset.
    const std::size_t start = 92 + 4 + 12;  // behind "All" and "Hans Muster"
    subjects.push_back(packet.substr(start, packet.find('\0', start) - start));
  }
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(subjects.size(), 2u);
  EXPECT_NE(subjects[0], subjects[1]);
  for (const auto& s : subjects)
    EXPECT_TRUE(s.starts_with("MailerSession-Statistik vom 15.12.26 Uhr 04:08:")) << s;
}

TEST(Posting, EntriesWithoutAFidoNetAddressAreNamedAndSkipped) {
  // An empty problem means the entry is usable. A domain behind the address, as in "@fidonet", is
  // accepted, but a name alone in place of the address is not. The message quotes just the part
  // that failed, so a user can find it in the entry.
  const struct {
    const char* entry;
    bool echo;
    const char* problem;
  } cases[] = {
      {"STATISTIK @ 2:2448/9999.1 !-1", true, ""},
      {"NODESTAT@2:2448/9999@fidonet", true, ""},
      {"STATISTIK 2:2448/9999", true, "no \"@\" before the address, entry skipped"},
      {"STATISTIK @ 2:2448", true,
       "'2:2448' is no FidoNet address (zone:net/node[.point]), entry skipped"},
      {"S @ 2:2448/99999", true,
       "'2:2448/99999' is no FidoNet address (zone:net/node[.point]), entry skipped"},
      {"S @ 2/2448:1", true,
       "'2/2448:1' is no FidoNet address (zone:net/node[.point]), entry skipped"},
      {"S @ 2:2448/1.", true,
       "'2:2448/1.' is no FidoNet address (zone:net/node[.point]), entry skipped"},
      {"2:2448/9999.1 # Point Sysop @ 2:2448/1.7 !-1", false, ""},
      {"2:2448/9999 @ 2:2448/1", false, "no \"#\" behind the own address, entry skipped"},
      {"2:2448/9999 # Sysop", false, "no \"@\" before the recipient's address, entry skipped"},
      {"2:2448/9999 # Sysop @ fidonet", false,
       "'fidonet' is no FidoNet address (zone:net/node[.point]), entry skipped"},
      {"fidonet # Sysop @ 2:2448/1", false,
       "'fidonet' is no FidoNet address (zone:net/node[.point]), entry skipped"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.echo ? EchoAreaProblem(c.entry) : NetmailProblem(c.entry), c.problem) << c.entry;
  }
  // A skipped entry gets no run-log entry and no file; the others post.
  PostingRun p;
  // The first area has an address without a node and is passed over; the second is valid and must
  // still produce its packet. The only netmail entry fails as well, which leaves that directory
  // empty.
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448", "NODESTAT@2:2448/9999"};
  p.run.settings.ANNAME = {"2:2448/9999 # Sysop @ fidonet"};
  const Outcome outcome = PostReport(p.run);
  // A skipped entry is a message asked for and not written.
  EXPECT_EQ(outcome, Outcome::kPostingFailed);
  EXPECT_EQ(DirectoryNames(p.inbound).size(), 1u);
  EXPECT_TRUE(DirectoryNames(p.netmail).empty());
  const std::string log = test::ReadFile(p.run.settings.ZELTOLOGFILE);
  EXPECT_FALSE(Contains(log, "STATISTIK"));
  EXPECT_FALSE(Contains(log, "Sysop"));
}

// A message that could not be written fails the run, however many others
// went out; the written ones stay.
TEST(Posting, APartlyFailedPostingIsExitCode1WithTheOthersInPlace) {
  PostingRun p;
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448/9999.1"};
  // Only the echomail directory is missing. The failed packet has already drawn af30, and posting
  // goes on to the netmail entries instead of stopping there.
  p.run.settings.INBOUNDDIR = p.dir.File("missing") + "/";
  const Outcome outcome = PostReport(p.run);
  EXPECT_EQ(outcome, Outcome::kPostingFailed);
  EXPECT_EQ(DirectoryNames(p.netmail), (std::set<std::string>{"2.msg", "3.msg"}));
  // The whole of standard error is compared, so this also shows that the ANNAME entry without "#"
  // writes nothing there during posting.
  EXPECT_EQ(p.test.Stderr(), "zelto: cannot create packet '" + p.dir.File("missing") +
                                 "/6b20af30.pkt': No such file or directory\n");
}

// Runs within one second, and runs whose serials ran ahead of the clock,
// never draw a serial again: it is kept beside the report from run to run.
TEST(Posting, SerialsNeverRepeatFromRunToRun) {
  PostingRun p;
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448/9999.1"};
  p.run.settings.ANNAME = {"2:2448/9999 # Sysop @ 2:2448/1"};
  std::set<std::string> msgIds;
  // The offsets count from 04:08:32, not from the previous run, since p's own clock never moves.
  // Every round builds a new run, so only the files on disk carry the last serial over.
  for (const std::time_t later : {0, 0, 1, 10}) {
    test::TestRun again(p.run.clock.now() + later);
    again.run.settings = p.run.settings;
    again.run.reportFileName = p.run.reportFileName;
    again.run.reportText = p.run.reportText;
    again.run.reportWritten = true;
    const Outcome outcome = PostReport(again.run);
    EXPECT_EQ(outcome, Outcome::kPosted);
  }
  // 04:08:32 twice, 04:08:33 and 04:08:42: the clock only where it is ahead.
  EXPECT_EQ(DirectoryNames(p.inbound), (std::set<std::string>{"6b20af30.pkt", "6b20af32.pkt",
                                                              "6b20af34.pkt", "6b20af3a.pkt"}));
  // Each run writes one netmail, numbered 2 to 5. The runs draw af30 and af31, then af32 and af33,
  // then af34 and af35 because the clock at af31 is behind, and finally af3a and af3b because the
  // clock is ahead again.
  const std::string lastNetmail = test::ReadFile(p.netmail + "/5.msg");
  EXPECT_TRUE(Contains(lastNetmail, "\x01MSGID: 2:2448/9999 6b20af3b\r"));
  EXPECT_EQ(test::ReadFile(p.dir.File(".zelto.serial")), "6b20af3b\n");
}

// A damaged or unreadable state is said on standard error and serials follow
// the clock; the state is written anew.
TEST(Posting, ADamagedSerialStateIsAWarningAndTheClockRules) {
  // Text that is not hex, an empty file, and seven digits. The last could be read as a smaller
  // number, but it has to be refused as damaged.
  for (const char* content : {"garbage", "", "6b20af3"}) {
    PostingRun p;
    p.run.settings.ANNAME.clear();
    p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448/9999.1"};
    test::WriteFile(p.dir.File(".zelto.serial"), content);
    const Outcome outcome = PostReport(p.run);
    // A damaged state costs only a warning; the posting itself still counts as complete.
    EXPECT_EQ(outcome, Outcome::kPosted) << content;
    EXPECT_EQ(DirectoryNames(p.inbound), std::set<std::string>{"6b20af30.pkt"}) << content;
    EXPECT_EQ(p.test.Stderr(), "zelto: cannot read the last MSGID serial from '" +
                                   p.dir.File(".zelto.serial") +
                                   "': holds no serial (eight hex digits); serials follow the "
                                   "clock\n");
    EXPECT_EQ(test::ReadFile(p.dir.File(".zelto.serial")), "6b20af30\n");
  }
}

// The report posted is the one this run wrote, whatever lies at its name
// by the time of posting (another user may have put a link there).
TEST(Posting, TheReportPostedIsTheTextThisRunWrote) {
  PostingRun p;
  p.run.settings.ANNAME = {"2:2448/9999 # Sysop @ 2:2448/1"};
  p.run.settings.ECHOAREA.clear();
  const std::string secret = p.dir.File("secret");
  test::WriteFile(secret, "root's secret\r\n");
  // The old file has to go first, because create_symlink fails if the name is taken.
  std::filesystem::remove(p.run.reportFileName);
  std::filesystem::create_symlink(secret, p.run.reportFileName);
  const Outcome outcome = PostReport(p.run);
  const std::string message = test::ReadFile(p.netmail + "/2.msg");
  EXPECT_FALSE(Contains(message, "secret"));
  // Needed beside the check above, which an empty message would pass too.
  EXPECT_TRUE(Contains(message, test::MailReportAsBody()));
  EXPECT_EQ(outcome, Outcome::kPosted);
}

// The letters behind "!-" choose the reports an entry receives; the digits
// beside them choose sections and nothing else.
TEST(Posting, EntryLettersChooseTheReportsItReceives) {
  struct Case {
    const char* entry;
    // The day report is the default only while no letter is given: "!-5" takes it, "!-W" and "!-A"
    // do not. A range report has no letter of its own here; it goes to the entries that take the
    // week or the month.
    bool day, week, month, range, alert;
  };
  const Case cases[] = {
      {"STATISTIK @ 2:2448/9999 !-23DM", true, false, true, true, false},
      {"STATISTIK @ 2:2448/9999 !-D", true, false, false, false, false},
      {"STATISTIK @ 2:2448/9999 !-5", true, false, false, false, false},
      {"STATISTIK @ 2:2448/9999", true, false, false, false, false},
      {"STATISTIK @ 2:2448/9999 !-dm", true, false, true, true, false},  // either letter case
      {"STATISTIK @ 2:2448/9999 !-W", false, true, false, true, false},
      {"STATISTIK@2:2448/9999!-1M", false, false, true, true, false},
      {"2:2448/9999 # Sysop @ 2:2448/1 !-W4", false, true, false, true, false},
      {"DIGITS3 @ 2:2448/9999", true, false, false, false, false},  // no "!-": no letters either
      // A: the link alerts; alone, the entry takes no report.
      {"2:2448/9999 # Sysop @ 2:2448/1 !-A", false, false, false, false, true},
      {"2:2448/9999 # Sysop @ 2:2448/1 !-7da", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryTakes(c.entry, ReportKind::kDay), c.day) << c.entry;
    EXPECT_EQ(EntryTakes(c.entry, ReportKind::kWeek), c.week) << c.entry;
    EXPECT_EQ(EntryTakes(c.entry, ReportKind::kMonth), c.month) << c.entry;
    EXPECT_EQ(EntryTakes(c.entry, ReportKind::kRange), c.range) << c.entry;
    EXPECT_EQ(EntryTakes(c.entry, ReportKind::kLinkAlert), c.alert) << c.entry;
  }
  const std::string report = test::ReadFile(kReportFixture);
  // For the choice of sections the letters are ignored: "-23DMWA" yields the same body as "-23".
  EXPECT_EQ(ReportBody(report, "-23DMWA"), ReportBody(report, "-23"));
}

struct Recorded {
  std::string target;
  std::uint32_t serial;
  // Lets EXPECT_EQ compare whole vectors, order included.
  bool operator==(const Recorded&) const = default;
};

// A target that had the report is passed over with one line on the console
// and one on standard error; the others are posted and recorded with the
// serial their message carries.
TEST(Posting, ATargetThatHadTheReportIsPassedOverAndTheOthersRecorded) {
  PostingRun p;
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448/9999.1", "NODESTAT@2:2448/9999 !-34"};
  p.run.settings.ANNAME = {"2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1"};
  std::vector<Recorded> recorded;
  PostingContext posting = PostingOf(p.run);
  // The key appears in the messages about a target passed over, here as "day 2026-12-14".
  posting.ledger.periodKey = "2026-12-14";
  // A target is known by its kind, name and address, with the blanks around "@" and the options
  // removed. Editing an entry's options therefore does not make it a new target.
  posting.ledger.postedBefore = [](const std::string& target) {
    return target == "echo NODESTAT@2:2448/9999";
  };
  posting.ledger.recordPosted = [&recorded](const std::string& target, std::uint32_t serial) {
    recorded.push_back({target, serial});
  };
  const PostingOutcome outcome = PostToEveryTarget(posting);

  // Three targets: one area and one recipient posted, one area skipped. Skipped is counted apart
  // from failed.
  EXPECT_EQ(outcome.posted, 2);
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_EQ(outcome.skipped, 1);
  // The skipped area draws no serial, so the netmail follows directly with af31. Its key holds the
  // recipient's address, not the sender's own.
  EXPECT_EQ(recorded, (std::vector<Recorded>{{"echo STATISTIK@2:2448/9999.1", 0x6b20af30},
                                             {"netmail Point Sysop@2:2448/9999", 0x6b20af31}}));
  EXPECT_EQ(DirectoryNames(p.inbound), (std::set<std::string>{"6b20af30.pkt"}));
  EXPECT_EQ(p.test.Stderr(),
            "zelto: ECHOAREA NODESTAT@2:2448/9999: day 2026-12-14 already posted; --repost "
            "posts it again\n");
  EXPECT_EQ(p.test.ConsoleText(),
            "PktFile  " + p.inbound +
                "/6b20af30.pkt\n"
                "Schon gepostet: Tag 2026-12-14 an ECHOAREA NODESTAT@2:2448/9999 (--repost postet "
                "erneut)\n\nMsgFile  " +
                p.netmail + "/2.msg\n");
  EXPECT_FALSE(Contains(test::ReadFile(p.run.settings.ZELTOLOGFILE), "NODESTAT"));
}

// A week report goes only to the entries that take it, under its own subject;
// the others are neither posted nor failed.
TEST(Posting, APeriodReportGoesOnlyToTheEntriesThatTakeIt) {
  PostingRun p;
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448/9999.1 !-W", "NODESTAT@2:2448/9999 !-34",
                             "KEINADRESSE"};
  p.run.settings.ANNAME = {"2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1DM"};
  PostingContext posting = PostingOf(p.run);
  posting.kind = ReportKind::kWeek;
  posting.subject = "Wochenstatistik 2026-W50";
  const PostingOutcome outcome = PostToEveryTarget(posting);
  // Only the entry with "W" counts. "KEINADRESSE" has no letters and so takes day reports alone;
  // it is left out before its missing address can count as a failure.
  EXPECT_EQ(outcome.posted, 1);
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_EQ(outcome.skipped, 0);
  EXPECT_EQ(DirectoryNames(p.inbound), (std::set<std::string>{"6b20af30.pkt"}));
  EXPECT_TRUE(DirectoryNames(p.netmail).empty());
  const std::string packet = test::ReadFile(p.inbound + "/6b20af30.pkt");
  EXPECT_TRUE(
      Contains(packet, std::string("Wochenstatistik 2026-W50") + '\0' + "AREA:STATISTIK\r"));

  // The same context is used again with only the kind changed. Now the recipient with "DM" takes
  // the report and the area with "W" does not.
  posting.kind = ReportKind::kMonth;
  const PostingOutcome month = PostToEveryTarget(posting);
  EXPECT_EQ(month.posted, 1);
  EXPECT_EQ(DirectoryNames(p.netmail), (std::set<std::string>{"2.msg"}));
}

}  // namespace
}  // namespace zelto
