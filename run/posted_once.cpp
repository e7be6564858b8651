#include "run/posted_once.h"

#include <filesystem>

#include "frame/calendar.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/write_as.h"
#include "history/postings.h"
#include "run/history.h"
#include "run/stages.h"

namespace zelto {

namespace {

// Once per run: the history cannot tell what went out before, so every
// target is posted.
void WarnPostingToAll(Run& run, const std::string& reason) {
  if (run.historyWarned) return;
  run.historyWarned = true;
  Print(run.console, ConsoleSays(run.console, ConsoleText::kPostingToAll));
  Diagnose(run.console, "history '" + HistoryPath(run) + "'", reason);
}

}  // namespace

PostingLedger LedgerOf(Run& run, ReportKind kind, const std::string& periodKey, bool limited) {
  PostingLedger ledger;
  ledger.periodKey = periodKey;
  if (run.settings.historyOff) return ledger;
  if (!run.history) {
    if (limited) WarnPostingToAll(run, "earlier postings unknown; posting to every target");
    return ledger;
  }
  const std::string report = ReportName(kind);
  // Run as root, the store's journal is written as the one who may change
  // the way to it (see RecordHistory).
  const std::string directory = std::filesystem::path(HistoryPath(run)).parent_path().string();
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (limited) {
    ledger.postedBefore = [&run, report, periodKey](const std::string& target) {
      bool found = false;
      const Status read = FindPosting(*run.history, {report, periodKey, target}, found);
      if (!read.ok())
        WarnPostingToAll(
            run, "cannot read earlier postings (" + read.Reason() + "); posting to every target");
      return found;
    };
  }
  ledger.recordPosted = [&run, report, periodKey, writer](const std::string& target,
                                                          std::uint32_t serial) {
    const WriteAs as(writer);
    const Status recorded = RecordPosting(*run.history, {report, periodKey, target},
                                          SerialText(serial), run.clock.now());
    if (!recorded.ok()) {
      WarnPostingToAll(run, "cannot record the posting to " + target + " (" + recorded.Reason() +
                                "); a later run posts it again");
    }
  };
  return ledger;
}

PostingLedger DayLedger(Run& run) {
  // A run for today sees its day unfinished, and a day the logs do not
  // cover whole may be posted again once they do.
  const bool today = run.analysedDay == 0 && !run.yesterday;
  const bool limited = !today && !run.repost && run.statistics.coverage.complete();
  return LedgerOf(run, ReportKind::kDay, DateText(LocalDateOf(AnalysedDayInstant(run))), limited);
}

}  // namespace zelto
