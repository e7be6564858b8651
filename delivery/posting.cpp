#include "delivery/posting.h"

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/files.h"
#include "frame/run.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "report/date_lines.h"

namespace zelto {

namespace {

// The subject names the moment of posting, read anew for every message.
std::string Subject(const Run& run) { return DateLineToday(run.clock, 4); }

std::string Trimmed(std::string text) {
  Trim(text);
  return text;
}

void PostEchomail(Run& run, const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int at = PosOf(parts.rest, "@");
  if (at == 0) return;
  const std::string nodeAddress = Trimmed(Mid(parts.rest, at + 1, 0));
  const std::string areaTag = Trimmed(Left(parts.rest, at - 1));
  const std::string subject = Subject(run);
  WriteRunLog(run, areaTag, RunLogStatsPosted);
  WriteEchomailPacket(run, nodeAddress, subject, areaTag, parts.sectionOptions);
}

void PostNetmail(Run& run, const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int hash = PosOf(parts.rest, "#");
  if (hash == 0) return;
  const std::string ownAddress = Trimmed(Left(parts.rest, hash - 1));
  const std::string recipient = Trimmed(Mid(parts.rest, hash + 1, 0));
  const int at = PosOf(recipient, "@");
  if (at == 0) return;
  const std::string recipientAddress = Trimmed(Mid(recipient, at + 1, 0));
  const std::string recipientName = Trimmed(Left(recipient, at - 1));
  const std::string subject = Subject(run);
  WriteRunLog(run, recipientName, RunLogStatsPosted);
  WriteNetmailMessage(run, ownAddress, recipientName, subject, recipientAddress, parts.sectionOptions);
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

void PostReport(Run& run) {
  if (run.reportOnly || !FileExists(run.reportFileName)) return;
  // Echomail first: that fixes the order of the message counter values.
  for (const std::string& entry : run.settings.ECHOAREA) PostEchomail(run, entry);
  Print(run.console, "\n");
  for (const std::string& entry : run.settings.ANNAME) PostNetmail(run, entry);
}

}  // namespace zelto
