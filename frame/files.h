// Small file operations shared by all stages: streams that close themselves,
// deny-none opening, and line reading in the manner of a 1024-byte buffer.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace zelto {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens path with a standard-library mode ("r", "w", "a", with "+" and "b"
// modifiers); any other first letter gives none. Other processes keep full
// read and write access meanwhile (POSIX locks nothing). A directory is not
// a file here and gives none.
FilePtr OpenShared(const std::string& path, const char* mode);

// True when path is a file that can be opened for reading.
bool FileExists(const std::string& path);

// Reads the next piece of a line as fgets with a 1024-byte buffer does: up to
// and including the line end, but at most 1023 bytes, so a longer line comes
// as several pieces. The text ends at its first NUL byte, as a zero-terminated
// text would. False at the end of the file when nothing was read.
bool ReadLinePiece(std::FILE* file, std::string& line);

inline constexpr int kLinePieceLength = 1023;

}  // namespace zelto
