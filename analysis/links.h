// The link watch: which of the links a node expects has gone quiet, which
// keeps failing, and why. A link is a node the sysop exchanges mail with by
// arrangement (binkd knows it by the password in its "node" line); a good
// session with it is one that binkd ended "OK". binkd's messages for failed
// calls and sessions are grouped into a few reasons that do not overlap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frame/calendar.h"
#include "frame/fido_address.h"

namespace zelto {

// Why a call or a session failed, by binkd's own message.
enum class LinkReason : std::uint8_t {
  kNone = 0,       // no failure seen
  kWrongPassword,  // the password did not match (either side said so)
  kBusy,           // the remote or this node was busy, or the node was locked
  kNotAllowed,     // no such address here or there, or not allowed to call
  kNoConnect,      // the call reached nobody (refused, unreachable, no such host)
  kTimeout,        // the remote fell silent
  kCutOff,         // the connection broke or was closed mid-session, or the
                   // session never logged its end (its process was killed)
  kOther,          // any other failure
};
constexpr std::size_t kLinkReasonCount = 8;

// The longest piece of binkd's text for a failure that is kept and shown;
// a remote chooses part of it.
constexpr std::size_t kLinkReasonTextLimit = 40;

// What one day's binkd log tells about the calls and sessions with one node.
// Times are seconds since the local midnight of that day.
struct LinkDay {
  std::int64_t goodSessions = 0;     // sessions that ended "OK"
  std::int64_t lastGoodSecond = -1;  // when the last of them ended; -1: none
  // Failed calls and failed sessions by reason: all of the day, and those
  // after the day's last good session (all of the day when it had none).
  std::array<std::int64_t, kLinkReasonCount> failures{};
  std::array<std::int64_t, kLinkReasonCount> failuresAfterGood{};
  std::int64_t firstFailedAfterGoodSecond = -1;  // -1: none
  // The latest failure of the day: its reason and binkd's text for it, with
  // bytes below 32 shown as "?" and cut to kLinkReasonTextLimit.
  LinkReason lastReason = LinkReason::kNone;
  std::string lastReasonText;
  bool operator==(const LinkDay&) const = default;
};

// The link days of one analysed day, by node (at most kNodeRowLimit nodes).
using LinkDays = std::map<FidoAddress, LinkDay>;

// How often a good session with a link is expected: a link is in trouble
// (warning) once warnDays whole days have passed without one, and critical
// once criticalDays have.
struct LinkRule {
  int warnDays = 3;
  int criticalDays = 7;
  bool operator==(const LinkRule&) const = default;
};

// A link the node expects, from binkd's configuration or a LINK entry.
struct ExpectedLink {
  FidoAddress address;
  LinkRule rule;
  std::string source;  // "LINK" or "FILE:LINE" of binkd's node line; never its password
  bool operator==(const ExpectedLink&) const = default;
};

// The expected links. When a configuration file that names links cannot be
// read, the list is unknown (and never reported as "all good").
struct ExpectedLinks {
  bool known = true;
  std::string unknownReason;  // which file, and why (errno text)
  std::vector<ExpectedLink> links;
};

enum class LinkHealth : std::uint8_t { kGood = 0, kWarning = 1, kCritical = 2 };

// One expected link as the watch sees it on an evaluated day.
struct LinkStatus {
  ExpectedLink link;
  LinkHealth health = LinkHealth::kGood;
  bool everGood = false;    // a good session is in the history at all
  LocalDate lastGoodDay{};  // when everGood
  std::int64_t lastGoodSecond = -1;
  int quietDays = 0;             // whole days since the day of the last good session
                                 // (when !everGood: since the oldest recorded day, at least)
  std::int64_t failedSince = 0;  // failed calls and sessions since the last good one
  LinkReason mainReason = LinkReason::kNone;  // the most frequent reason of those
  std::string reasonText;                     // binkd's text of the latest of them
  LocalDate troubleSince{};  // the first day of the current trouble (health != kGood)
};

// The link watch of one evaluated day: the links in trouble first (critical,
// then warning, most quiet days first), then the good ones, by address.
struct LinkWatch {
  bool known = false;         // false: no history, or the link list is unknown
  std::string unknownReason;  // why not known
  LocalDate day{};            // the evaluated day
  std::vector<LinkStatus> links;
};

// What the recorded days tell about one link up to a day: its last good
// session, and the failed calls and sessions after it by reason.
struct LinkHistory {
  bool everGood = false;
  LocalDate lastGoodDay{};
  std::int64_t lastGoodSecond = -1;
  std::array<std::int64_t, kLinkReasonCount> failuresSince{};
  // The last day on which each reason was seen since the last good session
  // (year 0: not seen), which breaks a tie between equally frequent reasons.
  std::array<LocalDate, kLinkReasonCount> reasonDay{};
  // The latest failure since the last good session: its reason and text.
  LinkReason lastReason = LinkReason::kNone;
  std::string lastReasonText;
};

// Adds one recorded day of a link to its history; days come in date order.
void AddLinkDay(LinkHistory& history, LocalDate day, const LinkDay& linkDay);

// The histories of the links with recorded days, and the oldest day whose
// link figures were recorded at all: a link never seen has been quiet at
// least since then.
struct LinkHistories {
  bool anyDay = false;
  LocalDate oldestDay{};
  std::map<FidoAddress, LinkHistory> links;
};

// The watch of the expected links on `day` from their histories up to it:
// each link's quiet days, failures since its last good session and main
// reason, its health by its rule, in the watch's order. The link list must
// be known; the result is known.
LinkWatch EvaluateLinks(const std::vector<ExpectedLink>& expected, const LinkHistories& histories,
                        LocalDate day);

}  // namespace zelto
