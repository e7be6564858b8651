// Mail files that other programs pick up (packets in the inbound directory,
// *.msg files in the netmail directory) are written under a temporary name
// that no tosser looks at, and get their final name only when complete, in
// one step that never replaces an existing file.
#pragma once

#include <string>
#include <string_view>

#include "frame/clock.h"
#include "frame/console.h"
#include "frame/files.h"
#include "frame/settings.h"

namespace zelto {

// A file being written under its temporary name in the directory of its
// final name. Destroying it before PublishMailFile succeeded removes it.
struct PendingMailFile {
  PendingMailFile() = default;
  PendingMailFile(const PendingMailFile&) = delete;
  PendingMailFile& operator=(const PendingMailFile&) = delete;
  ~PendingMailFile();

  std::string tempName;  // ".zelto-<pid>-<n>.tmp" in the directory; "" when none
  FilePtr file;          // open for binary writing until finished
};

// Creates a new temporary file in directory (a text ending in "/", or empty
// for the current directory), exclusively and with the usual permissions.
// False when no file could be created there.
bool CreatePendingMailFile(const std::string& directory, PendingMailFile& pending);

// Writes bytes to the pending file; false on a write error.
bool WriteMailBytes(PendingMailFile& pending, std::string_view bytes);

enum class PublishResult { kPublished, kNameTaken, kFailed };

// Flushes the pending file to the disk, closes it and gives it finalName,
// unless a file of that name exists (kNameTaken, the pending file stays for
// another try). On kFailed the data did not reach the disk or the name could
// not be given. Only kPublished takes the file out of the pending state.
PublishResult PublishMailFile(PendingMailFile& pending, const std::string& finalName);

// What posting the report uses of the run: the settings and clock, the
// console for its messages, the report it copies and the MSGID counter.
struct PostingContext {
  const Settings& settings;
  const Clock& clock;
  Console& console;
  const std::string& reportFileName;
  int& messageCounter;  // run-wide, advanced once per posted message
};

// The console line naming a new mail file: label in white, name in green.
void ShowMailFileLine(Console& console, std::string_view label, const std::string& name);

// A mail file that cannot be created: shown and logged with its name.
void ReportCannotCreate(const PostingContext& posting, const std::string& name);

// The report file vanished before it could be copied: shown, and logged with
// the report's name.
void ReportReportMissing(const PostingContext& posting);

// A mail file that could not be written completely: shown and logged.
void ReportWriteFailed(const PostingContext& posting, const std::string& name);

}  // namespace zelto
