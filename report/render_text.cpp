/*
 * Builds the text report as one growing list of strings without line ends. ReportTextLines writes
 * the title, then a block for each section in the model's order, then the closing line and the
 * tearline; AddSection picks the table or box that fills a block. The helpers append to the same
 * vector, so the order of calls is the order of the lines. The model is only read: its figures are
 * worded and padded to columns here.
 */
#include "report/render_text.h"

#include <cinttypes>
#include <string_view>

#include "frame/console.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/figures.h"
#include "report/layout.h"

namespace zelto {

namespace {

using Lines = std::vector<std::string>;

void Add(Lines& lines, std::string_view line) { lines.emplace_back(line); }

void AddTitle(Lines& lines, const ReportModel& model) {
  AddTitleBox(lines, model.lineCount);
  Add(lines, model.periodLine);
  Add(lines, "");
}

// Hour scale, head, the rows and foot of one half-hour table; a row's name
// as the report's language shows it.
void AddGridTable(Lines& lines, const ReportTexts& t, const std::vector<GridRow>& rows) {
  Add(lines, t.layout.hourScale);
  Add(lines, t.layout.tableHead);
  for (const GridRow& row : rows) {
    // The model is const, so the name is exchanged in a copy of the row.
    GridRow shown = row;
    shown.name = ShownName(row.name, t.language);
    lines.push_back(GridRowText(shown));
  }
  Add(lines, kTableFoot);
}

void AddInOutTable(Lines& lines, const ReportTexts& t, const std::vector<GridRow>& rows) {
  AddGridTable(lines, t, rows);
  Add(lines, "");
  for (const std::string_view legend : t.layout.legend) Add(lines, legend);
}

// A row of the binkd box; an address longer than the node column widens it.
std::string BinkdRowText(const BinkdRow& row, Language language) {
  const BinkdNodeCounts& c = row.counts;
  const char bar = box::kVertical;
  std::string label = ShownName(row.name, language);
  if (label.size() < kNodeNameLength) label.resize(kNodeNameLength, ' ');
  // The parentheses make the label a string first: bar is a char, and bar + " " would add its
  // value to a pointer instead of joining text.
  return bar + (" " + label + " ") + bar + Format("%4" PRId64 "%5" PRId64, c.inOk, c.inFailed) +
         bar + Format("%4" PRId64 "%5" PRId64, c.outOk, c.outFailed) + bar +
         Format("%8" PRId64, c.unreached) + bar +
         Format("%4" PRId64 "%5" PRId64, c.filesReceived, c.filesSent) + bar +
         VolumeText(c.bytesReceived, 5) + VolumeText(c.bytesSent, 5) + bar +
         Format("%7" PRId64, row.averageCps) + bar;
}

// Below the binkd box, a line for each node with failures: its address and
// the reasons with their counts, the most frequent first, continued on
// further lines where the report's width ends.
void AddBinkdReasonLines(Lines& lines, const ReportModel& model) {
  constexpr std::size_t kIndent = 2 + kNodeNameLength;
  constexpr std::size_t kWidth = 79;  // the report's, a continued line's comma included
  const ReportTexts& texts = TextsOf(model.language);
  for (const BinkdRow& row : model.binkdNodes) {
    if (row.reasons.empty()) continue;
    std::string line = "  " + row.name;
    // At least one blank parts the address from its first reason. Shorter addresses are filled up
    // to kIndent, where continued lines begin too.
    line.resize(std::max(line.size() + 1, kIndent), ' ');
    bool first = true;
    for (const auto& [reason, count] : row.reasons) {
      std::string item = std::string(texts.reasons[static_cast<std::size_t>(reason)]) + " " +
                         std::to_string(count);
      if (!first) item.insert(0, ", ");
      // The item's length includes its leading ", ", and one column stays free for a comma. With
      // 70 characters written, ", busy 3" makes 78 and fits; with 71 it makes 79 and goes to a new
      // line. The first reason is never moved, so no line holds an address alone.
      if (!first && line.size() + item.size() >= kWidth) {
        lines.push_back(line + ",");
        line = std::string(kIndent, ' ');
        // The comma already ends the line before, so the item drops its own comma and blank.
        item.erase(0, 2);
      }
      line += item;
      first = false;
    }
    lines.push_back(line);
  }
}

constexpr std::size_t kLinkLineLimit = 79;

// A text as node names are shown: a byte below 32 cannot start a line or
// end a message.
std::string ShownRemoteText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Where char is signed, code page 437 letters from 128 up would be negative without the cast
    // and turn into question marks. The length stays the same, so a text cut beforehand still
    // fits.
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return shown;
}

}  // namespace

std::string LastGoodText(const LinkStatus& status, Language language) {
  const ReportTexts& t = TextsOf(language);
  if (!status.everGood) return std::string(t.link.linkNeverGood);
  std::string text =
      std::string(t.link.linkLastGood) + " " + ShortDate(status.lastGoodDay, language);
  if (status.lastGoodSecond >= 0) {
    // 83640 seconds give hour 83640 / 3600 = 23 and minute 1394 % 60 = 14, so 23:14. Left-over
    // seconds are dropped, not rounded.
    text += Format(" %02d:%02d", static_cast<int>(status.lastGoodSecond / 3600 % 24),
                   static_cast<int>(status.lastGoodSecond / 60 % 60));
  }
  return text;
}

namespace {

// Both forms of the quiet days fill five columns, "    5" or "   5+", so the failure count stays
// in its column. The free text comes last because LinkRowText cuts the row from the right.
std::string TroubleText(const LinkStatus& status, Language language) {
  const std::string quiet =
      status.everGood ? Format("%5d", status.quietDays) : Format("%4d+", status.quietDays);
  std::string text = quiet + Format(" %5" PRId64 "  ", status.failedSince) +
                     std::string(LinkReasonName(status.mainReason, language));
  if (!status.reasonText.empty()) text += ": " + status.reasonText;
  return text;
}

// A section: its heading, an empty line, its body, two empty lines.
void AddSection(Lines& lines, const ReportModel& model, ReportSection section) {
  const ReportTexts& t = TextsOf(model.language);
  Add(lines, LinesOf(section).HeadingIn(model.language));
  Add(lines, "");
  switch (section) {
    case ReportSection::kNode:
      AddGridTable(lines, t, model.nodes);
      break;
    case ReportSection::kLine:
      AddGridTable(lines, t, model.lines);
      break;
    case ReportSection::kInOut:
      AddInOutTable(lines, t, model.directions);
      break;
    case ReportSection::kBinkd:
      AddBinkdBox(lines, model);
      break;
    case ReportSection::kSummary:
      AddSummaryBox(lines, model);
      break;
    case ReportSection::kLinks:
      AddLinkTable(lines, model);
      break;
    case ReportSection::kComparison:  // a period report's alone
    case ReportSection::kNone:
      break;
  }
  Add(lines, "");
  Add(lines, "");
}

}  // namespace

void AddTitleBox(Lines& lines, std::int64_t lineCount) {
  const std::string shades(12, box::kShade);
  Add(lines, kTitleTop);
  // The count has room for two digits; each further digit pushes the right edge out by one column.
  lines.push_back(Blanks(6) + box::kVertical + " " + shades + Blanks(9) +
                  Format("MailerSessions %2" PRId64 " Lines", lineCount) + Blanks(8) + shades +
                  " " + box::kVertical);
  Add(lines, kTitleBottom);
  Add(lines, "");
}

void AddBinkdBox(Lines& lines, const ReportModel& model) {
  Add(lines, kBinkdTop);
  for (const std::string_view head : LayoutOf(model.language).binkdHead) Add(lines, head);
  Add(lines, kBinkdSeparator);
  for (const BinkdRow& row : model.binkdNodes) lines.push_back(BinkdRowText(row, model.language));
  Add(lines, kBinkdSeparator);
  // The total uses the nodes' row function, so both keep the same columns. Without nodes the two
  // separators meet and the total still follows.
  lines.push_back(BinkdRowText(model.binkdTotal, model.language));
  Add(lines, kBinkdFoot);
  AddBinkdReasonLines(lines, model);
}

std::string LinkRowText(const LinkStatus& status, Language language) {
  std::string name = NodeAddressText(status.link.address);
  if (name.size() < kLinkWidths[0]) name.resize(kLinkWidths[0], ' ');
  std::string health(LinkHealthName(status.health, language));
  // Unlike the address, the state is set to its exact width: a longer word would be cut to keep
  // the columns behind it in place.
  health.resize(kLinkWidths[1], ' ');
  std::string row = " " + name + " " + health + " " +
                    (status.health == LinkHealth::kGood ? LastGoodText(status, language)
                                                        : TroubleText(status, language));
  // Cut first, trim second: the cut can fall just behind a blank, which would then end the line.
  if (row.size() > kLinkLineLimit) row.resize(kLinkLineLimit);
  TrimRight(row);
  return row;
}

// The links as the model holds them (in trouble first); a watch that is not
// known says why in one line instead.
void AddLinkTable(Lines& lines, const ReportModel& model) {
  const ReportTexts& t = TextsOf(model.language);
  if (!model.links.known) {
    std::string line = " " + std::string(t.link.linkUnknown) + ": " + model.links.unknownReason;
    if (line.size() > kLinkLineLimit) line.resize(kLinkLineLimit);
    lines.push_back(ShownRemoteText(line));
  } else {
    Add(lines, t.layout.linkHead);
    Add(lines, kLinkRule);
    for (const LinkStatus& status : model.links.links)
      lines.push_back(LinkRowText(status, model.language));
  }
  // Written in both cases, so that the section has the same closing line whether the watch is
  // known or not.
  Add(lines, kLinkFoot);
}

void AddSummaryBox(Lines& lines, const ReportModel& model) {
  const SummaryFigures& s = model.summary;
  const ReportTexts& t = TextsOf(model.language);
  const std::string bar(1, box::kVertical);
  Add(lines, kSummaryTop);
  lines.push_back(bar + std::string(t.boxReceived) + VolumeText(s.bytesReceived, 8) + " " + bar +
                  std::string(t.boxSessions) + Format("%4" PRId64 "  ", s.sessions) + bar +
                  std::string(t.boxOnline) +
                  Format("%02" PRId64 ":%02" PRId64 ":%02" PRId64 " ", s.online.hours,
                         s.online.minutes, s.online.seconds) +
                  bar);
  // The cells must match the row above: Blanks(25) replaces a label of 19 columns and a count of
  // 6, and 13 + 10 columns of utilisation equal 14 + 9 of time online. Five-digit session counts
  // or three-digit hours would widen the box.
  lines.push_back(bar + std::string(t.boxSent) + VolumeText(s.bytesSent, 8) + " " + bar +
                  Blanks(25) + bar + std::string(t.boxUtilised) +
                  Format("%9s ", PercentText(s.utilisationPercent).c_str()) + bar);
  Add(lines, kSummaryFoot);
}

std::vector<std::string> ReportTextLines(const ReportModel& model) {
  Lines lines;
  AddTitle(lines, model);
  for (const ReportSection section : model.sections) AddSection(lines, model, section);
  lines.push_back(model.closingLine);
  Add(lines, "");
  lines.push_back("--- " + std::string(kVersion));
  return lines;
}

}  // namespace zelto
