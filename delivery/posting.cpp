/*
 * Turns the configured ECHOAREA and ANNAME entries into mail: each entry is split into its
 * options, names and addresses, checked, matched against the kind of report and handed to the
 * packet or netmail writer. The check and the posting cut an entry at the same separators, so an
 * entry that passes the check can be cut without testing the positions again. A ledger, when there
 * is one, is asked before a message is written and told only after it is in place. Stale temporary
 * files are removed before the first message, and the results are counted per target.
 */
#include "delivery/posting.h"

#include <algorithm>
#include <cctype>

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/date_lines.h"
#include "frame/fido_address.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The day report's subject names the moment of posting, read anew for every
// message; a period report brings its own.
std::string Subject(const PostingContext& posting) {
  if (!posting.subject.empty()) return posting.subject;
  return DateLineToday(posting.clock, DateLineKind::Subject, posting.settings.language);
}

// Takes its text by value because Trim works in place; the caller's string stays as it was.
std::string Trimmed(std::string text) {
  Trim(text);
  return text;
}

// Temporary files of earlier runs that were killed while writing, removed
// as the directory's writer.
void RemoveStaleMailFiles(const std::string& directory) {
  const DirectoryWriter writer = WriterOfDirectory(directory);
  // Silent here: when a message is due for this directory, MailDirectoryWriter reports the refusal
  // itself.
  if (!writer.usable) return;
  // Must stay a named object: a temporary would be destroyed at the end of this statement, before
  // the removal runs.
  const WriteAs as(writer);
  RemoveStaleTemporaries(directory);
}

constexpr const char* kAddressForm = "is no FidoNet address (zone:net/node[.point]), entry skipped";

// Why the address of an entry cannot be used, or "" when it can.
std::string AddressProblem(const std::string& address) {
  if (IsFidoAddress(address)) return {};
  return "'" + address + "' " + kAddressForm;
}

enum class TargetResult { kPosted, kFailed, kSkipped };

// The kind's word on standard error, and its console text.
struct KindWords {
  const char* english;
  ConsoleText console;
};

// There is no default case, so a compiler can warn when a new kind is left out. The day's words
// stand behind the switch and also serve a value outside the enumeration.
KindWords WordsOf(ReportKind kind) {
  switch (kind) {
    case ReportKind::kWeek:
      return {"week", ConsoleText::kWeekWord};
    case ReportKind::kMonth:
      return {"month", ConsoleText::kMonthWord};
    case ReportKind::kRange:
      return {"range", ConsoleText::kRangeWord};
    case ReportKind::kLinkAlert:
      return {"link alert", ConsoleText::kLinkAlertWord};
    case ReportKind::kDay:
      break;
  }
  return {"day", ConsoleText::kDayWord};
}

// A target that had this report already: passed over, said so once on the
// console and once on standard error. label names the entry as configured
// ("ECHOAREA SYSOP.STAT @ 2:240/2188").
bool PostedBefore(const PostingContext& posting, const std::string& target,
                  const std::string& label) {
  // The function is tested before it is called because calling an empty std::function throws.
  // Without a history no target counts as posted.
  if (!posting.ledger.postedBefore || !posting.ledger.postedBefore(target)) return false;
  const KindWords words = WordsOf(posting.kind);
  const std::string& period = posting.ledger.periodKey;
  Print(posting.console, ConsoleSays(posting.console, ConsoleText::kPostedBefore,
                                     {ConsoleSays(posting.console, words.console), period, label}));
  Diagnose(posting.console, label,
           std::string(words.english) + " " + period + " already posted; --repost posts it again");
  return true;
}

// Counts the message to target, and records it once it is in place: the
// serial it carries is the last one drawn.
TargetResult Written(const PostingContext& posting, const std::string& target, bool written) {
  // A failed message is not recorded, so the ledger does not hold it back in a later run.
  if (!written) return TargetResult::kFailed;
  // A packet whose name is taken draws another serial, so only the last one belongs to the file in
  // place. The write has finished before this function's body runs, as it is an argument of the
  // call; the serial must be read before the next message draws one.
  if (posting.ledger.recordPosted) posting.ledger.recordPosted(target, posting.serials.last);
  return TargetResult::kPosted;
}

TargetResult PostEchomail(const PostingContext& posting, const std::string& entry) {
  // Past this check an "@" is certain, so the position below is at least 1 and the length at - 1
  // is never negative.
  if (!EchoAreaProblem(entry).empty())
    return TargetResult::kFailed;  // warned about after reading the configuration
  const EntryParts parts = SplitSectionOptions(entry);
  const int at = PosOf(parts.rest, "@");
  const std::string nodeAddress = Trimmed(Mid(parts.rest, at + 1, 0));
  const std::string areaTag = Trimmed(Left(parts.rest, at - 1));
  // The key is built from the trimmed parts without the options: "SYSOP.STAT @ 2:240/2188 !-23"
  // and "SYSOP.STAT@2:240/2188" are the same target. Another format would no longer match the keys
  // recorded by earlier runs.
  const std::string target = "echo " + areaTag + "@" + nodeAddress;
  if (PostedBefore(posting, target, "ECHOAREA " + parts.rest)) return TargetResult::kSkipped;
  const std::string subject = Subject(posting);
  AppendRunLog(posting.settings, posting.clock, areaTag, RunLogKind::StatsPosted);
  return Written(posting, target,
                 WriteEchomailPacket(posting, nodeAddress, subject, areaTag, parts.sectionOptions));
}

TargetResult PostNetmail(const PostingContext& posting, const std::string& entry) {
  if (!NetmailProblem(entry).empty())
    return TargetResult::kFailed;  // warned about after reading the configuration
  const EntryParts parts = SplitSectionOptions(entry);
  const int hash = PosOf(parts.rest, "#");
  const std::string ownAddress = Trimmed(Left(parts.rest, hash - 1));
  const std::string recipient = Trimmed(Mid(parts.rest, hash + 1, 0));
  // The "@" is looked for behind the "#" only, so one in front of it cannot be taken for the
  // separator between name and address.
  const int at = PosOf(recipient, "@");
  const std::string recipientAddress = Trimmed(Mid(recipient, at + 1, 0));
  const std::string recipientName = Trimmed(Left(recipient, at - 1));
  // The own address is not part of the key: two entries that differ only in it count as one
  // target.
  const std::string target = "netmail " + recipientName + "@" + recipientAddress;
  if (PostedBefore(posting, target, "ANNAME " + parts.rest)) return TargetResult::kSkipped;
  const std::string subject = Subject(posting);
  AppendRunLog(posting.settings, posting.clock, recipientName, RunLogKind::StatsPosted);
  return Written(posting, target,
                 WriteNetmailMessage(posting, ownAddress, recipientName, subject, recipientAddress,
                                     parts.sectionOptions));
}

}  // namespace

EntryParts SplitSectionOptions(const std::string& entry) {
  EntryParts parts{entry, ""};
  // Positions count from 1, and 0 means not found. In "A@2:240/2188 !-23W" the marker is at 14:
  // the options are "-23W" from 15 on, and the 13 characters before it lose their trailing blank.
  const int marker = PosOf(entry, "!-");
  if (marker > 0) {
    parts.sectionOptions = Mid(entry, marker + 1, 0);
    parts.rest = Left(entry, marker - 1);
    TrimRight(parts.rest);
  }
  return parts;
}

const char* ReportName(ReportKind kind) { return WordsOf(kind).english; }

// Digits and other characters are ignored. "-23wm" takes week, month and range reports but no day
// report, "-23" the day report only, and "-23A" link alerts only: any letter given switches the
// default off.
bool EntryTakes(const std::string& entry, ReportKind kind) {
  bool day = false, week = false, month = false, alert = false;
  for (const char c : SplitSectionOptions(entry).sectionOptions) {
    // The cast matters for bytes above 127: where char is signed they are negative, and toupper is
    // undefined for such values.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    day = day || letter == 'D';
    week = week || letter == 'W';
    month = month || letter == 'M';
    alert = alert || letter == 'A';
  }
  if (!day && !week && !month && !alert) day = true;  // no letters: the day report only
  switch (kind) {
    case ReportKind::kDay:
      return day;
    case ReportKind::kWeek:
      return week;
    case ReportKind::kMonth:
      return month;
    case ReportKind::kRange:
      return week || month;
    case ReportKind::kLinkAlert:
      return alert;
  }
  // Reached only by a value outside the enumeration; such a report goes nowhere.
  return false;
}

std::string EchoAreaProblem(const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int at = PosOf(parts.rest, "@");
  if (at == 0) return "no \"@\" before the address, entry skipped";
  return AddressProblem(Trimmed(Mid(parts.rest, at + 1, 0)));
}

std::string NetmailProblem(const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int hash = PosOf(parts.rest, "#");
  if (hash == 0) return "no \"#\" behind the own address, entry skipped";
  const std::string recipient = Trimmed(Mid(parts.rest, hash + 1, 0));
  const int at = PosOf(recipient, "@");
  if (at == 0) return "no \"@\" before the recipient's address, entry skipped";
  // Only the first problem is returned, the own address before the recipient's, so an entry with
  // two bad addresses gets one warning.
  std::string problem = AddressProblem(Trimmed(Left(parts.rest, hash - 1)));
  if (problem.empty()) problem = AddressProblem(Trimmed(Mid(recipient, at + 1, 0)));
  return problem;
}

// Looks at every entry, whichever kinds it takes. The posting functions repeat the checks without
// a message, so this is where the reason for a failed entry is told.
void WarnAboutPostingTargets(const Settings& settings, Console& console) {
  for (const std::string& entry : settings.ECHOAREA) {
    const std::string problem = EchoAreaProblem(entry);
    if (!problem.empty()) Diagnose(console, "ECHOAREA " + entry, problem);
  }
  for (const std::string& entry : settings.ANNAME) {
    const std::string problem = NetmailProblem(entry);
    if (!problem.empty()) Diagnose(console, "ANNAME " + entry, problem);
  }
  if (!settings.ECHOAREA.empty() && settings.INBOUNDDIR.empty()) {
    Diagnose(console, "ECHOAREA without INBOUNDDIR", "packets go into the current directory");
  }
  if (!settings.ANNAME.empty() && settings.NETMAILDIR.empty()) {
    Diagnose(console, "ANNAME without NETMAILDIR", "messages go into the current directory");
  }
}

PostingOutcome PostToEveryTarget(const PostingContext& posting) {
  // A link alert writes no packets, so it leaves the inbound directory alone.
  if (!posting.settings.ECHOAREA.empty() && posting.kind != ReportKind::kLinkAlert)
    RemoveStaleMailFiles(posting.settings.INBOUNDDIR);
  if (!posting.settings.ANNAME.empty()) RemoveStaleMailFiles(posting.settings.NETMAILDIR);
  PostingOutcome outcome;
  // An entry that does not take this kind of report never gets here, so it appears in none of the
  // three counts.
  const auto count = [&outcome](TargetResult result) {
    if (result == TargetResult::kPosted) ++outcome.posted;
    if (result == TargetResult::kFailed) ++outcome.failed;
    if (result == TargetResult::kSkipped) ++outcome.skipped;
  };
  // Echomail first: that fixes the order of the MSGID serials. An alert is
  // for the sysop alone: netmail.
  for (const std::string& entry : posting.settings.ECHOAREA) {
    if (posting.kind != ReportKind::kLinkAlert && EntryTakes(entry, posting.kind))
      count(PostEchomail(posting, entry));
  }
  Print(posting.console, "\n");
  for (const std::string& entry : posting.settings.ANNAME) {
    if (EntryTakes(entry, posting.kind)) count(PostNetmail(posting, entry));
  }
  return outcome;
}

}  // namespace zelto
