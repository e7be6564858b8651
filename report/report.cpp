#include "report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "frame/console.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/figures.h"

namespace zelto {

namespace {

// Box drawing in code page 437, the character set the posted messages declare.
constexpr std::string_view kRule = "\xC4";         // ─
constexpr std::string_view kVertical = "\xB3";     // │
constexpr std::string_view kTopLeft = "\xDA";      // ┌
constexpr std::string_view kTopRight = "\xBF";     // ┐
constexpr std::string_view kBottomLeft = "\xC0";   // └
constexpr std::string_view kBottomRight = "\xD9";  // ┘
constexpr std::string_view kTeeDown = "\xC2";      // ┬
constexpr std::string_view kTeeUp = "\xC1";        // ┴
constexpr std::string_view kCross = "\xC5";        // ┼
constexpr std::string_view kTeeLeft = "\xB4";      // ┤
constexpr std::string_view kShade = "\xB2";        // ▓
constexpr std::string_view kTeeRight = "\xC3";     // ├

std::string Text(std::string_view a) { return std::string(a); }

void AppendTitle(std::vector<std::string>& lines, std::size_t lineCount,
                 const std::string& periodLine) {
  const std::string shades = Repeat(kShade, 12);
  lines.push_back(Blanks(6) + Text(kTopLeft) + Repeat(kRule, 66) + Text(kTopRight));
  lines.push_back(Blanks(6) + Text(kVertical) + " " + shades + Blanks(9) +
                  Format("MailerSessions %2zu Lines", lineCount) + Blanks(8) + shades + " " +
                  Text(kVertical));
  lines.push_back(Blanks(6) + Text(kBottomLeft) + Repeat(kRule, 66) + Text(kBottomRight));
  lines.push_back("");
  lines.push_back(periodLine);
  lines.push_back("");
}

// Hour scale, head, the printed rows and foot of one table. The grid cells
// of the even hours stand under the "┼" of the head, the odd hours under "┴".
void AppendTable(std::vector<std::string>& lines, const StatTable& table) {
  lines.push_back("         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24");
  lines.push_back(Blanks(9) + Repeat(kRule, 6) +
                  Repeat(Text(kCross) + Text(kRule) + Text(kTeeUp) + Text(kRule), 12) +
                  Text(kTeeLeft) + "Ses  Empf  Send");
  for (const StatRow& row : table.rows) lines.push_back(ShortenRowVolumes(row));
  lines.push_back(Blanks(15) + Text(kBottomLeft) + Repeat(Repeat(kRule, 3) + Text(kTeeUp), 11) +
                  Repeat(kRule, 3) + Text(kBottomRight));
}

void AppendLineTables(std::vector<std::string>& lines, const Statistics& statistics) {
  lines.push_back(Blanks(33) + "Line-Statistik");
  lines.push_back("");
  AppendTable(lines, statistics.LineStati);
  lines.push_back("");
  lines.push_back("");
  // "Statisktik" is the heading as the posting knows it; it finds the
  // section by this very text.
  lines.push_back(Blanks(20) + "Line-Statisktik ein- und ausgehende Rufe");
  lines.push_back("");
  AppendTable(lines, statistics.InOutStati);
  lines.push_back("");
  static constexpr const char* kLegend[] = {
      "i = (in ) Eingehender Ruf",
      "I = (in ) Mindestens zwei eingehende Rufe",
      "o = (out) Ausgehender Ruf",
      "O = (out) Mindestens zwei ausgehende Rufe",
      "x = (i/o) Ein ausgehender und ein eingehender Ruf",
      "X = (i/o) Mehr als drei ein- und ausgehende Rufe",
  };
  for (const char* legend : kLegend) lines.push_back(Blanks(15) + legend);
  lines.push_back("");
  lines.push_back("");
}

// The columns of the binkd section between its bars, in characters.
constexpr int kBinkdWidths[] = {17, 9, 9, 8, 9, 12, 7};

// A rule line of the binkd section: left corner or tee, the column rules
// joined by `join`, right corner or tee.
std::string BinkdRule(std::string_view left, std::string_view join, std::string_view right) {
  std::string line(left);
  for (std::size_t i = 0; i < std::size(kBinkdWidths); ++i) {
    if (i > 0) line += join;
    line += Repeat(kRule, kBinkdWidths[i]);
  }
  return line + Text(right);
}

std::string BinkdRow(std::string_view name, const BinkdNodeCounts& c) {
  const double bytes = static_cast<double>(c.bytesReceived) + static_cast<double>(c.bytesSent);
  // As binkdlogstat averages: all bytes over the time that the files took,
  // each file's time being its size over its CPS.
  const double cps = c.transferSeconds > 0 ? bytes / c.transferSeconds : 0;
  const std::int64_t shownCps = cps < 9e18 ? static_cast<std::int64_t>(cps) : INT64_MAX;
  const std::string bar = Text(kVertical);
  std::string label(name);
  if (label.size() < kNodeNameLength) label.resize(kNodeNameLength, ' ');
  return bar + " " + label + " " + bar + Format("%4" PRId64 "%5" PRId64, c.inOk, c.inFailed) + bar +
         Format("%4" PRId64 "%5" PRId64, c.outOk, c.outFailed) + bar +
         Format("%8" PRId64, c.unreached) + bar +
         Format("%4" PRId64 "%5" PRId64, c.filesReceived, c.filesSent) + bar +
         VolumeText(c.bytesReceived, 5) + VolumeText(c.bytesSent, 5) + bar +
         Format("%7" PRId64, shownCps) + bar;
}

// Per node in address order, as a binkd sysop reads it from binkdlogstat:
// sessions each way, OK and failed, calls that reached nobody, files and
// bytes each way, the average CPS; then the totals.
void AppendBinkdSection(std::vector<std::string>& lines, const Statistics& statistics) {
  const std::string bar = Text(kVertical);
  lines.push_back(Blanks(32) + "Binkd-Statistik");
  lines.push_back("");
  lines.push_back(BinkdRule(kTopLeft, kTeeDown, kTopRight));
  lines.push_back(bar + " Node            " + bar + "Eingehend" + bar + "Ausgehend" + bar +
                  " Nicht  " + bar + " Dateien " + bar + "   Bytes    " + bar + " Mittl." + bar);
  lines.push_back(bar + Blanks(17) + bar + "  OK Fehl" + bar + "  OK Fehl" + bar + "erreicht" +
                  bar + "Empf Send" + bar + "  Empf  Send" + bar + "    CPS" + bar);
  lines.push_back(BinkdRule(kTeeRight, kCross, kTeeLeft));
  BinkdNodeCounts total;
  std::vector<std::pair<std::string, const BinkdNodeCounts*>> rows;
  for (const auto& [address, c] : statistics.binkdNodes)
    rows.emplace_back(NodeAddressText(address), &c);
  if (statistics.binkdOtherNodes != BinkdNodeCounts()) {
    rows.emplace_back(std::string(kOtherNodesName), &statistics.binkdOtherNodes);
  }
  for (const auto& [name, counts] : rows) {
    const BinkdNodeCounts& c = *counts;
    // An address longer than the name column widens its row.
    lines.push_back(BinkdRow(name, c));
    total.inOk = SaturatingAdd(total.inOk, c.inOk);
    total.inFailed = SaturatingAdd(total.inFailed, c.inFailed);
    total.outOk = SaturatingAdd(total.outOk, c.outOk);
    total.outFailed = SaturatingAdd(total.outFailed, c.outFailed);
    total.unreached = SaturatingAdd(total.unreached, c.unreached);
    total.filesReceived = SaturatingAdd(total.filesReceived, c.filesReceived);
    total.filesSent = SaturatingAdd(total.filesSent, c.filesSent);
    total.bytesReceived = SaturatingAdd(total.bytesReceived, c.bytesReceived);
    total.bytesSent = SaturatingAdd(total.bytesSent, c.bytesSent);
    total.transferSeconds += c.transferSeconds;
  }
  lines.push_back(BinkdRule(kTeeRight, kCross, kTeeLeft));
  lines.push_back(BinkdRow("Gesamt", total));
  lines.push_back(BinkdRule(kBottomLeft, kTeeUp, kBottomRight));
  lines.push_back("");
  lines.push_back("");
}

void AppendSummary(std::vector<std::string>& lines, const RunTotals& totals,
                   std::size_t lineCount) {
  const OnlineTime online = SplitOnlineTime(totals.onlineSeconds);
  const std::string bar = Text(kVertical);
  lines.push_back(Blanks(33) + "Zusammenfassung");
  lines.push_back("");
  lines.push_back(Text(kTopLeft) + Repeat(kRule, 27) + Text(kTeeDown) + Repeat(kRule, 25) +
                  Text(kTeeDown) + Repeat(kRule, 23) + Text(kTopRight));
  lines.push_back(bar + " Gesamt erhalten:" + VolumeText(totals.bytesReceived, 8) + " " + bar +
                  Format("  Gesamt Sessions: %4" PRId64 "  ", totals.sessions) + bar +
                  Format(" Zeit online: %02" PRId64 ":%02" PRId64 ":%02" PRId64 " ", online.hours,
                         online.minutes, online.seconds) +
                  bar);
  lines.push_back(
      bar + " Gesamt gesendet:" + VolumeText(totals.bytesSent, 8) + " " + bar + Blanks(25) + bar +
      Format(" Auslastung :%9s ",
             UtilisationText(totals.onlineSeconds, static_cast<std::int64_t>(lineCount)).c_str()) +
      bar);
  lines.push_back(Text(kBottomLeft) + Repeat(kRule, 27) + Text(kTeeUp) + Repeat(kRule, 25) +
                  Text(kTeeUp) + Repeat(kRule, 23) + Text(kBottomRight));
  lines.push_back("");
  lines.push_back("");
}

}  // namespace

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
  const std::size_t lineCount = settings.MAILERLOG.size();
  std::vector<std::string> lines;
  AppendTitle(lines, lineCount, periodLine);
  lines.push_back(Blanks(32) + "Node-Statistik");
  lines.push_back("");
  AppendTable(lines, statistics.NodeStati);
  lines.push_back("");
  lines.push_back("");
  if (settings.LINEAUSWERTUNG) AppendLineTables(lines, statistics);
  if (settings.BINKDSTATISTIK && settings.MAILER == kBinkd) AppendBinkdSection(lines, statistics);
  AppendSummary(lines, statistics.totals, lineCount);
  lines.push_back(closingLine);
  lines.push_back("");
  lines.push_back("--- " + std::string(kVersion));
  return lines;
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
