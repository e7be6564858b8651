// The run's history store: the stage that records the analysed day, and
// what --check shows of the store.
#pragma once

#include <string>

#include "run/outcome.h"
#include "run/run.h"

namespace zelto {

// The store's path: HISTORY as written, else the report's name with ".db"
// (zelto.db beside zelto.out).
std::string HistoryPath(const Run& run);

// Records the analysed day's figures in the store (a run for today as
// partial) and drops the days older than HISTORYDAYS before today; not when
// the report could not be written or a log was in another dialect. A store
// that cannot be opened or written is a warning, as is a stored day that
// covers more than this run's logs (it stays); the run goes on (kDone).
Outcome RecordHistory(Run& run);

// --import: records every day that the configured logs hold (plain,
// rotated and compressed files, each read once) in the store, each as
// RecordHistory would record it from a run for that day, and drops the days
// older than HISTORYDAYS. A day the store holds with more coverage stays.
// No store (HISTORY NONE, or one that cannot be opened or written) or logs
// that could not be read end the run with kFatal; nothing is recorded from
// logs with a read error, since their figures are not the days'.
Outcome ImportHistory(Run& run);

// One --check line: the store, its schema version, the days it holds and
// the gaps between them; read-only, without the run's lock.
std::string HistoryCheckText(const Run& run);

}  // namespace zelto
