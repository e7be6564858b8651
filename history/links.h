// What the store keeps for the link watch: each recorded day's figures of
// the calls and sessions with every binkd node (written with the day, see
// RecordDay), the state each expected link was last found in, and the alerts
// sent when that state changed, so that a change is told once per target.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/links.h"
#include "frame/calendar.h"
#include "frame/status.h"
#include "history/store.h"

struct sqlite3;

namespace zelto {

class Statement;

// A link whose state changed between two evaluations: from good into
// trouble (warning or critical), or from trouble back to good. `since` is
// the first day of the trouble, or the day of the good session that ended
// it; the reason and binkd's text are those of the failures since the last
// good session.
struct LinkChange {
  ExpectedLink link;
  LinkHealth from = LinkHealth::kGood;
  LinkHealth to = LinkHealth::kGood;
  LocalDate since{};
  LinkReason reason = LinkReason::kNone;
  std::string reasonText;
};

// Whether a health counts as trouble: a change between warning and critical
// is no change of the link's state.
inline bool InTrouble(LinkHealth health) { return health != LinkHealth::kGood; }

// The parameters of one link_day row, in the table's column order, and
// their values: the day, the node and its LinkDay.
inline constexpr const char* kLinkDayParameters =
    "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,"
    " ?21, ?22, ?23, ?24";
bool BindLinkDay(Statement& insert, std::string_view date, const FidoAddress& address,
                 const LinkDay& linkDay);

// Reads the link histories from the recorded days up to `lastDay`: for each
// node the days from its last good session on, and the oldest day recorded
// with link figures. A store of a schema before the link watch holds none.
// One read transaction.
Status LoadLinkHistories(HistoryStore& store, LocalDate lastDay, LinkHistories& histories);

// The newest day recorded with link figures; found false when there is none.
Status NewestLinkDay(HistoryStore& store, LocalDate& day, bool& found);

// Stores the state of every link of the watch (a complete day's: the run
// decides) and gives the links whose state changed since the last stored
// one; a link evaluated for the first time gets its state and no change. A
// state stored from a later day than the watch's stays, and gives none. One
// transaction, on the disk when it returns.
Status UpdateLinkStates(HistoryStore& store, const LinkWatch& watch,
                        std::vector<LinkChange>& changes);

// Whether an alert about this change went to target already.
Status FindAlert(HistoryStore& store, const LinkChange& change, const std::string& target,
                 bool& sent);

// Records the alert about this change to target, with the MSGID serial its
// message carries and the moment it went out; on the disk when it returns.
Status RecordAlert(HistoryStore& store, const LinkChange& change, const std::string& target,
                   const std::string& msgid, std::time_t sent);

}  // namespace zelto
