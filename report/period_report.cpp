/*
 * Builds the plain-text lines of a report over a period of days, and the key and subject that name
 * it. PeriodReportLines drives the work: it derives a day report's model from the current period's
 * statistics, writes title box, period lines and day lists, then walks the model's sections and
 * hands each to AddSectionBody. The half-hour grids are marked here from the raw cell counts and
 * the period's length, while the binkd, link and summary sections are drawn from the model.
 * DensityThresholds sets the steps for both the marks and the legend, so the two agree.
 */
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
#include "report/period_model.h"
#include "report/render_text.h"
#include "report/texts.h"

namespace zelto {

namespace {

using Lines = std::vector<std::string>;

// The column of the text below the title box.
constexpr int kTextColumn = 20;
constexpr std::size_t kLineLimit = 79;

std::string DaysText(std::int64_t days, const ReportTexts& t) {
  return Format("%" PRId64 " ", days) + std::string(days == 1 ? t.day : t.days);
}

// The two lines below the title box: which period, how many days and local
// hours, and from when to when.
void AddPeriodLines(Lines& lines, const PeriodHeading& heading, const ReportTexts& t) {
  std::string what;
  switch (heading.kind) {
    case PeriodKind::kWeek:
      // The ISO week carries its own year, which around New Year can differ from the calendar year
      // of its first day: 30 December 2024 lies in week 01/2025.
      what = std::string(t.week) + Format(" %02d/%d", heading.week.week, heading.week.year);
      break;
    case PeriodKind::kMonth:
      what = std::string(t.month) + " " +
             std::string(MonthName(heading.range.first.month, t.language)) +
             Format(" %d", heading.range.first.year);
      break;
    case PeriodKind::kRange:
      what = t.period;
      break;
  }
  const std::string indent = Blanks(kTextColumn);
  // The hours come with the heading and are not worked out as 24 a day: a week with the spring
  // clock change has 167 local hours, not 168.
  lines.push_back(indent + what + ", " + DaysText(DayCount(heading.range), t) + ", " +
                  Format("%" PRId64 " ", heading.hours) + std::string(t.hours));
  lines.push_back(indent + std::string(t.from) + " 0:00, " +
                  LongDate(heading.range.first, t.language) + " " + std::string(t.to) + " 24:00, " +
                  LongDate(heading.range.last, t.language));
}

// The days as "dd.mm.yy", consecutive days joined as "dd.mm.yy-dd.mm.yy".
std::vector<std::string> DayRuns(const std::vector<LocalDate>& days, Language language) {
  std::vector<std::string> runs;
  // i starts a run and last moves on while the next entry is exactly one day later, so the list
  // must be ascending for days to join. 1, 2, 3 and 5 March give two entries, 1 to 3 and 5. A
  // repeated day starts a new run.
  for (std::size_t i = 0; i < days.size();) {
    std::size_t last = i;
    while (last + 1 < days.size() && days[last + 1] == AddDays(days[last], 1)) ++last;
    runs.push_back(last == i
                       ? ShortDate(days[i], language)
                       : ShortDate(days[i], language) + "-" + ShortDate(days[last], language));
    i = last + 1;
  }
  return runs;
}

// "Label: a, b, c", comma separated and wrapped within the line limit; a
// continuation line starts where the list does.
void AddDayList(Lines& lines, std::string_view label, const std::vector<LocalDate>& days,
                Language language) {
  if (days.empty()) return;
  const std::vector<std::string> runs = DayRuns(days, language);
  std::string line = Blanks(kTextColumn) + std::string(label) + ": ";
  const std::size_t listColumn = line.size();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string item = runs[i] + (i + 1 < runs.size() ? "," : "");
    // The first item of a line is placed whatever its width, as line.size() still equals
    // listColumn; without that test an overlong item would push out a line holding the label only.
    // The 1 is the blank before the item: 60 columns used and an item of 18 make 79 and still fit.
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
  // Goes from the highest step down, so the first threshold reached gives the strongest mark. The
  // test i-- > 0 lets the unsigned index run from 3 to 0 and stop. With thresholds 1, 2, 4, 7 a
  // count of 5 gives kDensityMarks[2].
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
    // Calls in and out count together here, added through SaturatingAdd so that huge counts do not
    // wrap. An index past the grid is ignored, which keeps the write inside marks.
    if (cell.cell < kHalfHours)
      marks[cell.cell] = DensityMarkOf(SaturatingAdd(cell.in, cell.out), from);
  }
  return marks;
}

std::array<char, kHalfHours> CallMarks(const StatRow& row, int days) {
  std::array<char, kHalfHours> marks{};
  for (const CellCount& cell : row.cells) {
    if (cell.cell >= kHalfHours || (cell.in <= 0 && cell.out <= 0)) continue;
    // Direction alone decides the letter, the total of both directions its case. Over 7 days, 4
    // calls in and 3 out reach 7 and give X, while 4 in and 2 out give x.
    const char mark = cell.in > 0 && cell.out > 0 ? 'x' : cell.in > 0 ? 'i' : 'o';
    const bool daily = SaturatingAdd(cell.in, cell.out) >= days;
    marks[cell.cell] = daily ? static_cast<char>(mark - 'a' + 'A') : mark;
  }
  return marks;
}

// A half-hour table of the period: hour scale, head, rows, foot.
template <typename MarksOf>
void AddPeriodTable(Lines& lines, const ReportTexts& t, const StatTable& table, int days,
                    MarksOf marksOf) {
  lines.emplace_back(t.layout.hourScale);
  lines.emplace_back(t.layout.tableHead);
  for (const StatRow& row : table.rows) {
    // The marks go to GridRowText as an argument of their own, so the row's second field is left
    // empty.
    const GridRow grid{ShownName(row.name, t.language), {}, row.sessions, row.received, row.sent};
    lines.push_back(GridRowText(grid, marksOf(row, days)));
  }
  lines.emplace_back(kTableFoot);
}

// The change from `before` to `now` in whole percent; "neu" ("new") for
// something out of nothing, "-" for nothing either time.
std::string ChangeText(std::int64_t now, std::int64_t before, const ReportTexts& t) {
  if (before == 0) return now == 0 ? "-" : std::string(t.newFigure);
  // The difference is taken in double, where it cannot overflow as 64-bit integers could, and the
  // clamp keeps the value within what llround can return. 250 after 200 gives +25%, equal figures
  // give +0%.
  const double percent = (static_cast<double>(now) - static_cast<double>(before)) * 100.0 /
                         static_cast<double>(before);
  return Format("%+lld%%", std::llround(std::clamp(percent, -1e15, 1e15)));
}

std::string ComparisonRowText(std::string name, const ComparedFigures& now,
                              const ComparedFigures& before, const ReportTexts& t) {
  if (name.size() < kNodeNameLength) name.resize(kNodeNameLength, ' ');
  const char bar = box::kVertical;
  // The parentheses are needed: they build a string first, which the char is then put in front of.
  // Without them bar + " " would add a number to a pointer. Names were padded above so that the
  // bars line up; a longer name is left whole.
  return bar + (" " + name + " ") + bar +
         Format("%6" PRId64 "%7" PRId64 "%6s", now.sessions, before.sessions,
                ChangeText(now.sessions, before.sessions, t).c_str()) +
         bar + VolumeText(now.received, 5) + " " + VolumeText(before.received, 5) +
         Format("%6s", ChangeText(now.received, before.received, t).c_str()) + bar +
         VolumeText(now.sent, 5) + " " + VolumeText(before.sent, 5) +
         Format("%6s", ChangeText(now.sent, before.sent, t).c_str()) + bar;
}

void AddComparisonRows(Lines& lines, const StatTable& now, const StatTable& before,
                       const ReportTexts& t) {
  for (const ComparisonRow& row : ComparisonRows(now, before)) {
    lines.push_back(ComparisonRowText(ShownName(row.name, t.language), row.now, row.before, t));
  }
}

void AddComparison(Lines& lines, const PeriodFigures& current, const PeriodFigures& previous,
                   const ReportTexts& t) {
  std::string named = Blanks(kTextColumn) + std::string(t.previousPeriod) + ": " +
                      ShortDate(previous.range.first, t.language) + " " + std::string(t.to) + " " +
                      ShortDate(previous.range.last, t.language);
  if (!previous.missing.empty()) {
    named += " (" + DaysText(static_cast<std::int64_t>(previous.missing.size()), t) + " " +
             std::string(t.daysNotRecorded) + ")";
  }
  lines.push_back(named);
  lines.emplace_back("");
  lines.emplace_back(kComparisonTop);
  for (const std::string_view head : t.layout.comparisonHead) lines.emplace_back(head);
  lines.emplace_back(kComparisonSeparator);
  AddComparisonRows(lines, current.statistics.nodeTable, previous.statistics.nodeTable, t);
  lines.emplace_back(kComparisonSeparator);
  // The closing row takes the totals of the two runs and not a sum over the rows above. Its
  // figures are filled by position: sessions, received, sent.
  const RunTotals& a = current.statistics.totals;
  const RunTotals& b = previous.statistics.totals;
  lines.push_back(ComparisonRowText(std::string(t.layout.binkdTotalName),
                                    {a.sessions, a.bytesReceived, a.bytesSent},
                                    {b.sessions, b.bytesReceived, b.bytesSent}, t));
  lines.emplace_back(kComparisonFoot);
}

// The body of one section of the period report.
void AddSectionBody(Lines& lines, ReportSection section, const ReportModel& model,
                    const PeriodFigures& current, const PeriodFigures& previous, int days) {
  const Statistics& statistics = current.statistics;
  const ReportTexts& t = TextsOf(model.language);
  switch (section) {
    case ReportSection::kNode:
      AddPeriodTable(lines, t, statistics.nodeTable, days, DensityMarks);
      break;
    case ReportSection::kLine:
      AddPeriodTable(lines, t, statistics.lineTable, days, DensityMarks);
      break;
    case ReportSection::kInOut:
      // The same line table as for kLine, but marked by call direction, so a legend for the
      // letters follows it.
      AddPeriodTable(lines, t, statistics.lineTable, days, CallMarks);
      lines.emplace_back("");
      for (const std::string_view legend : t.layout.periodLegend) lines.emplace_back(legend);
      break;
    case ReportSection::kBinkd:
      AddBinkdBox(lines, model);
      break;
    case ReportSection::kLinks:
      AddLinkTable(lines, model);
      break;
    case ReportSection::kSummary:
      AddSummaryBox(lines, model);
      break;
    case ReportSection::kComparison:
      AddComparison(lines, current, previous, t);
      break;
    case ReportSection::kNone:
      break;
  }
}

}  // namespace

// The max calls keep every step at least one above the one before, which short periods would
// otherwise break: one day gives 1, 2, 3, 4. The divisions round up, so 7 days give 1, 2, 4, 7 and
// 31 days give 1, 8, 16, 31. A number of days below 1 is treated as 1.
std::array<std::int64_t, 4> DensityThresholds(int days) {
  const std::int64_t d = std::max(days, 1);
  const std::int64_t a = std::max<std::int64_t>(2, (d + 3) / 4);
  const std::int64_t b = std::max<std::int64_t>(a + 1, (d + 1) / 2);
  const std::int64_t c = std::max<std::int64_t>(b + 1, d);
  return {1, a, b, c};
}

std::string DensityLegend(int days, Language language) {
  const std::array<std::int64_t, 4> from = DensityThresholds(days);
  std::string line = Blanks(kTextColumn) + std::string(TextsOf(language).perHalfHour) + ":";
  for (std::size_t i = 0; i < 4; ++i) {
    // Each range ends one below the next threshold, so the ranges meet without gap or overlap, and
    // the last one is open. For 7 days the figures read 1, 2-3, 4-6 and 7+.
    line += (i == 0 ? " " : "  ") + std::string(1, kDensityMarks[i]) + " " +
            (i < 3 ? CountRange(from[i], from[i + 1] - 1) : Format("%" PRId64 "+", from[i]));
  }
  return line;
}

std::vector<std::string> PeriodReportLines(const Settings& settings, const PeriodHeading& heading,
                                           const PeriodFigures& current,
                                           const PeriodFigures& previous,
                                           const std::string& closingLine, const LinkWatch* links) {
  // The day report's model gives the sections, the binkd rows, the link
  // watch and the summary; the period's utilisation counts each recorded
  // day's lines.
  ReportModel model = BuildReportModel(settings, current.statistics, "", closingLine, links);
  // Has to be set before the sections are written, as the summary box is drawn from the model.
  model.summary.utilisationPercent =
      UtilisationPercent(current.statistics.totals.onlineSeconds, current.lineDays);
  model.sections.push_back(ReportSection::kComparison);
  const int days = DayCount(heading.range);
  const ReportTexts& t = TextsOf(settings.language);
  Lines lines;
  AddTitleBox(lines, model.lineCount);
  AddPeriodLines(lines, heading, t);
  AddDayList(lines, t.notRecorded, current.missing, t.language);
  AddDayList(lines, t.partlyRecorded, current.partial, t.language);
  lines.push_back(DensityLegend(days, t.language));
  lines.emplace_back("");
  for (const ReportSection section : model.sections) {
    lines.emplace_back(LinesOf(section).HeadingIn(t.language));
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

// Zero padding gives week and month keys a fixed width, so that within one kind their text order
// is also their time order.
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

// A week or month is named by its word and number, a free range by its two dates. The year of a
// week is the ISO one, as in PeriodKey.
std::string PeriodSubject(const PeriodHeading& heading, Language language) {
  const ReportTexts& t = TextsOf(language);
  const std::string prefix = std::string(t.subject) + " ";
  switch (heading.kind) {
    case PeriodKind::kWeek:
      return prefix + std::string(t.week) +
             Format(" %02d/%04d", heading.week.week, heading.week.year);
    case PeriodKind::kMonth:
      return prefix + std::string(MonthName(heading.range.first.month, language)) + " " +
             std::to_string(heading.range.first.year);
    case PeriodKind::kRange:
      break;
  }
  return prefix + ShortDate(heading.range.first, language) + " " + std::string(t.to) + " " +
         ShortDate(heading.range.last, language);
}

}  // namespace zelto
