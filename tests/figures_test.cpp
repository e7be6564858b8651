#include "report/figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace zelto {
namespace {

TEST(Figures, VolumeTextSwitchesUnitsAtTheDecimalBounds) {
  struct Case {
    std::int64_t n;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {0, 5, "    0b"},          {999, 5, "  999b"},        {1000, 5, "    1k"},
      {1999, 5, "    1k"},       {999999, 5, "  999k"},     {1000000, 5, "  1.0M"},
      {12345678, 5, " 12.3M"},   {0, 8, "       0b"},       {999, 8, "     999b"},
      {1000, 8, "       1k"},    {12345, 8, "      12k"},   {999999, 8, "     999k"},
      {1000000, 8, "     1.0M"}, {2500000, 8, "     2.5M"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeText(c.n, c.width), c.want) << c.n << " width " << c.width;
  }
}

TEST(Figures, VolumeTextHoldsMegabytesInSinglePrecision) {
  // 1.05 has no exact float; the nearest one lies just below it.
  EXPECT_EQ(VolumeText(1050000, 5), "  1.0M");
  EXPECT_EQ(VolumeText(1060000, 5), "  1.1M");
  EXPECT_EQ(VolumeText(1050000, 8), "     1.0M");
}

// One decimal of the megabytes, rounded as printf rounds: a value exactly
// halfway (1.25 and 1.75 are floats) goes to the even digit, any other to
// the nearer one; a sweep over eleven decades agrees with printf throughout.
TEST(Figures, VolumeTextRoundsMegabytesAsPrintfDoes) {
  EXPECT_EQ(VolumeText(1250000, 5), "  1.2M");
  EXPECT_EQ(VolumeText(1750000, 5), "  1.8M");
  EXPECT_EQ(VolumeText(1350000, 5), "  1.4M");
  EXPECT_EQ(VolumeText(999940000, 5), "999.9M");
  EXPECT_EQ(VolumeText(999960000, 5), "1000.0M");
  for (std::int64_t n = 1000000; n < 100'000'000'000'000; n += n / 7 + 4999) {
    const float megabytes = static_cast<float>(static_cast<double>(static_cast<float>(n)) / 1e6);
    char want[64];
    std::snprintf(want, sizeof want, "%*.1fM", 5, static_cast<double>(megabytes));
    ASSERT_EQ(VolumeText(n, 5), want) << n;
  }
}

TEST(Figures, VolumeTextWidensForLargeVolumes) {
  EXPECT_EQ(VolumeText(1234500000, 5), "1234.5M");
  const std::string huge = VolumeText(std::numeric_limits<std::int64_t>::max(), 5);
  EXPECT_EQ(huge.back(), 'M');
  EXPECT_NE(huge.front(), '-');
}

StatRow Row(std::int64_t sessions, std::int64_t received, std::int64_t sent) {
  StatRow row = EmptyRow("2:2474/400     ");
  row.sessions = sessions;
  row.received = received;
  row.sent = sent;
  return row;
}

TEST(Figures, ShortenRowVolumesKeepsPositionsOneTo67AndAppendsTwoVolumes) {
  const std::string grid =
      "\xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3";
  const std::string printed = ShortenRowVolumes(Row(2, 0, 12345));
  EXPECT_EQ(printed, "2:2474/400     " + grid +
                         "  2"
                         "    0b"
                         "   12k");
  EXPECT_EQ(printed.size(), 79u);
}

TEST(Figures, ShortenRowVolumesWidensOnlyWhereAFigureOverflows) {
  // A four-digit count or a volume of 1,000M pushes what follows to the right.
  EXPECT_EQ(ShortenRowVolumes(Row(1000, 1, 2)).substr(64), "1000    1b    2b");
  EXPECT_EQ(ShortenRowVolumes(Row(999, 1234500000, 999999)).substr(64), "9991234.5M  999k");
}

TEST(Figures, EveryGridMarkOfTheTablesIsPrintedAsBooked) {
  // Each mark the tables write, at a bar position and between bars: the
  // printed row shows the mark the table holds, and the bar or blank where
  // no session began.
  StatRow row = EmptyRow("2:2474/400     ");
  const std::string marks =
      "\xDE\xDB"
      "iIoOxX";
  for (std::size_t i = 0; i < marks.size(); ++i) {
    GridCell(row, 16 + 4 * static_cast<int>(i)) = marks[i];
    GridCell(row, 18 + 4 * static_cast<int>(i)) = marks[i];
  }
  EXPECT_EQ(ShortenRowVolumes(row).substr(0, 64),
            "2:2474/400     "
            "\xDE \xDE \xDB \xDB i i I I o o O O x x X X "
            "\xB3   \xB3   \xB3   \xB3   \xB3");
}

TEST(Figures, UtilisationCountsEveryLineForAWholeDay) {
  struct Case {
    std::int64_t seconds, lines;
    const char* want;
  };
  const Case cases[] = {
      {3600, 1, "4.17%"},
      {86400, 2, "50.00%"},
      {0, 1, "0.00%"},
      {43200, 1, "50.00%"},
      {106661, 1, "123.45%"},
      // 30,000,000 s * 100 does not fit 32 bits; the numerator is 64-bit.
      {30000000, 100, "347.22%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtilisationText(c.seconds, c.lines), c.want) << c.seconds << "/" << c.lines;
  }
}

TEST(Figures, UtilisationNeverWrapsOrDividesByZero) {
  const std::string full = UtilisationText(std::numeric_limits<std::int64_t>::max(), 1);
  EXPECT_NE(full.front(), '-');
  EXPECT_EQ(full.back(), '%');
  EXPECT_EQ(UtilisationText(3600, 0), "0.00%");
}

}  // namespace
}  // namespace zelto
