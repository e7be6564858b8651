#include "report/render_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/model.h"
#include "report/period_model.h"

namespace zelto {
namespace {

// Every occurrence of `what` in `text`.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The cells of the SVG: each <rect> element's opening tag, in order.
std::vector<std::string> Rects(const std::string& svg) {
  std::vector<std::string> rects;
  for (std::size_t at = svg.find("<rect "); at != std::string::npos;
       at = svg.find("<rect ", at + 1)) {
    rects.push_back(svg.substr(at, svg.find('>', at) - at + 1));
  }
  return rects;
}

TEST(RenderHtml, OutsideTextIsConvertedAndEscaped) {
  struct Case {
    std::string cp437, want;
  };
  const Case cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a&b\"c'd", "a&amp;b&quot;c&#39;d"},
      // 0x81 is u with diaeresis, 0xFF the no-break space.
      {"M\x81ller\xFF", "M\xC3\xBCller\xC2\xA0"},
      // A control byte is no page text (and no XML at all).
      {"A\x01\x1B[2J\x7F", "A??[2J?"},
      {"&amp;", "&amp;amp;"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlText(c.cp437), c.want) << c.cp437;
}

// A node that called in at 0:05 once, twice in the half hour around 9:00
// and was called once then, and was called five times from 23:20 on. The
// first cell covers 0:00-0:15, the last 23:15-24:00; the x axis counts
// quarter hours.
TEST(RenderHtml, HeatStripShadesEachCellByItsCallsInAndOut) {
  StatRow row;
  row.cells = {{0, 1, 0}, {18, 2, 1}, {47, 0, 5}};
  const DayCalls calls = CallsOf(row);
  EXPECT_EQ(calls[0], (CellCalls{1, 0}));
  EXPECT_EQ(calls[18], (CellCalls{2, 1}));
  EXPECT_EQ(calls[47], (CellCalls{0, 5}));
  EXPECT_EQ(calls[1], CellCalls{});

  const std::string svg = HeatStripSvg("2:2448/400     ", calls, {1, 2, 3, 4}, Language::kGerman);
  EXPECT_EQ(Rects(svg), (std::vector<std::string>{
                            "<rect class=\"empty\" x=\"0\" y=\"0\" width=\"96\" height=\"4.5\"/>",
                            "<rect class=\"empty\" x=\"0\" y=\"5.5\" width=\"96\" height=\"4.5\"/>",
                            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"4.5\" fill=\"#c6dbef\">",
                            "<rect x=\"35\" y=\"0\" width=\"2\" height=\"4.5\" fill=\"#6baed6\">",
                            "<rect x=\"35\" y=\"5.5\" width=\"2\" height=\"4.5\" fill=\"#fdd0a2\">",
                            "<rect x=\"93\" y=\"5.5\" width=\"3\" height=\"4.5\" fill=\"#7f2704\">",
                        }));
  EXPECT_NE(svg.find("<title>2:2448/400: Sessions je Halbstunde</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc>Eingehend: 00:00\xE2\x80\x93"
                     "00:15 1, 08:45\xE2\x80\x93"
                     "09:15 2; Ausgehend: 08:45\xE2\x80\x93"
                     "09:15 1, 23:15\xE2\x80\x93"
                     "24:00 5</desc>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>23:15\xE2\x80\x93"
                     "24:00 Ausgehend: 5</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("role=\"img\" aria-label=\"2:2448/400: Sessions je Halbstunde, eingehend "
                     "oben, ausgehend unten\">"),
            std::string::npos);

  // A period's steps: 3 calls reach the second of 1, 4, 8, 15.
  const std::string month = HeatStripSvg("A", CallsOf({"A", "", 3, 0, 0, {{5, 3, 0}}}),
                                         {1, 4, 8, 15}, Language::kEnglish);
  EXPECT_EQ(Rects(month).at(2),
            "<rect x=\"9\" y=\"0\" width=\"2\" height=\"4.5\" fill=\"#c6dbef\">");
  EXPECT_NE(month.find("<desc>Incoming: 02:15\xE2\x80\x93"
                       "02:45 3; Outgoing: none</desc>"),
            std::string::npos);
}

struct DayPage {
  Settings settings;
  ReportModel model;
  StatTable nodes, lines;
};

// A day of two nodes, one of which calls itself "<script>", the other a
// name with code page 437 bytes, and a sysop who writes markup.
void MakeDay(DayPage& day) {
  day.settings.SYSOP = "Sysop <b>&</b>";
  day.settings.ORIGIN =
      "Node \x81"
      "ber alles";
  day.model.periodLine = "    Von 0:00 bis 24:00, Montag 23 Maerz 2026";
  day.model.closingLine = "    erstellt";
  day.model.sections = {ReportSection::kNode, ReportSection::kSummary};
  day.model.nodes = {{"<script>       ", {}, 2, 1234567, 20}, {"M\x81ller\xFF", {}, 1, 5, 0}};
  day.nodes.rows = {{"<script>       ", "", 2, 1234567, 20, {{18, 1, 1}}},
                    {"M\x81ller\xFF", "", 1, 5, 0, {{20, 0, 1}}}};
  day.model.summary = {3, 1234572, 20, 3725, {1, 2, 5}, 4.31};
}

TEST(RenderHtml, DayPageShowsOutsideTextAsTextOnly) {
  DayPage day;
  MakeDay(day);
  OutputSpan span;
  span.key = "2026-03-23";
  const OutputView view{day.model,    day.nodes,     day.lines, span,
                        day.settings, "2:2448/9999", "",        nullptr};
  const std::string page = RenderHtml(view);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"de\">", 0), 0u);
  EXPECT_EQ(Count(page, "<script"), 0u);
  EXPECT_EQ(Count(page, "<b>"), 0u);
  EXPECT_NE(page.find("<th scope=\"row\">&lt;script&gt;</th><td class=\"n\">2</td>"
                      "<td class=\"n\">1.234.567</td><td class=\"n\">20</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">M\xC3\xBCller\xC2\xA0</th>"), std::string::npos);
  EXPECT_NE(page.find("<p>Sysop: Sysop &lt;b&gt;&amp;&lt;/b&gt;</p>"), std::string::npos);
  EXPECT_NE(page.find("<p>Origin: Node \xC3\xBC"
                      "ber alles</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<p>Von 0:00 bis 24:00, Montag 23 Maerz 2026</p>"), std::string::npos);
  // A strip and a volume chart per node; none for the summary.
  EXPECT_EQ(Count(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"strip\""), 2u + 1u);
  EXPECT_EQ(Count(page, "class=\"bars\""), 2u);
  // The larger volume fills its bar, the other one in proportion; a sent
  // volume of 0 has none.
  EXPECT_NE(page.find("width=\"100.00\" height=\"4.5\" fill=\"#2171b5\""), std::string::npos);
  EXPECT_NE(page.find("<rect x=\"0\" y=\"5.5\" width=\"0\""), std::string::npos);
  // The half-hour figures: a row per half hour with calls.
  EXPECT_NE(page.find("<tr><th scope=\"row\">M\xC3\xBCller\xC2\xA0</th><td>09:45\xE2\x80\x93"
                      "10:15</td><td class=\"n\">0</td><td class=\"n\">1</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Zeit online</th><td class=\"n\">01:02:05</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Auslastung</th><td class=\"n\">4.31%</td>"),
            std::string::npos);

  // In English: its words, and its digit groups.
  day.settings.language = Language::kEnglish;
  const std::string english = RenderHtml(view);
  EXPECT_EQ(english.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(english.find("<td class=\"n\">1,234,567</td>"), std::string::npos);
  EXPECT_NE(english.find("<th scope=\"row\">Time online</th>"), std::string::npos);
  EXPECT_NE(english.find("<title>&lt;script&gt;: Sessions per half hour</title>"),
            std::string::npos);
}

// A week of which the history holds Monday, Wednesday and Saturday: a bar
// for each of those days, in the slot of its weekday.
TEST(RenderHtml, PeriodPageHasOneBarPerRecordedDay) {
  DayPage day;
  MakeDay(day);
  PeriodModel period;
  period.range = {{2026, 3, 23}, {2026, 3, 29}};
  period.missing = {{2026, 3, 24}, {2026, 3, 26}, {2026, 3, 27}, {2026, 3, 29}};
  period.densityThresholds = {1, 2, 4, 7};
  period.recordedDays = {
      {{2026, 3, 23}, 4, 100, 0}, {{2026, 3, 25}, 2, 50, 10}, {{2026, 3, 28}, 1, 0, 1}};
  OutputSpan span;
  span.kind = SpanKind::kWeek;
  span.key = "2026-W13";
  span.days = period.range;
  const OutputView view{day.model,    day.nodes,     day.lines, span,
                        day.settings, "2:2448/9999", "",        &period};
  const std::string page = RenderHtml(view);
  EXPECT_NE(page.find("<p>Woche 2026-W13: 23 Maerz 2026 \xE2\x80\x93 29 Maerz 2026</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<p>Nicht erfasst: 24.03.26, 26.03.26, 27.03.26, 29.03.26</p>"),
            std::string::npos);
  // Sessions: 4 fills the 48 units, 2 half of it, 1 a quarter.
  EXPECT_NE(page.find("<rect x=\"1\" y=\"2.00\" width=\"8\" height=\"48.00\" fill=\"#555555\">"
                      "<title>23.03.26 Sessions: 4</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<rect x=\"21\" y=\"26.00\" width=\"8\" height=\"24.00\""),
            std::string::npos);
  EXPECT_NE(page.find("<rect x=\"51\" y=\"38.00\" width=\"8\" height=\"12.00\""),
            std::string::npos);
  // Bytes: received and sent side by side, on the scale of 100.
  EXPECT_NE(page.find("<rect x=\"25\" y=\"45.20\" width=\"4\" height=\"4.80\" fill=\"#d94801\">"
                      "<title>25.03.26 Gesendet: 10</title>"),
            std::string::npos);
  EXPECT_NE(page.find("viewBox=\"0 0 70 60\""), std::string::npos);
  EXPECT_NE(page.find("<desc>23.03.26 Empfangen 100, Gesendet 0; 25.03.26 Empfangen 50, "
                      "Gesendet 10; 28.03.26 Empfangen 0, Gesendet 1</desc>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th scope=\"row\">25.03.26</th><td class=\"n\">2</td>"
                      "<td class=\"n\">50</td><td class=\"n\">10</td></tr>"),
            std::string::npos);
}

}  // namespace
}  // namespace zelto
