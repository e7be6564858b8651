#include "delivery/posting.h"

#include <algorithm>

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/console.h"
#include "frame/date_lines.h"
#include "frame/fido_address.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The subject names the moment of posting, read anew for every message.
std::string Subject(const Clock& clock) { return DateLineToday(clock, DateLineKind::Subject); }

std::string Trimmed(std::string text) {
  Trim(text);
  return text;
}

// Temporary files of earlier runs that were killed while writing, removed
// as the directory's writer.
void RemoveStaleMailFiles(const std::string& directory) {
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (!writer.usable) return;
  const WriteAs as(writer);
  RemoveStaleTemporaries(directory);
}

constexpr const char* kAddressForm = "is no FidoNet address (zone:net/node[.point]), entry skipped";

// Why the address of an entry cannot be used, or "" when it can.
std::string AddressProblem(const std::string& address) {
  if (IsFidoAddress(address)) return {};
  return "'" + address + "' " + kAddressForm;
}

bool PostEchomail(const PostingContext& posting, const std::string& entry) {
  if (!EchoAreaProblem(entry).empty())
    return false;  // warned about after reading the configuration
  const EntryParts parts = SplitSectionOptions(entry);
  const int at = PosOf(parts.rest, "@");
  const std::string nodeAddress = Trimmed(Mid(parts.rest, at + 1, 0));
  const std::string areaTag = Trimmed(Left(parts.rest, at - 1));
  const std::string subject = Subject(posting.clock);
  AppendRunLog(posting.settings, posting.clock, areaTag, RunLogKind::StatsPosted);
  return WriteEchomailPacket(posting, nodeAddress, subject, areaTag, parts.sectionOptions);
}

bool PostNetmail(const PostingContext& posting, const std::string& entry) {
  if (!NetmailProblem(entry).empty()) return false;  // warned about after reading the configuration
  const EntryParts parts = SplitSectionOptions(entry);
  const int hash = PosOf(parts.rest, "#");
  const std::string ownAddress = Trimmed(Left(parts.rest, hash - 1));
  const std::string recipient = Trimmed(Mid(parts.rest, hash + 1, 0));
  const int at = PosOf(recipient, "@");
  const std::string recipientAddress = Trimmed(Mid(recipient, at + 1, 0));
  const std::string recipientName = Trimmed(Left(recipient, at - 1));
  const std::string subject = Subject(posting.clock);
  AppendRunLog(posting.settings, posting.clock, recipientName, RunLogKind::StatsPosted);
  return WriteNetmailMessage(posting, ownAddress, recipientName, subject, recipientAddress,
                             parts.sectionOptions);
}

}  // namespace

EntryParts SplitSectionOptions(const std::string& entry) {
  EntryParts parts{entry, ""};
  const int marker = PosOf(entry, "!-");
  if (marker > 0) {
    parts.sectionOptions = Mid(entry, marker + 1, 0);
    parts.rest = Left(entry, marker - 1);
    TrimRight(parts.rest);
  }
  return parts;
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
  std::string problem = AddressProblem(Trimmed(Left(parts.rest, hash - 1)));
  if (problem.empty()) problem = AddressProblem(Trimmed(Mid(recipient, at + 1, 0)));
  return problem;
}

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
  if (!posting.settings.ECHOAREA.empty()) RemoveStaleMailFiles(posting.settings.INBOUNDDIR);
  if (!posting.settings.ANNAME.empty()) RemoveStaleMailFiles(posting.settings.NETMAILDIR);
  PostingOutcome outcome;
  const auto count = [&outcome](bool posted) { ++(posted ? outcome.posted : outcome.failed); };
  // Echomail first: that fixes the order of the MSGID serials.
  for (const std::string& entry : posting.settings.ECHOAREA) count(PostEchomail(posting, entry));
  Print(posting.console, "\n");
  for (const std::string& entry : posting.settings.ANNAME) count(PostNetmail(posting, entry));
  return outcome;
}

}  // namespace zelto
