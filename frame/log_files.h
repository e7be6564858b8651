// The files of one MAILERLOG entry. An entry may name one file or a shell
// pattern (glob(3)) that matches the current log and its rotated, possibly
// gzip-compressed predecessors; together they are one log, read oldest first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "frame/files.h"

namespace zelto {

struct LogFile {
  std::string path;
  FilePtr stream;  // plain bytes: a gzip file is inflated while it is read
  std::timespec modified{};
  std::int64_t size = 0;  // bytes of the file (compressed) when it was opened
};

struct RefusedLogFile {
  std::string path;
  int error = 0;       // errno of the failed open, EISDIR or EINVAL for no regular file
  std::string reason;  // the system's error text, or "not a regular file"
};

struct LogFileSet {
  std::vector<LogFile> files;  // oldest first, each file once
  // The paths that matched but could not be opened as a log.
  std::vector<RefusedLogFile> refused;
};

// True when the text holds a glob(3) pattern character.
bool IsFilePattern(const std::string& path);

// Opens every file that the pattern (or plain path) names before any is
// read, so that a rotation meanwhile cannot make one be missed or read
// twice; a file reached by two names (same device and inode) is kept once;
// only regular files count. The set is ordered by modification time, oldest
// first (ties by name). A gzip file, known by its first two bytes whatever
// its name, comes as a stream of its inflated bytes.
LogFileSet OpenLogFiles(const std::string& pattern);

// A stream of the inflated bytes of the gzip file open on fd (which the
// stream then owns), or none.
FilePtr OpenGzipStream(int fd);

}  // namespace zelto
