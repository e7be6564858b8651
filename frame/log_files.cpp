#include "frame/log_files.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zelto {

namespace {

// The read side of a stdio stream over zlib.
ssize_t GzipRead(void* cookie, char* buffer, std::size_t size) {
  const auto want = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  gzFile gz = static_cast<gzFile>(cookie);
  const int got = gzread(gz, buffer, want);
  int error = Z_OK;
  // zlib reports a file cut short only through its error state.
  if (got == 0) gzerror(gz, &error);
  if (got < 0 || error != Z_OK) {
    errno = EIO;
    return -1;
  }
  return got;
}

int GzipClose(void* cookie) { return gzclose(static_cast<gzFile>(cookie)) == Z_OK ? 0 : -1; }

bool IsGzip(int fd) {
  unsigned char magic[2] = {0, 0};
  return pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
}

// The directories that glob(3) could not read while it matched a pattern,
// with the reason; glob hands its error callback no context of its own.
thread_local std::vector<RefusedLogFile>* globRefused = nullptr;

int NoteGlobError(const char* directory, int error) {
  // A directory that is not there holds no match: that is a missing log.
  if (globRefused != nullptr && error != ENOENT && error != ENOTDIR) {
    globRefused->push_back({directory, error, std::strerror(error)});
  }
  return 0;
}

// The paths that the pattern matches. A directory on its way that cannot be
// read (no permission) is refused with its reason, so that the sysop learns
// why nothing matched rather than that nothing is there.
std::vector<std::string> MatchPattern(const std::string& pattern, LogFileSet& set) {
  std::vector<std::string> paths;
  glob_t found{};
  globRefused = &set.refused;
  if (glob(pattern.c_str(), 0, NoteGlobError, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  globRefused = nullptr;
  globfree(&found);
  return paths;
}

bool Older(const LogFile& a, const LogFile& b) {
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
  if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
  return a.path < b.path;
}

}  // namespace

bool IsFilePattern(const std::string& path) {
  return path.find_first_of("*?[") != std::string::npos;
}

FilePtr OpenGzipStream(int fd) {
  gzFile gz = gzdopen(fd, "rb");
  if (gz == nullptr) {
    close(fd);
    return nullptr;
  }
  gzbuffer(gz, 1u << 17);
  cookie_io_functions_t functions{};
  functions.read = GzipRead;
  functions.close = GzipClose;
  FilePtr stream(fopencookie(gz, "r", functions));
  if (!stream) {
    gzclose(gz);
    return nullptr;
  }
  // A large stdio buffer, so that zlib inflates in big steps whatever the
  // reader asks for at a time.
  std::setvbuf(stream.get(), nullptr, _IOFBF, 1u << 17);
  return stream;
}

LogFileSet OpenLogFiles(const std::string& pattern) {
  LogFileSet set;
  std::vector<std::string> paths;
  if (IsFilePattern(pattern)) {
    paths = MatchPattern(pattern, set);
  } else {
    paths.push_back(pattern);
  }

  struct Opened {
    int fd;
    struct stat info;
    std::string path;
  };
  std::vector<Opened> opened;
  for (const std::string& path : paths) {
    // Not blocking on a FIFO that a pattern happens to match.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      // A missing file (or one that a rotation removed meanwhile) is simply
      // not there; the caller reports an empty set as a missing log.
      if (errno != ENOENT) set.refused.push_back({path, errno, std::strerror(errno)});
      continue;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) {
        set.refused.push_back({path, EISDIR, std::strerror(EISDIR)});
      } else {
        set.refused.push_back({path, EINVAL, "not a regular file"});
      }
      close(fd);
      continue;
    }
    const bool seen = std::any_of(opened.begin(), opened.end(), [&](const Opened& o) {
      return o.info.st_dev == info.st_dev && o.info.st_ino == info.st_ino;
    });
    if (seen) {
      close(fd);
      continue;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    opened.push_back(Opened{fd, info, path});
  }

  for (Opened& o : opened) {
    LogFile file;
    file.path = o.path;
    file.modified = o.info.st_mtim;
    file.size = o.info.st_size;
    if (IsGzip(o.fd)) {
      file.stream = OpenGzipStream(o.fd);
    } else {
      file.stream.reset(fdopen(o.fd, "r"));
      if (!file.stream) close(o.fd);
    }
    if (!file.stream) {
      const int error = errno != 0 ? errno : ENOMEM;
      set.refused.push_back({o.path, error, std::strerror(error)});
      continue;
    }
    set.files.push_back(std::move(file));
  }
  std::sort(set.files.begin(), set.files.end(), Older);
  return set;
}

}  // namespace zelto
