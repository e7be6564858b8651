#include <gtest/gtest.h>

#include "history/links.h"
#include "history/store.h"
#include "run/command_line.h"
#include "run/history.h"
#include "run/links.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::LocalInstant;
using test::TempDir;
using test::TestRun;

constexpr FidoAddress kQuiet{2, 5020, 1, 0};
constexpr FidoAddress kGood{2, 240, 1, 0};
constexpr FidoAddress kNever{1, 1, 1, 0};

LinkDay GoodAt(std::int64_t second) {
  LinkDay day;
  day.goodSessions = 1;
  day.lastGoodSecond = second;
  return day;
}

LinkDay Refused(std::int64_t count, std::string text) {
  LinkDay day;
  day.failures[static_cast<int>(LinkReason::kNoConnect)] = count;
  day.failuresAfterGood[static_cast<int>(LinkReason::kNoConnect)] = count;
  day.lastReason = LinkReason::kNoConnect;
  day.lastReasonText = std::move(text);
  return day;
}

Statistics DayOf(LinkDays links) {
  Statistics s;
  s.coverage = {true, true, 1797000000};
  s.linkDays = std::move(links);
  s.linksCounted = true;
  return s;
}

// A binkd node with a history in dir: kGood had a good session every day,
// kQuiet the last one on 10 Dec and failed calls since, kNever none at all.
struct LinkNode {
  TempDir dir;
  TestRun test{LocalInstant(2026, 12, 15, 9, 0, 0)};
  ExpectedLinks expected{
      true,
      {},
      {{kQuiet, {}, "LINK"}, {kGood, {}, "binkd.cfg:4"}, {kNever, {7, 9}, "binkd.cfg:5"}}};

  LinkNode() {
    test.run.settings.MAILER = Dialect::kBinkd;
    test.run.settings.HISTORY = dir.File("zelto.db");
    OpenedStore opened = OpenHistory(dir.File("zelto.db"), StoreMode::kReadWrite);
    EXPECT_TRUE(opened.store.has_value());
    for (int d = 9; d <= 13; ++d) {
      LinkDays links{{kGood, GoodAt(3600 + d)}};
      if (d == 10) links[kQuiet] = GoodAt(45000);
      if (d > 10) links[kQuiet] = Refused(d - 9, "Connection refused\x07");
      EXPECT_EQ(RecordDay(*opened.store, {2026, 12, d}, DayOf(links)).outcome,
                RecordOutcome::kRecorded);
    }
  }
};

// --links: the newest recorded day's watch; the worst link decides the
// exit code; remote text never brings a control byte to the console.
TEST(LinksRun, NewestDayTableAndExitCode) {
  LinkNode node;
  const LinkWatch watch = NewestLinkWatch(node.test.run, node.expected);
  ASSERT_TRUE(watch.known) << watch.unknownReason;
  EXPECT_EQ(watch.day, (LocalDate{2026, 12, 13}));
  int code = -1;
  EXPECT_EQ(LinksText(node.test.run.settings, watch, code),
            "LINKS WARNUNG - 2026-12-13: 0 kritisch, 1 Warnung, 2 gut\n"
            "WARNUNG   2:5020/1                3 Tage ruhig, 9 Fehlversuche, keine Verbindung "
            "(Connection refused?)\n"
            "OK        1:1/1                   noch keine gute Session\n"
            "OK        2:240/1                 letzte gute Session 2026-12-13 01:00\n");
  EXPECT_EQ(code, 1);

  node.test.run.settings.language = Language::kEnglish;
  node.expected.links[2].rule = {3, 5};  // quiet 5 days since 9 Dec: critical
  const std::string text =
      LinksText(node.test.run.settings, NewestLinkWatch(node.test.run, node.expected), code);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "LINKS CRITICAL - 2026-12-13: 1 critical, 1 warning, 1 good");
  EXPECT_NE(text.find("\nCRITICAL  1:1/1                   5 days quiet, 0 failed\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(code, 2);

  node.expected.links = {{kGood, {}, "LINK"}};
  LinksText(node.test.run.settings, NewestLinkWatch(node.test.run, node.expected), code);
  EXPECT_EQ(code, 0);
}

// Unknown (exit code 3), with the reason, never "all good".
TEST(LinksRun, UnknownWatchSaysWhy) {
  LinkNode node;
  zelto::Run& run = node.test.run;
  int code = -1;
  const auto shown = [&](const ExpectedLinks& expected) {
    return LinksText(run.settings, NewestLinkWatch(run, expected), code);
  };
  EXPECT_EQ(shown({true, {}, {}}),
            "LINKS UNBEKANNT - keine erwarteten Links (BINKDCONFIG, LINK)\n");
  EXPECT_EQ(code, 3);
  EXPECT_EQ(shown({false, "/etc/binkd/nodes.inc: Permission denied", {}}),
            "LINKS UNBEKANNT - Linkliste unbekannt: /etc/binkd/nodes.inc: Permission denied\n");
  run.settings.HISTORY = node.dir.File("none.db");
  EXPECT_EQ(shown(node.expected), "LINKS UNBEKANNT - Historie '" + node.dir.File("none.db") +
                                      "' nicht benutzbar: No such file or directory\n");
  EXPECT_EQ(code, 3);
  run.settings.historyOff = true;
  EXPECT_EQ(shown(node.expected), "LINKS UNBEKANNT - keine Historie (HISTORY NONE)\n");
  run.settings.historyOff = false;
  run.settings.MAILER = Dialect::kBink;
  EXPECT_EQ(shown(node.expected), "LINKS UNBEKANNT - nur mit MAILER BINKD\n");
  EXPECT_EQ(code, 3);
}

// A day's run: the history before the day and the day's own link days;
// on a complete day the states are kept and a change is given once.
TEST(LinksRun, DayWatchAndStateChanges) {
  LinkNode node;
  zelto::Run& run = node.test.run;
  run.analysedDay = LocalInstant(2026, 12, 14, 12, 0, 0);
  run.statistics.linksCounted = true;
  run.statistics.linkDays[kQuiet] = GoodAt(600);  // back today
  // The store's own record of the 14th (an earlier run's) is not read.
  {
    OpenedStore opened = OpenHistory(run.settings.HISTORY, StoreMode::kReadWrite);
    ASSERT_TRUE(opened.store.has_value());
    ASSERT_EQ(RecordDay(*opened.store, {2026, 12, 14}, DayOf({{kGood, Refused(9, "x")}})).outcome,
              RecordOutcome::kRecorded);
    run.history = std::move(opened.store);
  }
  LinkWatch watch = DayLinkWatch(run, node.expected);
  ASSERT_TRUE(watch.known);
  EXPECT_EQ(watch.day, (LocalDate{2026, 12, 14}));
  ASSERT_EQ(watch.links.size(), 3u);
  for (const LinkStatus& s : watch.links) {
    EXPECT_EQ(s.health, LinkHealth::kGood) << NodeAddressText(s.link.address);
    if (s.link.address == kGood) {
      EXPECT_EQ(s.quietDays, 1);
    }
    if (s.link.address == kQuiet) {
      EXPECT_EQ(s.lastGoodDay, (LocalDate{2026, 12, 14}));
    }
  }

  // The states as the store's newest day shows them (the first evaluation:
  // no change), then those of this run's day.
  std::vector<LinkChange> changes;
  ASSERT_TRUE(UpdateLinkStates(*run.history, NewestLinkWatch(run, node.expected), changes).ok());
  EXPECT_TRUE(changes.empty());
  run.linkWatch = watch;
  ASSERT_EQ(KeepLinkStates(run), Outcome::kDone);
  ASSERT_EQ(run.linkChanges.size(), 1u);
  EXPECT_EQ(run.linkChanges[0].link.address, kQuiet);
  EXPECT_EQ(run.linkChanges[0].from, LinkHealth::kWarning);
  EXPECT_EQ(run.linkChanges[0].to, LinkHealth::kGood);
  EXPECT_EQ(run.linkChanges[0].since, (LocalDate{2026, 12, 14}));

  // A run for today keeps no states.
  run.analysedDay = 0;
  run.linkChanges.clear();
  ASSERT_EQ(KeepLinkStates(run), Outcome::kDone);
  EXPECT_TRUE(run.linkChanges.empty());
}

TEST(LinksRun, LinksOptionStandsAlone) {
  for (const char* other :
       {"-Y", "--date=2026-12-01", "--import", "--check", "--week", "--repost", "--json=x.json"}) {
    TestRun test(LocalInstant(2026, 12, 15, 9, 0, 0));
    const CommandLineResult result = ReadCommandLine(test.run, {"zelto", "--links", other});
    EXPECT_EQ(result.action, CommandLineResult::kError) << other;
    EXPECT_EQ(result.error.rfind("--links: not with ", 0), 0u) << result.error;
  }
  TestRun test(LocalInstant(2026, 12, 15, 9, 0, 0));
  EXPECT_EQ(ReadCommandLine(test.run, {"zelto", "--links", "--config", "x.cfg"}).action,
            CommandLineResult::kRun);
  EXPECT_TRUE(test.run.linksOnly);
}

}  // namespace
}  // namespace zelto
