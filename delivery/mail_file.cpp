#include "delivery/mail_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frame/console.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

// Temporary names tried per file; stale ones of a crashed run are skipped.
constexpr int kTempNameTries = 1000;

// link() never replaces its target; for file systems without renameat2's
// RENAME_NOREPLACE. The temporary name goes once the final one is there.
PublishResult LinkIntoPlace(const std::string& tempName, const std::string& finalName) {
  if (link(tempName.c_str(), finalName.c_str()) != 0) {
    return errno == EEXIST ? PublishResult::kNameTaken : PublishResult::kFailed;
  }
  unlink(tempName.c_str());
  return PublishResult::kPublished;
}

}  // namespace

PendingMailFile::~PendingMailFile() {
  file.reset();
  if (!tempName.empty()) unlink(tempName.c_str());
}

bool CreatePendingMailFile(const std::string& directory, PendingMailFile& pending) {
  for (int n = 0; n < kTempNameTries; ++n) {
    const std::string name = directory + Format(".zelto-%ld-%d.tmp", static_cast<long>(getpid()), n);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    pending.tempName = name;
    pending.file.reset(fdopen(fd, "wb"));
    if (!pending.file) {
      close(fd);
      return false;
    }
    return true;
  }
  return false;
}

bool WriteMailBytes(PendingMailFile& pending, std::string_view bytes) {
  if (!pending.file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), pending.file.get()) == bytes.size();
}

PublishResult PublishMailFile(PendingMailFile& pending, const std::string& finalName) {
  if (pending.tempName.empty()) return PublishResult::kFailed;
  if (pending.file) {
    std::FILE* f = pending.file.get();
    const bool written = std::fflush(f) == 0 && !std::ferror(f) && fsync(fileno(f)) == 0;
    const bool closed = std::fclose(pending.file.release()) == 0;
    if (!written || !closed) return PublishResult::kFailed;
  }
  PublishResult result;
  if (renameat2(AT_FDCWD, pending.tempName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_NOREPLACE) == 0) {
    result = PublishResult::kPublished;
  } else if (errno == EEXIST) {
    result = PublishResult::kNameTaken;
  } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
    result = LinkIntoPlace(pending.tempName, finalName);
  } else {
    result = PublishResult::kFailed;
  }
  if (result == PublishResult::kPublished) pending.tempName.clear();
  return result;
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

void ReportReportMissing(const PostingContext& posting) {
  Print(posting.console, "\nDatei " + posting.reportFileName + " fehlt\n");
  WriteRunLog(posting.settings, posting.clock, posting.reportFileName, RunLogFileError);
}

void ReportWriteFailed(const PostingContext& posting, const std::string& name) {
  Print(posting.console, "\nIch kann die Datei " + name + " nicht schreiben !?!\n");
  WriteRunLog(posting.settings, posting.clock, name, RunLogFileError);
}

}  // namespace zelto
