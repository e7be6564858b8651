#include "delivery/mail_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "delivery/body_filter.h"
#include "frame/console.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

// Temporary names tried per file; stale ones of a crashed run are skipped.
constexpr int kTempNameTries = 1000;

bool CreatePendingMailFile(const std::string& directory, PendingFile& pending) {
  for (int n = 0; n < kTempNameTries; ++n) {
    const std::string name = directory + Format(".zelto-%ld-%d.tmp", static_cast<long>(getpid()), n);
    if (CreatePendingFile(name, pending)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

void ShowMailFileLine(Console& console, std::string_view label, const std::string& name) {
  SetColor(console, 15, 0);
  Print(console, label);
  SetColor(console, 10, 0);
  Print(console, name + "\n");
  SetColor(console, 7, 0);
}

void ReportCannotCreate(const PostingContext& posting, const std::string& name) {
  Print(posting.console, "\nIch kann die Datei " + name + " nicht oeffnen !?!\n");
  WriteRunLog(posting.settings, posting.clock, name, RunLogFileError);
}

bool AppendReportBody(const PostingContext& posting, PendingFile& pending,
                      std::string_view sectionOptions, bool& written) {
  FilePtr report = OpenFile(posting.reportFileName, "r");
  if (!report) {
    // The report vanished between its writing and its posting.
    Print(posting.console, "\nDatei " + posting.reportFileName + " fehlt\n");
    WriteRunLog(posting.settings, posting.clock, posting.reportFileName, RunLogFileError);
    return false;
  }
  written = CopyReportBody(report.get(), pending.file.get(), sectionOptions) && written;
  return true;
}

void ReportWriteFailed(const PostingContext& posting, const std::string& name) {
  Print(posting.console, "\nIch kann die Datei " + name + " nicht schreiben !?!\n");
  WriteRunLog(posting.settings, posting.clock, name, RunLogFileError);
}

}  // namespace zelto
