/*
 * Turns an output view into one JSON document. RenderJson builds the tree from the top down: small
 * helpers each return the value for one part (span, nodes, lines, binkd, links, summary, period),
 * and a single dump at the end writes it out. The tree is an ordered_json, so members appear in
 * the order they are inserted and moving an assignment moves its key in the output. Stored names
 * and texts pass through the code page 437 conversion on their way in, while keys are plain
 * literals. No state is kept between calls.
 */
#include "report/render_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "frame/calendar.h"
#include "frame/console.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/texts.h"

namespace zelto {

namespace {

using Json = nlohmann::ordered_json;

// "HH:MM" of a number of minutes after midnight.
std::string ClockText(int minutes) { return Format("%02d:%02d", minutes / 60, minutes % 60); }

// A text of ours (code page 437) in UTF-8; a booked name without the blanks
// that pad it to its column.
std::string Text(std::string_view cp437) { return Cp437ToUtf8(cp437); }
std::string NameText(std::string_view name) { return Text(UnpaddedName(name)); }

// The row of the nodes beyond the row limit, which is no node of that name.
bool OtherNodes(std::string_view name) { return UnpaddedName(name) == kOtherNodesName; }

// These strings fill the "sections" list and do not always match a member of the document:
// "comparison" sits inside "period", and "inOut" has no member of its own. A section without a
// case here is listed as "none".
const char* SectionKey(ReportSection section) {
  switch (section) {
    case ReportSection::kNode:
      return "nodes";
    case ReportSection::kLine:
      return "lines";
    case ReportSection::kInOut:
      return "inOut";
    case ReportSection::kSummary:
      return "summary";
    case ReportSection::kBinkd:
      return "binkd";
    case ReportSection::kComparison:
      return "comparison";
    case ReportSection::kLinks:
      return "links";
    case ReportSection::kNone:
      break;
  }
  return "none";
}

// kDay leaves the switch and shares the final return, so a kind without a case is also reported as
// "day".
const char* SpanKindKey(SpanKind kind) {
  switch (kind) {
    case SpanKind::kWeek:
      return "week";
    case SpanKind::kMonth:
      return "month";
    case SpanKind::kRange:
      return "range";
    case SpanKind::kDay:
      break;
  }
  return "day";
}

// Starting from Json::array() makes an empty list come out as [] and not as null.
Json DateList(const std::vector<LocalDate>& dates) {
  Json list = Json::array();
  for (const LocalDate& date : dates) list.push_back(DateText(date));
  return list;
}

// The 48 half-hour cells: each one's label and the wall-clock minutes it
// covers, from "from" up to (not including) "to".
Json HalfHourSlots() {
  Json slots = Json::array();
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
    // The cells are centred on their labels, so the edges lie 15 minutes to either side: cell 1,
    // "00:30", runs from 00:15 to 00:45. The day's ends cut this short or stretch it: cell 0
    // covers only 00:00 to 00:15, and cell 47, "23:30", covers 23:15 to 24:00.
    const int from = cell == 0 ? 0 : 15 + 30 * static_cast<int>(cell - 1);
    const int to = cell + 1 == kHalfHours ? 24 * 60 : 15 + 30 * static_cast<int>(cell);
    slots.push_back(
        {{"slot", HalfHourLabel(cell)}, {"from", ClockText(from)}, {"to", ClockText(to)}});
  }
  return slots;
}

// A node or line row: its sums, and the half hours in which sessions began,
// with the exact count each way.
Json GridRowJson(const GridRow& row, const StatRow* counts) {
  Json json = {{"name", NameText(row.name)},
               {"sessions", row.sessions},
               {"bytesReceived", row.received},
               {"bytesSent", row.sent}};
  if (OtherNodes(row.name)) json["otherNodes"] = true;
  Json halfHours = Json::array();
  // Without counts the row still gets "halfHours", as an empty array, so a reader finds the key in
  // each row.
  if (counts != nullptr) {
    for (const CellCount& cell : counts->cells) {
      // Only cells with at least one call are written, so a slot absent from the list means zero
      // both ways. The range check comes first because HalfHourLabel does not test its argument.
      if (cell.cell >= kHalfHours || (cell.in == 0 && cell.out == 0)) continue;
      halfHours.push_back({{"slot", HalfHourLabel(cell.cell)}, {"in", cell.in}, {"out", cell.out}});
    }
  }
  json["halfHours"] = std::move(halfHours);
  return json;
}

// Rows and counts are paired by position and their names are not compared, so both lists must be
// in the same order. A row past the end of the counts gets a null pointer and with it an empty
// "halfHours".
Json GridRowsJson(const std::vector<GridRow>& rows, const StatTable& counts) {
  Json list = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    list.push_back(GridRowJson(rows[i], i < counts.rows.size() ? &counts.rows[i] : nullptr));
  }
  return list;
}

// Serves the node rows and the total alike; BinkdJson removes the address where the row stands for
// no single node.
Json BinkdRowJson(const BinkdRow& row) {
  const BinkdNodeCounts& c = row.counts;
  return {{"address", Text(row.name)},
          {"inOk", c.inOk},
          {"inFailed", c.inFailed},
          {"outOk", c.outOk},
          {"outFailed", c.outFailed},
          {"unreached", c.unreached},
          {"filesReceived", c.filesReceived},
          {"filesSent", c.filesSent},
          {"bytesReceived", c.bytesReceived},
          {"bytesSent", c.bytesSent},
          {"transferSeconds", c.transferSeconds},
          {"averageCps", row.averageCps}};
}

// The JSON names of the reasons, by LinkReason (kNone: none).
constexpr std::string_view kReasonKeys[kLinkReasonCount] = {
    "", "wrongPassword", "busy", "notAllowed", "noConnect", "timeout", "cutOff", "other"};

Json BinkdJson(const ReportModel& model) {
  Json nodes = Json::array();
  for (const BinkdRow& row : model.binkdNodes) {
    Json node = BinkdRowJson(row);
    Json reasons = Json::object();
    for (const auto& [reason, count] : row.reasons) {
      // The reason's numeric value is the index into kReasonKeys, so the order of that table must
      // follow the enumeration. Reasons missing from the row are left out and not written as zero.
      reasons[std::string(kReasonKeys[static_cast<std::size_t>(reason)])] = count;
    }
    node["reasons"] = std::move(reasons);
    if (OtherNodes(row.name)) {
      // Here the collective row loses its address and carries only the flag, whereas the grid and
      // comparison rows keep their "name" beside it.
      node.erase("address");
      node["otherNodes"] = true;
    }
    nodes.push_back(std::move(node));
  }
  Json total = BinkdRowJson(model.binkdTotal);
  total.erase("address");
  return {{"nodes", std::move(nodes)}, {"total", std::move(total)}};
}

Json SummaryJson(const ReportModel& model) {
  const SummaryFigures& s = model.summary;
  return {{"sessions", s.sessions},   {"bytesReceived", s.bytesReceived},
          {"bytesSent", s.bytesSent}, {"onlineSeconds", s.onlineSeconds},
          {"lines", model.lineCount}, {"utilisationPercent", s.utilisationPercent}};
}

Json ComparedJson(const ComparedFigures& f) {
  return {{"sessions", f.sessions}, {"bytesReceived", f.received}, {"bytesSent", f.sent}};
}

// Gathers the day lists, the density thresholds and the comparison with the previous span.
// "missingDays" occurs twice: at this level for the period itself, and under "previous" for the
// span it is compared with.
Json PeriodJson(const PeriodModel& period) {
  Json rows = Json::array();
  for (const ComparisonRow& row : period.comparison) {
    Json json = {{"name", NameText(row.name)},
                 {"now", ComparedJson(row.now)},
                 {"before", ComparedJson(row.before)}};
    if (OtherNodes(row.name)) json["otherNodes"] = true;
    rows.push_back(std::move(json));
  }
  Json recorded = Json::array();
  for (const PeriodDay& day : period.recordedDays) {
    recorded.push_back({{"date", DateText(day.date)},
                        {"sessions", day.sessions},
                        {"bytesReceived", day.bytesReceived},
                        {"bytesSent", day.bytesSent}});
  }
  return {{"days", period.days},
          {"recordedDays", std::move(recorded)},
          {"missingDays", DateList(period.missing)},
          {"partialDays", DateList(period.partial)},
          {"densityThresholds", period.densityThresholds},
          {"previous",
           {{"firstDate", DateText(period.previousRange.first)},
            {"lastDate", DateText(period.previousRange.last)},
            {"missingDays", DateList(period.previousMissing)}}},
          {"comparison",
           {{"nodes", std::move(rows)},
            {"total",
             {{"now", ComparedJson(period.comparisonTotal.now)},
              {"before", ComparedJson(period.comparisonTotal.before)}}}}}};
}

Json SpanJson(const OutputSpan& span) {
  return {{"kind", SpanKindKey(span.kind)},
          {"key", span.key},
          {"firstDate", DateText(span.days.first)},
          {"lastDate", DateText(span.days.last)},
          {"start", span.start},
          {"end", span.end},
          {"complete", span.complete}};
}

Json NodeJson(const OutputView& view) {
  // An unset address becomes null, while an empty SYSOP or ORIGIN stays an empty string.
  return {{"address", view.nodeAddress.empty() ? Json() : Json(Text(view.nodeAddress))},
          {"sysop", Text(view.settings.SYSOP)},
          {"origin", Text(view.settings.ORIGIN)}};
}

// The local date and wall-clock second of a link's last good session as ISO
// 8601 with its offset; the clock change of that day decides the offset.
std::string LastGoodInstant(const LinkStatus& status) {
  // A negative second counts as midnight. The fields below split the rest: 48615 gives hour 13,
  // minute 810 % 60 = 30 and second 15, so 13:30:15.
  const std::int64_t second = std::max<std::int64_t>(status.lastGoodSecond, 0);
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = status.lastGoodDay.year - 1900;
  tm.tm_mon = status.lastGoodDay.month - 1;
  tm.tm_mday = status.lastGoodDay.day;
  tm.tm_hour = static_cast<int>(second / 3600 % 24);
  tm.tm_min = static_cast<int>(second / 60 % 60);
  tm.tm_sec = static_cast<int>(second % 60);
  // -1 makes mktime work out for itself whether summer time applies on that date; a fixed 0 or 1
  // could shift the instant by an hour.
  tm.tm_isdst = -1;
  return IsoInstant(std::mktime(&tm));
}

// "lastGood" is null for a link that never had a good session; the stored day and second are read
// only when everGood is set.
Json LinkJson(const LinkStatus& status) {
  return {{"address", NodeAddressText(status.link.address)},
          {"health", LinkHealthKey(status.health)},
          {"quietDays", status.quietDays},
          {"lastGood", status.everGood ? Json(LastGoodInstant(status)) : Json()},
          {"failedSince", status.failedSince},
          {"mainReason", LinkReasonKey(status.mainReason)},
          {"reasonText", Text(status.reasonText)}};
}

// The watch of the evaluated day: its links in the report's order (in
// trouble first), or why it is not known.
Json LinksJson(const LinkWatch& watch) {
  // "reason" and "day" exclude each other: a known watch has a day and a null reason, an unknown
  // one the reverse. "links" is written in both cases.
  Json links = Json::array();
  for (const LinkStatus& status : watch.links) links.push_back(LinkJson(status));
  return {{"known", watch.known},
          {"reason", watch.known ? Json() : Json(Text(watch.unknownReason))},
          {"day", watch.known ? Json(DateText(watch.day)) : Json()},
          {"links", std::move(links)}};
}

}  // namespace

// Cell 47 gives 30 * 47 = 1410 minutes, "23:30". The argument is not checked, so callers must keep
// it below kHalfHours.
std::string HalfHourLabel(std::size_t cell) { return ClockText(30 * static_cast<int>(cell)); }

std::string RenderJson(const OutputView& view) {
  const ReportModel& model = view.model;
  Json json = {{"schemaVersion", kJsonSchemaVersion},
               {"generator", Text(kVersion)},
               {"generated", view.generated},
               {"language", view.settings.language == Language::kEnglish ? "en" : "de"},
               {"span", SpanJson(view.span)},
               {"node", NodeJson(view)}};
  Json sections = Json::array();
  for (const ReportSection section : model.sections) sections.push_back(SectionKey(section));
  json["sections"] = std::move(sections);
  json["halfHourSlots"] = HalfHourSlots();
  const auto has = [&model](ReportSection section) {
    return std::find(model.sections.begin(), model.sections.end(), section) != model.sections.end();
  };
  // Nodes and summary are written whatever sections were chosen; lines, binkd and links appear
  // only if their section is in the model, and "period" only if the view has one. Readers must
  // therefore expect those keys to be absent, not null.
  json["nodes"] = GridRowsJson(model.nodes, view.nodeCounts);
  if (has(ReportSection::kLine)) json["lines"] = GridRowsJson(model.lines, view.lineCounts);
  if (has(ReportSection::kBinkd)) json["binkd"] = BinkdJson(model);
  if (has(ReportSection::kLinks)) json["links"] = LinksJson(model.links);
  json["summary"] = SummaryJson(model);
  if (view.period != nullptr) json["period"] = PeriodJson(*view.period);
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zelto
