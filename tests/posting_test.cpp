#include "delivery/posting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "frame/runlog.h"
#include "test_support.h"

namespace zelto {
namespace {

const std::string kReportFixture = std::string(ZELTO_FIXTURES) + "/delivery/report.out";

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
  test::TempDir dir;
  test::TestRun test{test::LocalInstant(2026, 12, 15, 4, 8, 32)};
  Run& run = test.run;
  std::string inbound = dir.File("in");
  std::string netmail = dir.File("net");

  PostingRun() {
    std::filesystem::create_directory(inbound);
    std::filesystem::create_directory(netmail);
    Settings& s = run.settings;
    s.INBOUNDDIR = inbound + "/";
    s.NETMAILDIR = netmail + "/";
    s.ORIGIN = "Testnode Berlin";
    s.ABSENDERNAME = "Hans Muster";
    s.ANECHOEMPFAENGER = "All";
    s.ZELTOLOGFILE = dir.File("run.log");
    s.runLogEnabled = true;
    s.ECHOAREA = {"STATISTIK @ 2:2448/9999.1", "NODESTAT@2:2448/9999 !-34", "KEINADRESSE"};
    s.ANNAME = {"2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1", "2:2448/9999 @ 2:2448/1",
                "2:2448/9999#Sysop@2:2448/1"};
    run.reportFileName = dir.File("zelto.out");
    test::WriteFile(run.reportFileName, test::ReadFile(kReportFixture));
    run.reportWritten = true;
  }
};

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
  PostReport(p.run);

  EXPECT_EQ(DirectoryNames(p.inbound), (std::set<std::string>{"5f415593.pkt", "39b7fbd7.pkt"}));
  EXPECT_EQ(DirectoryNames(p.netmail), (std::set<std::string>{"2.msg", "3.msg"}));
  EXPECT_EQ(p.run.exitCode, 13);
  EXPECT_EQ(p.run.messageCounter, 5);

  const std::string subject =
      std::string("MailerSession-Statistik vom 15.12.26 Uhr 04:08:32") + '\0';
  const std::string first = test::ReadFile(p.inbound + "/5f415593.pkt");
  EXPECT_TRUE(Contains(first, subject + "AREA:STATISTIK\r\x01MSGID: 2:2448/9999.1 5f415593\r"));
  EXPECT_TRUE(Contains(first, "  Zusammenfassung\r"));
  const std::string second = test::ReadFile(p.inbound + "/39b7fbd7.pkt");
  EXPECT_TRUE(Contains(second, subject + "AREA:NODESTAT\r\x01MSGID: 2:2448/9999 39b7fbd7\r"));
  EXPECT_TRUE(Contains(second, "  Node-Statistik\r"));
  EXPECT_TRUE(Contains(second, "  Line-Statistik\r"));
  EXPECT_FALSE(Contains(second, "Line-Statisktik"));
  EXPECT_FALSE(Contains(second, "Zusammenfassung"));

  const std::string toPoint = test::ReadFile(p.netmail + "/2.msg");
  EXPECT_EQ(toPoint.substr(36, 12), std::string("Point Sysop\0", 12));
  EXPECT_EQ(toPoint.substr(72, subject.size()), subject);
  EXPECT_TRUE(Contains(toPoint, "\x01MSGID: 2:2448/9999 4eb0cb41\r"));
  EXPECT_FALSE(Contains(toPoint, "Node-Statistik"));
  const std::string toSysop = test::ReadFile(p.netmail + "/3.msg");
  EXPECT_EQ(toSysop.substr(36, 6), std::string("Sysop\0", 6));
  EXPECT_TRUE(Contains(toSysop, "\x01MSGID: 2:2448/9999 2f2ba11c\r"));
  EXPECT_TRUE(Contains(toSysop, "Node-Statistik"));

  EXPECT_EQ(p.test.ConsoleText(), "PktFile  " + p.inbound + "/5f415593.pkt\nPktFile  " + p.inbound +
                                      "/39b7fbd7.pkt\n\nMsgFile  " + p.netmail +
                                      "/2.msg\nMsgFile  " + p.netmail + "/3.msg\n");
  const std::time_t t = p.run.clock.now();
  EXPECT_EQ(test::ReadFile(p.run.settings.ZELTOLOGFILE),
            RunLogLine("STATISTIK", RunLogKind::StatsPosted, t) +
                RunLogLine("NODESTAT", RunLogKind::StatsPosted, t) +
                RunLogLine("Point Sysop", RunLogKind::StatsPosted, t) +
                RunLogLine("Sysop", RunLogKind::StatsPosted, t));
}

// A report file left by an earlier run is never posted again.
TEST(Posting, NothingIsPostedOnAReportOnlyRunOrWithoutAReportOfThisRun) {
  for (const bool reportOnly : {true, false}) {
    PostingRun p;
    p.run.reportOnly = reportOnly;
    if (!reportOnly) p.run.reportWritten = false;
    PostReport(p.run);
    EXPECT_TRUE(DirectoryNames(p.inbound).empty());
    EXPECT_TRUE(DirectoryNames(p.netmail).empty());
    EXPECT_EQ(p.run.exitCode, 0);
    EXPECT_EQ(p.run.messageCounter, 1);
    EXPECT_EQ(p.test.ConsoleText(), "");
    EXPECT_FALSE(test::Exists(p.run.settings.ZELTOLOGFILE));
  }
}

TEST(Posting, FailedWritersAreLoggedAsPostedAndNothingPostedIsExitCode1) {
  PostingRun p;
  p.run.settings.INBOUNDDIR = p.dir.File("missing") + "/";
  p.run.settings.ANNAME.clear();
  PostReport(p.run);
  EXPECT_EQ(p.run.exitCode, 1);
  const std::string log = test::ReadFile(p.run.settings.ZELTOLOGFILE);
  EXPECT_TRUE(Contains(log, "Stati an: STATISTIK\r\n"));
  EXPECT_TRUE(Contains(log, "Stati an: NODESTAT\r\n"));
  EXPECT_TRUE(Contains(log, "Dateifehler: " + p.dir.File("missing") + "/5f415593.pkt\r\n"));
}

TEST(Posting, EverySubjectNamesTheMomentOfItsMessage) {
  PostingRun p;
  std::time_t t = test::LocalInstant(2026, 12, 15, 4, 8, 32);
  p.run.clock.now = [&t] { return t++; };  // a clock that moves on at every reading
  p.run.settings.ANNAME.clear();
  PostReport(p.run);
  std::vector<std::string> subjects;
  for (const auto& name : DirectoryNames(p.inbound)) {
    const std::string packet = test::ReadFile(p.inbound + "/" + name);
    const std::size_t start = 92 + 4 + 12;  // behind "All" and "Hans Muster"
    subjects.push_back(packet.substr(start, packet.find('\0', start) - start));
  }
  ASSERT_EQ(subjects.size(), 2u);
  EXPECT_NE(subjects[0], subjects[1]);
  for (const auto& s : subjects)
    EXPECT_TRUE(s.starts_with("MailerSession-Statistik vom 15.12.26 Uhr 04:08:")) << s;
}

TEST(Posting, EntriesWithoutAFidoNetAddressAreNamedAndSkipped) {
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
  p.run.settings.ECHOAREA = {"STATISTIK @ 2:2448", "NODESTAT@2:2448/9999"};
  p.run.settings.ANNAME = {"2:2448/9999 # Sysop @ fidonet"};
  PostReport(p.run);
  EXPECT_EQ(p.run.exitCode, 13);
  EXPECT_EQ(DirectoryNames(p.inbound).size(), 1u);
  EXPECT_TRUE(DirectoryNames(p.netmail).empty());
  const std::string log = test::ReadFile(p.run.settings.ZELTOLOGFILE);
  EXPECT_FALSE(Contains(log, "STATISTIK"));
  EXPECT_FALSE(Contains(log, "Sysop"));
}

}  // namespace
}  // namespace zelto
