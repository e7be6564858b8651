#include "delivery/mail_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/console.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

// Temporary names tried per file; stale ones of a crashed run are skipped.
constexpr int kTempNameTries = 1000;

bool CreatePendingMailFile(const DirectoryWriter& writer, const std::string& directory,
                           PendingFile& pending) {
  const WriteAs as(writer);
  for (int n = 0; n < kTempNameTries; ++n) {
    const std::string name = TemporaryName(directory, n);
    if (CreatePendingFile(name, pending)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

PublishResult PublishMailFile(const DirectoryWriter& writer, PendingFile& pending,
                              const std::string& name) {
  const WriteAs as(writer);
  return PublishPendingFile(pending, name, PublishMode::kNoReplace);
}

std::optional<DirectoryWriter> MailDirectoryWriter(const PostingContext& posting,
                                                   std::string_view kind,
                                                   const std::string& directory) {
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (writer.usable) return writer;
  const std::string shown = directory.empty() ? "." : directory;
  Print(posting.console, "\nIch schreibe nicht in das Verzeichnis " + shown + " !?!\n");
  WriteRunLog(posting.settings, posting.clock, shown, RunLogKind::FileError);
  Diagnose(posting.console, "cannot create " + std::string(kind) + " in '" + shown + "'",
           writer.problem + "; refused when run as root");
  return std::nullopt;
}

void ShowMailFileLine(Console& console, std::string_view label, const std::string& name) {
  SetColor(console, 15, 0);
  Print(console, label);
  SetColor(console, 10, 0);
  Print(console, name + "\n");
  SetColor(console, 7, 0);
}

void ReportCannotCreate(const PostingContext& posting, std::string_view kind,
                        const std::string& name, int error) {
  Print(posting.console, "\nIch kann die Datei " + name + " nicht oeffnen !?!\n");
  WriteRunLog(posting.settings, posting.clock, name, RunLogKind::FileError);
  Diagnose(posting.console, "cannot create " + std::string(kind) + " '" + name + "'",
           Reason(error));
}

std::optional<std::uint32_t> NextSerial(const PostingContext& posting, std::string_view kind,
                                        std::time_t now) {
  const std::optional<std::uint32_t> serial = DrawSerial(posting.serials, now);
  if (!serial) {
    Print(posting.console, "\nIch kann keine MSGID vergeben !?!\n");
    Diagnose(posting.console, "cannot write " + std::string(kind), "no MSGID serial could be kept");
  }
  return serial;
}

void ReportWriteFailed(const PostingContext& posting, std::string_view kind,
                       const std::string& name, int error) {
  Print(posting.console, "\nIch kann die Datei " + name + " nicht schreiben !?!\n");
  WriteRunLog(posting.settings, posting.clock, name, RunLogKind::FileError);
  Diagnose(posting.console, "cannot write " + std::string(kind) + " '" + name + "'", Reason(error));
}

}  // namespace zelto
