#include "frame/log_files.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace zelto {

namespace {

// A gzip file read member by member, as gzip -d reads it: a file may hold
// several members one after the other (as "cat a.gz b.gz" makes them).
struct GzipReader {
  int fd = -1;
  z_stream z{};
  bool inMember = false;
  bool finished = false;
  std::shared_ptr<LogStreamStatus> status;
  std::vector<unsigned char> input = std::vector<unsigned char>(std::size_t{1} << 17);

  GzipReader(int descriptor, std::shared_ptr<LogStreamStatus> s)
      : fd(descriptor), status(std::move(s)) {}
  ~GzipReader() {
    inflateEnd(&z);
    close(fd);
  }
};

// Reads more of the file behind the input not yet inflated; the byte count
// read, 0 at the end of the file, -1 on a read error.
ssize_t Refill(GzipReader& r) {
  if (r.z.avail_in > 0 && r.z.next_in != r.input.data()) {
    std::memmove(r.input.data(), r.z.next_in, r.z.avail_in);
  }
  r.z.next_in = r.input.data();
  const ssize_t n = read(r.fd, r.input.data() + r.z.avail_in, r.input.size() - r.z.avail_in);
  if (n > 0) r.z.avail_in += static_cast<uInt>(n);
  return n;
}

ssize_t Fail(GzipReader& r, std::string reason) {
  r.status->error = Failed(EIO, std::move(reason));
  r.finished = true;
  errno = EIO;
  return -1;
}

// Between two members: true when another member follows. Bytes that begin
// none are passed over with a warning, as gzip -d does.
bool NextMember(GzipReader& r) {
  while (r.z.avail_in < 2) {
    const ssize_t n = Refill(r);
    if (n < 0) {
      Fail(r, std::strerror(errno));
      return false;
    }
    if (n == 0) break;
  }
  if (r.z.avail_in >= 2 && r.z.next_in[0] == 0x1F && r.z.next_in[1] == 0x8B) {
    inflateReset(&r.z);
    r.inMember = true;
    return true;
  }
  if (r.z.avail_in > 0) r.status->warning = "trailing garbage after the compressed data ignored";
  r.finished = true;
  return false;
}

// The read side of a stdio stream over the reader.
ssize_t GzipRead(void* cookie, char* buffer, std::size_t size) {
  GzipReader& r = *static_cast<GzipReader*>(cookie);
  const auto wanted = static_cast<uInt>(std::min<std::size_t>(size, std::size_t{1} << 30));
  r.z.next_out = reinterpret_cast<Bytef*>(buffer);
  r.z.avail_out = wanted;
  while (r.z.avail_out == wanted && !r.finished) {
    if (!r.inMember && !NextMember(r)) break;
    if (r.z.avail_in == 0) {
      const ssize_t n = Refill(r);
      if (n < 0) return Fail(r, std::strerror(errno));
      if (n == 0) return Fail(r, "unexpected end of file");
    }
    const int result = inflate(&r.z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      r.inMember = false;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      return Fail(r, r.z.msg != nullptr ? r.z.msg : zError(result));
    }
  }
  if (!r.status->error.ok()) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(wanted - r.z.avail_out);
}

int GzipClose(void* cookie) {
  delete static_cast<GzipReader*>(cookie);
  return 0;
}

bool IsGzip(int fd) {
  unsigned char magic[2] = {0, 0};
  return pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
}

bool Older(const LogFile& a, const LogFile& b) {
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
  if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
  return a.path < b.path;
}

// The directories that glob(3) could not read while it matched a pattern,
// with the reason; glob hands its error callback no context of its own.
thread_local std::vector<RefusedLogFile>* globRefused = nullptr;

int NoteGlobError(const char* directory, int error) {
  // A directory that is not there holds no match: that is a missing log.
  if (globRefused != nullptr && error != ENOENT && error != ENOTDIR) {
    globRefused->push_back({directory, Failed(error)});
  }
  return 0;
}

// The paths that the pattern (or plain path) names. A directory on its way
// that cannot be read (no permission) is refused with its reason, so that
// the sysop learns why nothing matched rather than that nothing is there.
std::vector<std::string> MatchingPaths(const std::string& pattern, LogFileSet& set) {
  if (!IsFilePattern(pattern)) return {pattern};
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

// The files of a pattern's matches that belong to one log: the newest match
// is the log being written (or its latest rotated form), and every match
// that is not it or one of its rotated forms is skipped.
void KeepOneLog(LogFileSet& set) {
  if (set.files.size() < 2) return;
  const std::string& newest = set.files.back().path;
  const bool rotated = std::any_of(set.files.begin(), set.files.end(), [&](const LogFile& f) {
    return f.path != newest && RotatedLogName(f.path) == newest;
  });
  const std::string name = rotated ? newest : RotatedLogName(newest);
  std::vector<LogFile> kept;
  for (LogFile& file : set.files) {
    if (file.path == name || RotatedLogName(file.path) == name) {
      kept.push_back(std::move(file));
    } else {
      set.skipped.push_back({file.path, name});
    }
  }
  set.files = std::move(kept);
}

// Opens the file that was found, without waiting on or arming anything else
// that may have taken its path meanwhile. 0, or the errno of the failure
// (EINVAL when the path names another file now) with its reason in status.
int OpenFound(LogFile& file) {
  const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    file.status->error = FailedWithErrno();
    return file.status->error.error;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != file.device ||
      info.st_ino != file.inode) {
    file.status->error = Failed(EINVAL, "no longer the file that was found (rotated meanwhile?)");
    close(fd);
    return EINVAL;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.fd = fd;
  return 0;
}

// How many files of a set are held open at once: half of what the open-file
// limit allows, so that the rest of the run has descriptors left.
std::size_t OpenAheadBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur / 2, 1024));
}

}  // namespace

LogFile::LogFile(LogFile&& other) noexcept { *this = std::move(other); }

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd >= 0) close(fd);
  path = std::move(other.path);
  modified = other.modified;
  size = other.size;
  device = other.device;
  inode = other.inode;
  fd = std::exchange(other.fd, -1);
  stream = std::move(other.stream);
  status = std::move(other.status);
  return *this;
}

LogFile::~LogFile() {
  if (fd >= 0) close(fd);
}

bool IsFilePattern(const std::string& path) {
  return path.find_first_of("*?[") != std::string::npos;
}

std::string RotatedLogName(const std::string& path) {
  std::string name = path;
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  const std::size_t digits = name.size() - start;
  // NAME.N and NAME-YYYYMMDD, where NAME is a file name of its own.
  if (start < 2 || name[start - 2] == '/') return path;
  if (digits > 0 && name[start - 1] == '.') return name.substr(0, start - 1);
  if (digits == 8 && name[start - 1] == '-') return name.substr(0, start - 1);
  return path;
}

FilePtr OpenGzipStream(int fd, std::shared_ptr<LogStreamStatus> status) {
  auto* reader = new GzipReader(fd, std::move(status));
  if (inflateInit2(&reader->z, 16 + MAX_WBITS) != Z_OK) {
    reader->z = z_stream{};  // nothing for inflateEnd to free
    delete reader;
    errno = ENOMEM;
    return nullptr;
  }
  cookie_io_functions_t functions{};
  functions.read = GzipRead;
  functions.close = GzipClose;
  FilePtr stream(fopencookie(reader, "r", functions));
  if (!stream) {
    delete reader;
    return nullptr;
  }
  // A large stdio buffer, so that zlib inflates in big steps whatever the
  // reader asks for at a time.
  std::setvbuf(stream.get(), nullptr, _IOFBF, std::size_t{1} << 17);
  return stream;
}

LogFileSet FindLogFiles(const std::string& pattern) {
  LogFileSet set;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& path : MatchingPaths(pattern, set)) {
    // The kind is known before anything is opened: opening a FIFO releases
    // its writer, opening a device may arm or hang it up.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      // A missing file (or one that a rotation removed meanwhile) is simply
      // not there; the caller reports an empty set as a missing log.
      if (errno != ENOENT) set.refused.push_back({path, FailedWithErrno()});
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      set.refused.push_back({path, Failed(EISDIR)});
      continue;
    }
    if (!S_ISREG(info.st_mode)) {
      set.refused.push_back({path, Failed(EINVAL, "not a regular file")});
      continue;
    }
    if (!seen.insert({info.st_dev, info.st_ino}).second) continue;
    LogFile file;
    file.path = path;
    file.modified = info.st_mtim;
    file.size = info.st_size;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    set.files.push_back(std::move(file));
  }
  std::sort(set.files.begin(), set.files.end(), Older);
  if (IsFilePattern(pattern)) KeepOneLog(set);
  return set;
}

LogFileSet OpenLogFiles(const std::string& pattern) {
  LogFileSet set = FindLogFiles(pattern);
  const std::size_t budget = OpenAheadBudget();
  std::vector<LogFile> opened;
  // The newest first: a rotation renames those.
  for (std::size_t i = set.files.size(); i-- > 0 && set.files.size() - i <= budget;) {
    LogFile& file = set.files[i];
    if (const int error = OpenFound(file)) {
      set.refused.push_back({file.path, file.status->error});
      file.path.clear();
    }
  }
  std::erase_if(set.files, [](const LogFile& file) { return file.path.empty(); });
  return set;
}

bool OpenLogStream(LogFile& file) {
  if (file.fd < 0 && OpenFound(file) != 0) return false;
  const int fd = std::exchange(file.fd, -1);
  if (IsGzip(fd)) {
    file.stream = OpenGzipStream(fd, file.status);
  } else {
    file.stream.reset(fdopen(fd, "r"));
    if (!file.stream) close(fd);
  }
  if (!file.stream) {
    file.status->error = Failed(errno != 0 ? errno : ENOMEM);
    return false;
  }
  return true;
}

}  // namespace zelto
