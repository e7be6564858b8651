#include "report/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/period_report.h"
#include "report/render_html.h"
#include "report/render_json.h"
#include "report/render_text.h"

namespace zelto {
namespace {

// The rows that the analysis books under a name of its own show that name in
// the report's language, padded as booked; a name from a log stays as it is.
TEST(Texts, ShownNameTranslatesTheBookedNamesOnly) {
  const struct Case {
    std::string booked;
    Language language;
    std::string shown;
  } cases[] = {
      {"Weitere Nodes  ", Language::kEnglish, "Other nodes    "},
      {"Unbekannt      ", Language::kEnglish, "Unknown        "},
      {"Weitere Nodes", Language::kEnglish, "Other nodes"},
      {"Weitere Nodes  ", Language::kGerman, "Weitere Nodes  "},
      {"Unbekannt      ", Language::kGerman, "Unbekannt      "},
      // Names from a log are upper-cased: never one of the booked names.
      {"UNBEKANNT      ", Language::kEnglish, "UNBEKANNT      "},
      {"2:240/2188     ", Language::kEnglish, "2:240/2188     "},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.booked, c.language), c.shown) << c.booked;
}

// The first row whose text begins with `start`, or "".
std::string RowStarting(const std::vector<std::string>& lines, const std::string& start) {
  const auto row = std::find_if(lines.begin(), lines.end(),
                                [&start](const std::string& l) { return l.starts_with(start); });
  return row == lines.end() ? "" : *row;
}

// In an English report the row of the nodes beyond the row limit reads
// "Other nodes" in its grid and in the binkd box, in the same columns as the
// German row; the figures behind it are those booked.
TEST(Texts, OtherNodesRowInTheEnglishDayReport) {
  ReportModel model;
  model.sections = {ReportSection::kNode, ReportSection::kBinkd};
  model.nodes = {{"2:240/2188     ", {}, 1, 10, 20}, {"Weitere Nodes  ", {}, 7, 123456, 789}};
  model.nodes[1].cells[5].sessions = 2;
  BinkdNodeCounts counts;
  counts.inOk = 4;
  model.binkdNodes = {{"Weitere Nodes", counts, 0, {}}};
  const std::vector<std::string> german = ReportTextLines(model);
  model.language = Language::kEnglish;
  const std::vector<std::string> english = ReportTextLines(model);

  const std::string germanRow = RowStarting(german, "Weitere Nodes  ");
  ASSERT_FALSE(germanRow.empty());
  EXPECT_EQ(RowStarting(english, "Weitere Nodes"), "");
  EXPECT_EQ(RowStarting(english, "Other nodes    "), "Other nodes    " + germanRow.substr(15));

  const std::string bar = "\xB3";
  const std::string germanBox = RowStarting(german, bar + " Weitere Nodes   " + bar);
  ASSERT_FALSE(germanBox.empty());
  EXPECT_EQ(RowStarting(english, bar + " Other nodes     " + bar),
            bar + " Other nodes     " + germanBox.substr(bar.size() + 17));
}

// A period report's grid and comparison name the row in the language too, in
// the columns of the German rows.
TEST(Texts, OtherNodesRowInTheEnglishPeriodReport) {
  Settings settings;
  const PeriodHeading heading{PeriodKind::kWeek, {{2026, 3, 23}, {2026, 3, 29}}, {2026, 13}, 167};
  PeriodFigures current, previous;
  current.range = heading.range;
  current.days = {{{2026, 3, 23}, 7, 123456, 789}};
  current.statistics.nodeTable.rows = {{"Weitere Nodes  ", "", 7, 123456, 789, {}}};
  previous.range = {{2026, 3, 16}, {2026, 3, 22}};
  previous.statistics.nodeTable.rows = {{"Weitere Nodes  ", "", 5, 1000, 789, {}}};
  const std::vector<std::string> german =
      PeriodReportLines(settings, heading, current, previous, "closing");
  settings.language = Language::kEnglish;
  const std::vector<std::string> english =
      PeriodReportLines(settings, heading, current, previous, "closing");
  const auto withName = [](const std::vector<std::string>& lines, const std::string& name) {
    return std::count_if(lines.begin(), lines.end(), [&name](const std::string& l) {
      return l.find(name) != std::string::npos;
    });
  };
  EXPECT_EQ(withName(english, "Weitere Nodes"), 0);
  const std::string germanRow = RowStarting(german, "Weitere Nodes  ");
  ASSERT_FALSE(germanRow.empty());
  EXPECT_EQ(RowStarting(english, "Other nodes    "), "Other nodes    " + germanRow.substr(15));
  // The comparison's row.
  const std::string bar = "\xB3";
  const std::string germanComparison = RowStarting(german, bar + " Weitere Nodes   " + bar);
  ASSERT_FALSE(germanComparison.empty());
  EXPECT_EQ(RowStarting(english, bar + " Other nodes     " + bar),
            bar + " Other nodes     " + germanComparison.substr(bar.size() + 17));
}

// The page shows the row's name in its language; the JSON keeps the booked
// name, which its "otherNodes" flag marks.
TEST(Texts, OtherNodesRowInTheEnglishPageAndTheBookedNameInTheJson) {
  Settings settings;
  settings.language = Language::kEnglish;
  ReportModel model;
  model.language = Language::kEnglish;
  model.sections = {ReportSection::kNode};
  model.nodes = {{"Unbekannt      ", {}, 1, 5, 0}, {"Weitere Nodes  ", {}, 7, 123456, 789}};
  StatTable nodes, lines;
  nodes.rows = {{"Unbekannt      ", "", 1, 5, 0, {}}, {"Weitere Nodes  ", "", 7, 123456, 789, {}}};
  OutputSpan span;
  span.key = "2026-03-23";
  const OutputView view{model, nodes, lines, span, settings, "", "", nullptr};
  const std::string page = RenderHtml(view);
  EXPECT_NE(page.find("<th scope=\"row\">Other nodes</th>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Unknown</th>"), std::string::npos);
  EXPECT_EQ(page.find("Weitere Nodes"), std::string::npos);
  EXPECT_EQ(page.find("Unbekannt"), std::string::npos);
  const std::string json = RenderJson(view);
  EXPECT_NE(json.find("\"Weitere Nodes\""), std::string::npos);
  EXPECT_NE(json.find("\"Unbekannt\""), std::string::npos);
}

}  // namespace
}  // namespace zelto
