#include "report/period_report.h"

#include <cstdio>

#include "frame/date_lines.h"

namespace zelto {

namespace {

// "dd.mm.yy", as the report names single days.
std::string ShortDate(LocalDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", date.day, date.month, date.year % 100);
  return text;
}

std::string GermanMonth(int month) {
  return std::string(kMonthNames[static_cast<std::size_t>(month - 1)].german);
}

}  // namespace

std::string PeriodKey(const PeriodHeading& heading) {
  char text[64];
  switch (heading.kind) {
    case PeriodKind::kWeek:
      std::snprintf(text, sizeof text, "%04d-W%02d", heading.week.year, heading.week.week);
      return text;
    case PeriodKind::kMonth:
      std::snprintf(text, sizeof text, "%04d-%02d", heading.range.first.year,
                    heading.range.first.month);
      return text;
    case PeriodKind::kRange:
      break;
  }
  return DateText(heading.range.first) + "_" + DateText(heading.range.last);
}

std::string PeriodSubject(const PeriodHeading& heading) {
  const std::string prefix = "MailerSession-Statistik ";
  switch (heading.kind) {
    case PeriodKind::kWeek: {
      char text[64];
      std::snprintf(text, sizeof text, "Woche %02d/%04d", heading.week.week, heading.week.year);
      return prefix + text;
    }
    case PeriodKind::kMonth:
      return prefix + GermanMonth(heading.range.first.month) + " " +
             std::to_string(heading.range.first.year);
    case PeriodKind::kRange:
      break;
  }
  return prefix + ShortDate(heading.range.first) + " bis " + ShortDate(heading.range.last);
}

}  // namespace zelto
