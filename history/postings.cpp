#include "history/postings.h"

#include <cerrno>

#include "history/sqlite.h"

namespace zelto {

namespace {

// The serial's row in the serial table.
constexpr const char* kSerialName = "msgid";

Status Failure(sqlite3* db) { return Failed(EIO, ErrorText(db)); }

// A commit in a rollback journal is only certain once the journal's removal
// is on the disk too: EXTRA syncs the directory after it, so that a power
// cut right after a message went out cannot undo the serial it carries.
bool Durable(sqlite3* db) { return Execute(db, "PRAGMA synchronous = EXTRA"); }

}  // namespace

Status FindPosting(HistoryStore& store, const PostingKey& key, bool& found) {
  found = false;
  Statement find(store.db(),
                 "SELECT 1 FROM posting WHERE report = ?1 AND period = ?2 AND target = ?3");
  const bool done = find.BindText(1, key.report) && find.BindText(2, key.period) &&
                    find.BindText(3, key.target) && find.Step(&found);
  return done ? Status{} : Failure(store.db());
}

Status RecordPosting(HistoryStore& store, const PostingKey& key, const std::string& msgid,
                     std::time_t posted) {
  if (!Durable(store.db())) return Failure(store.db());
  Statement record(store.db(),
                   "INSERT OR REPLACE INTO posting (report, period, target, msgid, posted)"
                   " VALUES (?1, ?2, ?3, ?4, ?5)");
  const bool done = record.BindText(1, key.report) && record.BindText(2, key.period) &&
                    record.BindText(3, key.target) && record.BindText(4, msgid) &&
                    record.Bind(5, static_cast<std::int64_t>(posted)) && record.Step();
  return done ? Status{} : Failure(store.db());
}

Status LoadSerial(HistoryStore& store, std::uint32_t& last, bool& found) {
  last = 0;
  found = false;
  Statement load(store.db(), "SELECT value FROM serial WHERE name = ?1");
  if (!load.BindText(1, kSerialName) || !load.Step(&found)) return Failure(store.db());
  if (found) last = static_cast<std::uint32_t>(load.Integer(0));
  return {};
}

Status KeepSerial(HistoryStore& store, std::uint32_t serial) {
  if (!Durable(store.db())) return Failure(store.db());
  Statement keep(store.db(), "INSERT OR REPLACE INTO serial (name, value) VALUES (?1, ?2)");
  const bool done =
      keep.BindText(1, kSerialName) && keep.Bind(2, std::int64_t{serial}) && keep.Step();
  return done ? Status{} : Failure(store.db());
}

}  // namespace zelto
