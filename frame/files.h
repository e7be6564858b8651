// Small file operations shared by all stages: streams that close themselves,
// opening that refuses directories, line reading in the manner of a 1024-byte
// buffer, and the one way a file of ours is written: whole or not at all.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "frame/status.h"

namespace zelto {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens path with a standard-library mode ("r", "w", "a", with "+" and "b"
// modifiers); any other first letter gives none. Other processes keep full
// read and write access meanwhile (POSIX locks nothing). Only a regular file
// is opened: a directory, FIFO or device gives none, without blocking. When
// none is opened, status (if given) tells why.
FilePtr OpenFile(const std::string& path, const char* mode, Status* status = nullptr);

// Opens path for appending, created when missing, but never through a
// symbolic link and only when it is a regular file (nothing that another
// user planted at the path can redirect the writes). When none is opened,
// status (if given) tells why.
FilePtr OpenForAppendNoFollow(const std::string& path, Status* status = nullptr);

// Run as root, gives the open file fd the owner and group of the directory
// that holds path, so that the mailer's user can handle it; else nothing.
void OwnLikeDirectory(int fd, const std::string& path);

// Reads the next piece of a line as fgets with a 1024-byte buffer does: up to
// and including the line end, but at most 1023 bytes, so a longer line comes
// as several pieces. The text ends at its first NUL byte, as a zero-terminated
// text would. False at the end of the file when nothing was read. lineEnded,
// when given, tells whether the piece ended with the line end.
bool ReadLinePiece(std::FILE* file, std::string& line, bool* lineEnded = nullptr);

inline constexpr int kLinePieceLength = 1023;

// Reads the next line whole (a configuration line is no log line: a long
// path must not be cut), without its line end and ending at its first NUL
// byte. A line longer than limit bytes is read to its end and given as its
// first limit bytes with tooLong set. False at the end of the file when
// nothing was read.
bool ReadWholeLine(std::FILE* file, std::string& line, std::size_t limit, bool& tooLong);

// The one way a file of ours is written whole or not at all: under a
// temporary name in the directory of its final name, so that no reader ever
// sees it half written, synced to the disk, then given its final name in one
// step. Destroying it before PublishPendingFile succeeded removes it.
struct PendingFile {
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  std::string tempName;  // "" when there is no file (any more)
  FilePtr file;          // open for binary writing until synced
};

// Creates tempName exclusively (never an existing file or link) with the
// usual permissions (EEXIST when the name is taken).
Status CreatePendingFile(const std::string& tempName, PendingFile& pending);

// Creates the pending file under the first free TemporaryName of this
// process in directory (a text ending in "/", or empty).
Status CreatePendingFileIn(const std::string& directory, PendingFile& pending);

// Writes bytes to the pending file.
Status WritePendingFile(PendingFile& pending, std::string_view bytes);

// Flushes the pending file to the disk (fsync) and closes it; done only when
// every byte written is on the disk.
Status SyncPendingFile(PendingFile& pending);

enum class PublishMode {
  kReplace,    // an existing file of the final name is replaced in one step
  kNoReplace,  // an existing file of the final name stays: EEXIST
};

// Syncs the pending file (when that was not done yet) and gives it
// finalName. Failed with EEXIST when the name is taken (kNoReplace): the
// pending file stays for another try. Only success takes the file out of the
// pending state.
Status PublishPendingFile(PendingFile& pending, const std::string& finalName, PublishMode mode);

// Whether a publishing failed only because the final name was taken.
inline bool NameTaken(const Status& status) { return status.error == EEXIST; }

// Writes bytes as the file path, replacing it only once every byte is on the
// disk: a pending file beside it (stale temporaries of killed runs are
// removed first), published in place. On failure no temporary file is left
// and path is as it was.
Status WriteWholeFile(const std::string& path, std::string_view bytes);

// WriteWholeFile, the file getting exactly the permission bits `mode`
// whatever the process's umask (a page that a web server must read).
Status WriteWholeFile(const std::string& path, std::string_view bytes, unsigned mode);

// The n-th temporary name of this process in directory (a text ending in
// "/", or empty): ".zelto-PID-START-n.tmp", hidden, and stamped with the
// process id and its start time, so that no user file has it and a later run
// can tell whether its writer is still alive.
std::string TemporaryName(const std::string& directory, int n);

// The start time (clock ticks since boot) in the text of /proc/PID/stat:
// field 22, counted behind the command name in parentheses; 0 when the text
// has none.
unsigned long long StartTimeOfProcStat(std::string_view stat);

// Removes the temporary files of runs that are gone (killed, or the machine
// went down) from directory; those of live runs stay.
void RemoveStaleTemporaries(const std::string& directory);

}  // namespace zelto
