#include "report/period_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto {
namespace {

// The key names the period's file and its posting; the subject tells a
// week's or a month's message from a day's.
TEST(PeriodReport, KeysAndSubjects) {
  struct Case {
    PeriodHeading heading;
    const char* key;
    const char* subject;
  } const cases[] = {
      {{PeriodKind::kWeek, {{2026, 3, 23}, {2026, 3, 29}}, {2026, 13}, 167},
       "2026-W13",
       "MailerSession-Statistik Woche 13/2026"},
      {{PeriodKind::kWeek, {{2025, 12, 29}, {2026, 1, 4}}, {2026, 1}, 168},
       "2026-W01",
       "MailerSession-Statistik Woche 01/2026"},
      {{PeriodKind::kMonth, {{2026, 3, 1}, {2026, 3, 31}}, {2026, 9}, 743},
       "2026-03",
       "MailerSession-Statistik Maerz 2026"},
      {{PeriodKind::kRange, {{2026, 3, 1}, {2026, 3, 15}}, {2026, 9}, 359},
       "2026-03-01_2026-03-15",
       "MailerSession-Statistik 01.03.26 bis 15.03.26"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PeriodKey(c.heading), c.key);
    EXPECT_EQ(PeriodSubject(c.heading), c.subject);
  }
}

}  // namespace
}  // namespace zelto
