// Mail files that other programs pick up (packets in the inbound directory,
// *.msg files in the netmail directory) are written under a temporary name
// that no tosser looks at, and get their final name only when complete, in
// one step that never replaces an existing file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "delivery/fido.h"
#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/console.h"
#include "frame/failure.h"
#include "frame/files.h"
#include "frame/write_as.h"

namespace zelto {

// Creates a new temporary file in directory (a text ending in "/", or empty
// for the current directory) as writer, under a TemporaryName (hidden, and
// ending in ".tmp") that no tosser looks at.
Status CreatePendingMailFile(const DirectoryWriter& writer, const std::string& directory,
                             PendingFile& pending);

// PublishPendingFile without replacing a file, as writer: EEXIST when the
// name is taken.
Status PublishMailFile(const DirectoryWriter& writer, PendingFile& pending,
                       const std::string& name);

// Which report a message carries. An ECHOAREA or ANNAME entry takes the kinds
// named by the letters behind its "!-" section digits: D the day report, W the
// week's, M the month's, A the alerts about links whose state changed (e.g.
// "!-23DMA"); an entry without letters takes the day report only. A report of
// days chosen with --from/--to goes where week or month reports go. Alerts go
// by netmail only.
enum class ReportKind { kDay, kWeek, kMonth, kRange, kLinkAlert };

// What the history knows of earlier postings of this report: per target (its
// key, e.g. "echo SYSOP.STAT@2:240/2188" / "netmail Sysop@2:240/2188"), posted
// already? and where a new posting is recorded (with its MSGID, right after
// the message file is in place). Empty functions: no history, post to all.
// periodKey names the report's day or period in the line that tells of a
// target passed over ("2026-03-25", "2026-W13", "2026-03",
// "2026-03-01_2026-03-07").
struct PostingLedger {
  std::function<bool(const std::string& target)> postedBefore;
  std::function<void(const std::string& target, std::uint32_t serial)> recordPosted;
  std::string periodKey;
};

// What posting the report uses of the run: the settings and clock, the
// console for its messages, the report text this run wrote (posted as it is
// held here, never read again from the disk, where another user could have
// changed it meanwhile), the source of MSGID serials, which report it is and
// under which subject ("": the day report's, naming the moment of posting),
// and the record of earlier postings.
struct PostingContext {
  const Settings& settings;
  const Clock& clock;
  Console& console;
  const std::string& report;
  SerialSource& serials;
  ReportKind kind = ReportKind::kDay;
  std::string subject{};
  PostingLedger ledger{};
};

// Who writes mail files into directory; when nobody may (run as root, a way
// to it that unknown users can change), shown, logged and named on standard
// error as a refused kind ("packet", "netmail message").
std::optional<DirectoryWriter> MailDirectoryWriter(const PostingContext& posting,
                                                   std::string_view kind,
                                                   const std::string& directory);

// The console line naming a new mail file: label in white, name in green.
void ShowMailFileLine(Console& console, std::string_view label, const std::string& name);

// The next MSGID serial for a message of kind ("packet", "netmail
// message") written at now; none, shown and named on standard error, when no serial could
// be kept.
std::optional<std::uint32_t> NextSerial(const PostingContext& posting, std::string_view kind,
                                        std::time_t now);

// Where posting shows its failures: the run's console and run log.
FailureChannels ChannelsOf(const PostingContext& posting);

// A mail file (kind: "packet", "netmail message") that cannot be created:
// shown and logged with its name, and on standard error with the reason.
void ShowCannotCreate(const PostingContext& posting, std::string_view kind, const std::string& name,
                      const Status& status);

// A mail file that could not be written completely: shown and logged, and on
// standard error with the reason.
void ShowWriteFailed(const PostingContext& posting, std::string_view kind, const std::string& name,
                     const Status& status);

}  // namespace zelto
