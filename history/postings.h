// What the store remembers of the node's mail: each report posted to each
// target (so that a day or a period goes out once), and the node's last MSGID
// serial (so that no two messages of the node share one).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "frame/status.h"
#include "history/store.h"

namespace zelto {

// One posting: which report ("day", "week", "month", "range"), its period
// ("2026-03-25", "2026-W13", ...) and the target it went to.
struct PostingKey {
  std::string report;
  std::string period;
  std::string target;
};

// Whether the store holds the posting; what kept it from telling.
Status FindPosting(HistoryStore& store, const PostingKey& key, bool& found);

// Records the posting with the MSGID serial its message carries and the
// moment it went out, in a transaction of its own; a posting again (a
// repost) takes the place of the earlier one. On the disk when it returns.
Status RecordPosting(HistoryStore& store, const PostingKey& key, const std::string& msgid,
                     std::time_t posted);

// The node's last MSGID serial kept in the store; found false when it holds
// none yet.
Status LoadSerial(HistoryStore& store, std::uint32_t& last, bool& found);

// Keeps serial as the node's last one, on the disk when it returns: a
// message may carry it then.
Status KeepSerial(HistoryStore& store, std::uint32_t serial);

}  // namespace zelto
