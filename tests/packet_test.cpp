#include "delivery/packet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "frame/runlog.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

const std::string kSubject = "MailerSession-Statistik vom 15.12.26 Uhr 04:08:32";
using test::DirectoryNames;

// A mail run with the inbound directory beside the report.
struct PacketRun : test::MailRun {
  std::string inbound = dir.File("in");

  PacketRun() {
    std::filesystem::create_directory(inbound);
    run.settings.INBOUNDDIR = inbound + "/";
    run.settings.ORIGIN = "Testnode Berlin";
    run.settings.ANECHOEMPFAENGER = "All";
  }
  std::string Packet(const std::string& msgId) {
    return test::ReadFile(inbound + "/" + msgId + ".pkt");
  }
};

// Packet header and packed message header for 2:2448/9999 (points stay 0)
// at 15 Dec 2026 04:08:32.
const std::string kRecord(
    "\x0F\x27"
    "\x0F\x27"  // origin node, destination node 9999
    "\xEA\x07"
    "\x0B\x00"  // year 2026, month 11 = December
    "\x0F\x00"
    "\x04\x00"  // day 15, hour 4
    "\x08\x00"
    "\x20\x00"  // minute 8, second 32
    "\x00\x00"
    "\x02\x00"  // baud 0, packet type 2
    "\x90\x09"
    "\x90\x09"  // origin net, destination net 2448
    "\x1A"
    "\x02"                              // product code low byte, revision major
    "\x00\x00\x00\x00\x00\x00\x00\x00"  // no password
    "\x02\x00"
    "\x02\x00"  // origin zone, destination zone 2
    "\x00\x00"  // auxiliary net
    "\x00\x01"  // capability word, byte-swapped
    "\x00"
    "\x5D"      // product code high byte, revision minor
    "\x01\x00"  // capability word
    "\x02\x00"
    "\x02\x00"  // origin zone, destination zone 2
    "\x00\x00"
    "\x00\x00"          // origin point, destination point
    "\x00\x00\x00\x00"  // product data
    "\x02\x00"          // message type 2
    "\x0F\x27"
    "\x0F\x27"  // origin node, destination node
    "\x90\x09"
    "\x90\x09"  // origin net, destination net
    "\x00\x00"
    "\x00\x00"                // attribute, cost
    "15 Dec 26  04:08:32\0",  // date and time, NUL-terminated
    92);

TEST(Packet, PointAddressPacketIsWrittenByteForByte) {
  PacketRun p;
  p.posted = WriteEchomailPacket(PostingOf(p.run), "2:2448/9999.1", kSubject, "STATISTIK", "");
  const std::string expected = kRecord + std::string("All\0Hans Muster\0", 16) + kSubject +
                               std::string("\0", 1) +
                               "AREA:STATISTIK\r"
                               "\x01MSGID: 2:2448/9999.1 6b20af30\r"
                               "\x01"
                               "CHRS: IBMPC 2\r" +
                               test::MailReportAsBody() +
                               " * Origin: Testnode Berlin (2:2448/9999.1)\r"
                               "SEEN-BY: 2448/9999\r" +
                               std::string(3, '\0');
  EXPECT_EQ(p.Packet("6b20af30"), expected);
  EXPECT_EQ(DirectoryNames(p.inbound), std::set<std::string>{"6b20af30.pkt"});
  EXPECT_TRUE(p.posted);
  EXPECT_EQ(p.run.serials.last, 0x6b20af30u);
  EXPECT_EQ(p.test.ConsoleText(), "PktFile  " + p.inbound + "/6b20af30.pkt\n");
}

TEST(Packet, SectionOptionsAndFieldLimitsApply) {
  PacketRun p;
  p.run.settings.ANECHOEMPFAENGER = std::string(34, 'r') + "XY";
  p.run.settings.ABSENDERNAME = std::string(35, 's') + "Z";
  const std::string longSubject = std::string(71, 'u') + "cut";
  p.posted = WriteEchomailPacket(PostingOf(p.run), "2:2448/9999", longSubject, "NODESTAT", "-1234");
  const std::string text = p.Packet("6b20af30").substr(92);
  const std::string names = std::string(34, 'r') + "X" + std::string(1, '\0') +
                            std::string(35, 's') + std::string(1, '\0') + std::string(71, 'u') +
                            std::string(1, '\0');
  // The report less its four sections: title, period line, the empty lines
  // between the sections, the closing date line and the tearline.
  const std::string body =
      "      \xDA" + std::string(66, '\xC4') +
      "\xBF\r"
      "      \xB3 " +
      std::string(12, '\xB2') + "         MailerSessions  1 Lines        " +
      std::string(12, '\xB2') +
      " \xB3\r"
      "      \xC0" +
      std::string(66, '\xC4') +
      "\xD9\r"
      "\r"
      "                    Von 0:00 bis 14:07, 15 Dezember 2026, Dienstag\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "\r"
      "MailerSessions ermittelt am Dienstag, den 15 Dezember 2026, 14:07:33 von:\r"
      "\r"
      "--- Zelto/2 V0.03i\r";
  EXPECT_EQ(text, names +
                      "AREA:NODESTAT\r\x01MSGID: 2:2448/9999 6b20af30\r\x01"
                      "CHRS: IBMPC 2\r" +
                      body +
                      " * Origin: Testnode Berlin (2:2448/9999)\r"
                      "SEEN-BY: 2448/9999\r" +
                      std::string(3, '\0'));
}

TEST(Packet, AnExistingPacketIsNeverOverwritten) {
  PacketRun p;
  test::WriteFile(p.inbound + "/6b20af30.pkt", "someone else's packet");
  EXPECT_TRUE(WriteEchomailPacket(PostingOf(p.run), "2:2448/9999", kSubject, "STATISTIK", ""));
  p.posted = WriteEchomailPacket(PostingOf(p.run), "2:2448/9999", kSubject, "STATISTIK", "");
  EXPECT_EQ(p.Packet("6b20af30"), "someone else's packet");
  // The taken name drew the next MSGID; the next packet takes the one after.
  EXPECT_NE(p.Packet("6b20af31").find("\x01MSGID: 2:2448/9999 6b20af31\r"), std::string::npos);
  EXPECT_NE(p.Packet("6b20af32").find("\x01MSGID: 2:2448/9999 6b20af32\r"), std::string::npos);
  EXPECT_EQ(DirectoryNames(p.inbound),
            (std::set<std::string>{"6b20af30.pkt", "6b20af31.pkt", "6b20af32.pkt"}));
  EXPECT_EQ(p.run.serials.last, 0x6b20af32u);
  EXPECT_TRUE(p.posted);
}

TEST(Packet, AWriteErrorRemovesThePartialPacket) {
  PacketRun p;
  // Writes beyond 500 bytes fail, as on a full disk.
  test::WithFileSizeLimit(500, [&] {
    p.posted = WriteEchomailPacket(PostingOf(p.run), "2:2448/9999", kSubject, "STATISTIK", "");
  });
  const std::string name = p.inbound + "/6b20af30.pkt";
  EXPECT_TRUE(DirectoryNames(p.inbound).empty());
  EXPECT_FALSE(p.posted);
  EXPECT_EQ(p.test.ConsoleText(),
            "PktFile  " + name + "\n\nIch kann die Datei " + name + " nicht schreiben !?!\n");
  EXPECT_EQ(test::ReadFile(p.run.settings.ZELTOLOGFILE),
            RunLogLine(name, RunLogKind::FileError, p.run.clock.now()));
}

}  // namespace
}  // namespace zelto
