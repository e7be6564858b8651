#include "delivery/body_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace zelto {
namespace {

const std::string kReportFixture = std::string(ZELTO_FIXTURES) + "/delivery/report.out";

std::string Copy(const std::string& report, const std::string& options) {
  return ReportBody(report, options);
}

// The report's lines 1-based, split at its CR LF line ends.
std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(report.substr(start, end - start));
  }
  lines.push_back(report.substr(start));
  return lines;
}

// The message body holding the report lines in the given 1-based ranges.
std::string Body(const std::vector<std::string>& lines,
                 const std::vector<std::pair<int, int>>& ranges) {
  std::string body;
  for (const auto& [first, last] : ranges) {
    for (int i = first; i <= last; ++i) body += lines[static_cast<std::size_t>(i - 1)] + "\r";
  }
  return body;
}

// The fixture report has 49 lines: title and period line 1-6, node section
// 7-13 (heading to foot), line section 16-21, in/out section 24-36 (heading
// to the last legend line; its table foot is line 29), summary 39-44, the
// closing date line 47 and the tearline 49.
TEST(BodyFilter, OptionDigitsDropTheirSectionsFromHeadingToClosingLine) {
  const std::string report = test::ReadFile(kReportFixture);
  const std::vector<std::string> lines = Lines(report);
  ASSERT_EQ(lines.size(), 49u);
  ASSERT_EQ(lines[48], "--- Zelto/2 V0.03i");
  struct Case {
    const char* options;
    std::vector<std::pair<int, int>> kept;
  };
  const Case cases[] = {
      {"", {{1, 49}}},
      {"-", {{1, 49}}},
      {"-x5-0 ", {{1, 49}}},
      {"-1", {{1, 6}, {14, 49}}},
      {"-2", {{1, 15}, {22, 49}}},
      {"-3", {{1, 23}, {37, 49}}},  // the in/out table's own foot does not end it
      {"-4", {{1, 38}, {45, 49}}},
      {"-14", {{1, 6}, {14, 38}, {45, 49}}},
      {"-41", {{1, 6}, {14, 38}, {45, 49}}},
      {"-1 1", {{1, 6}, {14, 49}}},
      {"-4321", {{1, 6}, {14, 15}, {22, 23}, {37, 38}, {45, 49}}},
  };
  // The English report has its sections on the same lines.
  const std::string english =
      test::ReadFile(std::string(ZELTO_FIXTURES) + "/delivery/report_en.out");
  const std::vector<std::string> englishLines = Lines(english);
  ASSERT_EQ(englishLines.size(), 49u);
  for (const Case& c : cases) {
    EXPECT_EQ(Copy(report, c.options), Body(lines, c.kept)) << "options '" << c.options << "'";
    EXPECT_EQ(Copy(english, c.options), Body(englishLines, c.kept)) << "English, '" << c.options;
  }
}

// Node names are remote text and may hold the box characters of a table foot
// or a heading: only the whole fixed line ends or starts a section, so no row
// of a dropped table reaches the message.
TEST(BodyFilter, NodeNamesThatHoldPiecesOfFixedLinesEndNoSection) {
  std::vector<std::string> lines = Lines(test::ReadFile(kReportFixture));
  const std::string grid = lines[10].substr(15);  // of the first node row
  const std::vector<std::string> forged = {
      std::string("\xC0\xC4\xC4\xC4 hi") + std::string(7, ' ') + grid,
      std::string("\xC5 LEAKED") + std::string(7, ' ') + grid,
      "X = (i/o) Mehr " + grid,
      "Node-Statistik " + grid,
  };
  lines.insert(lines.begin() + 11, forged.begin(), forged.end());
  std::string report;
  for (std::size_t i = 0; i < lines.size(); ++i) report += (i ? "\r\n" : "") + lines[i];
  // Lines 1-6 and, behind the node section (now 7-17), everything else.
  EXPECT_EQ(Copy(report, "-1"), Body(lines, {{1, 6}, {18, 53}}));
  EXPECT_EQ(Copy(report, "-3"), Body(lines, {{1, 27}, {41, 53}}));
}

TEST(BodyFilter, ASectionThatIsNotThereDropsNothing) {
  // A report without line tables: option 2 and 3 find no heading.
  const std::string node = std::string(32, ' ') + "Node-Statistik";
  const std::string summary = std::string(33, ' ') + "Zusammenfassung";
  const std::string report = node + "\r\nrow\r\n\r\n" + summary + "\r\n--- Zelto/2 V0.03i";
  EXPECT_EQ(Copy(report, "-23"), node + "\rrow\r\r" + summary + "\r--- Zelto/2 V0.03i\r");
}

TEST(BodyFilter, ADroppedSectionWithoutClosingLineDropsTheRest) {
  const std::string report = "head\r\n" + std::string(20, ' ') +
                             "Line-Statisktik ein- und ausgehende Rufe\r\n" + std::string(15, ' ') +
                             "\xC0\xC4\xC4\xC4\r\n" + std::string(33, ' ') +
                             "Zusammenfassung\r\n--- Zelto/2 V0.03i";
  EXPECT_EQ(Copy(report, "-3"), "head\r");
}

TEST(BodyFilter, LinesAreTrimmedCutAtNulAndCopiedInPiecesOf1023) {
  const std::string longLine = std::string(1023, 'a') + std::string(5, 'b');
  const std::string report =
      std::string("one  \t\r\n\xB3\x84\x81\r\ntwo\0hidden\r\n", 25) + longLine + "\r\nend";
  EXPECT_EQ(Copy(report, ""),
            "one\r\xB3\x84\x81\rtwo\r" + std::string(1023, 'a') + "\rbbbbb\rend\r");
  // A piece of exactly 1023 bytes ends before its line end, which then makes
  // an empty line of its own, as a 1024-byte line buffer reads it.
  EXPECT_EQ(Copy(std::string(1022, 'c') + "\r\nx", ""), std::string(1022, 'c') + "\r\rx\r");
}

}  // namespace
}  // namespace zelto
