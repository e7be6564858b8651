#include <gtest/gtest.h>

#include "analysis/links.h"

namespace zelto {
namespace {

constexpr LocalDate kDay{2026, 12, 14};
constexpr FidoAddress kLink{2, 5020, 1, 0};

LinkDay Good(std::int64_t sessions, std::int64_t second) {
  LinkDay day;
  day.goodSessions = sessions;
  day.lastGoodSecond = second;
  return day;
}

// A day of failures: count of each reason, the day's latest reason and text.
LinkDay Failing(std::initializer_list<std::pair<LinkReason, std::int64_t>> counts, LinkReason last,
                std::string text) {
  LinkDay day;
  for (const auto& [reason, count] : counts) {
    day.failures[static_cast<std::size_t>(reason)] = count;
    day.failuresAfterGood[static_cast<std::size_t>(reason)] = count;
  }
  day.lastReason = last;
  day.lastReasonText = std::move(text);
  return day;
}

struct RecordedDay {
  LocalDate date;
  LinkDay day;
};

struct Case {
  const char* name;
  LocalDate oldest;  // year 0: no day recorded with link figures
  std::vector<RecordedDay> days;
  LinkHealth health;
  int quietDays;
  std::int64_t failedSince;
  LinkReason mainReason;
  std::string reasonText;
  LocalDate troubleSince;
};

LinkStatus Evaluate(const Case& c, LinkRule rule = {}) {
  LinkHistories histories;
  histories.anyDay = c.oldest.year != 0;
  histories.oldestDay = c.oldest;
  for (const RecordedDay& d : c.days) AddLinkDay(histories.links[kLink], d.date, d.day);
  const LinkWatch watch = EvaluateLinks({{kLink, rule, "LINK"}}, histories, kDay);
  EXPECT_TRUE(watch.known);
  EXPECT_EQ(watch.day, kDay);
  return watch.links.at(0);
}

// The default rule: trouble after 3 whole days without a good session,
// critical after 7. Quiet days count calendar days from the day of the last
// good session, recorded or not; a link never seen good counts from the day
// before the oldest day with link figures.
TEST(LinkWatch, HealthQuietDaysAndReasonsFromTheHistory) {
  using R = LinkReason;
  using H = LinkHealth;
  // A day with a good session in the morning and failures after it.
  LinkDay goodThenRefused = Good(2, 9 * 3600);
  goodThenRefused.failures[static_cast<int>(R::kTimeout)] = 4;  // before the good one
  goodThenRefused.failuresAfterGood[static_cast<int>(R::kNoConnect)] = 1;
  goodThenRefused.lastReason = R::kNoConnect;
  goodThenRefused.lastReasonText = "Connection refused";
  const Case cases[] = {
      {"never good, nothing recorded", {}, {}, H::kGood, 0, 0, R::kNone, "", {}},
      {"never good, figures since 10 Dec",
       {2026, 12, 10},
       {{{2026, 12, 12}, Failing({{R::kNoConnect, 2}}, R::kNoConnect, "refused")}},
       H::kWarning,
       5,
       2,
       R::kNoConnect,
       "refused",
       {2026, 12, 12}},
      {"good today after failures",
       {2026, 12, 1},
       {{{2026, 12, 13}, Failing({{R::kBusy, 3}}, R::kBusy, "busy")}, {kDay, Good(1, 600)}},
       H::kGood,
       0,
       0,
       R::kNone,
       "",
       {}},
      {"quiet 2 days",
       {2026, 12, 1},
       {{{2026, 12, 12}, Good(1, 60)}},
       H::kGood,
       2,
       0,
       R::kNone,
       "",
       {}},
      {"quiet exactly N",
       {2026, 12, 1},
       {{{2026, 12, 11}, Good(1, 60)}},
       H::kWarning,
       3,
       0,
       R::kNone,
       "",
       {2026, 12, 14}},
      {"quiet M - 1",
       {2026, 12, 1},
       {{{2026, 12, 8}, Good(1, 60)}},
       H::kWarning,
       6,
       0,
       R::kNone,
       "",
       {2026, 12, 11}},
      {"quiet exactly M",
       {2026, 12, 1},
       {{{2026, 12, 7}, Good(1, 60)}},
       H::kCritical,
       7,
       0,
       R::kNone,
       "",
       {2026, 12, 10}},
      {"failures after the good one, over days; missing days count as quiet",
       {2026, 12, 1},
       {{{2026, 12, 9}, goodThenRefused},
        {{2026, 12, 10},
         Failing({{R::kWrongPassword, 2}, {R::kNoConnect, 1}}, R::kWrongPassword, "Bad password")},
        // 11 and 12 Dec are not in the history
        {{2026, 12, 13}, Failing({{R::kNoConnect, 2}}, R::kNoConnect, "No route to host")}},
       H::kWarning,
       5,
       6,
       R::kNoConnect,
       "No route to host",
       {2026, 12, 12}},
      {"equally frequent reasons: the one seen last wins",
       {2026, 12, 1},
       {{{2026, 12, 10}, Good(1, 60)},
        {{2026, 12, 12}, Failing({{R::kCutOff, 2}}, R::kCutOff, "connection closed")},
        {{2026, 12, 13}, Failing({{R::kWrongPassword, 2}}, R::kWrongPassword, "Bad password")}},
       H::kWarning,
       4,
       4,
       R::kWrongPassword,
       "Bad password",
       {2026, 12, 13}},
      {"equally frequent on one day: the day's latest",
       {2026, 12, 1},
       {{{2026, 12, 13},
         Failing({{R::kBusy, 1}, {R::kTimeout, 1}, {R::kOther, 1}}, R::kTimeout, "timeout")}},
       H::kCritical,
       14,
       3,
       R::kTimeout,
       "timeout",
       {2026, 12, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkStatus s = Evaluate(c);
    EXPECT_EQ(s.health, c.health);
    EXPECT_EQ(s.quietDays, c.quietDays);
    EXPECT_EQ(s.failedSince, c.failedSince);
    EXPECT_EQ(s.mainReason, c.mainReason);
    EXPECT_EQ(s.reasonText, c.reasonText);
    EXPECT_EQ(s.troubleSince, c.troubleSince);
  }
}

TEST(LinkWatch, LastGoodSessionAndRuleOfTheLink) {
  const Case quiet2{"", {2026, 12, 1}, {{{2026, 12, 12}, Good(3, 7200)}}, {}, 0, 0, {}, "", {}};
  LinkStatus s = Evaluate(quiet2);
  EXPECT_TRUE(s.everGood);
  EXPECT_EQ(s.lastGoodDay, (LocalDate{2026, 12, 12}));
  EXPECT_EQ(s.lastGoodSecond, 7200);
  // A rule of one day: quiet 2 days is trouble, critical from 2 on.
  s = Evaluate(quiet2, {1, 2});
  EXPECT_EQ(s.health, LinkHealth::kCritical);
  EXPECT_EQ(s.troubleSince, (LocalDate{2026, 12, 13}));
  s = Evaluate(quiet2, {1, 3});
  EXPECT_EQ(s.health, LinkHealth::kWarning);
}

// Critical first, then warning, the longest quiet first, then the good ones
// by address; a link the history never saw is evaluated too.
TEST(LinkWatch, TroubleFirstThenGoodByAddress) {
  LinkHistories histories;
  histories.anyDay = true;
  histories.oldestDay = {2026, 12, 1};
  const FidoAddress a{2, 5020, 1, 0}, b{2, 5020, 2, 0}, c{1, 1, 1, 0}, d{2, 240, 1, 0},
      e{2, 240, 2, 0};
  AddLinkDay(histories.links[a], {2026, 12, 14}, Good(1, 60));
  AddLinkDay(histories.links[b], {2026, 12, 10}, Good(1, 60));  // quiet 4
  AddLinkDay(histories.links[d], {2026, 12, 13}, Good(1, 60));
  AddLinkDay(histories.links[e], {2026, 12, 9}, Good(1, 60));  // quiet 5
  // c: never seen, quiet 14 days: critical
  const LinkWatch watch = EvaluateLinks(
      {{a, {}, "LINK"}, {b, {}, "LINK"}, {c, {}, "b.cfg:3"}, {d, {}, "LINK"}, {e, {}, "LINK"}},
      histories, kDay);
  std::vector<FidoAddress> order;
  for (const LinkStatus& s : watch.links) order.push_back(s.link.address);
  EXPECT_EQ(order, (std::vector<FidoAddress>{c, e, b, d, a}));
  EXPECT_EQ(watch.links[0].link.source, "b.cfg:3");
  EXPECT_FALSE(watch.links[0].everGood);
}

}  // namespace
}  // namespace zelto
