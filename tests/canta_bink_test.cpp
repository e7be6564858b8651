/*
 * Feeds mailer log lines to the line reader and checks the session state, the table rows and the
 * run totals that result. A connect line opens a session, a summary or a BBS start identifies it,
 * and a cost line normally ends it and books it under the system it names. The state lives in one
 * Statistics object between lines, so the order of the lines decides the result. Most tests call
 * the reader directly with prepared lines, while two run whole log fixtures through the analysis
 * driver. The last tests compare the reader with the general keyword searches on generated texts.
 */
#include "analysis/canta_bink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/dialects.h"
#include "analysis/driver.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/text.h"
#include "run/stages.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

using enum SessionPhase;
using enum Direction;

using test::Grid;
using test::Rows;

// Upper limit at which counts and sums have to stop instead of overflowing.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct Lines {
  Statistics statistics;
  Dialect dialect = kBink;
  int entry = 0;
  void operator()(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) HandleCantaBinkLine(line, entry, dialect, statistics);
  }
};

// Prepared lines of a BinkleyTerm log: trimmed, upper case.
const std::string kConnect = "  15 DEC 14:03:21.55 BINK 'CONNECT 33600/ARQ/V34'";
// The domain behind the @ is not part of the row name: this line books under 9:99/99.
const std::string kCost95 =
    "* 15 DEC 14:04:51.31 BINK SECONDS: 95  TARIFF: 1  FEE: 48  RFEE: 0  SYSTEM: 9:99/99@FIDONET";

TEST(CantaBink, OutgoingMailSessionIsBookedWithItsSummaryVolumes) {
  Lines log;
  // The given text becomes the label of the row in the line and direction tables. Without one, the
  // label is made from the entry number, and entry 0 reads "Line-Nr    1".
  NewLineRows(log.statistics, 0, "LEITUNG 1");
  log({": 15 DEC 14:02:50.31 BINK DIALING 0301234567 (9:99/99@FIDONET -- EXAMPLE BBS)", kConnect,
       "* 15 DEC 14:03:27.02 BINK SYSTEM: EXAMPLE BBS (9:99/99@FIDONET)",
       "  15 DEC 14:04:51.31 BINK RECEIVED: 2/34K SENT: 1/1200 TOTAL: 3/35K CPS: 372", kCost95});
  // These are the columns for sessions, bytes received and bytes sent. A summary field holds a
  // count, a slash and the volume, and a K multiplies by 1000: 2/34K gives 34000, while 1/1200 has
  // no K and stays 1200.
  const std::string numbers = "  1    34000     1200";
  // Grid positions count from the start of the row, with midnight at 16 and one cell for each half
  // hour. The connect at 14:03 falls in half hour 28, hence 16 + 28 = 44.
  EXPECT_EQ(Rows(log.statistics.nodeTable),
            std::vector<std::string>{"9:99/99        " + Grid({{44, '\xDE'}}) + numbers});
  EXPECT_EQ(Rows(log.statistics.lineTable),
            std::vector<std::string>{"LEITUNG 1      " + Grid({{44, '\xDE'}}) + numbers});
  EXPECT_EQ(Rows(log.statistics.directionTable),
            std::vector<std::string>{"LEITUNG 1      " + Grid({{44, 'o'}}) + numbers});
  const RunTotals& t = log.statistics.totals;
  EXPECT_EQ(t.sessions, 1);
  EXPECT_EQ(t.onlineSeconds, 95);
  EXPECT_EQ(t.bytesReceived, 34000);
  EXPECT_EQ(t.bytesSent, 1200);
  EXPECT_EQ(log.statistics.session.phase, kIdle);
  // Ending a session also resets the direction, otherwise the next caller would be booked as an
  // outgoing call.
  EXPECT_EQ(log.statistics.session.direction, kIncoming);
}

TEST(CantaBink, BbsCallerIsBookedAsUserBbsWithoutVolumes) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  // The BBS start identifies the session in place of a summary line, so there are no volumes to
  // book. No dialing line came before the connect, which makes the call incoming.
  log({"  15 DEC 14:31:12.88 BINK 'CONNECT 28800/ARQ'", ": 15 DEC 14:31:30.12 BINK SPAWNING BBS.",
       ": 15 DEC 14:52:03.41 BINK RETURNED FROM BBS.",
       "* 15 DEC 14:52:03.60 BINK SECONDS: 1256  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: BBS"});
  EXPECT_EQ(
      Rows(log.statistics.nodeTable),
      std::vector<std::string>{"User BBS       " + Grid({{45, '\xDE'}}) + "  1        0        0"});
  EXPECT_EQ(
      Rows(log.statistics.directionTable),
      std::vector<std::string>{"Line-Nr    1   " + Grid({{45, 'i'}}) + "  1        0        0"});
  EXPECT_EQ(log.statistics.totals.sessions, 1);
  EXPECT_EQ(log.statistics.totals.onlineSeconds, 1256);
}

TEST(CantaBink, CostLineBeforeIdentificationCountsOnlyItsSeconds) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  log({": 15 DEC 10:00:00.00 BINK DIALING 123", kConnect, kCost95});
  // Nothing identified the session before its cost line, so no row is written and no session
  // counted, yet the 95 seconds enter the online time and the state returns to idle.
  EXPECT_TRUE(log.statistics.nodeTable.rows.empty());
  EXPECT_EQ(log.statistics.lineTable.rows[0].sessions, 0);
  EXPECT_EQ(log.statistics.totals.sessions, 0);
  EXPECT_EQ(log.statistics.totals.onlineSeconds, 95);
  EXPECT_EQ(log.statistics.session.phase, kIdle);
  EXPECT_EQ(log.statistics.session.direction, kIncoming);
}

TEST(CantaBink, CostLineOfSystemZeroLeavesTheSessionOpen) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  log({kConnect, "  15 DEC 15:40:21.93 BINK RECEIVED: 0/0K SENT: 0/0K TOTAL: 0/0K CPS: 0",
       "* 15 DEC 15:40:21.93 BINK SECONDS: 17  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: 0/0"});
  // A system of 0/0 makes the reader pass over the cost line entirely: its 17 seconds are not
  // counted either, and the session keeps its phase and its start time.
  EXPECT_EQ(log.statistics.totals.onlineSeconds, 0);
  EXPECT_EQ(log.statistics.session.phase, kIdentified);
  // The next cost line ends it, in the cell of the first connect.
  log({"  15 DEC 16:05:52.70 BINK RECEIVED: 1/3K SENT: 2/12K TOTAL: 3/15K CPS: 312",
       "* 15 DEC 16:05:52.70 BINK SECONDS: 49  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: "
       "2:2474/88@FIDONET"});
  // The second summary has replaced the zero volumes of the first. The cell is still 44, from the
  // connect at 14:03, although the session ends after 16:00.
  EXPECT_EQ(
      Rows(log.statistics.nodeTable),
      std::vector<std::string>{"2:2474/88      " + Grid({{44, '\xDE'}}) + "  1     3000    12000"});
  EXPECT_EQ(log.statistics.totals.onlineSeconds, 49);
}

TEST(CantaBink, CantaloupRemotePollLineEndsASessionOnlyInBink) {
  const std::string helper = "+ 15 DEC 14:03:30.00 CANT BEGIN, CANTALOUP RP 1.0";
  struct Case {
    Dialect dialect;
    SessionPhase phaseAfter;
    Direction directionAfter;
  };
  // The helper line begins with "BEGIN, ", which ends an open session in the Bink dialect. The
  // Canta dialect lets the remote poll helper pass, so the outgoing call stays connected there.
  for (const Case c : {Case{kCanta, kConnected, kOutgoing}, Case{kBink, kIdle, kIncoming}}) {
    Lines log;
    log.dialect = c.dialect;
    log({": 15 DEC 14:02:50.31 BINK DIALING 1", kConnect, helper});
    EXPECT_EQ(log.statistics.session.phase, c.phaseAfter)
        << (c.dialect == kCanta ? "CANTA" : "BINK");
    EXPECT_EQ(log.statistics.session.direction, c.directionAfter)
        << (c.dialect == kCanta ? "CANTA" : "BINK");
  }
  Lines canta;
  canta.dialect = kCanta;
  // Without the RP behind the program name, the same kind of line ends the session in the Canta
  // dialect too.
  canta({kConnect, "+ 15 DEC 14:03:30.00 CANT BEGIN, CANTALOUP 2.0"});
  EXPECT_EQ(canta.statistics.session.phase, kIdle);
}

// BinkleyTerm logs a remote's EMSI system name as the whole message text,
// the address behind it in parentheses. Whatever the name says, that line is
// never one of the mailer's messages: the session stays the one that the
// connect, summary and cost lines show.
TEST(CantaBink, RemoteSystemNameLineIsNeverAMessage) {
  // Each name but the real one starts like a message the reader follows. The addresses vary as
  // well: with and without a zone, a point or a domain, since all these forms mark a system name
  // line.
  const char* names[] = {
      "BINK BEER CONSUMED HERE (1:343/491)",  // the real line
      "SECONDS: 86400 TARIFF: 1 FEE: 1 SYSTEM: 2:240/1 (2:240/1)",
      "SECONDS: 86400 TARIFF: 1 FEE: 1 SYSTEM: 2:240/1 (2:240/1.7@FIDONET)",
      "BEGIN, X (1:2/3)",
      "BEGIN, CANTALOUP RP (1:2/3)",
      "DIALING 1 (343/491)",
      "'CONNECT 9600' (1:2/3@FIDONET.ORG)",
      "CONNECT 9600 (1:2/3)",
      "SPAWNING BBS (1:2/3)",
      "RECEIVED: 9/999K SENT: 9/999K TOTAL: 18/1998K CPS: 1 (2:240/1)",
  };
  for (const Dialect dialect : {kBink, kCanta}) {
    for (const char* name : names) {
      Lines log;
      log.dialect = dialect;
      NewLineRows(log.statistics, 0, std::nullopt);
      // Behind the summary line, where a forged message would do the most.
      log({kConnect, "  15 DEC 14:04:51.31 BINK RECEIVED: 2/34K SENT: 1/1200 TOTAL: 3/35K CPS: 372",
           std::string("* 15 DEC 14:04:51.31 BINK ") + name, kCost95});
      // A name taken for a message would show here or in the checks below. A connect or begin line
      // would lose the identified session, a summary would replace the volumes, a cost line would
      // add 86400 seconds, and a dialing line would turn the direction mark into an o.
      EXPECT_EQ(Rows(log.statistics.nodeTable),
                std::vector<std::string>{"9:99/99        " + Grid({{44, '\xDE'}}) +
                                         "  1    34000     1200"})
          << name;
      EXPECT_EQ(
          Rows(log.statistics.directionTable),
          std::vector<std::string>{"Line-Nr    1   " + Grid({{44, 'i'}}) + "  1    34000     1200"})
          << name;
      EXPECT_EQ(log.statistics.totals.onlineSeconds, 95) << name;
    }
  }
  // Texts that end otherwise are still the mailer's messages.
  Lines log;
  // The parentheses hold more than an address here, so the line counts as dialing and not as a
  // system name.
  log({": 15 DEC 14:02:50.31 BINK DIALING 0301234567 (9:99/99@FIDONET -- EXAMPLE BBS)"});
  EXPECT_EQ(log.statistics.session.direction, kOutgoing);
  // Each text misses the address form by one detail: an empty node, extra text behind the node, an
  // empty zone, an empty domain, an empty point, or no closing parenthesis.
  for (const char* text : {"DIALING 1 (1:2/)", "DIALING 1 (1:2/3 X)", "DIALING 1 (:2/3)",
                           "DIALING 1 (1:2/3@)", "DIALING 1 (1:2/3.)", "DIALING 1 (1:2/3"}) {
    Lines dialing;
    dialing({std::string(": 15 DEC 14:02:50.31 BINK ") + text});
    EXPECT_EQ(dialing.statistics.session.direction, kOutgoing) << text;
  }
}

TEST(CantaBink, OnlyDialingWithOneLMarksAnOutgoingCall) {
  Lines log;
  // The spelling with two Ls must leave the direction alone. The state is idle for both lines, so
  // the second one also shows that dialing needs no open session.
  log({"  15 DEC 14:02:50.31 BINK DIALLING 1"});
  EXPECT_EQ(log.statistics.session.direction, kIncoming);
  log({"  15 DEC 14:02:50.31 BINK DIALING 1"});  // in any phase
  EXPECT_EQ(log.statistics.session.direction, kOutgoing);
}

TEST(CantaBink, NodeNamesAreToldApartByTwentyThreeCharacters) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  const std::string summary =
      "  15 DEC 14:04:00.00 BINK RECEIVED: 1/12K SENT: 0/0 TOTAL: 1/12K CPS: 1";
  log({kConnect, summary,
       "* 15 DEC 14:05:00.00 BINK SECONDS: 1  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: "
       "2:2474/4000.1234@FIDONET",
       kConnect, summary,
       "* 15 DEC 14:06:00.00 BINK SECONDS: 1  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: 2:2474/4000.1239",
       // Beyond 23 characters a name is cut and shares the row of its first 23.
       kConnect, summary,
       "* 15 DEC 14:07:00.00 BINK SECONDS: 1  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: "
       "32767:32767/32767.327671",
       kConnect, summary,
       "* 15 DEC 14:08:00.00 BINK SECONDS: 1  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: "
       "32767:32767/32767.327672"});
  // The first two names are 16 characters long and differ in the last one, so comparing just the
  // 15 columns of the name field would merge them. The other two are 24 long and equal in their
  // first 23: they share a row with 2 * 12000 bytes, and the full block marks a cell with two
  // sessions.
  EXPECT_EQ(Rows(log.statistics.nodeTable),
            (std::vector<std::string>{
                "2:2474/4000.1234" + Grid({{44, '\xDE'}}) + "  1    12000        0",
                "2:2474/4000.1239" + Grid({{44, '\xDE'}}) + "  1    12000        0",
                "32767:32767/32767.32767" + Grid({{44, '\xDB'}}) + "  2    24000        0"}));
}

TEST(CantaBink, OnlyTheLastSummaryOfTheSessionCounts) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  const std::string bbsCost =
      "* 15 DEC 14:09:00.00 BINK SECONDS: 10  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: 1:2/3";
  // The second summary replaces the first instead of adding to it, so the first row shows 1000 and
  // 2000 bytes, not 51000 and 52000.
  log({kConnect, "  15 DEC 14:04:00.00 BINK RECEIVED: 5/50K SENT: 5/50K TOTAL: 10/100K CPS: 1",
       "  15 DEC 14:04:30.00 BINK RECEIVED: 1/1K SENT: 1/2K TOTAL: 2/3K CPS: 1", kCost95,
       // A session identified by the BBS start has no summary of its own; the
       // one of the session before must not be booked again.
       kConnect, ": 15 DEC 14:08:00.00 BINK SPAWNING BBS.", bbsCost});
  EXPECT_EQ(Rows(log.statistics.nodeTable),
            (std::vector<std::string>{
                "9:99/99        " + Grid({{44, '\xDE'}}) + "  1     1000     2000",
                "1:2/3          " + Grid({{44, '\xDE'}}) + "  1        0        0"}));
  EXPECT_EQ(log.statistics.totals.bytesReceived, 1000);
  EXPECT_EQ(log.statistics.totals.bytesSent, 2000);
}

TEST(CantaBink, ConnectWhileASessionIsOpenDropsTheOldOne) {
  Lines log;
  NewLineRows(log.statistics, 0, std::nullopt);
  log({"  15 DEC 09:00:00.00 BINK 'CONNECT 9600'",
       "  15 DEC 09:01:00.00 BINK RECEIVED: 1/1K SENT: 1/1K TOTAL: 2/2K CPS: 1",
       "  15 DEC 23:40:00.00 BINK 'CONNECT 9600'",
       "  15 DEC 23:41:00.00 BINK RECEIVED: 1/7K SENT: 0/0K TOTAL: 1/7K CPS: 1",
       "* 15 DEC 23:42:00.00 BINK SECONDS: 120  TARIFF: 0  FEE: 0  RFEE: 0  SYSTEM: 1:2/3"});
  // The session opened at 09:00 was already identified, but without a cost line it is never
  // booked. Only the later connect counts: half hour 47 gives cell 63, and the volume is 7000, not
  // 8000.
  EXPECT_EQ(
      Rows(log.statistics.nodeTable),
      std::vector<std::string>{"1:2/3          " + Grid({{63, '\xDE'}}) + "  1     7000        0"});
  EXPECT_EQ(log.statistics.totals.onlineSeconds, 120);
}

TEST(CantaBink, BadInputGivesDefinedResults) {
  // Forty digits are far beyond the 19 digits of the largest 64-bit value, so the parsing itself
  // has to saturate, as do the factor 1000 of the K and the sum over two sessions.
  const std::string nines(40, '9');
  const std::string huge = "9223372036854775807";
  // A line as BinkleyTerm writes it: mark, date, time, tag, message text.
  const auto S = [](const std::string& text) { return "  15 DEC 00:00:00.00 BINK " + text; };
  // Each case gives a title, the lines, the one expected node row and the totals, which start with
  // the sessions and end with the online seconds. The lines are stamped 00:00, hence cell 16. An
  // empty system field still books a row, under an empty name, and control bytes in a name become
  // question marks.
  test::ExpectDefinedResults(
      [](const std::string& line, Statistics& s) { HandleCantaBinkLine(line, 0, kBink, s); },
      {
          {"short lines, a time stamp without digits",
           {"", "X", "  15 DEC 1", S("CONNECT "), "X 15 DEC AB:\xFF\xFF BINK 'CONNECT 1",
            "  15 DEC ", S("SPAWNING BBS"), S("SECONDS: 5 TARIFF: FEE: SYSTEM: BBS")},
           "User BBS       " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 5}},
          {"keywords at the very end of the lines",
           {S("CONNECT "), S("RECEIVED: SENT: TOTAL: CPS:"), S("SECONDS: TARIFF: FEE: SYSTEM:")},
           "               " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 0}},
          {"a system field with only a colon is booked without volumes",
           {S("CONNECT "), S("RECEIVED: 1/2 SENT: 1/2 TOTAL: CPS:"),
            S("SECONDS: 1 TARIFF: FEE: SYSTEM: 1:2@X")},
           "1:2            " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 1}},
          {"40-digit numbers saturate",
           {S("CONNECT "), S("RECEIVED: 1/" + nines + "K SENT: 1/" + nines + " TOTAL: CPS:"),
            S("SECONDS: " + nines + " TARIFF: FEE: SYSTEM: 1:2/3"), S("CONNECT "),
            S("RECEIVED: 1/" + nines + "K SENT: 1/" + nines + " TOTAL: CPS:"),
            S("SECONDS: " + nines + " TARIFF: FEE: SYSTEM: 1:2/3")},
           "1:2/3          " + Grid({{16, '\xDB'}}) + "  2" + huge + huge,
           {2, kMax, kMax, kMax}},
          {"negative numbers count as 0",
           {S("CONNECT "), S("RECEIVED: 1/-5K SENT: 1/-7 TOTAL: CPS:"),
            S("SECONDS: -50 TARIFF: FEE: SYSTEM: 1:2/3")},
           "1:2/3          " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 0}},
          {"control bytes in the system field",
           {S("CONNECT "), S("RECEIVED: SENT: TOTAL: CPS:"),
            S("SECONDS: TARIFF: FEE: SYSTEM: 1:2/3\x01\x1B[2J\r")},
           "1:2/3??[2J?    " + Grid({{16, '\xDE'}}) + "  1        0        0",
           {1, 0, 0, 0}},
      });
}

// Prepares a run at 18:00 local time on the given day of 2026, with one fixture as the only mailer
// log and no label for its line. The zone has to be set first, because LocalInstant turns the
// local time into an instant.
test::TestRun BinkRun(int month, int day, const std::string& log) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  test::TestRun t(test::LocalInstant(2026, month, day, 18, 0, 0));
  t.run.settings.MAILER = kBink;
  t.run.settings.MAILERLOG = {{std::string(ZELTO_FIXTURES) + "/analysis/" + log, std::nullopt}};
  return t;
}

// The reconstructed BinkleyTerm log: five calls of 16 December. The fourth
// loses its carrier before the remote is known; its cost line says "System:
// 0/0" and leaves it open. The fifth connects with a bare 'CONNECT' (no rate),
// which opens a new session in its place: booked in the cell of 16:05.
TEST(CantaBink, ReconstructedSampleLog) {
  test::TestRun t = BinkRun(12, 16, "bink-btxe-english.reconstructed.log");
  // Unlike the direct calls above, this goes through the driver, which reads the log file,
  // prepares its lines and creates the rows of the line.
  AnalyseMailerLogs(t.run);
  const Statistics& s = t.run.statistics;
  EXPECT_EQ(Rows(s.nodeTable),
            (std::vector<std::string>{
                "2:2474/400     " + Grid({{44, '\xDE'}}) + "  1    34000     1000",
                "User BBS       " + Grid({{45, '\xDE'}}) + "  1        0        0",
                "2:2474/77      " + Grid({{46, '\xDE'}}) + "  1        0        0",
                "2:2474/88      " + Grid({{48, '\xDE'}}) + "  1     3000    12000"}));
  EXPECT_EQ(Rows(s.directionTable),
            std::vector<std::string>{"Line-Nr    1   " +
                                     Grid({{44, 'o'}, {45, 'i'}, {46, 'i'}, {48, 'i'}}) +
                                     "  4    37000    13000"});
  EXPECT_EQ(s.totals.sessions, 4);
  // The terms are the calls in order. The fourth call is missing, since a cost line of system 0/0
  // adds no seconds, so five calls give four sessions.
  EXPECT_EQ(s.totals.onlineSeconds, 95 + 1256 + 24 + 49);
  EXPECT_EQ(s.totals.bytesReceived, 37000);
  EXPECT_EQ(s.totals.bytesSent, 13000);
}

// Real BinkleyTerm lines of EMSI details (no session in them) book nothing.
TEST(CantaBink, DocumentedEmsiLinesBookNothing) {
  for (const auto& [month, day] : {std::pair{12, 8}, std::pair{2, 10}}) {
    test::TestRun t = BinkRun(month, day, "bink-doc-excerpts.log");
    AnalyseMailerLogs(t.run);
    EXPECT_TRUE(t.run.statistics.nodeTable.rows.empty());
    // The row of the line exists even when nothing was booked; just its count is zero.
    EXPECT_EQ(t.run.statistics.lineTable.rows[0].sessions, 0);
    EXPECT_EQ(t.run.statistics.totals.onlineSeconds, 0);
    EXPECT_EQ(t.run.statistics.session.phase, kIdle);
  }
}

}  // namespace
}  // namespace zelto

namespace zelto {
namespace {

// Summary and cost lines whose fields come in any order, any case, twice or
// not at all, with colons before and behind the first 16 bytes: a line ends
// a session (or identifies it) exactly when the fields, looked for anywhere
// in the text, say so.
TEST(CantaBink, SummaryAndCostFieldsCountAnywhereInTheText) {
  // The fixed seed makes every run test the same texts, as the standard defines the sequence of
  // mt19937. A failing text can therefore be reproduced.
  std::mt19937 random(1623);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random()) % n; };
  // The odd entries are deliberate: "RFee:" also contains "Fee:", bare colons stand where no
  // keyword ends, and "System:" appears with 0/0, with an address and with nothing behind it.
  const std::string fields[] = {
      "Tariff: 1",    "Fee: 2",      "RFee: 0", "System: 0/0", "System: 2:2/3",
      "Sent: 1/1K",   "Total: 2/2K", "CPS: 9",  "::",          "x:",
      "SyStEm: 0/0 ", "sent:",       "ToTaL:",  "cps:",        "System:"};
  for (int round = 0; round < 20000; ++round) {
    const bool cost = pick(2) == 0;
    std::string text =
        cost ? (pick(2) ? "Seconds: 5" : "SECONDS:") : (pick(2) ? "Received: 1/1K" : "received:");
    // Up to six fields follow with zero to two spaces before each, so keywords may also be glued
    // to the text in front of them.
    for (std::size_t n = pick(7); n > 0; --n)
      text += std::string(pick(3), ' ') + fields[pick(std::size(fields))];
    const auto has = [&](std::string_view keyword) { return HasKeyword(text, keyword); };
    Lines log;
    // The connect comes first because these lines matter only within a session. No line rows are
    // needed: a cost line right after a connect ends the session without booking it.
    log({kConnect, "  15 DEC 14:04:00.00 BINK " + text});
    const SessionPhase phase = log.statistics.session.phase;
    if (cost) {
      // One "SYSTEM: 0/0" anywhere is enough to keep the session open, even when another system
      // field names a real address.
      const bool ends = has("TARIFF:") && has("FEE:") && has("SYSTEM:") && !has("SYSTEM: 0/0");
      ASSERT_EQ(phase, ends ? kIdle : kConnected) << text;
    } else {
      const bool summary = has("SENT:") && has("TOTAL:") && has("CPS:");
      ASSERT_EQ(phase, summary ? kIdentified : kConnected) << text;
    }
  }
}

}  // namespace
}  // namespace zelto

namespace zelto {
namespace {

// Each message that the reader follows, its first eight bytes changed one at
// a time to every byte value: it is followed exactly when its text still
// begins with its keyword, read as upper case.
TEST(CantaBink, OpenersMatchByTheirKeywordForEveryByteValue) {
  // The flag says in which state a message has a visible effect: connect and dialing lines act
  // from idle, the other four need an open session.
  const struct {
    std::string text;
    std::string keyword;
    bool connected;  // read within a session
  } openers[] = {
      {"'CONNECT 2400'", "'CONNECT", false},
      {"CONNECT 2400", "CONNECT ", false},
      {"Dialing 0301234567", "DIALING ", false},
      {"begin, BinkleyTerm 2.60", "BEGIN, ", true},
      {"Spawning BBS.", "SPAWNING BBS", true},
      {"Received: 1/2K Sent: 3/4K Total: 4/6K CPS: 9", "RECEIVED:", true},
      {"Seconds: 5  Tariff: 1  Fee: 2  RFee: 0  System: 2:2/3@fidonet", "SECONDS:", true},
  };
  // Returns the state after an optional connect and an optional message. A null text means that no
  // message is sent at all, which gives the state to compare with when a changed text must be
  // ignored.
  const auto stateAfter = [](bool connected, const std::string* text) {
    Lines log;
    if (connected) log({kConnect});
    if (text != nullptr) log({"  15 DEC 14:04:00.00 BINK " + *text});
    const SessionState& session = log.statistics.session;
    return std::tuple(session.phase, session.direction, log.statistics.totals.sessions);
  };
  for (const auto& opener : openers) {
    const auto followed = stateAfter(opener.connected, &opener.text);
    const auto passed = stateAfter(opener.connected, nullptr);
    // If following the message changed nothing, the comparisons below could not tell a match from
    // a miss.
    ASSERT_NE(followed, passed) << opener.text;
    for (std::size_t i = 0; i < 8; ++i) {
      // The counter is an int because an unsigned char could never reach 256 and the loop would
      // not end.
      for (int c = 0; c < 256; ++c) {
        if (i == 0 && c == ' ') continue;  // the text would start behind it
        std::string text = opener.text;
        text[i] = static_cast<char>(c);
        // The expectation comes from the general keyword comparison, so a changed letter case
        // still counts as a match. "BEGIN, " has just seven characters, so for that opener any
        // value of the eighth byte matches.
        const bool match = StartsWithKeyword(text, opener.keyword);
        ASSERT_EQ(stateAfter(opener.connected, &text), match ? followed : passed)
            << opener.text << " byte " << i << " = " << c;
      }
    }
  }
}

}  // namespace
}  // namespace zelto
