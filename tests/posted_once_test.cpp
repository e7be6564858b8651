#include "run/posted_once.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/sqlite.h"
#include "history/store.h"
#include "run/serials.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The rows of the posting table as "report period target msgid", in key order.
std::vector<std::string> Postings(HistoryStore& store) {
  std::vector<std::string> rows;
  Statement select(store.db(),
                   "SELECT report || ' ' || period || ' ' || target || ' ' || msgid FROM posting"
                   " ORDER BY report, period, target");
  bool row = false;
  while (select.Step(&row) && row) rows.push_back(select.Bytes(0));
  return rows;
}

std::int64_t StoredSerial(HistoryStore& store) {
  std::int64_t value = -1;
  QueryInteger(store.db(), "SELECT value FROM serial WHERE name = 'msgid'", value);
  return value;
}

// A -Y run at 15 Dec 2026 04:08:32 (serial 6b20af30 by the clock) for the
// completely covered 14th, with one echo area and one netmail recipient and
// the history store held open.
struct DayRun {
  test::TempDir dir;
  test::BerlinTime zone;
  test::TestRun test{test::LocalInstant(2026, 12, 15, 4, 8, 32)};
  Run& run = test.run;
  std::string inbound = dir.File("in");
  std::string netmail = dir.File("net");
  std::string storePath = dir.File("zelto.db");

  DayRun() {
    std::filesystem::create_directory(inbound);
    std::filesystem::create_directory(netmail);
    Settings& s = run.settings;
    s.INBOUNDDIR = inbound + "/";
    s.NETMAILDIR = netmail + "/";
    s.ECHOAREA = {"SYSOP.STAT @ 2:2448/9999 !-3"};
    s.ANNAME = {"2:2448/9999 # Sysop @ 2:2448/1"};
    run.reportFileName = dir.File("zelto.out");
    run.reportText = "  Zusammenfassung\n";
    run.reportWritten = true;
    run.yesterday = true;
    run.statistics.coverage.fromStart = true;
    run.statistics.coverage.toEnd = true;
    OpenStore();
  }
  void OpenStore() { run.history = OpenHistory(storePath, StoreMode::kReadWrite).store; }
  // The next run: the store opened anew, the console and mail left as they are.
  Outcome PostAgain() {
    run.history.reset();
    OpenStore();
    return PostReport(run);
  }
};

TEST(PostedOnce, ACompleteDayGoesToEachTargetOnceUntilReposted) {
  DayRun d;
  EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
  EXPECT_EQ(Postings(*d.run.history),
            (std::vector<std::string>{"day 2026-12-14 echo SYSOP.STAT@2:2448/9999 6b20af30",
                                      "day 2026-12-14 netmail Sysop@2:2448/1 6b20af31"}));
  EXPECT_EQ(d.test.Stderr(), "");

  // The second run posts nothing, says why per target, and is no failure.
  EXPECT_EQ(d.PostAgain(), Outcome::kDone);
  EXPECT_EQ(test::DirectoryNames(d.inbound), (std::set<std::string>{"6b20af30.pkt"}));
  EXPECT_EQ(test::DirectoryNames(d.netmail), (std::set<std::string>{"2.msg"}));
  EXPECT_EQ(d.test.Stderr(),
            "zelto: ECHOAREA SYSOP.STAT @ 2:2448/9999: day 2026-12-14 already posted; --repost "
            "posts it again\n"
            "zelto: ANNAME 2:2448/9999 # Sysop @ 2:2448/1: day 2026-12-14 already posted; "
            "--repost posts it again\n");
  EXPECT_TRUE(Contains(d.test.ConsoleText(),
                       "Schon gepostet: Tag 2026-12-14 an ANNAME 2:2448/9999 # Sysop @ 2:2448/1"));

  // --repost posts again with new serials, and the record follows.
  d.run.repost = true;
  EXPECT_EQ(d.PostAgain(), Outcome::kPosted);
  EXPECT_EQ(test::DirectoryNames(d.inbound),
            (std::set<std::string>{"6b20af30.pkt", "6b20af32.pkt"}));
  EXPECT_EQ(Postings(*d.run.history),
            (std::vector<std::string>{"day 2026-12-14 echo SYSOP.STAT@2:2448/9999 6b20af32",
                                      "day 2026-12-14 netmail Sysop@2:2448/1 6b20af33"}));
}

// A target added to the configuration still gets the day the others had.
TEST(PostedOnce, OnlyTheTargetsThatHadTheDayArePassedOver) {
  DayRun d;
  EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
  d.run.settings.ECHOAREA.push_back("NEU.STAT @ 2:2448/9999");
  EXPECT_EQ(d.PostAgain(), Outcome::kPosted);
  EXPECT_EQ(test::DirectoryNames(d.inbound),
            (std::set<std::string>{"6b20af30.pkt", "6b20af32.pkt"}));
  EXPECT_EQ(Postings(*d.run.history).size(), 3u);
}

// A run for today, or for a day the logs do not cover whole, is not limited;
// its postings are recorded all the same.
TEST(PostedOnce, TodayAndIncompleteDaysArePostedOnEveryRun) {
  struct Case {
    const char* name;
    bool yesterday, fromStart, toEnd;
    const char* period;
  };
  const Case cases[] = {
      {"today", false, true, false, "2026-12-15"},
      {"rotated away at the start", true, false, true, "2026-12-14"},
      {"a session still open", true, true, false, "2026-12-14"},
  };
  for (const Case& c : cases) {
    DayRun d;
    d.run.yesterday = c.yesterday;
    d.run.statistics.coverage = {c.fromStart, c.toEnd, 0};
    EXPECT_EQ(PostReport(d.run), Outcome::kPosted) << c.name;
    EXPECT_EQ(d.PostAgain(), Outcome::kPosted) << c.name;
    EXPECT_EQ(test::DirectoryNames(d.inbound).size(), 2u) << c.name;
    const std::vector<std::string> rows = Postings(*d.run.history);
    ASSERT_EQ(rows.size(), 2u) << c.name;
    EXPECT_TRUE(rows[0].starts_with(std::string("day ") + c.period)) << c.name;
    EXPECT_EQ(d.test.Stderr(), "") << c.name;
  }
}

// Without a usable store every target is posted on every run, said once per
// run (not per target); HISTORY NONE says nothing.
TEST(PostedOnce, ABrokenStorePostsToEveryTargetWithOneWarning) {
  {
    DayRun d;
    d.run.history.reset();
    EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
    EXPECT_EQ(d.test.Stderr(), "zelto: history '" + d.dir.File("zelto.db") +
                                   "': earlier postings unknown; posting to every target\n");
  }
  {
    DayRun d;
    ASSERT_TRUE(Execute(d.run.history->db(), "DROP TABLE posting"));
    EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
    EXPECT_EQ(test::DirectoryNames(d.netmail).size(), 1u);
    const std::string err = d.test.Stderr();
    EXPECT_TRUE(err.starts_with("zelto: history '" + d.dir.File("zelto.db") +
                                "': cannot read earlier postings (no such table: posting); "
                                "posting to every target\n"))
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  {
    DayRun d;
    d.run.history.reset();
    d.run.settings.historyOff = true;
    EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
    EXPECT_EQ(d.test.Stderr(), "");
  }
}

// With the store, the node's last serial is the higher of the store's and
// the state file's; each new one is committed to the store, and the state
// file follows, so that a later run without the store repeats none.
TEST(PostedOnce, TheSerialMovesIntoTheStoreAndNeverRepeats) {
  struct Case {
    const char* name;
    const char* file;    // the state file's text; nullptr: none
    std::int64_t store;  // the store's last serial; -1: none
    const char* first;   // the MSGID of the first message
  };
  const Case cases[] = {
      {"upgrade, the file ahead", "70000009\n", 0x70000005, "7000000a"},
      {"the store ahead", "70000005\n", 0x70000009, "7000000a"},
      {"no file yet", nullptr, 0x70000009, "7000000a"},
      {"an empty store", "70000009\n", -1, "7000000a"},
      {"both behind the clock", "60000000\n", 0x60000000, "6b20af30"},
  };
  for (const Case& c : cases) {
    DayRun d;
    const std::string stateFile = d.dir.File(".zelto.serial");
    if (c.file != nullptr) test::WriteFile(stateFile, c.file);
    if (c.store >= 0) {
      ASSERT_TRUE(Execute(d.run.history->db(),
                          "INSERT INTO serial VALUES ('msgid', " + std::to_string(c.store) + ")"));
    }
    EXPECT_EQ(PostReport(d.run), Outcome::kPosted) << c.name;
    const std::string packet = *test::DirectoryNames(d.inbound).begin();
    EXPECT_EQ(packet, std::string(c.first) + ".pkt") << c.name;
    // The netmail drew the next one; both places hold it.
    const std::uint32_t last = d.run.serials.last;
    EXPECT_EQ(StoredSerial(*d.run.history), last) << c.name;
    EXPECT_EQ(test::ReadFile(stateFile), SerialText(last) + "\n") << c.name;
  }
}

// The store is the keeper: a state file that lags behind (restored from a
// backup, say) draws no serial the store gave out, and a run with the store
// switched off after it goes on from the file the store's runs kept.
TEST(PostedOnce, ASwitchBetweenFileAndStoreRepeatsNoSerial) {
  DayRun d;
  d.run.statistics.coverage.toEnd = false;  // posted on every run
  EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
  const std::uint32_t first = d.run.serials.last;
  test::WriteFile(d.dir.File(".zelto.serial"), "00000001\n");
  EXPECT_EQ(d.PostAgain(), Outcome::kPosted);
  EXPECT_EQ(d.run.serials.last, first + 2);
  // HISTORY NONE from now on: the file alone.
  d.run.history.reset();
  d.run.settings.historyOff = true;
  EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
  EXPECT_EQ(d.run.serials.last, first + 4);
  EXPECT_EQ(test::DirectoryNames(d.inbound).size(), 3u);
}

// A store that can be read but not written: the messages go out with serials
// kept in the state file, and each kind of failure is named once.
TEST(PostedOnce, AStoreThatTakesNoWritesLeavesTheSerialsToTheFile) {
  DayRun d;
  d.run.settings.ECHOAREA.push_back("NEU.STAT @ 2:2448/9999");
  ASSERT_TRUE(Execute(d.run.history->db(), "PRAGMA query_only = ON"));
  EXPECT_EQ(PostReport(d.run), Outcome::kPosted);
  EXPECT_EQ(test::DirectoryNames(d.inbound),
            (std::set<std::string>{"6b20af30.pkt", "6b20af31.pkt"}));
  EXPECT_EQ(test::ReadFile(d.dir.File(".zelto.serial")), "6b20af32\n");
  const std::string err = d.test.Stderr();
  const std::string store = "zelto: history '" + d.storePath + "'";
  EXPECT_TRUE(Contains(err, "zelto: cannot keep the MSGID serial in history '" + d.storePath +
                                "': attempt to write a readonly database; the serial is kept "
                                "beside the report\n"))
      << err;
  EXPECT_TRUE(Contains(err, store + ": cannot record the posting to echo SYSOP.STAT@2:2448/9999"))
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

}  // namespace
}  // namespace zelto
