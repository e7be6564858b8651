/*
 * Formats run-log entries, appends them one at a time and tests whether a path can take them.
 * AppendRunLog builds its line through RunLogLine and opens the file anew for each entry; when the
 * open fails it asks CheckRunLog for the cause. Failures travel back as Status, and errno has to
 * be read right after the call that set it.
 */
#include "frame/runlog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/version.h"

namespace zelto {

// Start and End carry the version and ignore text. End adds a second CR LF, so a blank line
// follows the last entry of a run.
std::string RunLogLine(std::string_view text, RunLogKind kind, std::time_t t) {
  const std::tm tm = LocalTime(t);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%d.%m.%y %H:%M:%S", &tm);
  // The German two-letter weekday, from the table so that no locale can
  // change it.
  const std::string day(tm.tm_wday >= 0 && tm.tm_wday < 7
                            ? kWeekdayNames[tm.tm_wday].german.substr(0, 2)
                            : std::string_view());
  const std::string head = std::string(stamp) + " " + day + " - ";
  // A name from outside (a matched path) cannot forge an entry of its own.
  const std::string body = EscapeControlBytes(text);
  switch (kind) {
    case RunLogKind::Start:
      return "+ " + head + "Start " + std::string(kVersion) + "\r\n";
    case RunLogKind::End:
      return "+ " + head + "Ende  " + std::string(kVersion) + "\r\n\r\n";
    case RunLogKind::FileError:
      return "! " + head + "Dateifehler: " + body + "\r\n";
    case RunLogKind::Error:
      return "! " + head + body + "\r\n";
    case RunLogKind::StatsPosted:
      return "* " + head + "Stati an: " + body + "\r\n";
    case RunLogKind::MailerLogMissing:
      return ": " + head + "Logfile: " + body + " nicht gefunden!\r\n";
  }
  return {};
}

namespace {

constexpr const char* kNoName = "no file name given";
constexpr const char* kLink = "a symbolic link, which is not followed";

}  // namespace

Status AppendRunLog(const Settings& settings, const Clock& clock, std::string_view text,
                    RunLogKind kind) {
  const std::time_t now = clock.now();
  if (!settings.runLogEnabled) return {};
  if (settings.ZELTOLOGFILE.empty()) return Failed(ENOENT, kNoName);
  const std::string line = RunLogLine(text, kind, now);
  Status opened;
  FilePtr file = OpenForAppendNoFollow(settings.ZELTOLOGFILE, &opened);
  if (!file) {
    // Named as --check names it; the open's own error where the kind of file
    // does not tell.
    const Status problem = CheckRunLog(settings.ZELTOLOGFILE);
    return problem.ok() ? opened : problem;
  }
  // The flush belongs to the test: after fwrite the line may still sit in the stdio buffer, and a
  // full disk shows up only when it is written out.
  if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size() ||
      std::fflush(file.get()) != 0) {
    return FailedWithErrno();
  }
  return {};
}

Status CheckRunLog(const std::string& path) {
  if (path.empty()) return Failed(ENOENT, kNoName);
  struct stat info {};
  // lstat looks at the name itself, so a link is reported as a link even when its target is
  // missing.
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return Failed(ELOOP, kLink);
    if (S_ISDIR(info.st_mode)) return Failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return Failed(EINVAL, "not a regular file");
    return access(path.c_str(), W_OK) == 0 ? Status{} : FailedWithErrno();
  }
  // Only a missing name goes on to the directory test, and creating a file there needs both write
  // and search permission. "logs/run.log" leads to "logs", "run.log" to "." and "/run.log" to "/".
  if (errno != ENOENT) return FailedWithErrno();
  const std::string::size_type slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  return access(directory.c_str(), W_OK | X_OK) == 0 ? Status{} : FailedWithErrno();
}

}  // namespace zelto
