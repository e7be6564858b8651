#include <gtest/gtest.h>

#include <filesystem>

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/runlog.h"
#include "test_support.h"

namespace zelto {
namespace {

// The failures both mail writers share: the report gone before the posting,
// and a directory that is not there to take the file. Either way nothing is
// posted, the MSGID drawn stays used, and the file named is shown and logged.
TEST(MailWriters, AMissingReportOrDirectoryPostsNothingAndIsShownAndLogged) {
  struct Case {
    const char* what;
    bool packet;            // else a netmail message
    bool missingDirectory;  // else the report is missing
    // The console text and the logged name, from the directory written to
    // (with its "/") and the report.
    std::string (*console)(const std::string& directory, const std::string& report);
    std::string (*logged)(const std::string& directory, const std::string& report);
  };
  const Case cases[] = {
      {"packet, no report", true, false,
       [](const std::string& d, const std::string& r) {
         return "PktFile  " + d + "5f415593.pkt\n\nDatei " + r + " fehlt\n";
       },
       [](const std::string&, const std::string& r) { return r; }},
      {"netmail, no report", false, false,
       [](const std::string& d, const std::string& r) {
         return "MsgFile  " + d + "2.msg\n\nDatei " + r + " fehlt\n";
       },
       [](const std::string&, const std::string& r) { return r; }},
      {"packet, no inbound", true, true,
       [](const std::string& d, const std::string&) {
         return "\nIch kann die Datei " + d + "5f415593.pkt nicht oeffnen !?!\n";
       },
       [](const std::string& d, const std::string&) { return d + "5f415593.pkt"; }},
      {"netmail, no directory", false, true,
       [](const std::string& d, const std::string&) {
         return "MsgFile  " + d + "2.msg\n\nIch kann die Datei " + d + "2.msg nicht oeffnen !?!\n";
       },
       [](const std::string& d, const std::string&) { return d + "2.msg"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MailRun m;
    const std::string directory = m.dir.File(c.missingDirectory ? "missing" : "out") + "/";
    if (!c.missingDirectory) {
      std::filesystem::create_directory(directory);
      std::filesystem::remove(m.run.reportFileName);
    }
    m.run.settings.INBOUNDDIR = directory;
    m.run.settings.NETMAILDIR = directory;
    m.run.settings.ORIGIN = "Testnode Berlin";
    m.run.settings.ANECHOEMPFAENGER = "All";
    const std::string subject = "MailerSession-Statistik vom 15.12.26 Uhr 04:08:32";
    m.posted = c.packet
                   ? WriteEchomailPacket(PostingOf(m.run), "2:2448/9999", subject, "STATISTIK", "")
                   : WriteNetmailMessage(PostingOf(m.run), "2:2448/9999", "Sysop", subject,
                                         "2:2448/1", "");
    EXPECT_FALSE(m.posted);
    EXPECT_EQ(m.run.messageCounter, 2);
    EXPECT_EQ(test::DirectoryNames(m.dir.path()),
              (std::set<std::string>{c.missingDirectory ? "zelto.out" : "out", "run.log"}));
    if (!c.missingDirectory) {
      EXPECT_TRUE(test::DirectoryNames(directory).empty());
    }
    EXPECT_EQ(m.test.ConsoleText(), c.console(directory, m.run.reportFileName));
    EXPECT_EQ(test::ReadFile(m.run.settings.ZELTOLOGFILE),
              RunLogLine(c.logged(directory, m.run.reportFileName), RunLogKind::FileError,
                         m.run.clock.now()));
  }
}

}  // namespace
}  // namespace zelto
