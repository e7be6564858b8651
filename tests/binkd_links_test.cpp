// binkd's failures by reason, and each node's link day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/binkd.h"
#include "analysis/binkd_reasons.h"
#include "analysis/line_reader.h"
#include "frame/files.h"
#include "test_support.h"

namespace zelto {
namespace {

using enum LinkReason;

struct ExpectedFailure {
  LinkReason reason;
  const char* text;
};

// The real lines of failure-lines.log, in order, with the reason of each
// written by hand (kNone: the line ends no call or session).
const ExpectedFailure kRealLines[] = {
    {kNoConnect, "Connection refused"},
    {kWrongPassword, "incorrect password"},  // never what the caller sent
    {kNone, ""},                             // got signal
    {kWrongPassword, "Bad password"},
    {kNone, ""},  // the proxy's answer, binkd's own line of the attempt
    {kNoConnect, "{13} Permission denied"},
    {kCutOff, "Connection reset by peer"},
    {kNone, ""},  // holding
    {kCutOff, "connection closed by foreign host"},
    {kNone, ""},  // receiving interrupted
    {kTimeout, "timeout"},
};

TEST(BinkdReasons, RealLinesGetTheReasonWrittenForThem) {
  const std::string fixture =
      test::ReadFile(std::string(ZELTO_FIXTURES) + "/binkd/failure-lines.log");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < fixture.size();) {
    const std::size_t end = fixture.find('\n', at);
    std::string line = fixture.substr(at, end - at);
    at = end == std::string::npos ? fixture.size() : end + 1;
    if (!line.empty() && !line.starts_with(";;")) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), std::size(kRealLines));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = lines[i].substr(lines[i].find("] ") + 2);
    const BinkdFailure failure = BinkdFailureOf(text);
    EXPECT_EQ(failure.reason, kRealLines[i].reason) << lines[i];
    if (failure.reason != kNone) {
      EXPECT_EQ(failure.text, kRealLines[i].text) << lines[i];
    }
  }
}

// binkd's documented messages that no real log of ours holds, and remote
// error texts of binkd and other mailers.
TEST(BinkdReasons, DocumentedMessagesAndRemoteErrors) {
  const struct {
    const char* text;
    LinkReason reason;
    const char* shown;
  } cases[] = {
      {"connection to 2:5020/1@fidonet failed", kNoConnect,
       "connection to 2:5020/1@fidonet failed"},
      {"got M_BSY: Too many servers", kBusy, "Too many servers"},
      {"Secure AKA 2:5020/1@fidonet busy, drop the session", kBusy,
       "Secure AKA 2:5020/1@fidonet busy, drop the session"},
      {"too many servers", kBusy, "too many servers"},
      {"no AKAs in common domains or all AKAs are busy", kBusy,
       "no AKAs in common domains or all AKAs are busy"},
      {"called 2:5020/1@fidonet, but remote has no such AKA", kNotAllowed,
       "called 2:5020/1@fidonet, but remote has no such AKA"},
      {"addr: 2:5020/1@fidonet (not from allowed remote address)", kNotAllowed,
       "addr: 2:5020/1@fidonet (not from allowed remote address)"},
      {"Remote IP check failed", kNotAllowed, "Remote IP check failed"},
      {"inconsistent pwd settings for this node", kWrongPassword,
       "inconsistent pwd settings for this node"},
      {"rerror: Bad address", kNotAllowed, "Bad address"},
      {"rerror: Secure AKA 2:5020/1@fidonet busy", kBusy, "Secure AKA 2:5020/1@fidonet busy"},
      {"rerror: Incorrect password", kWrongPassword, "Incorrect password"},
      {"rerror: Local error saving file", kOther, "Local error saving file"},
      {"send: Broken pipe", kCutOff, "Broken pipe"},
      {"write error: No space left on device", kOther, "write error: No space left on device"},
      // Level-1 lines after which the session goes on.
      {"unexpected password from the remote: `secret'", kNone, ""},
      {"skipping big.bin (non-destructive, 3000 byte(s), mask *.bin)", kNone, ""},
      {"Warning: remote set UNSECURE session", kNone, ""},
  };
  for (const auto& c : cases) {
    const BinkdFailure failure = BinkdFailureOf(c.text);
    EXPECT_EQ(failure.reason, c.reason) << c.text;
    EXPECT_EQ(std::string(failure.text), c.reason == kNone ? "" : c.shown) << c.text;
  }
  std::string control = "rerror: " + std::string(50, 'x');
  control[10] = '\x01';
  EXPECT_EQ(LinkReasonText(BinkdFailureOf(control).text), "xx?" + std::string(37, 'x'));
}

Statistics ReadLinks(const std::vector<std::string>& fixtures) {
  Statistics statistics;
  BinkdSessions sessions;
  sessions.countLinks = true;
  for (const std::string& fixture : fixtures) {
    FilePtr file = OpenFile(std::string(ZELTO_FIXTURES) + "/binkd/" + fixture, "r");
    EXPECT_TRUE(file) << fixture;
    if (!file) continue;
    ReadLogPieces(file.get(), "", [&](std::string_view line, std::uint64_t) {
      HandleBinkdLine(line, 0, statistics, sessions);
    });
  }
  return statistics;
}

LinkDay Failed(LinkReason reason, const char* text, std::int64_t second, std::int64_t count = 1) {
  LinkDay day;
  day.failures[static_cast<std::size_t>(reason)] = count;
  day.failuresAfterGood[static_cast<std::size_t>(reason)] = count;
  day.firstFailedAfterGoodSecond = second;
  day.lastReason = reason;
  day.lastReasonText = text;
  return day;
}

// The real loopback logs: each node's good sessions, failures and reasons,
// written by hand from the lines. 14:45:10 is second 53,110 of the day.
TEST(BinkdLinkDays, RealLogsOfBothSides) {
  const Statistics a = ReadLinks({"binkd-A.log"});
  LinkDay b = Failed(kWrongPassword, "incorrect password", 53114);
  b.goodSessions = 1;
  b.lastGoodSecond = 53110;
  b.failures[static_cast<std::size_t>(kWrongPassword)] = 1;
  const LinkDays wantA{{{2, 9999, 2, 0}, b},
                       {{2, 9999, 3, 0}, Failed(kNoConnect, "Connection refused", 53110)}};
  EXPECT_EQ(a.linkDays, wantA);

  const Statistics bSide = ReadLinks({"binkd-B.log"});
  LinkDay toA = Failed(kWrongPassword, "Bad password", 53114);
  toA.goodSessions = 1;
  toA.lastGoodSecond = 53110;
  EXPECT_EQ(bSide.linkDays, (LinkDays{{{2, 9999, 1, 0}, toA}}));

  // 11:40:20 is second 42,020; the timeout came at 11:40:48.
  const Statistics cut = ReadLinks({"cutoff-A.log", "timeout-A.log"});
  LinkDay five = Failed(kNoConnect, "Connection refused", 42020);
  five.failures[static_cast<std::size_t>(kTimeout)] = 1;
  five.failuresAfterGood[static_cast<std::size_t>(kTimeout)] = 1;
  five.lastReason = kTimeout;
  five.lastReasonText = "timeout";
  EXPECT_EQ(cut.linkDays,
            (LinkDays{{{2, 9999, 2, 0}, Failed(kCutOff, "Connection reset by peer", 42020)},
                      {{2, 9999, 5, 0}, five},
                      {{2, 9999, 6, 0}, Failed(kNoConnect, "Connection refused", 42020)}}));
  EXPECT_EQ(
      ReadLinks({"cutoff-B.log"}).linkDays,
      (LinkDays{{{2, 9999, 1, 0}, Failed(kCutOff, "connection closed by foreign host", 42020)}}));
}

void Feed(const std::string& lines, Statistics& statistics, BinkdSessions& sessions) {
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    HandleBinkdLine(std::string_view(lines).substr(at, end - at), 0, statistics, sessions);
    at = end + 1;
  }
}

// A session that never logs its end fails as cut off, unless its own lines
// named a reason first; a remote's words ("-") name none; a later try of a
// call connects and the call did not fail; a good session starts the count
// after it anew.
TEST(BinkdLinkDays, UnendedSessionsRemoteWordsAndRetries) {
  Statistics statistics;
  BinkdSessions sessions;
  sessions.countLinks = true;
  Feed(
      "+ 16 Dec 01:00:00 [11] call to 2:5020/1@fidonet\n"
      "+ 16 Dec 01:00:01 [11] outgoing session with 10.0.0.1:24554\n"
      "- 16 Dec 01:00:02 [11] rerror: Bad password\n"
      "- 16 Dec 01:00:02 [11] timeout!\n"
      "+ 16 Dec 01:00:02 [11] addr: 2:5020/1@fidonet\n"
      "  16 Dec 01:00:09 [10] rc(11)=15\n"
      "+ 16 Dec 02:00:00 [12] call to 2:5020/1@fidonet\n"
      "? 16 Dec 02:00:05 [12] connection to 2:5020/1@fidonet failed: No route to host\n"
      "+ 16 Dec 02:00:06 [12] outgoing session with 10.0.0.2:24554\n"
      "? 16 Dec 02:00:07 [12] got M_BSY: Secure AKA 2:5020/1 busy\n"
      "? 16 Dec 02:00:07 [12] recv: connection closed by foreign host\n"
      "+ 16 Dec 02:00:07 [12] done (to 2:5020/1@fidonet, failed, S/R: 0/0 (0/0 bytes))\n"
      "+ 16 Dec 03:00:00 [13] incoming session with 10.0.0.2\n"
      "+ 16 Dec 03:00:01 [13] addr: 2:5020/1@fidonet\n"
      "+ 16 Dec 03:00:02 [13] done (from 2:5020/1@fidonet, OK, S/R: 0/0 (0/0 bytes))\n"
      "+ 16 Dec 04:00:00 [14] incoming session with 10.0.0.2\n"
      "+ 16 Dec 04:00:01 [14] addr: 2:5020/1@fidonet\n"
      "? 16 Dec 04:00:02 [14] `secret': incorrect password\n"
      "+ 16 Dec 04:00:03 [15] incoming session with 10.0.0.3\n"
      "  16 Dec 05:00:00 [9] BEGIN, binkd/1.1a-115/Linux -s binkd.cfg\n",
      statistics, sessions);
  ASSERT_EQ(statistics.linkDays.size(), 1u);
  const LinkDay& day = statistics.linkDays.begin()->second;
  EXPECT_EQ(day.goodSessions, 1);
  EXPECT_EQ(day.lastGoodSecond, 3 * 3600 + 2);
  std::array<std::int64_t, kLinkReasonCount> all{}, after{};
  all[static_cast<std::size_t>(kCutOff)] = 1;         // killed (rc=15) without a reason of its own
  all[static_cast<std::size_t>(kBusy)] = 1;           // retried, connected, then busy
  all[static_cast<std::size_t>(kWrongPassword)] = 1;  // ended by binkd's restart
  after[static_cast<std::size_t>(kWrongPassword)] = 1;
  EXPECT_EQ(day.failures, all);
  EXPECT_EQ(day.failuresAfterGood, after);
  EXPECT_EQ(day.firstFailedAfterGoodSecond, 5 * 3600);
  EXPECT_EQ(day.lastReason, kWrongPassword);
  EXPECT_EQ(day.lastReasonText, "incorrect password");
}

}  // namespace
}  // namespace zelto
