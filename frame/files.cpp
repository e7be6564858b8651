/*
 * Opens regular files as stdio streams, reads lines from them, and writes files under temporary
 * names that get their final name by one rename or link. Both open functions hand their descriptor
 * to AdoptRegular, which checks the kind on the open file. A write runs through CreatePendingFile,
 * WritePendingFile, SyncPendingFile and PublishPendingFile in that order, with PendingFile
 * carrying the stream and temporary name between them. The process id and start time in those
 * names let RemoveStaleTemporaries tell a dead run's leftovers from a live run's.
 */
#include "frame/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace zelto {

namespace {

void Tell(Status* status, Status what) {
  if (status != nullptr) *status = std::move(what);
}

// Opens fd-wise without blocking (a FIFO with no writer would block an open
// for reading, and reading /dev/zero never ends), then keeps the file only
// when it is a regular one.
FilePtr AdoptRegular(int fd, const char* mode, Status* status) {
  // Callers pass open()'s result straight in, so errno still holds its reason here. From here on
  // fd is owned: it ends up in the stream or is closed.
  if (fd < 0) {
    Tell(status, FailedWithErrno());
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Tell(status, S_ISDIR(info.st_mode) ? Failed(EISDIR) : Failed(EINVAL, "not a regular file"));
    close(fd);
    return nullptr;
  }
  // O_NONBLOCK was wanted for the open alone; reads and writes through the stream get ordinary
  // blocking behaviour back.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FilePtr file(fdopen(fd, mode));
  if (!file) {
    Tell(status, FailedWithErrno());
    close(fd);
  }
  return file;
}

}  // namespace

FilePtr OpenFile(const std::string& path, const char* mode, Status* status) {
  // The '\0' test is needed because strchr also finds the terminator of "rwa", so an empty mode
  // would otherwise pass.
  if (mode == nullptr || mode[0] == '\0' || std::strchr("rwa", mode[0]) == nullptr) {
    Tell(status, Failed(EINVAL));
    return nullptr;
  }
  // Accepts the plus in either place: "r+", "r+b" and "rb+" all open for reading and writing.
  const bool update = mode[1] == '+' || (mode[1] == 'b' && mode[2] == '+');
  int flags = update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  return AdoptRegular(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666), mode, status);
}

void OwnLikeDirectory(int fd, const std::string& path) {
  if (geteuid() != 0) return;
  const std::string::size_type slash = path.rfind('/');
  // "log" gives ".", "/log" gives "/", and "/var/log" gives "/var".
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  struct stat info {};
  if (stat(directory.c_str(), &info) == 0) (void)!fchown(fd, info.st_uid, info.st_gid);
}

FilePtr OpenForAppendNoFollow(const std::string& path, Status* status) {
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // O_EXCL first, to learn whether this call made the file: only a new one gets the directory's
  // owner, an existing one keeps its own. A symbolic link also yields EEXIST here, and O_NOFOLLOW
  // then refuses it in the second open.
  int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    OwnLikeDirectory(fd, path);
  } else if (errno == EEXIST) {
    fd = open(path.c_str(), flags);
  }
  return AdoptRegular(fd, "ab", status);
}

bool ReadLinePiece(std::FILE* file, std::string& line, bool* lineEnded) {
  char buffer[kLinePieceLength];
  std::size_t n = 0;
  bool ended = false;
  // A line of 2000 bytes and its line end comes as 1023 bytes with lineEnded false, then 978 with
  // it true.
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
  // Counts the bytes read, not the text left: a piece that starts with NUL gives an empty line but
  // is not the end of the file.
  return n > 0;
}

bool ReadWholeLine(std::FILE* file, std::string& line, std::size_t limit, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  for (int c; (c = getc_unlocked(file)) != EOF;) {
    any = true;
    if (c == '\n') break;
    // Bytes past the limit are still consumed, so the next call starts at the next line. With
    // limit 5, "abcde" fits and "abcdef" gives "abcde" with tooLong set.
    if (line.size() < limit) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  line.resize(std::strlen(line.c_str()));  // the text ends at its first NUL
  return any;
}

PendingFile::~PendingFile() {
  file.reset();
  if (!tempName.empty()) unlink(tempName.c_str());
}

Status CreatePendingFile(const std::string& tempName, PendingFile& pending) {
  const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return FailedWithErrno();
  OwnLikeDirectory(fd, tempName);
  // Set only once the exclusive open succeeded, so the destructor cannot unlink a file that
  // someone else holds under this name.
  pending.tempName = tempName;
  pending.file.reset(fdopen(fd, "wb"));
  if (!pending.file) {
    const Status status = FailedWithErrno();
    close(fd);
    return status;
  }
  return {};
}

// Temporary names tried per file; those of live runs are passed over.
constexpr int kTempNameTries = 1000;

Status CreatePendingFileIn(const std::string& directory, PendingFile& pending) {
  Status status;
  for (int n = 0; n < kTempNameTries; ++n) {
    status = CreatePendingFile(TemporaryName(directory, n), pending);
    // Only a taken name is worth another number; any other failure, such as a missing directory,
    // ends the search at once.
    if (!NameTaken(status)) break;
  }
  return status;
}

Status WritePendingFile(PendingFile& pending, std::string_view bytes) {
  if (!pending.file) return Failed(EBADF);
  errno = 0;
  // Success may only mean that the bytes reached stdio's buffer; a full disk can show up as late
  // as SyncPendingFile.
  if (std::fwrite(bytes.data(), 1, bytes.size(), pending.file.get()) != bytes.size())
    return FailedWithErrno();
  return {};
}

Status SyncPendingFile(PendingFile& pending) {
  // The stream is gone but the name remains after a sync, so publishing can follow an explicit
  // sync, or be retried under another final name after EEXIST.
  if (!pending.file) return pending.tempName.empty() ? Failed(EBADF) : Status{};
  std::FILE* f = pending.file.get();
  errno = 0;
  Status status;
  // The order matters: fflush hands stdio's buffer to the kernel, and only then can fsync bring
  // those bytes to the disk. ferror catches a write that failed earlier.
  if (std::fflush(f) != 0 || std::ferror(f) || fsync(fileno(f)) != 0) status = FailedWithErrno();
  // release() gives up ownership first, so FilePtr does not close the stream a second time. An
  // earlier error is kept over one from fclose.
  if (std::fclose(pending.file.release()) != 0 && status.ok()) status = FailedWithErrno();
  return status;
}

namespace {

// link() never replaces its target; for file systems without renameat2's
// RENAME_NOREPLACE. The temporary name goes once the final one is there.
Status LinkIntoPlace(const std::string& tempName, const std::string& finalName) {
  if (link(tempName.c_str(), finalName.c_str()) != 0) return FailedWithErrno();
  unlink(tempName.c_str());
  return {};
}

Status RenameWithoutReplacing(const std::string& tempName, const std::string& finalName) {
  if (renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  // These errors mean that the kernel or file system lacks the flag. Others, EEXIST among them, go
  // back to the caller.
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
    return LinkIntoPlace(tempName, finalName);
  return FailedWithErrno();
}

}  // namespace

Status PublishPendingFile(PendingFile& pending, const std::string& finalName, PublishMode mode) {
  Status status = SyncPendingFile(pending);
  if (!status.ok()) return status;
  if (mode == PublishMode::kReplace) {
    if (std::rename(pending.tempName.c_str(), finalName.c_str()) != 0) status = FailedWithErrno();
  } else {
    status = RenameWithoutReplacing(pending.tempName, finalName);
  }
  // An empty name disarms the destructor; after a failure it stays set and the temporary file is
  // still removed.
  if (status.ok()) pending.tempName.clear();
  return status;
}

namespace {

Status WriteWholeFileAs(const std::string& path, std::string_view bytes,
                        std::optional<unsigned> mode) {
  const std::string::size_type slash = path.rfind('/');
  // Keeps the slash, as TemporaryName simply appends to it: "/a/b" gives "/a/", and "b" gives "".
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  RemoveStaleTemporaries(directory);  // left behind by runs that were killed
  PendingFile pending;
  Status status = CreatePendingFileIn(directory, pending);
  // The umask trims the mode given to open() but not fchmod. Done before publishing, so the file
  // never appears under its final name with other bits.
  if (status.ok() && mode && fchmod(fileno(pending.file.get()), *mode) != 0) {
    status = FailedWithErrno();
  }
  if (status.ok()) status = WritePendingFile(pending, bytes);
  if (status.ok()) status = PublishPendingFile(pending, path, PublishMode::kReplace);
  return status;
}

}  // namespace

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteWholeFileAs(path, bytes, std::nullopt);
}

Status WriteWholeFile(const std::string& path, std::string_view bytes, unsigned mode) {
  return WriteWholeFileAs(path, bytes, mode);
}

namespace {

// The start time of process pid in clock ticks since boot; 0 when the
// process is gone.
unsigned long long ProcessStartTime(long pid) {
  FilePtr stat(std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r"));
  if (!stat) return 0;
  char buffer[1024];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, stat.get());
  return StartTimeOfProcStat(std::string_view(buffer, n));
}

}  // namespace

unsigned long long StartTimeOfProcStat(std::string_view stat) {
  // The command name may hold blanks and parentheses of its own: the fields
  // are counted from the last ")", which is the end of field 2.
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return 0;
  std::string_view rest = stat.substr(close + 1);
  // rest starts at the blank before field 3. Each of the 19 rounds moves it to the next blank,
  // ending at the one before field 22; hence the + 1 below.
  for (int field = 3; field < 22; ++field) {
    const std::size_t blank = rest.find(' ', 1);
    if (blank == std::string_view::npos) return 0;
    rest.remove_prefix(blank);
  }
  unsigned long long start = 0;
  std::from_chars(rest.data() + 1, rest.data() + rest.size(), start);
  return start;
}

std::string TemporaryName(const std::string& directory, int n) {
  // Worked out once, on the first call. Process 812 started at tick 4711 gives
  // ".zelto-812-4711-0.tmp" for n = 0.
  static const std::string stamp = [] {
    const long pid = static_cast<long>(getpid());
    return std::to_string(pid) + "-" + std::to_string(ProcessStartTime(pid));
  }();
  return directory + ".zelto-" + stamp + "-" + std::to_string(n) + ".tmp";
}

void RemoveStaleTemporaries(const std::string& directory) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    // ".zelto-PID-START-N.tmp": the file of a run that is gone when no
    // process PID with that start time exists any more.
    long pid = 0;
    unsigned long long start = 0;
    int n = 0, end = 0;
    // %n is not counted in the 3 and is stored only if ".tmp" matched. Otherwise end stays 0,
    // where the name has its leading dot, and the entry is passed over, as is one with text behind
    // ".tmp".
    if (std::sscanf(entry->d_name, ".zelto-%ld-%llu-%d.tmp%n", &pid, &start, &n, &end) != 3 ||
        entry->d_name[end] != '\0' || pid <= 0) {
      continue;
    }
    // The id alone would not do, since ids are reused: if 812 now belongs to a process started at
    // tick 9000, a file stamped 812-4711 is stale.
    if (ProcessStartTime(pid) == start) continue;  // that run is still at work
    unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace zelto
