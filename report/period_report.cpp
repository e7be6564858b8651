#include "report/period_report.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "frame/console.h"
#include "frame/date_lines.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/figures.h"
#include "report/layout.h"
#include "report/model.h"
#include "report/render_text.h"

namespace zelto {

namespace {

using Lines = std::vector<std::string>;

// The column of the text below the title box.
constexpr int kTextColumn = 20;
constexpr std::size_t kLineLimit = 79;

// "dd.mm.yy", as the report names single days.
std::string ShortDate(LocalDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", date.day, date.month, date.year % 100);
  return text;
}

std::string GermanMonth(int month) {
  return std::string(kMonthNames[static_cast<std::size_t>(month - 1)].german);
}

// "23 Maerz 2026", as the day report's period line writes a date.
std::string LongDate(LocalDate date) {
  return Format("%02d ", date.day) + GermanMonth(date.month) + Format(" %d", date.year);
}

std::string DaysText(std::int64_t days) {
  return Format("%" PRId64, days) + (days == 1 ? " Tag" : " Tage");
}

// The two lines below the title box: which period, how many days and local
// hours, and from when to when.
void AddPeriodLines(Lines& lines, const PeriodHeading& heading) {
  std::string what;
  switch (heading.kind) {
    case PeriodKind::kWeek:
      what = Format("Woche %02d/%d", heading.week.week, heading.week.year);
      break;
    case PeriodKind::kMonth:
      what = "Monat " + GermanMonth(heading.range.first.month) +
             Format(" %d", heading.range.first.year);
      break;
    case PeriodKind::kRange:
      what = "Zeitraum";
      break;
  }
  const std::string indent = Blanks(kTextColumn);
  lines.push_back(indent + what + ", " + DaysText(DayCount(heading.range)) + ", " +
                  Format("%" PRId64 " Stunden", heading.hours));
  lines.push_back(indent + "Von 0:00, " + LongDate(heading.range.first) + " bis 24:00, " +
                  LongDate(heading.range.last));
}

// The days as "dd.mm.yy", consecutive days joined as "dd.mm.yy-dd.mm.yy".
std::vector<std::string> DayRuns(const std::vector<LocalDate>& days) {
  std::vector<std::string> runs;
  for (std::size_t i = 0; i < days.size();) {
    std::size_t last = i;
    while (last + 1 < days.size() && days[last + 1] == AddDays(days[last], 1)) ++last;
    runs.push_back(last == i ? ShortDate(days[i])
                             : ShortDate(days[i]) + "-" + ShortDate(days[last]));
    i = last + 1;
  }
  return runs;
}

// "Label: a, b, c", comma separated and wrapped within the line limit; a
// continuation line starts where the list does.
void AddDayList(Lines& lines, std::string_view label, const std::vector<LocalDate>& days) {
  if (days.empty()) return;
  const std::vector<std::string> runs = DayRuns(days);
  std::string line = Blanks(kTextColumn) + std::string(label);
  const std::size_t listColumn = line.size();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string item = runs[i] + (i + 1 < runs.size() ? "," : "");
    if (line.size() > listColumn && line.size() + 1 + item.size() > kLineLimit) {
      lines.push_back(line);
      line = Blanks(static_cast<int>(listColumn)) + item;
    } else {
      line += (line.size() > listColumn ? " " : "") + item;
    }
  }
  lines.push_back(line);
}

// "n" for a range of one number, "n-m" for more.
std::string CountRange(std::int64_t from, std::int64_t to) {
  return from == to ? Format("%" PRId64, from) : Format("%" PRId64 "-%" PRId64, from, to);
}

// Sessions in a half hour over the period, as a day's grid shows one or more:
// the period's mark for `count` sessions, 0 for none.
char DensityMarkOf(std::int64_t count, const std::array<std::int64_t, 4>& from) {
  for (std::size_t i = 4; i-- > 0;) {
    if (count >= from[i]) return kDensityMarks[i];
  }
  return 0;
}

// One row's cells as density marks (node and line tables) or call marks (the
// in/out table: i, o, x, upper case for at least one call a day).
std::array<char, kHalfHours> DensityMarks(const StatRow& row, int days) {
  const std::array<std::int64_t, 4> from = DensityThresholds(days);
  std::array<char, kHalfHours> marks{};
  for (const CellCount& cell : row.cells) {
    if (cell.cell < kHalfHours)
      marks[cell.cell] = DensityMarkOf(SaturatingAdd(cell.in, cell.out), from);
  }
  return marks;
}

std::array<char, kHalfHours> CallMarks(const StatRow& row, int days) {
  std::array<char, kHalfHours> marks{};
  for (const CellCount& cell : row.cells) {
    if (cell.cell >= kHalfHours || (cell.in <= 0 && cell.out <= 0)) continue;
    const char mark = cell.in > 0 && cell.out > 0 ? 'x' : cell.in > 0 ? 'i' : 'o';
    const bool daily = SaturatingAdd(cell.in, cell.out) >= days;
    marks[cell.cell] = daily ? static_cast<char>(mark - 'a' + 'A') : mark;
  }
  return marks;
}

// A half-hour table of the period: hour scale, head, rows, foot.
template <typename MarksOf>
void AddPeriodTable(Lines& lines, const StatTable& table, int days, MarksOf marksOf) {
  lines.emplace_back(kHourScale);
  lines.emplace_back(kTableHead);
  for (const StatRow& row : table.rows) {
    const GridRow grid{row.name, {}, row.sessions, row.received, row.sent};
    lines.push_back(GridRowText(grid, marksOf(row, days)));
  }
  lines.emplace_back(kTableFoot);
}

// The change from `before` to `now` in whole percent; "neu" for something
// out of nothing, "-" for nothing either time.
std::string ChangeText(std::int64_t now, std::int64_t before) {
  if (before == 0) return now == 0 ? "-" : "neu";
  const double percent = (static_cast<double>(now) - static_cast<double>(before)) * 100.0 /
                         static_cast<double>(before);
  return Format("%+lld%%", std::llround(std::clamp(percent, -1e15, 1e15)));
}

struct Compared {
  std::int64_t sessions, received, sent;
};

std::string ComparisonRowText(std::string name, const Compared& now, const Compared& before) {
  if (name.size() < kNodeNameLength) name.resize(kNodeNameLength, ' ');
  const char bar = box::kVertical;
  return bar + (" " + name + " ") + bar +
         Format("%6" PRId64 "%7" PRId64 "%6s", now.sessions, before.sessions,
                ChangeText(now.sessions, before.sessions).c_str()) +
         bar + VolumeText(now.received, 5) + " " + VolumeText(before.received, 5) +
         Format("%6s", ChangeText(now.received, before.received).c_str()) + bar +
         VolumeText(now.sent, 5) + " " + VolumeText(before.sent, 5) +
         Format("%6s", ChangeText(now.sent, before.sent).c_str()) + bar;
}

Compared ComparedOf(const StatRow* row) {
  return row == nullptr ? Compared{0, 0, 0} : Compared{row->sessions, row->received, row->sent};
}

// One row per node of either period, in the byte order both tables have.
void AddComparisonRows(Lines& lines, const StatTable& now, const StatTable& before) {
  std::size_t i = 0, j = 0;
  while (i < now.rows.size() || j < before.rows.size()) {
    const StatRow* a = i < now.rows.size() ? &now.rows[i] : nullptr;
    const StatRow* b = j < before.rows.size() ? &before.rows[j] : nullptr;
    if (a != nullptr && b != nullptr && a->name != b->name) {
      if (a->name < b->name) {
        b = nullptr;
      } else {
        a = nullptr;
      }
    }
    lines.push_back(
        ComparisonRowText(a != nullptr ? a->name : b->name, ComparedOf(a), ComparedOf(b)));
    i += a != nullptr ? 1 : 0;
    j += b != nullptr ? 1 : 0;
  }
}

void AddComparison(Lines& lines, const PeriodFigures& current, const PeriodFigures& previous) {
  std::string named = Blanks(kTextColumn) + "Vorzeitraum: " + ShortDate(previous.range.first) +
                      " bis " + ShortDate(previous.range.last);
  if (!previous.missing.empty()) {
    named +=
        " (" + DaysText(static_cast<std::int64_t>(previous.missing.size())) + " nicht erfasst)";
  }
  lines.push_back(named);
  lines.emplace_back("");
  lines.emplace_back(kComparisonTop);
  for (const std::string_view head : kComparisonHead) lines.emplace_back(head);
  lines.emplace_back(kComparisonSeparator);
  AddComparisonRows(lines, current.statistics.nodeTable, previous.statistics.nodeTable);
  lines.emplace_back(kComparisonSeparator);
  const RunTotals& a = current.statistics.totals;
  const RunTotals& b = previous.statistics.totals;
  lines.push_back(ComparisonRowText(std::string(kBinkdTotalName),
                                    {a.sessions, a.bytesReceived, a.bytesSent},
                                    {b.sessions, b.bytesReceived, b.bytesSent}));
  lines.emplace_back(kComparisonFoot);
}

// The body of one section of the period report.
void AddSectionBody(Lines& lines, ReportSection section, const ReportModel& model,
                    const PeriodFigures& current, const PeriodFigures& previous, int days) {
  const Statistics& statistics = current.statistics;
  switch (section) {
    case ReportSection::kNode:
      AddPeriodTable(lines, statistics.nodeTable, days, DensityMarks);
      break;
    case ReportSection::kLine:
      AddPeriodTable(lines, statistics.lineTable, days, DensityMarks);
      break;
    case ReportSection::kInOut:
      AddPeriodTable(lines, statistics.lineTable, days, CallMarks);
      lines.emplace_back("");
      for (const std::string_view legend : kPeriodLegend) lines.emplace_back(legend);
      break;
    case ReportSection::kBinkd:
      AddBinkdBox(lines, model);
      break;
    case ReportSection::kSummary:
      AddSummaryBox(lines, model.summary);
      break;
    case ReportSection::kComparison:
      AddComparison(lines, current, previous);
      break;
    case ReportSection::kNone:
      break;
  }
}

}  // namespace

std::array<std::int64_t, 4> DensityThresholds(int days) {
  const std::int64_t d = std::max(days, 1);
  const std::int64_t a = std::max<std::int64_t>(2, (d + 3) / 4);
  const std::int64_t b = std::max<std::int64_t>(a + 1, (d + 1) / 2);
  const std::int64_t c = std::max<std::int64_t>(b + 1, d);
  return {1, a, b, c};
}

std::string DensityLegend(int days) {
  const std::array<std::int64_t, 4> from = DensityThresholds(days);
  std::string line = Blanks(kTextColumn) + "Sessions je Halbstunde:";
  for (std::size_t i = 0; i < 4; ++i) {
    line += (i == 0 ? " " : "  ") + std::string(1, kDensityMarks[i]) + " " +
            (i < 3 ? CountRange(from[i], from[i + 1] - 1) : Format("%" PRId64 "+", from[i]));
  }
  return line;
}

std::vector<std::string> PeriodReportLines(const Settings& settings, const PeriodHeading& heading,
                                           const PeriodFigures& current,
                                           const PeriodFigures& previous,
                                           const std::string& closingLine) {
  // The day report's model gives the sections, the binkd rows and the
  // summary; the period's utilisation counts each recorded day's lines.
  ReportModel model = BuildReportModel(settings, current.statistics, "", closingLine);
  model.summary.utilisationPercent =
      UtilisationPercent(current.statistics.totals.onlineSeconds, current.lineDays);
  model.sections.push_back(ReportSection::kComparison);
  const int days = DayCount(heading.range);
  Lines lines;
  AddTitleBox(lines, model.lineCount);
  AddPeriodLines(lines, heading);
  AddDayList(lines, "Nicht erfasst: ", current.missing);
  AddDayList(lines, "Nur teilweise erfasst: ", current.partial);
  lines.push_back(DensityLegend(days));
  lines.emplace_back("");
  for (const ReportSection section : model.sections) {
    lines.emplace_back(LinesOf(section).heading);
    lines.emplace_back("");
    AddSectionBody(lines, section, model, current, previous, days);
    lines.emplace_back("");
    lines.emplace_back("");
  }
  lines.push_back(closingLine);
  lines.emplace_back("");
  lines.push_back("--- " + std::string(kVersion));
  return lines;
}

std::string PeriodKey(const PeriodHeading& heading) {
  switch (heading.kind) {
    case PeriodKind::kWeek:
      return Format("%04d-W%02d", heading.week.year, heading.week.week);
    case PeriodKind::kMonth:
      return Format("%04d-%02d", heading.range.first.year, heading.range.first.month);
    case PeriodKind::kRange:
      break;
  }
  return DateText(heading.range.first) + "_" + DateText(heading.range.last);
}

std::string PeriodSubject(const PeriodHeading& heading) {
  const std::string prefix = "MailerSession-Statistik ";
  switch (heading.kind) {
    case PeriodKind::kWeek:
      return prefix + Format("Woche %02d/%04d", heading.week.week, heading.week.year);
    case PeriodKind::kMonth:
      return prefix + GermanMonth(heading.range.first.month) + " " +
             std::to_string(heading.range.first.year);
    case PeriodKind::kRange:
      break;
  }
  return prefix + ShortDate(heading.range.first) + " bis " + ShortDate(heading.range.last);
}

}  // namespace zelto
