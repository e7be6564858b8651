#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/links.h"
#include "history/store.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::TempDir;

constexpr FidoAddress kA{2, 5020, 1, 0};
constexpr FidoAddress kB{2, 240, 1, 7};

void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The rows a query gives, columns joined by "|", rows by "\n", as the
// sqlite3 tool shows them.
std::string RawRows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  std::string rows;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows = std::string("(error) ") + sqlite3_errmsg(db);
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    if (!rows.empty()) rows += "\n";
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      rows += (i == 0 ? "" : "|") + std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

HistoryStore OpenOrFail(const std::string& path, StoreMode mode = StoreMode::kReadWrite) {
  OpenedStore opened = OpenHistory(path, mode);
  EXPECT_TRUE(opened.status.ok()) << opened.status.Reason();
  if (!opened.store) std::abort();
  return std::move(*opened.store);
}

LinkDay Day(std::int64_t good, std::int64_t lastGoodSecond, LinkReason reason, std::int64_t count,
            std::int64_t afterGood, std::string text) {
  LinkDay day;
  day.goodSessions = good;
  day.lastGoodSecond = lastGoodSecond;
  day.failures[static_cast<std::size_t>(reason)] = count;
  day.failuresAfterGood[static_cast<std::size_t>(reason)] = afterGood;
  day.firstFailedAfterGoodSecond = afterGood > 0 ? 50000 : -1;
  day.lastReason = reason;
  day.lastReasonText = std::move(text);
  return day;
}

// A day's figures with the link days of binkd's nodes; `complete` as a day
// that is over, else as a run for today.
Statistics WithLinks(LinkDays links, bool complete = true) {
  Statistics s;
  s.coverage = {complete, complete, 1797000000};
  s.linkDays = std::move(links);
  s.linksCounted = true;
  return s;
}

void Record(HistoryStore& store, LocalDate day, const Statistics& s,
            RecordOutcome expected = RecordOutcome::kRecorded) {
  EXPECT_EQ(RecordDay(store, day, s).outcome, expected) << DateText(day);
}

// A store of the third schema, made by hand as that program made it, gets
// the link watch's tables from a writer and keeps its days; a day recorded
// before tells nothing about the links.
TEST(HistoryLinks, ThirdSchemaStoreGetsTheLinkTables) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  RawSql(path,
         "CREATE TABLE day (date TEXT PRIMARY KEY, from_start INTEGER NOT NULL,"
         " to_end INTEGER NOT NULL, last_line INTEGER NOT NULL, sessions INTEGER NOT NULL,"
         " bytes_received INTEGER NOT NULL, bytes_sent INTEGER NOT NULL,"
         " online_seconds INTEGER NOT NULL, node_rows_full INTEGER NOT NULL);"
         "CREATE TABLE row (date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL,"
         " name BLOB NOT NULL, sessions INTEGER NOT NULL, sessions_in INTEGER NOT NULL,"
         " sessions_out INTEGER NOT NULL, received INTEGER NOT NULL, sent INTEGER NOT NULL,"
         " cells TEXT NOT NULL DEFAULT '[]', PRIMARY KEY (date, kind, ord)) WITHOUT ROWID;"
         "CREATE TABLE binkd (date TEXT NOT NULL, other INTEGER NOT NULL, zone INTEGER NOT NULL,"
         " net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
         " in_ok INTEGER NOT NULL, in_failed INTEGER NOT NULL, out_ok INTEGER NOT NULL,"
         " out_failed INTEGER NOT NULL, unreached INTEGER NOT NULL,"
         " files_received INTEGER NOT NULL, files_sent INTEGER NOT NULL,"
         " bytes_received INTEGER NOT NULL, bytes_sent INTEGER NOT NULL,"
         " transfer_seconds REAL NOT NULL,"
         " PRIMARY KEY (date, other, zone, net, node, point)) WITHOUT ROWID;"
         "CREATE TABLE posting (report TEXT NOT NULL, period TEXT NOT NULL,"
         " target TEXT NOT NULL, msgid TEXT NOT NULL, posted INTEGER NOT NULL,"
         " PRIMARY KEY (report, period, target)) WITHOUT ROWID;"
         "CREATE TABLE serial (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
         "INSERT INTO day VALUES ('2026-12-13', 1, 1, 1765753200, 9, 100, 200, 300, 0);"
         "PRAGMA application_id = 1514490964; PRAGMA user_version = 3;");
  {
    // A reader takes the store as it is: no link figures in it.
    HistoryStore reader = OpenOrFail(path, StoreMode::kReadOnly);
    EXPECT_EQ(reader.schema(), 3);
    LinkHistories histories;
    ASSERT_TRUE(LoadLinkHistories(reader, {2026, 12, 13}, histories).ok());
    EXPECT_FALSE(histories.anyDay);
  }
  EXPECT_EQ(RawRows(path, "PRAGMA user_version"), "3");
  {
    HistoryStore store = OpenOrFail(path);
    Record(store, {2026, 12, 14}, WithLinks({{kA, Day(1, 3600, LinkReason::kNone, 0, 0, "")}}));
    LinkHistories histories;
    ASSERT_TRUE(LoadLinkHistories(store, {2026, 12, 14}, histories).ok());
    EXPECT_TRUE(histories.anyDay);
    EXPECT_EQ(histories.oldestDay, (LocalDate{2026, 12, 14}));
  }
  EXPECT_EQ(RawRows(path, "PRAGMA user_version"), std::to_string(kHistorySchema));
  EXPECT_EQ(RawRows(path, "SELECT date, sessions, links FROM day ORDER BY date"),
            "2026-12-13|9|0\n2026-12-14|0|1");
  EXPECT_EQ(RawRows(path, "SELECT count(*) FROM link_state"), "0");
  EXPECT_EQ(RawRows(path, "SELECT count(*) FROM link_alert"), "0");
}

// A link day is readable with the sqlite3 tool: one column per reason, all
// of the day and after its last good session.
TEST(HistoryLinks, LinkDayColumnsByReason) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  {
    HistoryStore store = OpenOrFail(path);
    LinkDay day = Day(2, 43200, LinkReason::kWrongPassword, 3, 1, "Bad password");
    day.failures[static_cast<std::size_t>(LinkReason::kNoConnect)] = 5;
    Record(store, {2026, 12, 14}, WithLinks({{kB, day}}));
  }
  EXPECT_EQ(RawRows(path,
                    "SELECT date, zone, net, node, point, good_sessions, last_good_second,"
                    " first_failed_after_good_second, wrong_password, no_connect, busy,"
                    " wrong_password_after_good, no_connect_after_good, last_reason,"
                    " last_reason_text FROM link_day"),
            "2026-12-14|2|240|1|7|2|43200|50000|3|5|0|1|0|1|Bad password");
}

// The link days go with their day: a poorer record keeps the stored ones, a
// richer one replaces them whole (a node it does not name is gone), and old
// days are dropped with theirs.
TEST(HistoryLinks, LinkDaysFollowTheDaysCoverage) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  const LocalDate day{2026, 12, 14};
  const LinkDay good = Day(1, 3600, LinkReason::kNone, 0, 0, "");
  const LinkDay refused = Day(0, -1, LinkReason::kNoConnect, 4, 4, "Connection refused");
  Record(store, day, WithLinks({{kA, good}, {kB, refused}}, false));
  Record(store, day, WithLinks({{kA, refused}}, true));
  LinkHistories histories;
  ASSERT_TRUE(LoadLinkHistories(store, day, histories).ok());
  EXPECT_EQ(histories.links.count(kB), 0u);
  ASSERT_EQ(histories.links.count(kA), 1u);
  EXPECT_FALSE(histories.links[kA].everGood);
  // A partial run of the same day afterwards covers less: the day stays.
  Record(store, day, WithLinks({{kA, good}}, false), RecordOutcome::kKeptStored);
  ASSERT_TRUE(LoadLinkHistories(store, day, histories).ok());
  EXPECT_FALSE(histories.links[kA].everGood);
  EXPECT_EQ(histories.links[kA].failuresSince[static_cast<int>(LinkReason::kNoConnect)], 4);
  ASSERT_TRUE(DropDaysBefore(store, {2026, 12, 15}).ok());
  ASSERT_TRUE(LoadLinkHistories(store, day, histories).ok());
  EXPECT_FALSE(histories.anyDay);
  EXPECT_TRUE(histories.links.empty());
}

// The histories read back: each node from its last good session on, up to
// the day asked for; days after it are not read.
TEST(HistoryLinks, HistoriesReadFromTheLastGoodSessionOn) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  using R = LinkReason;
  Record(store, {2026, 12, 9}, WithLinks({{kA, Day(0, -1, R::kTimeout, 7, 7, "old")}}));
  Record(store, {2026, 12, 10}, WithLinks({{kA, Day(1, 7200, R::kBusy, 3, 1, "busy")}}));
  Record(store, {2026, 12, 11}, Statistics{});  // a day recorded without link figures
  Record(store, {2026, 12, 12},
         WithLinks({{kA, Day(0, -1, R::kWrongPassword, 2, 2, "Bad password")},
                    {kB, Day(0, -1, R::kCutOff, 1, 1, "closed")}}));
  Record(store, {2026, 12, 14}, WithLinks({{kA, Day(1, 100, R::kNone, 0, 0, "")}}));

  LinkHistories histories;
  ASSERT_TRUE(LoadLinkHistories(store, {2026, 12, 13}, histories).ok());
  EXPECT_TRUE(histories.anyDay);
  EXPECT_EQ(histories.oldestDay, (LocalDate{2026, 12, 9}));
  const LinkHistory& a = histories.links[kA];
  EXPECT_TRUE(a.everGood);
  EXPECT_EQ(a.lastGoodDay, (LocalDate{2026, 12, 10}));
  EXPECT_EQ(a.lastGoodSecond, 7200);
  std::array<std::int64_t, kLinkReasonCount> expected{};
  expected[static_cast<int>(R::kBusy)] = 1;
  expected[static_cast<int>(R::kWrongPassword)] = 2;
  EXPECT_EQ(a.failuresSince, expected);
  EXPECT_EQ(a.lastReason, R::kWrongPassword);
  EXPECT_EQ(a.lastReasonText, "Bad password");
  const LinkHistory& b = histories.links[kB];
  EXPECT_FALSE(b.everGood);
  EXPECT_EQ(b.failuresSince[static_cast<int>(R::kCutOff)], 1);

  ASSERT_TRUE(LoadLinkHistories(store, {2026, 12, 14}, histories).ok());
  EXPECT_EQ(histories.links[kA].lastGoodDay, (LocalDate{2026, 12, 14}));
  EXPECT_EQ(histories.links[kA].failuresSince, (std::array<std::int64_t, kLinkReasonCount>{}));
  LocalDate newest{};
  bool found = false;
  ASSERT_TRUE(NewestLinkDay(store, newest, found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(newest, (LocalDate{2026, 12, 14}));
}

LinkWatch WatchOf(LocalDate day, std::initializer_list<std::pair<FidoAddress, LinkHealth>> links) {
  LinkWatch watch;
  watch.known = true;
  watch.day = day;
  for (const auto& [address, health] : links) {
    LinkStatus s;
    s.link = {address, {}, "LINK"};
    s.health = health;
    s.everGood = true;
    s.lastGoodDay = AddDays(day, health == LinkHealth::kGood ? 0 : -4);
    s.troubleSince = health == LinkHealth::kGood ? LocalDate{} : AddDays(day, -1);
    s.mainReason = health == LinkHealth::kGood ? LinkReason::kNone : LinkReason::kNoConnect;
    s.reasonText = health == LinkHealth::kGood ? "" : "Connection refused";
    watch.links.push_back(s);
  }
  return watch;
}

// The first evaluation sets the states silently; a change between good and
// trouble is given once, warning to critical is none; a later day's state
// is not overwritten by an earlier day's evaluation.
TEST(HistoryLinks, StateChangesAreGivenOnce) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  using H = LinkHealth;
  std::vector<LinkChange> changes;
  ASSERT_TRUE(
      UpdateLinkStates(store, WatchOf({2026, 12, 10}, {{kA, H::kGood}, {kB, H::kWarning}}), changes)
          .ok());
  EXPECT_TRUE(changes.empty());
  ASSERT_TRUE(UpdateLinkStates(
                  store, WatchOf({2026, 12, 11}, {{kA, H::kWarning}, {kB, H::kCritical}}), changes)
                  .ok());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].link.address, kA);
  EXPECT_EQ(changes[0].from, H::kGood);
  EXPECT_EQ(changes[0].to, H::kWarning);
  EXPECT_EQ(changes[0].since, (LocalDate{2026, 12, 10}));
  EXPECT_EQ(changes[0].reason, LinkReason::kNoConnect);
  EXPECT_EQ(changes[0].reasonText, "Connection refused");
  // The same night again: nothing new.
  ASSERT_TRUE(UpdateLinkStates(
                  store, WatchOf({2026, 12, 11}, {{kA, H::kWarning}, {kB, H::kCritical}}), changes)
                  .ok());
  EXPECT_TRUE(changes.empty());
  // An earlier day evaluated late leaves the states of the 11th alone.
  ASSERT_TRUE(
      UpdateLinkStates(store, WatchOf({2026, 12, 9}, {{kA, H::kGood}, {kB, H::kGood}}), changes)
          .ok());
  EXPECT_TRUE(changes.empty());
  ASSERT_TRUE(
      UpdateLinkStates(store, WatchOf({2026, 12, 12}, {{kA, H::kWarning}, {kB, H::kGood}}), changes)
          .ok());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].link.address, kB);
  EXPECT_EQ(changes[0].from, H::kCritical);
  EXPECT_EQ(changes[0].to, H::kGood);
  EXPECT_EQ(changes[0].since, (LocalDate{2026, 12, 12}));
}

TEST(HistoryLinks, AlertsAreFoundPerChangeAndTarget) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  const LinkChange change{{kA, {}, "LINK"}, LinkHealth::kGood, LinkHealth::kWarning,
                          {2026, 12, 11},   LinkReason::kBusy, "busy"};
  bool sent = true;
  ASSERT_TRUE(FindAlert(store, change, "2:240/1", sent).ok());
  EXPECT_FALSE(sent);
  ASSERT_TRUE(RecordAlert(store, change, "2:240/1", "2:240/1 6b20af30", 1797304112).ok());
  ASSERT_TRUE(FindAlert(store, change, "2:240/1", sent).ok());
  EXPECT_TRUE(sent);
  ASSERT_TRUE(FindAlert(store, change, "2:240/2", sent).ok());
  EXPECT_FALSE(sent);
  LinkChange back = change;
  back.from = LinkHealth::kWarning;
  back.to = LinkHealth::kGood;
  back.since = {2026, 12, 13};
  ASSERT_TRUE(FindAlert(store, back, "2:240/1", sent).ok());
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace zelto
