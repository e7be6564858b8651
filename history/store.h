// The history store: the figures of every analysed day, kept in one SQLite
// file across log rotation, so that a week or a month can be reported after
// the mailer's logs of it are gone. Days are keyed by their local calendar
// date; each holds exact integers (the report's rounded texts are built from
// them again), and how much of the day the logs that built it covered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/period.h"
#include "analysis/statistics.h"
#include "frame/calendar.h"
#include "frame/status.h"

struct sqlite3;

namespace zelto {

// The schema version this program writes; a store of a newer one is refused.
inline constexpr int kHistorySchema = 5;

// The first schema that holds the link watch's tables.
inline constexpr int kLinkSchema = 5;

// An open store: owns the SQLite connection, closed when it goes.
class HistoryStore {
 public:
  explicit HistoryStore(sqlite3* db, int schema = kHistorySchema) : db_(db), schema_(schema) {}
  ~HistoryStore();
  HistoryStore(HistoryStore&& other) noexcept : db_(other.db_), schema_(other.schema_) {
    other.db_ = nullptr;
  }
  HistoryStore& operator=(HistoryStore&& other) noexcept;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  sqlite3* db() const { return db_; }
  // Gives up the connection, which the caller then owns.
  sqlite3* Release() { return std::exchange(db_, nullptr); }
  // The schema version of the open store: kHistorySchema, or an older one
  // that a read-only open found (and reads as it is).
  int schema() const { return schema_; }

 private:
  sqlite3* db_ = nullptr;
  int schema_ = kHistorySchema;
};

enum class StoreMode { kReadWrite, kReadOnly };

struct OpenedStore {
  std::optional<HistoryStore> store;
  Status status;  // why there is none
};

// Opens the store at path. Read-write creates a missing one (mode 0640, run
// as root owned like its directory) and brings an older schema up to date in
// one transaction; read-only never creates, migrates or changes anything. A
// file that is not a store of ours, or one of a newer schema, is refused and
// left as it is.
OpenedStore OpenHistory(const std::string& path, StoreMode mode);

enum class RecordOutcome { kRecorded, kKeptStored, kFailed };

struct Recorded {
  RecordOutcome outcome;
  Status status;  // why it failed
};

// Records the day's figures in one transaction, unless the stored day covers
// more (CoversAtLeast in analysis/statistics.h): then kKeptStored and nothing
// changes.
Recorded RecordDay(HistoryStore& store, LocalDate day, const Statistics& figures);

// Where a recording stops, as a run killed at that statement would: the
// test seam of the rule that a day is recorded whole or not at all.
struct RecordStop {
  int statement = -1;        // from 0, in the order the recording runs them; -1: none
  bool exitProcess = false;  // end the process there (no rollback), else fail the statement
};

// RecordDay, stopping as `stop` says.
Recorded RecordDayStopping(HistoryStore& store, LocalDate day, const Statistics& figures,
                           RecordStop stop);

// A node or line row of a stored day.
struct StoredRow {
  std::string name;  // as booked: padded to 15 characters
  std::int64_t sessions = 0, sessionsIn = 0, sessionsOut = 0, received = 0, sent = 0;
  std::vector<CellCount> cells;  // the cells with sessions, in cell order
  bool operator==(const StoredRow&) const = default;
};

// The figures of a stored day, exact.
struct StoredDay {
  DayCoverage coverage;
  RunTotals totals;
  bool nodeRowsFull = false;
  std::vector<StoredRow> nodes;  // in the node table's order
  std::vector<StoredRow> lines;  // one per MAILERLOG entry
  std::map<NodeAddress, BinkdNodeCounts> binkdNodes;
  BinkdNodeCounts binkdOtherNodes;
};

// Reads the stored day into `stored`; `found` false when the store holds none.
Status LoadDay(HistoryStore& store, LocalDate day, StoredDay& stored, bool& found);

// Drops the days before `oldestKept`; what it could not do.
Status DropDaysBefore(HistoryStore& store, LocalDate oldestKept);

// What --check shows of a store.
struct StoreSummary {
  int schema = 0;
  std::vector<LocalDate> days;     // in date order
  std::vector<LocalDate> partial;  // those not completely covered
  std::vector<DayRange> gaps;      // the days missing between the first and the last
};

// Reads the store's schema version and the days it holds.
Status SummariseHistory(HistoryStore& store, StoreSummary& summary);

// What LoadPeriod reads: everything, or the sums alone (rows without their
// half-hour cells, totals, no binkd counts), all that the comparison with the
// period before shows of that one; the cells are most of a month's reading.
enum class PeriodDetail { kFull, kSums };

// Sums the stored days of the range into `figures`: node and line rows by
// their booked name (node rows in unsigned byte order), their cells, the
// totals and the binkd counts; names the days the store does not hold and
// those only partly covered. Reads the range in one transaction.
Status LoadPeriod(HistoryStore& store, DayRange range, PeriodFigures& figures,
                  PeriodDetail detail = PeriodDetail::kFull);

}  // namespace zelto
