// The node's last MSGID serial, kept in a small file beside the report
// (".zelto.serial", eight hex digits and a line end), so that no run of the
// node ever draws a serial that an earlier one used, whatever the clock does.
// It is read and written under the run's lock; each new serial is on the disk
// (file and directory synced) before a message carries it.
#include "run/serials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "frame/console.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/write_as.h"
#include "history/postings.h"
#include "run/history.h"

namespace zelto {

namespace {

constexpr const char* kSerialFile = ".zelto.serial";

bool IsSerialText(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text.size() == 8 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The last serial kept in name: 0 when there is none yet; false with the
// reason when the file cannot be read or holds no serial. A link planted at
// the name is not followed.
bool ReadSerialState(const std::string& name, std::uint32_t& last, std::string& problem) {
  last = 0;
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return errno == ENOENT;
  }
  char buffer[16];
  struct stat info {};
  const ssize_t n =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? read(fd, buffer, sizeof buffer) : -1;
  const int error = errno;
  close(fd);
  if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (n < 0) {
    problem = std::strerror(error);
  } else if (!IsSerialText(std::string_view(buffer, static_cast<std::size_t>(n)))) {
    problem = "holds no serial (eight hex digits)";
  } else {
    last = static_cast<std::uint32_t>(std::strtoul(std::string(buffer, 8).c_str(), nullptr, 16));
    return true;
  }
  return false;
}

// Writes serial as the state file name in one step and syncs it and its
// directory; errno tells why when that fails.
bool WriteSerialState(const std::string& name, std::uint32_t serial) {
  const Status written = WriteWholeFile(name, SerialText(serial) + "\n");
  if (!written.ok()) {
    errno = written.error;
    return false;
  }
  const std::string directory = std::filesystem::path(name).parent_path().string();
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// With a usable history the node's last serial lives in the store: the
// higher of the store's and the state file's (the file alone served before
// the store, and serves again whenever the store is refused), each new one
// committed to the store before a message carries it. The state file is kept
// up as well, as far as it can be, so that a later run without the store
// never draws a serial the store gave out. A store that fails hands the
// serials back to the state file for the rest of the run.
void KeepSerialsInStore(Run& run, SerialSource& serials,
                        const std::function<bool(std::uint32_t)>& keepInFile) {
  std::uint32_t stored = 0;
  bool found = false;
  const Status loaded = LoadSerial(*run.history, stored, found);
  const std::string path = HistoryPath(run);
  if (!loaded.ok()) {
    Diagnose(run.console, "cannot read the last MSGID serial from history '" + path + "'",
             loaded.Reason() + "; the serial is kept beside the report");
    return;
  }
  serials.last = std::max(serials.last, stored);
  const DirectoryWriter writer =
      WriterOfDirectory(std::filesystem::path(path).parent_path().string());
  // Where the run's serials go: the store while it takes them, the state
  // file beside it while it can be written (its first failure is named).
  struct Keeping {
    bool store = true, file = true;
  };
  auto keeping = std::make_shared<Keeping>();
  serials.keep = [&run, path, writer, keepInFile, keeping](std::uint32_t serial) {
    if (keeping->store) {
      Status kept;
      {
        const WriteAs as(writer);
        kept = KeepSerial(*run.history, serial);
      }
      if (kept.ok()) {
        if (keeping->file) keeping->file = keepInFile(serial);
        return true;
      }
      keeping->store = false;
      Diagnose(run.console, "cannot keep the MSGID serial in history '" + path + "'",
               kept.Reason() + "; the serial is kept beside the report");
    }
    return keepInFile(serial);
  };
}

}  // namespace

std::string ReportDirectory(const Run& run) {
  return std::filesystem::path(run.reportFileName).parent_path().string();
}

std::string BesideReport(const Run& run, const std::string& name) {
  const std::string directory = ReportDirectory(run);
  return (directory.empty() ? std::string(".") : directory) + "/" + name;
}

SerialSource NodeSerials(Run& run) {
  const std::string name = BesideReport(run, kSerialFile);
  SerialSource serials;
  std::string problem;
  if (!ReadSerialState(name, serials.last, problem)) {
    // Serials then follow the clock alone, which keeps them apart unless
    // a run posted more messages than seconds have passed since.
    Diagnose(run.console, "cannot read the last MSGID serial from '" + name + "'",
             problem + "; serials follow the clock");
  }
  // Run as root, written as the report directory's writer (see WriteReport).
  const DirectoryWriter writer = WriterOfDirectory(ReportDirectory(run));
  const std::function<bool(std::uint32_t)> keepInFile = [name, writer, &run](std::uint32_t serial) {
    bool written = false;
    {
      const WriteAs as(writer);
      written = WriteSerialState(name, serial);
    }
    if (written) return true;
    Diagnose(run.console, "cannot keep the MSGID serial in '" + name + "'", std::strerror(errno));
    return false;
  };
  serials.keep = keepInFile;
  if (run.history) KeepSerialsInStore(run, serials, keepInFile);
  return serials;
}

}  // namespace zelto
