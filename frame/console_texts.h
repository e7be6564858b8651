// The texts that a run shows on the console, one table per language: German,
// the program's own, and English for REPORTLANGUAGE ENGLISH (or, before a
// configuration is read, an English locale). Every layer shows them (the
// analysis its progress, the delivery its mail files, the run its stages),
// so they live here at the bottom, keyed by what they say. A text's values
// (a file name, a count) stand in it as %1 to %9, so that each language puts
// them where its sentence wants them. The "zelto: WHAT: REASON" lines on
// standard error are no console texts: they stay English for cron and the
// sysop's scripts alike.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/console.h"
#include "frame/language.h"

namespace zelto {

enum class ConsoleText {
  // Reading the mailer logs.
  kReadingLog,         // "Lese Mailer-Logdatei: "
  kFileNotOfLog,       // a file that a log's pattern matched but is none of its forms
  kLogNotBackToYear,   // a log that begins after the analysed year
  kLogInOtherDialect,  // a log with lines of the day, none in MAILER's layout
  kInDialect,          // ... but in that dialect's layout
  kInNoKnownDialect,   // ... in no dialect's layout
  kSessionsNotEnded,   // sessions of the day still open: not counted
  kNodeRowsFull,       // more nodes than rows: the rest share one row
  // Files and directories.
  kCannotOpenFile,   // "Ich kann die Datei X nicht oeffnen !?!"
  kCannotWriteFile,  // "Ich kann die Datei X nicht schreiben !?!"
  kCannotWriteInto,  // a mail directory refused when run as root
  kCannotCreateInReportDirectory,
  kCannotLock,  // the run's lock file
  kNoMsgid,     // no MSGID serial could be kept
  kOutOfMemory,
  kThanks,  // the closing line of every run
  // The command line, shown before a configuration is read.
  kConfigNameRefused,  // a configuration named *.out or *.old
  kInvalidDate,
  kNotPastDay,
  kOptionNeedsValue,
  // Posting, and what was posted before.
  kPostedBefore,  // "Schon gepostet: Woche 2026-W13 an ECHOAREA ..."
  kDayWord,
  kWeekWord,
  kMonthWord,
  kRangeWord,
  kLinkAlertWord,
  kPostingToAll,  // the history cannot tell what went out before
  // The history.
  kCannotOpenHistory,
  kCannotReadHistory,
  kCannotRecordDay,
  kCannotDropOldDays,
  kKeptStoredDay,  // the stored day covers more than the logs now do
  kNothingImported,
  kImported,  // --import's count of days
  kNoHistoryToImport,
  // Reports of a period.
  kPeriodNotBegun,
  kPeriodLongerThanKept,
  kPeriodWithoutHistory,
  kPeriodReportWritten,
  // --check: the history's line.
  kHistoryNone,
  kHistoryNotCreated,
  kHistoryNotUsable,
  kHistoryNotReadable,
  kHistorySchema,
  kHistoryNoDay,
  kHistoryDays,
  kRangeTo,  // "2026-03-01 bis 2026-03-07"
  kHistoryPartial,
  kHistoryNoGaps,
  kHistoryGaps,
  // --check: labels and values of the other lines.
  kCheckConfiguration,
  kCheckConfigurationUnreadable,
  kCheckCharset,
  kCheckCharsetUtf8,
  kCheckCharsetCp437,
  kCheckAnalysedDay,
  kCheckMailerUnknown,
  kCheckNoMailer,  // no MAILER line
  kCheckNoRunLog,
  kCheckSections,
  kCheckNodeSection,
  kCheckLineSections,
  kCheckBinkdSection,
  kCheckSummarySection,
  kCheckYes,
  kCheckNo,
  kCheckBinkdOnlyWithBinkd,
  kCheckCurrentDirectory,
  kCheckLogOfLine,     // "PATH (Leitung 2): "
  kCheckLogFigures,    // its bytes, lines and sessions of the day
  kCheckNoneInLayout,  // ", keine im Format von MAILER X"
  kCheckNotReadable,
  kCheckNotUsable,
  kCheckNotWritable,
  kCheckWritable,
  kCheckOwner,  // a directory's owner and mode, run as root
  kCheckFileRead,
  kCheckFilePassedOver,
  kCheckFileRefused,
  kCheckTargetPassedOver,
  kCheckTarget,  // "Paket nach DIR beschreibbar"
  kCheckPacket,
  kCheckNetmail,
  kCheckReport,
  kCheckRunWouldWork,
  kCheckRunWouldFail,
  kCount
};

// The text as the language has it, with its %1 to %9 unfilled.
std::string_view ConsoleTextOf(ConsoleText text, Language language);

// The text in the console's language with the values put in: %1 is the
// first value, %2 the second; a "%" not followed by the number of a value
// stays as it is.
std::string ConsoleSays(const Console& console, ConsoleText text,
                        std::initializer_list<std::string_view> values = {});

}  // namespace zelto
