// The report as data: which sections it has, in order, and the figures of
// each, built once from the statistics tables and then rendered. The model
// holds exact figures (sessions, bytes, seconds, the sessions of each half
// hour); a renderer formats them and computes none, so that every form of the
// report (text, HTML, JSON) shows the same numbers. The fixed lines of
// a section are the renderer's: the text form takes them from report/layout.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/links.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "report/layout.h"

namespace zelto {

// The sessions begun in one half hour of a row, as far as the tables count
// them. A node or line row counts `sessions` up to 2, standing for "two or
// more". An in/out row counts each way: 1 or 2 ("two or more") incoming or
// outgoing, 1 and 1 for one call each way, 2 and 1 for calls both ways and
// three or more in all; its `sessions` is their sum. A byte each will do, and
// keeps the model small for a busy hub's 100,000 node rows.
struct HalfHour {
  std::uint8_t sessions = 0;
  std::uint8_t incoming = 0;
  std::uint8_t outgoing = 0;
  bool operator==(const HalfHour&) const = default;
};

inline constexpr std::size_t kHalfHours = 48;

// One row of a half-hour table: a remote node, or a mailer line.
struct GridRow {
  std::string name;  // as booked: padded to the 15-character column, up to 23
  std::array<HalfHour, kHalfHours> cells{};  // 0:00-0:14, 0:15-0:44, ..., 23:15-24:00
  std::int64_t sessions = 0;
  std::int64_t received = 0;  // bytes
  std::int64_t sent = 0;
};

// One row of the binkd section: a node (its address as binkd writes it), the
// nodes beyond the row limit together, or the total.
struct BinkdRow {
  std::string name;
  BinkdNodeCounts counts;
  // All bytes over the time that the files took, each file's time being its
  // size over its CPS, as binkdlogstat averages; whole bytes per second.
  std::int64_t averageCps = 0;
  // The node's failed calls and sessions by reason, the most frequent first
  // (a tie in the order of the reasons); none for the total row.
  std::vector<std::pair<LinkReason, std::int64_t>> reasons;
};

// The time online split for the clock form; the hours run past 24 when the
// time of several lines is summed.
struct OnlineTime {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
};

struct SummaryFigures {
  std::int64_t sessions = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesSent = 0;
  std::int64_t onlineSeconds = 0;
  OnlineTime online;
  double utilisationPercent = 0;  // of the lines' whole days
};

struct ReportModel {
  Language language = Language::kGerman;  // of its words and dates
  std::int64_t lineCount = 0;             // MAILERLOG entries
  std::string periodLine;                 // the analysed stretch of the day, below the title
  std::vector<ReportSection> sections;    // in report order
  std::vector<GridRow> nodes;             // kNode, in the order of the node table
  std::vector<GridRow> lines;             // kLine, one per MAILERLOG entry
  std::vector<GridRow> directions;        // kInOut, one per MAILERLOG entry
  std::vector<BinkdRow> binkdNodes;       // kBinkd, in address order
  BinkdRow binkdTotal;
  LinkWatch links;          // kLinks: as evaluated, or unknown with the reason
  SummaryFigures summary;   // kSummary
  std::string closingLine;  // the moment of the run, above the tearline
};

// onlineSeconds split into hours, minutes and seconds.
OnlineTime SplitOnlineTime(std::int64_t onlineSeconds);

// onlineSeconds in percent of lineCount whole days of 86,400 seconds:
// numerator and denominator in 64 bits, each taken to single precision, the
// quotient in double precision. No line at all gives 0.
double UtilisationPercent(std::int64_t onlineSeconds, std::int64_t lineCount);

// A booked name without the blanks that pad it to its column.
inline std::string_view UnpaddedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Whether the report has the link section: LINKSTATUS for a binkd log with
// a history (the configuration warns about it otherwise).
bool LinkSectionOn(const Settings& settings);

// The row of the model for a row of a statistics table.
GridRow GridRowOf(const StatRow& row);

// The model of the report for the statistics (node rows already sorted): the
// node table; the line and in/out tables when LINEAUSWERTUNG is set; the
// binkd section when BINKDSTATISTIK is set for a binkd log; the link section
// when LinkSectionOn, showing links (none: a watch not evaluated, which it
// says); the summary. The period and closing lines are given as their text.
ReportModel BuildReportModel(const Settings& settings, const Statistics& statistics,
                             const std::string& periodLine, const std::string& closingLine,
                             const LinkWatch* links = nullptr);

}  // namespace zelto
