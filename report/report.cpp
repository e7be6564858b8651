#include "report/report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "frame/files.h"
#include "report/model.h"
#include "report/render_text.h"

namespace zelto {

namespace {

// Without a current report (a quiet day moved it aside), the new one takes
// its name before the previous one goes, so that a complete report is there
// at every instant; a previous report that cannot be removed merely stays.
ReportPlacement PublishBeforeRemovingPrevious(PendingFile& pending,
                                              const std::string& reportFileName,
                                              const std::string& previousReportFileName) {
  const Status published = PublishPendingFile(pending, reportFileName, PublishMode::kReplace);
  if (published.ok()) std::remove(previousReportFileName.c_str());
  return {ReportStep::kPublish, published};
}

}  // namespace

// A full disk or a crash never leaves a truncated report for the posting to
// send.
ReportPlacement PutReportInPlace(const std::string& reportFileName,
                                 const std::string& previousReportFileName,
                                 const std::string& bytes) {
  // A name of this run's own beside the report: a user file never has it,
  // and the left-overs of killed runs go first.
  const std::string::size_type slash = reportFileName.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "" : reportFileName.substr(0, slash + 1);
  RemoveStaleTemporaries(directory);
  PendingFile pending;
  Status status = CreatePendingFileIn(directory, pending);
  if (status.ok()) status = WritePendingFile(pending, bytes);
  if (status.ok()) status = SyncPendingFile(pending);
  if (!status.ok()) return {ReportStep::kWrite, status};
  struct stat info {};
  if (stat(reportFileName.c_str(), &info) != 0)
    return PublishBeforeRemovingPrevious(pending, reportFileName, previousReportFileName);
  status = RotateReportFiles(reportFileName, previousReportFileName);
  if (!status.ok()) return {ReportStep::kRotate, status};
  status = PublishPendingFile(pending, reportFileName, PublishMode::kReplace);
  // Put the report back where it was; the pending file goes.
  if (!status.ok()) std::rename(previousReportFileName.c_str(), reportFileName.c_str());
  return {ReportStep::kPublish, status};
}

void SortNodeRows(StatTable& nodeTable) {
  // std::string compares its bytes as unsigned char: digits before letters,
  // upper case before lower case, code page 437 letters after ASCII.
  std::sort(nodeTable.rows.begin(), nodeTable.rows.end(),
            [](const StatRow& a, const StatRow& b) { return a.name < b.name; });
  nodeTable.index.clear();
  for (std::size_t i = 0; i < nodeTable.rows.size(); ++i) {
    if (nodeTable.index.Find(nodeTable.rows[i].name, nodeTable.rows) == NameIndex::npos) {
      nodeTable.index.Add(nodeTable.rows[i].name, i);
    }
  }
}

Status RotateReportFiles(const std::string& reportFileName,
                         const std::string& previousReportFileName) {
  // rename() replaces the previous report in one step, so it is not removed
  // first: a failure leaves both files as they were.
  struct stat info {};
  if (stat(reportFileName.c_str(), &info) == 0) {
    if (std::rename(reportFileName.c_str(), previousReportFileName.c_str()) != 0)
      return FailedWithErrno();
    return {};
  }
  if (stat(previousReportFileName.c_str(), &info) == 0 &&
      std::remove(previousReportFileName.c_str()) != 0) {
    return FailedWithErrno();
  }
  return {};
}

std::vector<std::string> ReportLines(const Settings& settings, const Statistics& statistics,
                                     const std::string& periodLine, const std::string& closingLine,
                                     const LinkWatch* links) {
  return ReportTextLines(BuildReportModel(settings, statistics, periodLine, closingLine, links));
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
