#include "delivery/posting.h"

#include "delivery/netmail.h"
#include "delivery/packet.h"
#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The subject names the moment of posting, read anew for every message.
std::string Subject(const Clock& clock) { return DateLineToday(clock, 4); }

std::string Trimmed(std::string text) {
  Trim(text);
  return text;
}

bool PostEchomail(const PostingContext& posting, const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int at = PosOf(parts.rest, "@");
  if (at == 0) return false;
  const std::string nodeAddress = Trimmed(Mid(parts.rest, at + 1, 0));
  const std::string areaTag = Trimmed(Left(parts.rest, at - 1));
  const std::string subject = Subject(posting.clock);
  WriteRunLog(posting.settings, posting.clock, areaTag, RunLogStatsPosted);
  return WriteEchomailPacket(posting, nodeAddress, subject, areaTag, parts.sectionOptions);
}

bool PostNetmail(const PostingContext& posting, const std::string& entry) {
  const EntryParts parts = SplitSectionOptions(entry);
  const int hash = PosOf(parts.rest, "#");
  if (hash == 0) return false;
  const std::string ownAddress = Trimmed(Left(parts.rest, hash - 1));
  const std::string recipient = Trimmed(Mid(parts.rest, hash + 1, 0));
  const int at = PosOf(recipient, "@");
  if (at == 0) return false;
  const std::string recipientAddress = Trimmed(Mid(recipient, at + 1, 0));
  const std::string recipientName = Trimmed(Left(recipient, at - 1));
  const std::string subject = Subject(posting.clock);
  WriteRunLog(posting.settings, posting.clock, recipientName, RunLogStatsPosted);
  return WriteNetmailMessage(posting, ownAddress, recipientName, subject, recipientAddress, parts.sectionOptions);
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

bool PostReport(const PostingContext& posting) {
  if (!IsReadableFile(posting.reportFileName)) return false;
  bool posted = false;
  // Echomail first: that fixes the order of the message counter values.
  for (const std::string& entry : posting.settings.ECHOAREA) {
    posted = PostEchomail(posting, entry) || posted;
  }
  Print(posting.console, "\n");
  for (const std::string& entry : posting.settings.ANNAME) {
    posted = PostNetmail(posting, entry) || posted;
  }
  return posted;
}

}  // namespace zelto
