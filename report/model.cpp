#include "report/model.h"

#include <algorithm>
#include <cstdint>

#include "frame/text.h"
#include "report/texts.h"

namespace zelto {

namespace {

// The sessions that a grid mark of the tables stands for.
HalfHour HalfHourOf(char mark) {
  switch (mark) {
    case kHalfBlock:
      return {1, 0, 0};
    case kFullBlock:
      return {2, 0, 0};
    case 'i':
      return {1, 1, 0};
    case 'I':
      return {2, 2, 0};
    case 'o':
      return {1, 0, 1};
    case 'O':
      return {2, 0, 2};
    case 'x':
      return {2, 1, 1};
    case 'X':
      return {3, 2, 1};
    default:  // a bar or a blank: no session began in the half hour
      return {};
  }
}

std::int64_t AverageCps(const BinkdNodeCounts& c) {
  const double bytes = static_cast<double>(c.bytesReceived) + static_cast<double>(c.bytesSent);
  const double cps = c.transferSeconds > 0 ? bytes / c.transferSeconds : 0;
  return cps < 9e18 ? static_cast<std::int64_t>(cps) : INT64_MAX;
}

BinkdRow BinkdRowOf(std::string name, const BinkdNodeCounts& counts) {
  return {std::move(name), counts, AverageCps(counts), {}};
}

// The reasons of a node's failures, the most frequent first.
std::vector<std::pair<LinkReason, std::int64_t>> ReasonsOf(const LinkDay& day) {
  std::vector<std::pair<LinkReason, std::int64_t>> reasons;
  for (std::size_t r = 1; r < kLinkReasonCount; ++r) {
    if (day.failures[r] > 0) reasons.emplace_back(static_cast<LinkReason>(r), day.failures[r]);
  }
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return reasons;
}

// Per node in address order, as a binkd sysop reads it from binkdlogstat,
// the nodes beyond the row limit together after them, then the totals.
void AddBinkdSection(ReportModel& model, const Statistics& statistics) {
  BinkdNodeCounts total;
  for (const auto& [address, counts] : statistics.binkdNodes) {
    model.binkdNodes.push_back(BinkdRowOf(NodeAddressText(address), counts));
    const auto day = statistics.linkDays.find(address);
    if (day != statistics.linkDays.end()) model.binkdNodes.back().reasons = ReasonsOf(day->second);
    AddBinkdCounts(total, counts);
  }
  if (statistics.binkdOtherNodes != BinkdNodeCounts()) {
    model.binkdNodes.push_back(
        BinkdRowOf(std::string(kOtherNodesName), statistics.binkdOtherNodes));
    AddBinkdCounts(total, statistics.binkdOtherNodes);
  }
  model.binkdTotal = BinkdRowOf(std::string(kBinkdTotalName), total);
  model.sections.push_back(ReportSection::kBinkd);
}

// The watch as evaluated; a run that evaluated none says so, never "all
// good".
void AddLinkSection(ReportModel& model, const LinkWatch* links) {
  if (links != nullptr) {
    model.links = *links;
    // binkd's text is the remote's in part: shown as node names are, so
    // that no byte of it can start a line or end a message.
    for (LinkStatus& status : model.links.links) {
      for (char& c : status.reasonText) {
        if (static_cast<unsigned char>(c) < 32) c = '?';
      }
    }
  } else {
    model.links.known = false;
    model.links.unknownReason = TextsOf(model.language).link.linkNotEvaluated;
  }
  model.sections.push_back(ReportSection::kLinks);
}

std::vector<GridRow> GridRowsOf(const StatTable& table) {
  std::vector<GridRow> rows;
  rows.reserve(table.rows.size());
  for (const StatRow& row : table.rows) rows.push_back(GridRowOf(row));
  return rows;
}

SummaryFigures SummaryOf(const RunTotals& totals, std::int64_t lineCount) {
  SummaryFigures summary;
  summary.sessions = totals.sessions;
  summary.bytesReceived = totals.bytesReceived;
  summary.bytesSent = totals.bytesSent;
  summary.onlineSeconds = totals.onlineSeconds;
  summary.online = SplitOnlineTime(totals.onlineSeconds);
  summary.utilisationPercent = UtilisationPercent(totals.onlineSeconds, lineCount);
  return summary;
}

}  // namespace

OnlineTime SplitOnlineTime(std::int64_t onlineSeconds) {
  OnlineTime time;
  time.hours = onlineSeconds / 60 / 60;
  time.minutes = (onlineSeconds - 3600 * time.hours) / 60;
  time.seconds = onlineSeconds - 3600 * time.hours - 60 * time.minutes;
  return time;
}

double UtilisationPercent(std::int64_t onlineSeconds, std::int64_t lineCount) {
  // Every line counts as available for a whole day, whatever the time of the
  // run, so a run at noon shows at most about 50% per line.
  const std::int64_t numerator = SaturatingMultiply(onlineSeconds, 100);
  const std::int64_t denominator = SaturatingMultiply(lineCount, 86400);
  if (denominator <= 0) return 0;
  return static_cast<double>(static_cast<float>(numerator)) / static_cast<float>(denominator);
}

GridRow GridRowOf(const StatRow& row) {
  GridRow out;
  out.name = row.name;
  for (std::size_t i = 0; i < kHalfHours && i < row.grid.size(); ++i) {
    out.cells[i] = HalfHourOf(row.grid[i]);
  }
  out.sessions = row.sessions;
  out.received = row.received;
  out.sent = row.sent;
  return out;
}

bool LinkSectionOn(const Settings& settings) {
  return settings.LINKSTATUS && settings.MAILER == kBinkd && !settings.historyOff;
}

ReportModel BuildReportModel(const Settings& settings, const Statistics& statistics,
                             const std::string& periodLine, const std::string& closingLine,
                             const LinkWatch* links) {
  ReportModel model;
  model.language = settings.language;
  model.lineCount = static_cast<std::int64_t>(settings.MAILERLOG.size());
  model.periodLine = periodLine;
  model.closingLine = closingLine;
  model.nodes = GridRowsOf(statistics.nodeTable);
  model.sections.push_back(ReportSection::kNode);
  if (settings.LINEAUSWERTUNG) {
    model.lines = GridRowsOf(statistics.lineTable);
    model.directions = GridRowsOf(statistics.directionTable);
    model.sections.push_back(ReportSection::kLine);
    model.sections.push_back(ReportSection::kInOut);
  }
  if (settings.BINKDSTATISTIK && settings.MAILER == kBinkd) AddBinkdSection(model, statistics);
  if (LinkSectionOn(settings)) AddLinkSection(model, links);
  model.summary = SummaryOf(statistics.totals, model.lineCount);
  model.sections.push_back(ReportSection::kSummary);
  return model;
}

}  // namespace zelto
