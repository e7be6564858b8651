#include "report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "frame/files.h"
#include "report/model.h"
#include "report/render_text.h"

namespace zelto {

// A full disk or a crash never leaves a truncated report for the posting to
// send.
int WriteTemporaryWhole(const std::string& temporary, const std::string& bytes) {
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  OwnLikeDirectory(fd, temporary);
  FilePtr file(fdopen(fd, "wb"));
  if (!file) {
    const int error = errno;
    close(fd);
    std::remove(temporary.c_str());
    return error;
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  ok = std::fflush(file.get()) == 0 && ok;
  ok = fsync(fileno(file.get())) == 0 && ok;
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file.release()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) std::remove(temporary.c_str());
  return error;
}

namespace {

// Without a current report (a quiet day moved it aside), the new one takes
// its name before the previous one goes, so that a complete report is there
// at every instant; a previous report that cannot be removed merely stays.
ReportOutcome PublishBeforeRemovingPrevious(const std::string& temporary,
                                            const std::string& reportFileName,
                                            const std::string& previousReportFileName) {
  if (std::rename(temporary.c_str(), reportFileName.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return {ReportOutcome::kPublish, error};
  }
  std::remove(previousReportFileName.c_str());
  return {};
}

}  // namespace

ReportOutcome PutReportInPlace(const std::string& reportFileName,
                               const std::string& previousReportFileName,
                               const std::string& bytes) {
  // A name of this run's own beside the report: a user file never has it,
  // and the left-overs of killed runs go first.
  const std::string::size_type slash = reportFileName.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "" : reportFileName.substr(0, slash + 1);
  RemoveStaleTemporaries(directory);
  const std::string temporary = TemporaryName(directory, 0);
  if (const int error = WriteTemporaryWhole(temporary, bytes))
    return {ReportOutcome::kWrite, error};
  struct stat info {};
  if (stat(reportFileName.c_str(), &info) != 0)
    return PublishBeforeRemovingPrevious(temporary, reportFileName, previousReportFileName);
  if (const int error = RotateReportFiles(reportFileName, previousReportFileName)) {
    std::remove(temporary.c_str());
    return {ReportOutcome::kRotate, error};
  }
  if (std::rename(temporary.c_str(), reportFileName.c_str()) != 0) {
    const int error = errno;
    // Put the report back where it was; the temporary file goes.
    std::rename(previousReportFileName.c_str(), reportFileName.c_str());
    std::remove(temporary.c_str());
    return {ReportOutcome::kPublish, error};
  }
  return {};
}

void SortNodeRows(StatTable& nodeStati) {
  // std::string compares its bytes as unsigned char: digits before letters,
  // upper case before lower case, code page 437 letters after ASCII.
  std::sort(nodeStati.rows.begin(), nodeStati.rows.end(),
            [](const StatRow& a, const StatRow& b) { return a.name < b.name; });
  nodeStati.index.clear();
  for (std::size_t i = 0; i < nodeStati.rows.size(); ++i) {
    if (nodeStati.index.Find(nodeStati.rows[i].name, nodeStati.rows) == NameIndex::npos) {
      nodeStati.index.Add(nodeStati.rows[i].name, i);
    }
  }
}

int RotateReportFiles(const std::string& reportFileName,
                      const std::string& previousReportFileName) {
  // rename() replaces the previous report in one step, so it is not removed
  // first: a failure leaves both files as they were.
  struct stat info {};
  if (stat(reportFileName.c_str(), &info) == 0) {
    return std::rename(reportFileName.c_str(), previousReportFileName.c_str()) == 0 ? 0 : errno;
  }
  if (stat(previousReportFileName.c_str(), &info) == 0 &&
      std::remove(previousReportFileName.c_str()) != 0) {
    return errno;
  }
  return 0;
}

std::vector<std::string> ReportLines(const Settings& settings, const Statistics& statistics,
                                     const std::string& periodLine,
                                     const std::string& closingLine) {
  return GermanReportLines(BuildReportModel(settings, statistics, periodLine, closingLine));
}

std::string JoinReportLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace zelto
