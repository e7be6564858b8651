#include "frame/files.h"

#include <sys/stat.h>

#include <cstring>

namespace zelto {

FilePtr OpenShared(const std::string& path, const char* mode) {
  if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr || mode[0] == '\0') return nullptr;
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) return nullptr;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  return file;
}

bool FileExists(const std::string& path) { return OpenShared(path, "rb") != nullptr; }

bool ReadLinePiece(std::FILE* file, std::string& line) {
  char buffer[kLinePieceLength + 1];
  if (std::fgets(buffer, sizeof buffer, file) == nullptr) {
    line.clear();
    return false;
  }
  line.assign(buffer, std::strlen(buffer));
  return true;
}

}  // namespace zelto
