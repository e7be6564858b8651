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

// Creates a new temporary file in directory (a text ending in "/", or empty
// for the current directory), named ".zelto-<pid>-<n>.tmp" so that no tosser
// looks at it. False when no file could be created there.
bool CreatePendingMailFile(const std::string& directory, PendingFile& pending);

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

// The report as the body of the mail being written (see CopyReportBody);
// written becomes false when that fails. False, with nothing written, when
// the report cannot be opened: shown, and logged with the report's name.
bool AppendReportBody(const PostingContext& posting, PendingFile& pending,
                      std::string_view sectionOptions, bool& written);

// A mail file (kind: "packet", "netmail message") that cannot be created:
// shown and logged with its name, and on standard error with the reason
// (error: errno, 0 for an unknown one).
void ReportCannotCreate(const PostingContext& posting, std::string_view kind,
                        const std::string& name, int error);

// A mail file that could not be written completely: shown and logged, and on
// standard error with the reason.
void ReportWriteFailed(const PostingContext& posting, std::string_view kind,
                       const std::string& name, int error);

}  // namespace zelto
