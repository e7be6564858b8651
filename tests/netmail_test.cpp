#include "delivery/netmail.h"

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

// text, its NUL and blanks up to the field width.
std::string Field(const std::string& text, std::size_t width) {
  return text + std::string(1, '\0') + std::string(width - text.size() - 1, ' ');
}

// A mail run with the netmail directory beside the report.
struct NetmailRun : test::MailRun {
  std::string netmail = dir.File("net");

  NetmailRun() {
    std::filesystem::create_directory(netmail);
    run.settings.NETMAILDIR = netmail + "/";
  }
  std::string Message(const std::string& name) { return test::ReadFile(netmail + "/" + name); }
};

TEST(Netmail, MessageFromAPointIsWrittenByteForByte) {
  NetmailRun n;
  n.posted = WriteNetmailMessage(PostingOf(n.run), "2:2448/9999.1", "Point Sysop", kSubject,
                                 "2:2448/1", "");
  const std::string header = Field("Hans Muster", 36) + Field("Point Sysop", 36) +
                             Field(kSubject, 72) + std::string("15 Dec 26  04:08:32\0", 20) +
                             std::string(
                                 "\x00\x00"   // times read
                                 "\x01\x00"   // destination node 1
                                 "\x0F\x27"   // origin node 9999
                                 "\x00\x00"   // cost
                                 "\x90\x09"   // origin net 2448
                                 "\x90\x09"   // destination net 2448
                                 "\x02\x00"   // destination zone 2
                                 "\x02\x00"   // origin zone 2
                                 "\x00\x00"   // destination point 0
                                 "\x01\x00"   // origin point 1
                                 "\x00\x00"   // reply to
                                 "\x81\x01"   // Private, Kill/Sent, Local
                                 "\x00\x00",  // next reply
                                 26);
  ASSERT_EQ(header.size(), 190u);
  const std::string expected = header +
                               "\x01INTL 2:2448/1 2:2448/9999\r"
                               "\x01MSGID: 2:2448/9999 6b20af30\r"
                               "\x01PID: Zelto/2 V0.03i\r"
                               "\x01"
                               "CHRS: IBMPC 2\r"
                               "\x01"
                               "FMPT 1\r" +
                               test::MailReportAsBody() + std::string(1, '\0');
  EXPECT_EQ(n.Message("2.msg"), expected);
  EXPECT_EQ(DirectoryNames(n.netmail), std::set<std::string>{"2.msg"});
  EXPECT_TRUE(n.posted);
  EXPECT_EQ(n.run.serials.last, 0x6b20af30u);
  EXPECT_EQ(n.test.ConsoleText(), "MsgFile  " + n.netmail + "/2.msg\n");
}

TEST(Netmail, RecipientPointGivesTopt) {
  NetmailRun n;
  n.posted = WriteNetmailMessage(PostingOf(n.run), "2:2448/9999", "Point Sysop", kSubject,
                                 "2:2448/9999.3", "-1234");
  const std::string message = n.Message("2.msg");
  EXPECT_EQ(message.substr(180, 4),
            std::string("\x03\x00\x00\x00", 4));  // destination point 3, origin 0
  const std::string kludges =
      "\x01INTL 2:2448/9999 2:2448/9999\r"
      "\x01MSGID: 2:2448/9999 6b20af30\r"
      "\x01PID: Zelto/2 V0.03i\r"
      "\x01"
      "CHRS: IBMPC 2\r"
      "\x01TOPT 3\r"
      "      \xDA";  // the report body follows
  EXPECT_EQ(message.substr(190, kludges.size()), kludges);
}

// FTS-4001 kludges carry numbers only; the MSGID keeps the domain as written,
// and a dot of the domain is no point.
TEST(Netmail, AddressesWithADottedDomain) {
  NetmailRun n;
  n.posted = WriteNetmailMessage(PostingOf(n.run), "2:2448/9999.1@fidonet.org", "Sysop", kSubject,
                                 "2:2448/1@fido.2net", "");
  const std::string message = n.Message("2.msg");
  EXPECT_EQ(message.substr(166, 2), std::string("\x01\x00", 2));          // destination node 1
  EXPECT_EQ(message.substr(180, 4), std::string("\x00\x00\x01\x00", 4));  // points 0 and 1
  const std::string kludges =
      "\x01INTL 2:2448/1 2:2448/9999\r"
      "\x01MSGID: 2:2448/9999@fidonet.org 6b20af30\r"
      "\x01PID: Zelto/2 V0.03i\r"
      "\x01"
      "CHRS: IBMPC 2\r"
      "\x01"
      "FMPT 1\r"
      "      \xDA";
  EXPECT_EQ(message.substr(190, kludges.size()), kludges);
}

TEST(Netmail, NamesAndSubjectAreCutToTheirFields) {
  NetmailRun n;
  n.run.settings.ABSENDERNAME =
      std::string(35, 'f');  // fits exactly: its NUL is the field's last byte
  n.posted = WriteNetmailMessage(PostingOf(n.run), "2:2448/9999", std::string(35, 't') + "cut",
                                 std::string(71, 's') + "cut", "2:2448/1", "");
  const std::string message = n.Message("2.msg");
  EXPECT_EQ(message.substr(0, 144), Field(std::string(35, 'f'), 36) +
                                        Field(std::string(35, 't'), 36) +
                                        Field(std::string(71, 's'), 72));
  EXPECT_EQ(message.substr(144, 20), std::string("15 Dec 26  04:08:32\0", 20));
}

TEST(Netmail, NextMessageNumberStartsAtTwoAndFollowsTheHighest) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    const char* want;
  };
  const Case cases[] = {
      {{}, {}, "2.msg"},
      {{"1.msg"}, {}, "2.msg"},
      {{"1.msg", "2.msg", "7.MSG"}, {}, "8.msg"},
      {{"readme.msg"}, {}, "2.msg"},
      {{"12abc.msg", "5.txt", "40.msg.bak"}, {"30.msg"}, "13.msg"},
      // Numbers above 2147483647 do not count: one such file would leave no
      // number free behind it.
      {{"3.Msg", "99999999999999999999999.msg", "9223372036854775807.msg"}, {}, "4.msg"},
      {{"2147483646.msg", "2147483648.msg"}, {}, "2147483647.msg"},
      // With the last number taken, the lowest free one from 2; a name of
      // any kind takes its number.
      {{"2147483647.msg"}, {}, "2.msg"},
      {{"1.msg", "2.msg", "4.MSG", "2147483647.msg"}, {"3.msg"}, "5.msg"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    for (const auto& f : c.files) test::WriteFile(dir.File(f), "x");
    for (const auto& d : c.directories) std::filesystem::create_directory(dir.File(d));
    EXPECT_EQ(NextMessageFileName(dir.path() + "/"), dir.path() + "/" + c.want) << c.want;
  }
  EXPECT_EQ(NextMessageFileName("/nonexistent-zelto-dir/"), "/nonexistent-zelto-dir/2.msg");
}

TEST(Netmail, MessagesTakeConsecutiveNumbersAndNeverReplaceAFile) {
  NetmailRun n;
  test::WriteFile(n.netmail + "/7.msg", "old");
  // 8.msg is no message file, so the listing passes it over, but its name
  // is taken: the message moves on to 9.
  std::filesystem::create_directory(n.netmail + "/8.msg");
  EXPECT_TRUE(
      WriteNetmailMessage(PostingOf(n.run), "2:2448/9999", "Sysop", kSubject, "2:2448/1", ""));
  n.posted =
      WriteNetmailMessage(PostingOf(n.run), "2:2448/9999", "Sysop", kSubject, "2:2448/1", "");
  EXPECT_EQ(DirectoryNames(n.netmail),
            (std::set<std::string>{"7.msg", "8.msg", "9.msg", "10.msg"}));
  EXPECT_EQ(n.Message("7.msg"), "old");
  EXPECT_TRUE(std::filesystem::is_directory(n.netmail + "/8.msg"));
  EXPECT_NE(n.Message("9.msg").find("\x01MSGID: 2:2448/9999 6b20af30\r"), std::string::npos);
  EXPECT_NE(n.Message("10.msg").find("\x01MSGID: 2:2448/9999 6b20af31\r"), std::string::npos);
  EXPECT_EQ(n.test.ConsoleText(), "MsgFile  " + n.netmail + "/8.msg\nMsgFile  " + n.netmail +
                                      "/9.msg\nMsgFile  " + n.netmail + "/10.msg\n");
  EXPECT_TRUE(n.posted);
}

// A name taken at the last number moves the message to the lowest free
// number, never past 2147483647.
TEST(Netmail, TheLastNumberTakenMeanwhileMovesToTheLowestFree) {
  NetmailRun n;
  test::WriteFile(n.netmail + "/2147483646.msg", "old");
  test::WriteFile(n.netmail + "/2.msg", "old");
  std::filesystem::create_directory(n.netmail + "/2147483647.msg");
  n.posted =
      WriteNetmailMessage(PostingOf(n.run), "2:2448/9999", "Sysop", kSubject, "2:2448/1", "");
  EXPECT_TRUE(n.posted);
  EXPECT_EQ(DirectoryNames(n.netmail),
            (std::set<std::string>{"2.msg", "3.msg", "2147483646.msg", "2147483647.msg"}));
  EXPECT_NE(n.Message("3.msg").find("\x01MSGID: 2:2448/9999 6b20af30\r"), std::string::npos);
}

}  // namespace
}  // namespace zelto
