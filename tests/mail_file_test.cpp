#include <gtest/gtest.h>

#include <filesystem>

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/runlog.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

// A directory that is not there to take the file: nothing is posted, the
// MSGID serial drawn stays used, and the file named is shown and logged.
TEST(MailFile, AMissingDirectoryPostsNothingAndIsShownAndLogged) {
  for (const bool packet : {true, false}) {
    SCOPED_TRACE(packet ? "packet" : "netmail");
    test::MailRun m;
    const std::string directory = m.dir.File("missing") + "/";
    m.run.settings.INBOUNDDIR = directory;
    m.run.settings.NETMAILDIR = directory;
    m.run.settings.ORIGIN = "Testnode Berlin";
    m.run.settings.ANECHOEMPFAENGER = "All";
    const std::string subject = "MailerSession-Statistik vom 15.12.26 Uhr 04:08:32";
    m.posted = packet
                   ? WriteEchomailPacket(PostingOf(m.run), "2:2448/9999", subject, "STATISTIK", "")
                   : WriteNetmailMessage(PostingOf(m.run), "2:2448/9999", "Sysop", subject,
                                         "2:2448/1", "");
    EXPECT_FALSE(m.posted);
    EXPECT_EQ(m.run.serials.last, 0x6b20af30u);
    EXPECT_EQ(test::DirectoryNames(m.dir.path()), (std::set<std::string>{"zelto.out", "run.log"}));
    const std::string name = directory + (packet ? "6b20af30.pkt" : "2.msg");
    EXPECT_EQ(m.test.ConsoleText(), (packet ? "" : "MsgFile  " + name + "\n") +
                                        "\nIch kann die Datei " + name + " nicht oeffnen !?!\n");
    EXPECT_EQ(test::ReadFile(m.run.settings.ZELTOLOGFILE),
              RunLogLine(name, RunLogKind::FileError, m.run.clock.now()));
  }
}

// A serial that cannot be kept on the disk posts nothing: a message under a
// serial that a later run may draw again would be dropped as a dupe.
TEST(MailFile, NoMessageGoesOutUnderASerialThatWasNotKept) {
  for (const bool packet : {true, false}) {
    SCOPED_TRACE(packet ? "packet" : "netmail");
    test::MailRun m;
    m.run.settings.INBOUNDDIR = m.dir.path() + "/";
    m.run.settings.NETMAILDIR = m.dir.path() + "/";
    m.run.serials.keep = [](std::uint32_t) { return false; };
    const std::string subject = "MailerSession-Statistik vom 15.12.26 Uhr 04:08:32";
    m.posted = packet
                   ? WriteEchomailPacket(PostingOf(m.run), "2:2448/9999", subject, "STATISTIK", "")
                   : WriteNetmailMessage(PostingOf(m.run), "2:2448/9999", "Sysop", subject,
                                         "2:2448/1", "");
    EXPECT_FALSE(m.posted);
    EXPECT_EQ(test::DirectoryNames(m.dir.path()), (std::set<std::string>{"zelto.out"}));
    EXPECT_EQ(m.test.Stderr(), std::string("zelto: cannot write ") +
                                   (packet ? "packet" : "netmail message") +
                                   ": no MSGID serial could be kept\n");
  }
}

}  // namespace
}  // namespace zelto
