// Posting the report into the node's mail: an echomail packet per ECHOAREA
// entry and a stored netmail message per ANNAME entry.
#pragma once

#include <string>
#include <string_view>

#include "delivery/mail_file.h"

namespace zelto {

// An entry's text with its options cut off: the options run from the "-" of
// the first "!-" to the end; the rest loses its trailing white space.
struct EntryParts {
  std::string rest;
  std::string sectionOptions;  // "" without "!-"
};
EntryParts SplitSectionOptions(const std::string& entry);

// Whether an ECHOAREA or ANNAME entry receives reports of kind: its options
// name them by the letters D (day), W (week), M (month) and A (link alerts),
// in either case, among the section digits; no letter at all means the day
// report only. A report of chosen days (kRange) goes where week or month
// reports go.
bool EntryTakes(const std::string& entry, ReportKind kind);

// The report's name as the history keeps postings under it and standard
// error names it: "day", "week", "month", "range".
const char* ReportName(ReportKind kind);

// Why an ECHOAREA entry "areaTag @ nodeAddress [!-options]" or an ANNAME
// entry "ownAddress # recipientName @ recipientAddress [!-options]" cannot be
// posted (a separator missing, an address that is none), or "" when it can.
std::string EchoAreaProblem(const std::string& entry);
std::string NetmailProblem(const std::string& entry);

// One warning on standard error per entry that cannot be posted, and for
// entries whose directory setting is empty (they post into the current
// directory).
void WarnAboutPostingTargets(const Settings& settings, Console& console);

// How many of the messages that the configuration asks for are in place, and
// how many are not (an entry that cannot be posted counts as one not written),
// and how many targets had this report already (passed over, no failure).
struct PostingOutcome {
  int posted = 0;
  int failed = 0;
  int skipped = 0;
};

// Posts the report to the entries that take its kind: first every ECHOAREA
// entry "areaTag @ nodeAddress [!-options]" (not for a link alert, which is
// netmail to the sysop), then, behind one empty console
// line, every ANNAME entry "ownAddress # recipientName @ recipientAddress
// [!-options]", each logged as posted before it is written, and recorded in
// the ledger once its message is in place. Entries that cannot be posted are
// passed over; so is a target the ledger says had this report already, with
// one line on the console and one on standard error.
PostingOutcome PostToEveryTarget(const PostingContext& posting);

}  // namespace zelto
