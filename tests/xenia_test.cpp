#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "analysis/dialects.h"
#include "analysis/driver.h"
#include "analysis/line_reader.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/files.h"
#include "run/stages.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

using enum SessionPhase;

using test::Grid;
using test::Rows;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
const std::string kFixtures = std::string(ZELTO_FIXTURES) + "/analysis/";

Statistics Read(std::initializer_list<std::string> lines) {
  Statistics statistics;
  NewLineRows(statistics, 0, std::nullopt);
  for (const std::string& line : lines) HandleXeniaLine(line, 0, statistics);
  return statistics;
}

// Prepared lines of a Xenia log: trimmed, upper case.
const std::string kIncoming = "+ 15 DEC 09:20:17 XEN  INCOMING CALL AT 33600 BPS /ARQ/V34";
const std::string kAddress = "= 15 DEC 09:20:21 XEN  ADDRESS: 9:99/99@FIDONET";
const std::string kIncomingEnd = "+ 15 DEC 09:22:12 XEN  INCOMING SESSION FOR 2:05 MIN.";

TEST(Xenia, IncomingSessionIsBookedWithItsFileSizes) {
  const Statistics s =
      Read({"# 15 DEC 09:20:11 XEN  RING", kIncoming, kAddress,
            "= 15 DEC 09:20:21 XEN  LINK CODES: 8N1,PUA",
            "+ 15 DEC 09:20:24 XEN  HRECV: 6B2257C1.PKT (12345B), 0 MIN.",
            "+ 15 DEC 09:20:29 XEN  HSEND: D:\\OUT\\09AA0190.OUT -> 6B2257DD.PKT (678B), 0 MIN.",
            "+ 15 DEC 09:20:31 XEN  HSEND: END OF BATCH", kIncomingEnd});
  const std::string numbers = "  1    12345      678";
  EXPECT_EQ(Rows(s.nodeTable),
            std::vector<std::string>{"9:99/99        " + Grid({{35, '\xDE'}}) + numbers});
  EXPECT_EQ(Rows(s.lineTable),
            std::vector<std::string>{"Line-Nr    1   " + Grid({{35, '\xDE'}}) + numbers});
  EXPECT_EQ(Rows(s.directionTable),
            std::vector<std::string>{"Line-Nr    1   " + Grid({{35, 'i'}}) + numbers});
  EXPECT_EQ(s.totals.sessions, 1);
  EXPECT_EQ(s.totals.onlineSeconds, 125);
  EXPECT_EQ(s.totals.bytesReceived, 12345);
  EXPECT_EQ(s.totals.bytesSent, 678);
  EXPECT_EQ(s.session.phase, kIdle);
}

TEST(Xenia, DiallingWithTwoLsMarksTheCallOutgoingUntilItEnds) {
  const std::string end = "+ 15 DEC 09:22:12 XEN  CONNECTION FOR 0:10 MIN.";
  const Statistics dialled = Read({"+ 15 DEC 09:20:00 XEN  DIALLING 0431987654 (CM,XA)",
                                   "+ 15 DEC 09:20:17 XEN  CONNECTED AT 28800 BPS /ARQ", kAddress,
                                   end, kIncoming, kAddress, kIncomingEnd});
  EXPECT_EQ(
      Rows(dialled.directionTable),
      std::vector<std::string>{"Line-Nr    1   " + Grid({{35, 'x'}}) + "  2        0        0"});
  const Statistics dialed = Read({"+ 15 DEC 09:20:00 XEN  DIALING 0431987654",
                                  "+ 15 DEC 09:20:17 XEN  CONNECTED AT 28800 BPS", kAddress, end});
  EXPECT_EQ(
      Rows(dialed.directionTable),
      std::vector<std::string>{"Line-Nr    1   " + Grid({{35, 'i'}}) + "  1        0        0"});
  // A begin line clears the flag of a call that never reached its address.
  const Statistics restarted =
      Read({"+ 15 DEC 09:20:00 XEN  DIALLING 1", "* 15 DEC 09:21:00 XEN  X : BEGIN (TASK=1)",
            kIncoming, kAddress, kIncomingEnd});
  EXPECT_EQ(
      Rows(restarted.directionTable),
      std::vector<std::string>{"Line-Nr    1   " + Grid({{35, 'i'}}) + "  1        0        0"});
}

TEST(Xenia, AddressWithoutZoneOrNetIsBookedAsUnbekannt) {
  const std::string address2 = "= 15 DEC 10:00:00 XEN  ADDRESS: 1:2/3@FIDONET";
  const std::string unusable = "= 15 DEC 10:00:00 XEN  ADDRESS: FREMDNETZ@1:2/3";
  const std::string connect = "+ 15 DEC 10:00:00 XEN  INCOMING CALL AT 2400 BPS";
  const std::string end = "+ 15 DEC 10:01:00 XEN  INCOMING SESSION FOR 0:30 MIN.";
  // First session of the run, and after a session that left a name behind.
  const Statistics first = Read({connect, unusable, end});
  EXPECT_EQ(
      Rows(first.nodeTable),
      std::vector<std::string>{"Unbekannt      " + Grid({{36, '\xDE'}}) + "  1        0        0"});
  EXPECT_EQ(first.totals.sessions, 1);
  const Statistics later = Read({connect, address2, end, connect, unusable, end});
  EXPECT_EQ(Rows(later.nodeTable),
            (std::vector<std::string>{
                "1:2/3          " + Grid({{36, '\xDE'}}) + "  1        0        0",
                "Unbekannt      " + Grid({{36, '\xDE'}}) + "  1        0        0"}));
  EXPECT_EQ(later.totals.sessions, 2);
}

TEST(Xenia, BadInputGivesDefinedResults) {
  const std::string nines(40, '9');
  const std::string huge = "9223372036854775807";
  // A line as Xenia writes it: mark, date, time, tag, message text.
  const auto S = [](const std::string& text) { return "+ 15 DEC 00:00:00 XEN  " + text; };
  test::ExpectDefinedResults(
      [](const std::string& line, Statistics& s) { HandleXeniaLine(line, 0, s); },
      {
          {"short lines; transfers before the address; an end line without a colon",
           {"", "X", S("CONNECTED "), S("HRECV: A (5B)"), S("ADDRESS: 2:2474/4000.12345@X"), "Y",
            S("HRECV: B ("), S("HSEND: C (7B) (8B), 0 MIN."), S("ZRECV/32 D (9 BYTES), 0 MIN."),
            S("ZSEND/32 (2B), 0 MIN."), S("CONNECTION FOR 5 MIN.")},
           "2:2474/4000.12345" + Grid({{16, '\xDE'}}) + "  1        9       10",
           {1, 9, 10, 305}},
          {"keywords at the very end of the lines",
           {S("INCOMING CALL AT"), S("ADDRESS: "), S("HRECV: ("), S("INCOMING SESSION FOR ")},
           "Unbekannt      " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 0}},
          {"40-digit numbers saturate",
           {S("CONNECTED "), S("ADDRESS: 1:2/3"), S("HRECV: A (" + nines + "B), 0 MIN."),
            S("HRECV: B (" + nines + "B), 0 MIN."), S("HSEND: C (" + nines + "B), 0 MIN."),
            S("CONNECTION FOR " + nines + ":99")},
           "1:2/3          " + Grid({{16, '\xDE'}}) + "  1" + huge + huge,
           {1, kMax, kMax, kMax}},
          {"negative numbers count as 0",
           {S("CONNECTED "), S("ADDRESS: 1:2/3"), S("HRECV: A (-5B), 0 MIN."),
            S("CONNECTION FOR -3:-7")},
           "1:2/3          " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 0}},
          {"control bytes in the address",
           {S("CONNECTED "), S("ADDRESS: 1:2/3\x07\x1B[2J"), S("CONNECTION FOR 0:01")},
           "1:2/3??[2J     " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 1}},
          {"a transfer and an end line outside a session change nothing",
           {S("HRECV: A (5B)"), S("ADDRESS: 1:2/3"), S("CONNECTION FOR 1:00"), S("CONNECTED "),
            S("CONNECTION FOR 1:00")},
           "",
           {0, 0, 0, 0}},
      });
}

// A transfer counts only with its whole size field, "(SIZEb), N min." or
// "(SIZE bytes), N min.", at the end of the line as read: the first 1023
// bytes of the physical line. The file name is the remote's: a " (" or a
// whole size field of its own must never give the size.
TEST(Xenia, TransferSizeOnlyFromTheFieldThatEndsTheReadPiece) {
  const std::string head = "+ 15 DEC 09:20:24 XEN  HRECV: ";
  const auto longName = [&](std::string inside, std::size_t length) {
    std::string name = "A" + inside;
    name += std::string(length - name.size(), 'X');
    return name;
  };
  // Sizes of names that put a text right at the end of the 1023-byte piece.
  const std::size_t fill = kLinePieceLength - head.size();
  const std::string fake = " (987654321000B), 0 MIN.";
  struct Case {
    const char* what;
    std::string line;  // the physical line
    std::int64_t received;
  };
  const Case cases[] = {
      {"parentheses in a short name", head + "A (1) B (2B).PKT (12345B), 0 MIN.", 12345},
      {"the Zmodem form", "+ 15 DEC 09:20:24 XEN  ZRECV/32 A.PKT (3456 BYTES), 0 MIN.", 3456},
      {"a line cut inside its name", head + longName(" (987654321000", 1100) + " (12345B), 0 MIN.",
       0},
      {"a fake size field that ends the piece",
       head + longName("", fill - fake.size()) + fake + "XXX (12345B), 0 MIN.", 0},
      {"a fake size field and blanks up to the cut",
       head + longName("", fill - fake.size() - 5) + fake + "     XXX (12345B), 0 MIN.", 0},
      {"a resumed transfer names no size", head + "RESUMING FROM OFFSET 102400 (1 MIN. TO GO)", 0},
      {"a field without its minutes", head + "A.PKT (12345B)", 0},
      {"a field with text behind it", head + "A.PKT (12345B), 0 MIN. X", 0},
  };
  for (const Case& c : cases) {
    // Through the log reader, which hands on the first 1023 bytes of a line.
    test::TempDir dir;
    test::WriteFile(dir.File("xenia.log"),
                    kIncoming + "\n" + kAddress + "\n" + c.line + "\n" + kIncomingEnd + "\n");
    Statistics s;
    NewLineRows(s, 0, std::nullopt);
    FilePtr file = OpenFile(dir.File("xenia.log"), "r");
    ReadLogPieces(file.get(), " 15 DEC ",
                  [&](std::string_view line, std::uint64_t) { HandleXeniaLine(line, 0, s); });
    EXPECT_EQ(s.totals.sessions, 1) << c.what;
    EXPECT_EQ(s.totals.bytesReceived, c.received) << c.what;
  }
}

test::TestRun XeniaRun(int day, std::vector<MailerLogEntry> entries) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  test::TestRun t(test::LocalInstant(2026, 12, day, 14, 7, 33));
  t.run.settings.MAILER = kXenia;
  t.run.settings.MAILERLOG = std::move(entries);
  return t;
}

// Two lines: an outgoing call with a transfer before its address lines, two
// address lines and a file after its end; incoming calls, one of them from an
// address that is none, and one still open at the end of the log.
TEST(Xenia, TwoLogsOfADay) {
  test::TestRun t = XeniaRun(15, {{kFixtures + "xenia-line1.log", "MODEM 1"},
                                  {kFixtures + "xenia-line2.log", std::nullopt}});
  AnalyseMailerLogs(t.run);
  const Statistics& s = t.run.statistics;
  EXPECT_EQ(Rows(s.nodeTable),
            (std::vector<std::string>{
                "2:2474/13.1    " + Grid({{30, '\xDE'}}) + "  1     5532     2345",
                "2:2474/12      " + Grid({{43, '\xDE'}}) + "  1   204800        0",
                "Unbekannt      " + Grid({{44, '\xDE'}}) + "  1       10        0"}));
  EXPECT_EQ(Rows(s.lineTable),
            (std::vector<std::string>{
                "MODEM 1        " + Grid({{30, '\xDE'}}) + "  1     5532     2345",
                "Line-Nr    2   " + Grid({{43, '\xDE'}, {44, '\xDE'}}) + "  2   204810        0"}));
  EXPECT_EQ(Rows(s.directionTable),
            (std::vector<std::string>{
                "MODEM 1        " + Grid({{30, 'o'}}) + "  1     5532     2345",
                "Line-Nr    2   " + Grid({{43, 'i'}, {44, 'i'}}) + "  2   204810        0"}));
  // The call of 14:00 is still open at the run's moment: its address line
  // counts no session, and a notice says so.
  EXPECT_EQ(s.totals.sessions, 4);
  EXPECT_EQ(s.totals.onlineSeconds, 97 + 52 + 30);
  EXPECT_EQ(s.totals.bytesReceived, 210342);
  EXPECT_EQ(s.totals.bytesSent, 2345);
  EXPECT_EQ(s.session.phase, kIdle);
  EXPECT_EQ(t.Stderr(), "zelto: 1 session(s) of the day not ended yet: not counted\n");
}

// The reconstructed Xenia log: eight calls of 16 December. Read as the
// dialect defines it: CRC-16 Zmodem lines ("ZRECV", "ZSEND") carry no size
// that counts, nor does the resume line ("(1 min. to go)"), the failed call
// ("Mail failed") and the call without an address line are never booked. The
// last begin line has no task number and ends in ": begin"; it still clears
// the dialling flag of the unaddressed call, so the call of 15:05 is incoming.
TEST(Xenia, ReconstructedSampleLog) {
  test::TestRun t = XeniaRun(16, {{kFixtures + "xenia.reconstructed.log", std::nullopt}});
  AnalyseMailerLogs(t.run);
  const Statistics& s = t.run.statistics;
  const char one = '\xDE';
  EXPECT_EQ(Rows(s.nodeTable),
            (std::vector<std::string>{
                "2:2474/400     " + Grid({{35, one}, {46, one}}) + "  2    15345      678",
                "2:2474/12      " + Grid({{37, one}, {43, one}}) + "  2   210232    25801",
                "2:2474/77      " + Grid({{39, one}}) + "  1     3456     2345",
                "2:2474/58      " + Grid({{40, one}}) + "  1        0        0"}));
  EXPECT_EQ(Rows(s.directionTable),
            std::vector<std::string>{
                "Line-Nr    1   " +
                Grid({{35, 'i'}, {37, 'o'}, {39, 'o'}, {40, 'i'}, {43, 'i'}, {46, 'i'}}) +
                "  6   229033    28824"});
  EXPECT_EQ(s.totals.sessions, 7);
  EXPECT_EQ(s.totals.onlineSeconds, 125 + 97 + 48 + 40 + 52 + 23);
  EXPECT_EQ(s.totals.bytesReceived, 229033);
  EXPECT_EQ(s.totals.bytesSent, 28824);
}

}  // namespace
}  // namespace zelto
