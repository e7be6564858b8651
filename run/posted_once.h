// Each complete day, and each period, goes to each target once: the history
// remembers every posting, and a later run passes over a target that had the
// report already, unless told to post again (--repost).
#pragma once

#include <string>

#include "delivery/posting.h"
#include "run/run.h"

namespace zelto {

// The record of earlier postings of the report of kind for periodKey (a day
// "2026-03-25", a week "2026-W13", a month "2026-03", chosen days
// "2026-03-01_2026-03-07"), in the store the run holds open. limited: a
// target that had the report is passed over; false for a run for today, an
// incomplete period posted on demand, or --repost, whose postings are
// recorded all the same. A store that fails (or none, unless HISTORY NONE
// turned it off) means posting to every target, said once per run on
// standard error.
PostingLedger LedgerOf(Run& run, ReportKind kind, const std::string& periodKey, bool limited);

// The ledger of the day report this run posts: limited for a past day (-Y,
// --date) that the logs cover completely, unless --repost.
PostingLedger DayLedger(Run& run);

}  // namespace zelto
