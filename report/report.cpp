#include "report/report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "frame/console.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/figures.h"

namespace zelto {

namespace {

// Box drawing in code page 437, the character set the posted messages declare.
constexpr std::string_view kRule = "\xC4";          // ─
constexpr std::string_view kVertical = "\xB3";      // │
constexpr std::string_view kTopLeft = "\xDA";       // ┌
constexpr std::string_view kTopRight = "\xBF";      // ┐
constexpr std::string_view kBottomLeft = "\xC0";    // └
constexpr std::string_view kBottomRight = "\xD9";   // ┘
constexpr std::string_view kTeeDown = "\xC2";       // ┬
constexpr std::string_view kTeeUp = "\xC1";         // ┴
constexpr std::string_view kCross = "\xC5";         // ┼
constexpr std::string_view kTeeLeft = "\xB4";       // ┤
constexpr std::string_view kShade = "\xB2";         // ▓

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
  lines.push_back(bar + " Gesamt gesendet:" + VolumeText(totals.bytesSent, 8) + " " + bar +
                  Blanks(25) + bar +
                  Format(" Auslastung :%9s ",
                         UtilisationText(totals.onlineSeconds,
                                         static_cast<std::int64_t>(lineCount)).c_str()) +
                  bar);
  lines.push_back(Text(kBottomLeft) + Repeat(kRule, 27) + Text(kTeeUp) + Repeat(kRule, 25) +
                  Text(kTeeUp) + Repeat(kRule, 23) + Text(kBottomRight));
  lines.push_back("");
  lines.push_back("");
}

}  // namespace

void SortNodeRows(StatTable& nodeStati) {
  // std::string compares its bytes as unsigned char: digits before letters,
  // upper case before lower case, code page 437 letters after ASCII.
  std::sort(nodeStati.rows.begin(), nodeStati.rows.end(),
            [](const StatRow& a, const StatRow& b) { return a.name < b.name; });
  nodeStati.index.clear();
  for (std::size_t i = 0; i < nodeStati.rows.size(); ++i) {
    nodeStati.index.emplace(nodeStati.rows[i].name, i);
  }
}

void RotateReportFiles(const std::string& reportFileName, const std::string& previousReportFileName) {
  if (IsReadableFile(previousReportFileName)) std::remove(previousReportFileName.c_str());
  if (IsReadableFile(reportFileName)) std::rename(reportFileName.c_str(), previousReportFileName.c_str());
}

std::vector<std::string> ReportLines(const Settings& settings, const Statistics& statistics,
                                     const std::string& periodLine, const std::string& closingLine) {
  const std::size_t lineCount = settings.MAILERLOG.size();
  std::vector<std::string> lines;
  AppendTitle(lines, lineCount, periodLine);
  lines.push_back(Blanks(32) + "Node-Statistik");
  lines.push_back("");
  AppendTable(lines, statistics.NodeStati);
  lines.push_back("");
  lines.push_back("");
  if (settings.LINEAUSWERTUNG) AppendLineTables(lines, statistics);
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
