#include "frame/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelto {

FilePtr OpenFile(const std::string& path, const char* mode) {
  if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr || mode[0] == '\0') return nullptr;
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) return nullptr;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  return file;
}

bool IsReadableFile(const std::string& path) { return OpenFile(path, "rb") != nullptr; }

bool ReadLinePiece(std::FILE* file, std::string& line, bool* lineEnded) {
  char buffer[kLinePieceLength];
  std::size_t n = 0;
  bool ended = false;
  while (n < sizeof buffer) {
    const int c = getc_unlocked(file);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') {
      ended = true;
      break;
    }
  }
  if (lineEnded != nullptr) *lineEnded = ended;
  line.assign(buffer, n);
  line.resize(std::strlen(line.c_str()));  // the text ends at its first NUL
  return n > 0;
}

PendingFile::~PendingFile() {
  file.reset();
  if (!tempName.empty()) unlink(tempName.c_str());
}

bool CreatePendingFile(const std::string& tempName, PendingFile& pending) {
  const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  pending.tempName = tempName;
  pending.file.reset(fdopen(fd, "wb"));
  if (!pending.file) {
    close(fd);
    return false;
  }
  return true;
}

bool WritePendingFile(PendingFile& pending, std::string_view bytes) {
  if (!pending.file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), pending.file.get()) == bytes.size();
}

namespace {

// link() never replaces its target; for file systems without renameat2's
// RENAME_NOREPLACE. The temporary name goes once the final one is there.
PublishResult LinkIntoPlace(const std::string& tempName, const std::string& finalName) {
  if (link(tempName.c_str(), finalName.c_str()) != 0) {
    return errno == EEXIST ? PublishResult::kNameTaken : PublishResult::kFailed;
  }
  unlink(tempName.c_str());
  return PublishResult::kPublished;
}

PublishResult RenameWithoutReplacing(const std::string& tempName, const std::string& finalName) {
  if (renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_NOREPLACE) == 0) {
    return PublishResult::kPublished;
  }
  if (errno == EEXIST) return PublishResult::kNameTaken;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return LinkIntoPlace(tempName, finalName);
  return PublishResult::kFailed;
}

}  // namespace

PublishResult PublishPendingFile(PendingFile& pending, const std::string& finalName, PublishMode mode) {
  if (pending.tempName.empty()) return PublishResult::kFailed;
  if (pending.file) {
    std::FILE* f = pending.file.get();
    const bool written = std::fflush(f) == 0 && !std::ferror(f) && fsync(fileno(f)) == 0;
    const bool closed = std::fclose(pending.file.release()) == 0;
    if (!written || !closed) return PublishResult::kFailed;
  }
  PublishResult result;
  if (mode == PublishMode::kReplace) {
    result = std::rename(pending.tempName.c_str(), finalName.c_str()) == 0 ? PublishResult::kPublished
                                                                           : PublishResult::kFailed;
  } else {
    result = RenameWithoutReplacing(pending.tempName, finalName);
  }
  if (result == PublishResult::kPublished) pending.tempName.clear();
  return result;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  unlink(temporary.c_str());  // left behind by an interrupted run
  PendingFile pending;
  return CreatePendingFile(temporary, pending) && WritePendingFile(pending, bytes) &&
         PublishPendingFile(pending, path, PublishMode::kReplace) == PublishResult::kPublished;
}

}  // namespace zelto
