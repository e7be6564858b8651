// The files of one MAILERLOG entry. An entry may name one file or a shell
// pattern (glob(3)) that matches the current log and its rotated, possibly
// gzip-compressed predecessors; together they are one log, read oldest first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "frame/files.h"
#include "frame/status.h"

namespace zelto {

// What went wrong while a log's stream was read, beyond the stream's error
// flag: a gzip file names zlib's finding here.
struct LogStreamStatus {
  Status error;         // why opening or reading broke off; done when it did not
  std::string warning;  // something passed over that the sysop should know of
};

struct LogFile {
  std::string path;
  std::timespec modified{};
  std::int64_t size = 0;  // bytes of the file (compressed) when it was found
  dev_t device = 0;       // the file that was found: its open must give the same
  ino_t inode = 0;
  int fd = -1;     // opened ahead of the reading, else -1; the stream takes it over
  FilePtr stream;  // plain bytes once OpenLogStream succeeded: a gzip file is inflated
  std::shared_ptr<LogStreamStatus> status = std::make_shared<LogStreamStatus>();

  LogFile() = default;
  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  ~LogFile();
};

struct RefusedLogFile {
  std::string path;
  // The failed open's errno, EISDIR or EINVAL (reason: "not a regular file").
  Status status;
};

// A file that the pattern matched but that is not the log or one of its
// rotated forms (a backup copy beside them, another program's log).
struct SkippedLogFile {
  std::string path;
  std::string logName;  // the log whose rotated forms were kept
};

struct LogFileSet {
  std::vector<LogFile> files;  // oldest first, each file once
  // The paths that matched but could not be opened as a log.
  std::vector<RefusedLogFile> refused;
  std::vector<SkippedLogFile> skipped;
};

// True when the text holds a glob(3) pattern character.
bool IsFilePattern(const std::string& path);

// The log that path is a rotated form of, as logrotate names them: NAME for
// NAME.N, NAME-YYYYMMDD and either of them with ".gz"; any other path is a
// log of its own name.
std::string RotatedLogName(const std::string& path);

// The files that the pattern (or plain path) names, found but not yet
// opened: only regular files count (a FIFO, device or directory is refused
// without being opened), a file reached by two names (same device and inode)
// is kept once, and of a pattern's matches only the log of the newest match
// and its rotated forms are kept, the others skipped. Ordered by
// modification time, oldest first (ties by name).
LogFileSet FindLogFiles(const std::string& pattern);

// FindLogFiles, with the files opened ahead of any reading, as many as the
// open-file limit leaves room for (the newest first), so that a rotation
// meanwhile cannot make one of them be missed or read twice.
LogFileSet OpenLogFiles(const std::string& pattern);

// Opens the stream of a file of the set (it may have been opened ahead): a
// gzip file, known by its first two bytes whatever its name, comes as a
// stream of its inflated bytes, every member of it. False, with the reason
// in status->error, when the path no longer names the file that was found or
// cannot be opened.
bool OpenLogStream(LogFile& file);

// A stream of the inflated bytes of the gzip file open on fd (which the
// stream then owns), or none. A corrupt or cut member sets the stream's error
// flag and names zlib's finding in status->error; bytes behind the last
// member that begin no member are ignored, with a warning in status->warning.
FilePtr OpenGzipStream(int fd, std::shared_ptr<LogStreamStatus> status);

}  // namespace zelto
