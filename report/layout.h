// The fixed lines of the report in its text form, German and English: the section
// headings, the rules of the title box, the hour scale, head and foot of the
// half-hour tables, the legend below the in/out table and the rules of the
// binkd and summary boxes. The report writer prints them, and the posting
// finds a section of a report file by its whole heading and closing line: a
// node name is remote text and may hold any piece of them (box characters are
// ordinary bytes of a name), never a whole one. So each is written down here
// once, and the posting includes this header alone of the report's.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "frame/language.h"

namespace zelto {

// Box drawing in code page 437, the character set the posted messages declare.
namespace box {
inline constexpr char kRule = '\xC4';         // ─
inline constexpr char kVertical = '\xB3';     // │
inline constexpr char kTopLeft = '\xDA';      // ┌
inline constexpr char kTopRight = '\xBF';     // ┐
inline constexpr char kBottomLeft = '\xC0';   // └
inline constexpr char kBottomRight = '\xD9';  // ┘
inline constexpr char kTeeDown = '\xC2';      // ┬
inline constexpr char kTeeUp = '\xC1';        // ┴
inline constexpr char kCross = '\xC5';        // ┼
inline constexpr char kTeeLeft = '\xB4';      // ┤
inline constexpr char kTeeRight = '\xC3';     // ├
inline constexpr char kShade = '\xB2';        // ▓
}  // namespace box

// A fixed line put together at compile time from runs of one character; no
// line of the report is longer than 79 characters.
struct FixedLine {
  std::array<char, 80> bytes{};
  std::size_t size = 0;

  constexpr FixedLine& Add(char c, std::size_t count = 1) {
    for (std::size_t i = 0; i < count; ++i) bytes[size++] = c;
    return *this;
  }
  constexpr std::string_view View() const { return {bytes.data(), size}; }
};

// A rule across a box: `left`, the columns of the given widths in "─" joined
// by `join`, then `right`.
template <std::size_t N>
constexpr FixedLine BoxRule(const std::array<std::size_t, N>& widths, char left, char join,
                            char right) {
  FixedLine line;
  line.Add(left);
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) line.Add(join);
    line.Add(box::kRule, widths[i]);
  }
  return line.Add(right);
}

// The title box of 66 columns, indented by 6; its middle line names the
// number of lines.
inline constexpr FixedLine kTitleTopLine =
    FixedLine{}.Add(' ', 6).Add(box::kTopLeft).Add(box::kRule, 66).Add(box::kTopRight);
inline constexpr FixedLine kTitleBottomLine =
    FixedLine{}.Add(' ', 6).Add(box::kBottomLeft).Add(box::kRule, 66).Add(box::kBottomRight);
inline constexpr std::string_view kTitleTop = kTitleTopLine.View();
inline constexpr std::string_view kTitleBottom = kTitleBottomLine.View();

// The three fixed lines of every half-hour table: the hour scale, the head
// whose "┼" stand over the even hours and "┴" over the odd ones, and the foot
// below the grid. The rows stand between head and foot.
inline constexpr std::string_view kHourScale =
    "         Uhr   0   2   4   6   8  10  12  14  16  18  20  22  24";
inline constexpr std::string_view kEnglishHourScale =
    "        Hour   0   2   4   6   8  10  12  14  16  18  20  22  24";
// The head with the labels of the three figures right of the grid.
constexpr FixedLine TableHeadLine(std::string_view labels) {
  FixedLine line;
  line.Add(' ', 9).Add(box::kRule, 6);
  for (int hour = 0; hour < 24; hour += 2) {
    line.Add(box::kCross).Add(box::kRule).Add(box::kTeeUp).Add(box::kRule);
  }
  line.Add(box::kTeeLeft);
  for (const char c : labels) line.Add(c);
  return line;
}
inline constexpr FixedLine kTableHeadLine = TableHeadLine("Ses  Empf  Send");
inline constexpr FixedLine kEnglishTableHeadLine = TableHeadLine("Ses  Recv  Sent");
inline constexpr FixedLine kTableFootLine = [] {
  FixedLine line;
  line.Add(' ', 15).Add(box::kBottomLeft);
  for (int cell = 1; cell <= 12; ++cell) {
    line.Add(box::kRule, 3).Add(cell < 12 ? box::kTeeUp : box::kBottomRight);
  }
  return line;
}();
inline constexpr std::string_view kTableHead = kTableHeadLine.View();
inline constexpr std::string_view kEnglishTableHead = kEnglishTableHeadLine.View();
inline constexpr std::string_view kTableFoot = kTableFootLine.View();

// The legend below the in/out table: what its grid marks stand for. Its last
// line closes the section (the table's own foot does not).
inline constexpr std::string_view kLegend[] = {
    "               i = (in ) Eingehender Ruf",
    "               I = (in ) Mindestens zwei eingehende Rufe",
    "               o = (out) Ausgehender Ruf",
    "               O = (out) Mindestens zwei ausgehende Rufe",
    "               x = (i/o) Ein ausgehender und ein eingehender Ruf",
    "               X = (i/o) Mehr als drei ein- und ausgehende Rufe",
};
inline constexpr std::string_view kEnglishLegend[] = {
    "               i = (in ) Incoming call",
    "               I = (in ) At least two incoming calls",
    "               o = (out) Outgoing call",
    "               O = (out) At least two outgoing calls",
    "               x = (i/o) One outgoing and one incoming call",
    "               X = (i/o) More than three incoming and outgoing calls",
};

// The in/out legend of a period report: its grid shows whether a half hour
// had calls each way over the period, in capitals when they were at least
// one a day on average. Its last line closes the section.
inline constexpr std::string_view kPeriodLegend[] = {
    "               i = (in ) Eingehende Rufe",
    "               o = (out) Ausgehende Rufe",
    "               x = (i/o) Ein- und ausgehende Rufe",
    "               Grossbuchstaben: mindestens ein Ruf je Tag im Mittel",
};
inline constexpr std::string_view kEnglishPeriodLegend[] = {
    "               i = (in ) Incoming calls",
    "               o = (out) Outgoing calls",
    "               x = (i/o) Incoming and outgoing calls",
    "               Capitals: at least one call a day on average",
};

// The density symbols of a period report's grids, from few sessions in a
// half hour over the period to many: light, medium and dark shade, full
// block.
inline constexpr char kDensityMarks[4] = {'\xB0', '\xB1', '\xB2', '\xDB'};

// The binkd box: seven columns (node, incoming, outgoing, unreached, files,
// bytes, CPS) between bars, two head lines, and the rules above, between and
// below. An address wider than the node column widens its row.
inline constexpr std::array<std::size_t, 7> kBinkdWidths = {17, 9, 9, 8, 9, 12, 7};
inline constexpr FixedLine kBinkdTopLine =
    BoxRule(kBinkdWidths, box::kTopLeft, box::kTeeDown, box::kTopRight);
inline constexpr FixedLine kBinkdSeparatorLine =
    BoxRule(kBinkdWidths, box::kTeeRight, box::kCross, box::kTeeLeft);
inline constexpr FixedLine kBinkdFootLine =
    BoxRule(kBinkdWidths, box::kBottomLeft, box::kTeeUp, box::kBottomRight);
inline constexpr std::string_view kBinkdTop = kBinkdTopLine.View();
inline constexpr std::string_view kBinkdSeparator = kBinkdSeparatorLine.View();
inline constexpr std::string_view kBinkdFoot = kBinkdFootLine.View();
inline constexpr std::string_view kBinkdHead[] = {
    "\xB3 Node            \xB3"
    "Eingehend\xB3"
    "Ausgehend\xB3 Nicht  \xB3 Dateien \xB3   Bytes    \xB3 Mittl.\xB3",
    "\xB3                 \xB3  OK Fehl\xB3  OK Fehl\xB3"
    "erreicht\xB3"
    "Empf Send\xB3  Empf  Send\xB3    CPS\xB3",
};
inline constexpr std::string_view kEnglishBinkdHead[] = {
    "\xB3 Node            \xB3"
    "Incoming \xB3"
    "Outgoing \xB3  Not   \xB3  Files  \xB3   Bytes    \xB3"
    "Average\xB3",
    "\xB3                 \xB3  OK Fail\xB3  OK Fail\xB3 reached\xB3"
    "Recv Sent\xB3  Recv  Sent\xB3    CPS\xB3",
};
// The label of the binkd box's total row.
inline constexpr std::string_view kBinkdTotalName = "Gesamt";
inline constexpr std::string_view kEnglishBinkdTotalName = "Total";

// The summary box: three columns (volumes, sessions, time online and
// utilisation) between bars.
inline constexpr std::array<std::size_t, 3> kSummaryWidths = {27, 25, 23};
inline constexpr FixedLine kSummaryTopLine =
    BoxRule(kSummaryWidths, box::kTopLeft, box::kTeeDown, box::kTopRight);
inline constexpr FixedLine kSummaryFootLine =
    BoxRule(kSummaryWidths, box::kBottomLeft, box::kTeeUp, box::kBottomRight);
inline constexpr std::string_view kSummaryTop = kSummaryTopLine.View();
inline constexpr std::string_view kSummaryFoot = kSummaryFootLine.View();

// The comparison box of a period report: the node column as in the binkd
// box, then sessions, bytes received and bytes sent, each now, in the
// period before and the change.
inline constexpr std::array<std::size_t, 4> kComparisonWidths = {17, 19, 19, 19};
inline constexpr FixedLine kComparisonTopLine =
    BoxRule(kComparisonWidths, box::kTopLeft, box::kTeeDown, box::kTopRight);
inline constexpr FixedLine kComparisonSeparatorLine =
    BoxRule(kComparisonWidths, box::kTeeRight, box::kCross, box::kTeeLeft);
inline constexpr FixedLine kComparisonFootLine =
    BoxRule(kComparisonWidths, box::kBottomLeft, box::kTeeUp, box::kBottomRight);
inline constexpr std::string_view kComparisonTop = kComparisonTopLine.View();
inline constexpr std::string_view kComparisonSeparator = kComparisonSeparatorLine.View();
inline constexpr std::string_view kComparisonFoot = kComparisonFootLine.View();
inline constexpr std::string_view kComparisonHead[] = {
    "\xB3 Node            \xB3     Sessions      \xB3     Erhalten      \xB3     Gesendet      "
    "\xB3",
    "\xB3                 \xB3 jetzt vorher Aend.\xB3 jetzt vorher Aend.\xB3 jetzt vorher "
    "Aend.\xB3",
};
inline constexpr std::string_view kEnglishComparisonHead[] = {
    "\xB3 Node            \xB3     Sessions      \xB3     Received      \xB3       Sent        "
    "\xB3",
    "\xB3                 \xB3   now before  chg.\xB3   now before  chg.\xB3   now before  "
    "chg.\xB3",
};

// The link section: the links a node expects, those in trouble first. A head
// line over a rule of one run per column, a row per link (an address wider
// than the node column widens its row), and a closing rule across them all.
// Columns: node 17, state 8, days quiet 5, failed calls and sessions 5, then
// the main reason with binkd's text for it.
inline constexpr std::array<std::size_t, 5> kLinkWidths = {17, 8, 5, 5, 37};
inline constexpr FixedLine kLinkRuleLine = [] {
  FixedLine line;
  line.Add(' ');
  for (std::size_t i = 0; i < kLinkWidths.size(); ++i) {
    line.Add(' ', i == 0 ? 0 : i + 1 == kLinkWidths.size() ? 2 : 1).Add(box::kRule, kLinkWidths[i]);
  }
  return line;
}();
inline constexpr FixedLine kLinkFootLine = FixedLine{}.Add(' ').Add(box::kRule, 77);
inline constexpr std::string_view kLinkRule = kLinkRuleLine.View();
inline constexpr std::string_view kLinkFoot = kLinkFootLine.View();
inline constexpr std::string_view kLinkHead = " Node              Zustand  Ruhig  Fehl  Grund";
inline constexpr std::string_view kEnglishLinkHead =
    " Node              State    Quiet  Fail  Reason";

// The statistics sections of the report; kComparison is a period report's.
enum class ReportSection { kNone, kNode, kLine, kInOut, kSummary, kBinkd, kComparison, kLinks };

// A section's bounds: the option digit that leaves it out of a posted message
// (an ECHOAREA or ANNAME entry's options), its heading line and its closing
// line, each as written (no trailing blanks), German and English. A section
// whose period report form ends with another line names that one too.
struct SectionLines {
  ReportSection section = ReportSection::kNone;
  char option = 0;
  std::string_view heading;
  std::string_view closing;
  std::string_view periodClosing = {};
  std::string_view englishHeading = {};
  std::string_view englishClosing = {};  // where it differs from the German
  std::string_view englishPeriodClosing = {};

  constexpr std::string_view HeadingIn(Language language) const {
    return language == Language::kEnglish ? englishHeading : heading;
  }
  // Whether the line is the section's heading, in either language.
  constexpr bool IsHeading(std::string_view line) const {
    return line == heading || line == englishHeading;
  }
  // Whether the line closes the section, in a day's or a period's report, in
  // either language.
  constexpr bool Closes(std::string_view line) const {
    for (const std::string_view end :
         {closing, periodClosing, englishClosing, englishPeriodClosing}) {
      if (!end.empty() && line == end) return true;
    }
    return false;
  }
};

// In the order of their option digits. The German in/out heading really is
// spelled "Statisktik": the sections are found by this very text.
inline constexpr SectionLines kSectionLines[] = {
    {ReportSection::kNode,
     '1',
     "                                Node-Statistik",
     kTableFoot,
     {},
     "                                Node statistics"},
    {ReportSection::kLine,
     '2',
     "                                 Line-Statistik",
     kTableFoot,
     {},
     "                                Line statistics"},
    {ReportSection::kInOut, '3', "                    Line-Statisktik ein- und ausgehende Rufe",
     kLegend[5], kPeriodLegend[3],
     "                   Line statistics of incoming and outgoing calls", kEnglishLegend[5],
     kEnglishPeriodLegend[3]},
    {ReportSection::kSummary,
     '4',
     "                                 Zusammenfassung",
     kSummaryFoot,
     {},
     "                                     Summary"},
    {ReportSection::kBinkd,
     '5',
     "                                Binkd-Statistik",
     kBinkdFoot,
     {},
     "                                Binkd statistics"},
    {ReportSection::kComparison,
     '6',
     "                          Vergleich mit dem Vorzeitraum",
     kComparisonFoot,
     {},
     "                       Comparison with the previous period"},
    {ReportSection::kLinks,
     '7',
     "                                Link-Ueberwachung",
     kLinkFoot,
     {},
     "                                   Link watch"},
};

// The bounds of a section other than kNone.
constexpr const SectionLines& LinesOf(ReportSection section) {
  for (const SectionLines& lines : kSectionLines) {
    if (lines.section == section) return lines;
  }
  return kSectionLines[0];
}

// The fixed lines of one language, as the report writer prints them.
struct LayoutLines {
  std::string_view hourScale;
  std::string_view tableHead;
  const std::string_view (&legend)[6];
  const std::string_view (&periodLegend)[4];
  const std::string_view (&binkdHead)[2];
  std::string_view binkdTotalName;
  const std::string_view (&comparisonHead)[2];
  std::string_view linkHead;
};

inline constexpr LayoutLines kGermanLayout = {kHourScale,      kTableHead, kLegend,
                                              kPeriodLegend,   kBinkdHead, kBinkdTotalName,
                                              kComparisonHead, kLinkHead};
inline constexpr LayoutLines kEnglishLayout = {
    kEnglishHourScale, kEnglishTableHead,      kEnglishLegend,         kEnglishPeriodLegend,
    kEnglishBinkdHead, kEnglishBinkdTotalName, kEnglishComparisonHead, kEnglishLinkHead};

constexpr const LayoutLines& LayoutOf(Language language) {
  return language == Language::kEnglish ? kEnglishLayout : kGermanLayout;
}

}  // namespace zelto
