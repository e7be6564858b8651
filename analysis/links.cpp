// The link watch of a day, from the recorded days of each link.
#include "analysis/links.h"

#include <algorithm>
#include <tuple>

namespace zelto {

namespace {

std::int64_t Saturated(std::int64_t a, std::int64_t b) {
  return b > 0 && a > INT64_MAX - b ? INT64_MAX : a + b;
}

// The most frequent reason since the last good session; between equally
// frequent ones the one seen last (by day, and within that day the day's
// latest failure).
LinkReason MainReason(const LinkHistory& history) {
  std::size_t best = 0;
  for (std::size_t r = 1; r < kLinkReasonCount; ++r) {
    const std::int64_t count = history.failuresSince[r];
    if (count <= 0) continue;
    if (best == 0) {
      best = r;
      continue;
    }
    const auto key = [&history](std::size_t i) {
      return std::make_tuple(history.failuresSince[i], history.reasonDay[i],
                             static_cast<std::size_t>(history.lastReason) == i);
    };
    if (key(r) > key(best)) best = r;
  }
  return static_cast<LinkReason>(best);
}

LinkStatus StatusOf(const ExpectedLink& link, const LinkHistories& histories, LocalDate day) {
  LinkStatus status;
  status.link = link;
  const auto found = histories.links.find(link.address);
  const LinkHistory* history = found == histories.links.end() ? nullptr : &found->second;
  // The last day known to have had a good session, or the day before the
  // link figures begin: quiet days count from the day after it.
  LocalDate lastGood = AddDays(histories.oldestDay, -1);
  if (history != nullptr && history->everGood) {
    status.everGood = true;
    status.lastGoodDay = lastGood = history->lastGoodDay;
    status.lastGoodSecond = history->lastGoodSecond;
  }
  if (status.everGood || histories.anyDay) {
    status.quietDays =
        static_cast<int>(std::max<std::int64_t>(0, DayNumber(day) - DayNumber(lastGood)));
  }
  if (history != nullptr) {
    for (const std::int64_t count : history->failuresSince) {
      status.failedSince = Saturated(status.failedSince, count);
    }
    status.mainReason = MainReason(*history);
    status.reasonText = history->lastReasonText;
  }
  if (status.quietDays >= link.rule.criticalDays) {
    status.health = LinkHealth::kCritical;
  } else if (status.quietDays >= link.rule.warnDays) {
    status.health = LinkHealth::kWarning;
  }
  if (status.health != LinkHealth::kGood)
    status.troubleSince = AddDays(lastGood, link.rule.warnDays);
  return status;
}

}  // namespace

void AddLinkDay(LinkHistory& history, LocalDate day, const LinkDay& linkDay) {
  if (linkDay.goodSessions > 0) {
    // A good session wipes the slate: only what came after it counts.
    history.everGood = true;
    history.lastGoodDay = day;
    history.lastGoodSecond = linkDay.lastGoodSecond;
    history.failuresSince = {};
    history.reasonDay = {};
    history.lastReason = LinkReason::kNone;
    history.lastReasonText.clear();
  }
  const auto& failures = linkDay.goodSessions > 0 ? linkDay.failuresAfterGood : linkDay.failures;
  bool failed = false;
  for (std::size_t r = 1; r < kLinkReasonCount; ++r) {
    if (failures[r] <= 0) continue;
    history.failuresSince[r] = Saturated(history.failuresSince[r], failures[r]);
    history.reasonDay[r] = day;
    failed = true;
  }
  if (failed && linkDay.lastReason != LinkReason::kNone) {
    history.lastReason = linkDay.lastReason;
    history.lastReasonText = linkDay.lastReasonText;
  }
}

LinkWatch EvaluateLinks(const std::vector<ExpectedLink>& expected, const LinkHistories& histories,
                        LocalDate day) {
  LinkWatch watch;
  watch.known = true;
  watch.day = day;
  for (const ExpectedLink& link : expected) watch.links.push_back(StatusOf(link, histories, day));
  // Critical before warning before good; in trouble the longest quiet first.
  const auto order = [](const LinkStatus& s) {
    const int quiet = s.health == LinkHealth::kGood ? 0 : -s.quietDays;
    return std::make_tuple(-static_cast<int>(s.health), quiet, s.link.address);
  };
  std::stable_sort(
      watch.links.begin(), watch.links.end(),
      [&order](const LinkStatus& a, const LinkStatus& b) { return order(a) < order(b); });
  return watch;
}

}  // namespace zelto
