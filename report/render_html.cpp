/*
 * Turns one report view into a single HTML page with inline style and SVG charts. RenderHtml fills
 * a Page with the view, the words of its language and the density steps, then writes the head, the
 * days of a period if there is one, the model's sections in order, and the foot. The builders
 * append to the page's one string, so they must be called in page order; a section closes what
 * OpenSection opened, and the foot closes what the head left open. HtmlText turns code page 437
 * text into escaped UTF-8, and its result must not go through it again.
 */
#include "report/render_html.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <string_view>
#include <vector>

#include "frame/console.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/figures.h"
#include "report/layout.h"
#include "report/period_report.h"
#include "report/texts.h"

namespace zelto {

namespace {

// The page's words: the report's labels (report/texts.h) and the page's own.
struct Words {
  const char* code;  // the page's lang attribute
  char thousands;    // the digit group separator of byte counts
  // These are views into texts held elsewhere, so a Words stays valid only as long as those do.
  // Words that the builders write as they stand are not escaped later, so they have to be plain
  // ASCII without markup characters.
  std::string_view title, node, line, sessions, received, sent, incoming, outgoing, direction, ok,
      failed, unreached, files, bytes, recv, send, averageCps, total, timeOnline, utilisation, now,
      before, change, newFigure, activity, inAbove, volume, halfHour, halfHourFigures, none,
      noSessions, perDay, bytesPerDay, day, notRecorded, partlyRecorded, sysop, origin, week, month,
      period, days;
};

// The words only the page has, per language.
struct PageWords {
  const char* code;
  char thousands;
  std::string_view title, direction, inAbove, recv, send, halfHour, halfHourFigures, none,
      noSessions, perDay, bytesPerDay, day, sysop, origin, days;
};

constexpr PageWords kGermanPage = {
    .code = "de",
    .thousands = '.',
    .title = "MailerSessions",
    .direction = "Richtung",
    .inAbove = "eingehend oben, ausgehend unten",
    .recv = "Empf",
    .send = "Send",
    .halfHour = "Halbstunde",
    .halfHourFigures = "Sessions je Halbstunde als Zahlen",
    .none = "keine",
    .noSessions = "Keine Sessions",
    .perDay = "Sessions je Tag",
    .bytesPerDay = "Bytes je Tag",
    .day = "Tag",
    .sysop = "Sysop",
    .origin = "Origin",
    .days = "Tage",
};

constexpr PageWords kEnglishPage = {
    .code = "en",
    .thousands = ',',
    .title = "MailerSessions",
    .direction = "Direction",
    .inAbove = "incoming above, outgoing below",
    .recv = "Recv",
    .send = "Sent",
    .halfHour = "Half hour",
    .halfHourFigures = "Sessions per half hour as figures",
    .none = "none",
    .noSessions = "No sessions",
    .perDay = "Sessions per day",
    .bytesPerDay = "Bytes per day",
    .day = "Day",
    .sysop = "Sysop",
    .origin = "Origin",
    .days = "Days",
};

Words WordsOf(Language language) {
  const ReportTexts& t = TextsOf(language);
  const PageWords& p = language == Language::kEnglish ? kEnglishPage : kGermanPage;
  // Designated initialisers must follow the order in which Words declares its members, and a
  // member left out would silently become an empty view. The page's activity and volume words are
  // the report's perHalfHour and bytes.
  return {.code = p.code,
          .thousands = p.thousands,
          .title = p.title,
          .node = t.node,
          .line = t.line,
          .sessions = t.sessions,
          .received = t.received,
          .sent = t.sent,
          .incoming = t.incoming,
          .outgoing = t.outgoing,
          .direction = p.direction,
          .ok = t.ok,
          .failed = t.failed,
          .unreached = t.unreached,
          .files = t.files,
          .bytes = t.bytes,
          .recv = p.recv,
          .send = p.send,
          .averageCps = t.averageCps,
          .total = t.total,
          .timeOnline = t.timeOnline,
          .utilisation = t.utilisation,
          .now = t.now,
          .before = t.before,
          .change = t.change,
          .newFigure = t.newFigure,
          .activity = t.perHalfHour,
          .inAbove = p.inAbove,
          .volume = t.bytes,
          .halfHour = p.halfHour,
          .halfHourFigures = p.halfHourFigures,
          .none = p.none,
          .noSessions = p.noSessions,
          .perDay = p.perDay,
          .bytesPerDay = p.bytesPerDay,
          .day = p.day,
          .notRecorded = t.notRecorded,
          .partlyRecorded = t.partlyRecorded,
          .sysop = p.sysop,
          .origin = p.origin,
          .week = t.week,
          .month = t.month,
          .period = t.period,
          .days = p.days};
}

// Shades of the four density steps: blue for calls in, orange for calls out.
constexpr const char* kInShades[4] = {"#c6dbef", "#6baed6", "#2171b5", "#08306b"};
// Both shade tables run from light to dark and are indexed by the density step minus one, so each
// needs one entry for every step that StepOf can return above 0.
constexpr const char* kOutShades[4] = {"#fdd0a2", "#fd8d3c", "#d94801", "#7f2704"};
constexpr const char* kReceivedShade = "#2171b5";
constexpr const char* kSentShade = "#d94801";
constexpr const char* kSessionShade = "#555555";

// The state that the builders share. view is a reference, so the caller's OutputView has to
// outlive the page. The member order matters, as RenderHtml fills the struct by position.
struct Page {
  std::string html;
  const OutputView& view;
  Words words;
  std::array<std::int64_t, 4> steps;  // the density steps of the heat strips
};

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again, and the bytes of multi-byte UTF-8 characters go through unchanged. Quotes are replaced
// too, which lets the result stand inside an attribute such as aria-label.
std::string Escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A padded name as page text in the page's language, without the blanks of
// its column.
std::string NameText(std::string_view name, Language language) {
  return HtmlText(UnpaddedName(ShownName(name, language)));
}

// Digits in groups of three, as the page's language writes a byte count.
std::string Grouped(std::int64_t n, char separator) {
  // Groups are counted from the right: a separator goes before a digit when the number of digits
  // left is a multiple of three, except before the first digit. With a dot, -1234567 becomes
  // -1.234.567. The sign is handled as text, so the lowest 64-bit value needs no negation.
  const std::string digits = Format("%" PRId64, n);
  const std::size_t sign = n < 0 ? 1 : 0;
  std::string out = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string Number(const Page& page, std::int64_t n) { return Grouped(n, page.words.thousands); }

// The wall-clock minutes of a half-hour cell: the first takes the day's first
// quarter hour, the last its last three quarters, each other the half hour
// around its full or half hour.
int CellStart(std::size_t cell) { return cell == 0 ? 0 : static_cast<int>(cell) * 30 - 15; }
// Each end equals the next cell's start, so the cells cover the day without a gap: cell 19 runs
// from minute 555 to 585, 09:15 to 09:45, and cell 20 starts at 585. The last cell would stop a
// quarter hour short and is stretched to midnight.
int CellEnd(std::size_t cell) {
  return cell + 1 == kHalfHours ? 24 * 60 : static_cast<int>(cell) * 30 + 15;
}

// 1440 minutes come out as 24:00, the end of the day, and not as 00:00.
std::string ClockText(int minutes) { return Format("%02d:%02d", minutes / 60, minutes % 60); }

// "09:15-09:45": the cell's stretch of the day.
std::string CellSpan(std::size_t cell) {
  // The dash is an en dash given as its UTF-8 bytes, so this text must not be passed to HtmlText,
  // which takes its input for code page 437.
  return ClockText(CellStart(cell)) + "\xE2\x80\x93" + ClockText(CellEnd(cell));
}

// The density step (1-4) a count reaches, 0 for none.
int StepOf(std::int64_t count, const std::array<std::int64_t, 4>& steps) {
  // Counts the thresholds reached, which relies on steps being in ascending order. With steps 1,
  // 2, 4, 7 a count of 5 passes three of them and gives 3.
  int step = 0;
  while (step < 4 && count >= steps[static_cast<std::size_t>(step)]) ++step;
  return step;
}

// Leaves the opening tag without its closing bracket, so that callers can add further attributes;
// they must write the bracket themselves.
std::string Svg(std::string_view cssClass, std::string_view viewBox) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + std::string(cssClass) +
         "\" viewBox=\"" + std::string(viewBox) + "\"";
}

// "09:15-09:45 2, 10:45-11:15 1", or the word for none.
std::string CallsText(const DayCalls& calls, bool incoming, const Words& words) {
  std::string text;
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
    const std::int64_t count = incoming ? calls[cell].in : calls[cell].out;
    if (count <= 0) continue;
    if (!text.empty()) text += ", ";
    text += CellSpan(cell) + Format(" %" PRId64, count);
  }
  return text.empty() ? std::string(words.none) : text;
}

// One strip's cells, at y, each shaded by its step and titled by its figure.
void AddStripCells(std::string& svg, const DayCalls& calls, bool incoming,
                   const std::array<std::int64_t, 4>& steps, const Words& words) {
  const char* const* shades = incoming ? kInShades : kOutShades;
  // On the quarter-hour axis cell 19 starts at minute 555, so x is 37, and it is 2 wide. Cell 0 is
  // 1 wide and the last cell 3, which fills the 96 units of the strip.
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
    const std::int64_t count = incoming ? calls[cell].in : calls[cell].out;
    const int step = StepOf(count, steps);
    // Step 0 has no shade, and shades[step - 1] would read before the table. The empty bar that
    // HeatStripSvg draws first stays visible there.
    if (step == 0) continue;
    // The x axis counts quarter hours.
    svg += Format("<rect x=\"%d\" y=\"%s\" width=\"%d\" height=\"4.5\" fill=\"%s\"><title>",
                  CellStart(cell) / 15, incoming ? "0" : "5.5",
                  (CellEnd(cell) - CellStart(cell)) / 15, shades[step - 1]);
    svg += CellSpan(cell) + " " + std::string(incoming ? words.incoming : words.outgoing) +
           Format(": %" PRId64 "</title></rect>", count);
  }
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  // A control byte has no place in page text (and none in XML at all).
  std::string clean(cp437);
  for (char& c : clean) {
    // The cast matters: where char is signed, bytes from 128 up are negative and would be taken
    // for control bytes, so umlauts and box characters would turn into question marks. Line breaks
    // and tabs are replaced as well.
    if (static_cast<unsigned char>(c) < 32 || c == '\x7F') c = '?';
  }
  return Escaped(Cp437ToUtf8(clean));
}

// Turns a row's list of cells into a full day indexed by half hour. Cells the row does not mention
// stay at zero, an index outside the day is dropped, and if a cell is listed twice the later entry
// replaces the earlier one.
DayCalls CallsOf(const StatRow& row) {
  DayCalls calls{};
  for (const CellCount& cell : row.cells) {
    if (cell.cell < kHalfHours) calls[cell.cell] = {cell.in, cell.out};
  }
  return calls;
}

std::string HeatStripSvg(std::string_view name, const DayCalls& calls,
                         const std::array<std::int64_t, 4>& steps, Language language) {
  const Words words = WordsOf(language);
  const std::string label = NameText(name, language) + ": " + std::string(words.activity);
  std::string svg = Svg("strip", "0 0 96 10") + " role=\"img\" aria-label=\"" + label + ", " +
                    std::string(words.inAbove) + "\"><title>" + label + "</title><desc>" +
                    std::string(words.incoming) + ": " + CallsText(calls, true, words) + "; " +
                    std::string(words.outgoing) + ": " + CallsText(calls, false, words) + "</desc>";
  // SVG paints in document order: the empty bars come first, the shaded cells over them and the
  // hour lines last, so that a line stays visible across a filled cell. In a width of 96 units, 24
  // units are six hours.
  svg +=
      "<rect class=\"empty\" x=\"0\" y=\"0\" width=\"96\" height=\"4.5\"/>"
      "<rect class=\"empty\" x=\"0\" y=\"5.5\" width=\"96\" height=\"4.5\"/>";
  AddStripCells(svg, calls, true, steps, words);
  AddStripCells(svg, calls, false, steps, words);
  // Lines at 6, 12 and 18 o'clock, for the eye.
  svg += "<path class=\"hours\" d=\"M24 0V10M48 0V10M72 0V10\"/></svg>";
  return svg;
}

namespace {

// The page's look: one column that a phone shows whole, tables that scroll
// sideways inside their box, charts that scale to the width; in print no
// shaded backgrounds and nothing cut off at the page's edge.
constexpr std::string_view kStyle =
    "body{font:15px/1.4 \"DejaVu Sans\",Verdana,sans-serif;color:#111;background:#fff;"
    "margin:0 auto;padding:.5rem;max-width:72rem}"
    "h1{font-size:1.35rem;margin:.3rem 0}"
    "h2{font-size:1.1rem;margin:1.4rem 0 .4rem;border-bottom:1px solid #999}"
    "p{margin:.2rem 0}"
    ".box{overflow-x:auto;max-width:100%}"
    "table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:.3rem 0}"
    "th,td{border:1px solid #ccc;padding:.15rem .4rem;text-align:left;white-space:nowrap;"
    "vertical-align:middle}"
    ".n{text-align:right}"
    "thead th{background:#eee}"
    "tfoot th,tfoot td{font-weight:bold;border-top:2px solid #888}"
    "tr.warning th,tr.warning td{background:#fff3c4}"
    "tr.critical th,tr.critical td{background:#f9d0c8;font-weight:bold}"
    "td.g,th.g{padding:.1rem .2rem;text-align:center;min-width:1.2rem}"
    "svg{display:block}"
    "svg.strip{width:18rem;height:auto}"
    "svg.bars{width:9rem;height:auto}"
    "svg.chart{width:100%;max-width:60rem;height:auto}"
    "svg.swatch{display:inline-block;width:.9rem;height:.9rem;vertical-align:middle}"
    "svg .empty{fill:#eee}"
    "svg .hours{stroke:#fff;stroke-width:.4}"
    "svg text{font:5px \"DejaVu Sans\",sans-serif;fill:#333}"
    ".legend{list-style:none;padding:0;margin:.3rem 0}"
    ".legend li{display:inline-block;margin-right:1rem}"
    "figure{margin:.5rem 0}figcaption{font-weight:bold;margin:.2rem 0}"
    "footer{margin-top:1.5rem;color:#444;font-size:.9em}"
    "@media print{body{max-width:none;padding:0;font-size:9pt}"
    "thead th{background:none}"
    ".box{overflow:visible}"
    "svg.strip{width:12rem}svg.bars{width:5rem}svg.chart{max-width:100%}"
    "td.g,th.g{padding:0 .05rem;min-width:.45rem;font-size:7pt}"
    "svg .empty{fill:none;stroke:#999;stroke-width:.2}"
    "svg .hours{stroke:#999;stroke-width:.2}"
    "svg,tr,figure{break-inside:avoid;page-break-inside:avoid}"
    "h2{break-after:avoid;page-break-after:avoid}}";

void Add(Page& page, std::string_view text) { page.html.append(text); }

// A section's title in the page's language.
std::string Title(const Page& page, ReportSection section) {
  return std::string(SectionTitle(section, page.view.settings.language));
}

// "23.03.26", "2026-03-23": a day as the report's language writes it.
std::string DayText(const Page& page, LocalDate date) {
  return ShortDate(date, page.view.settings.language);
}

// Leaves the section open; the caller has to write the closing tag. The title is escaped here but
// the id is not, so the id must be a plain word, as in the calls below.
void OpenSection(Page& page, std::string_view id, std::string_view title) {
  Add(page, "<section id=\"" + std::string(id) + "\"><h2>" + HtmlText(title) + "</h2>\n");
}

std::string Th(std::string_view text, std::string_view cssClass = {}) {
  return (cssClass.empty() ? "<th scope=\"col\">"
                           : "<th scope=\"col\" class=\"" + std::string(cssClass) + "\">") +
         std::string(text) + "</th>";
}

std::string Td(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }

// The hour scale above a column of heat strips.
std::string HourScaleSvg() {
  // Has the same width of 96 units and the same CSS class as the heat strips, so the numbers stand
  // over their hour lines: 6 o'clock is x = 24. The outer labels are anchored inwards to stay
  // inside the box. The scale is hidden from screen readers, which get the times from the strips'
  // own text.
  return Svg("strip", "0 0 96 7") +
         " aria-hidden=\"true\"><text x=\"0\" y=\"6\">0</text>"
         "<text x=\"24\" y=\"6\" text-anchor=\"middle\">6</text>"
         "<text x=\"48\" y=\"6\" text-anchor=\"middle\">12</text>"
         "<text x=\"72\" y=\"6\" text-anchor=\"middle\">18</text>"
         "<text x=\"96\" y=\"6\" text-anchor=\"end\">24</text></svg>";
}

// A bar's length out of 100 for a share of the longest; a bar for anything
// at all stays visible.
std::string BarLength(std::int64_t value, std::int64_t longest) {
  if (value <= 0 || longest <= 0) return "0";
  // 250 of 1000 gives 25.00; 1 of 1000 would be 0.10 and is raised to 0.50. The test above has
  // already kept a longest of 0 out of the division.
  return Format("%.2f",
                std::max(0.5, 100.0 * static_cast<double>(value) / static_cast<double>(longest)));
}

// A node's volumes as two bars, received above and sent below, on the
// scale of the table's largest volume.
std::string VolumeBarsSvg(const Page& page, const GridRow& row, std::int64_t longest) {
  const Words& w = page.words;
  const std::string label = NameText(row.name, page.view.settings.language) + ": " +
                            std::string(w.received) + " " + Number(page, row.received) + " " +
                            std::string(w.volume) + ", " + std::string(w.sent) + " " +
                            Number(page, row.sent) + " " + std::string(w.volume);
  return Svg("bars", "0 0 100 10") + " role=\"img\" aria-label=\"" + label + "\"><title>" + label +
         "</title><rect x=\"0\" y=\"0\" width=\"" + BarLength(row.received, longest) +
         "\" height=\"4.5\" fill=\"" + kReceivedShade + "\"/><rect x=\"0\" y=\"5.5\" width=\"" +
         BarLength(row.sent, longest) + "\" height=\"4.5\" fill=\"" + kSentShade + "\"/></svg>";
}

// Rows and counts are matched by position, not by name, so both lists must be in the same order. A
// position past the end gives an empty day and no read out of bounds.
DayCalls CallsAt(const StatTable& counts, std::size_t i) {
  return i < counts.rows.size() ? CallsOf(counts.rows[i]) : DayCalls{};
}

// A node or line table: name, sessions, volumes, the heat strip and, for the
// nodes, their volumes as bars.
void AddGridTable(Page& page, const std::vector<GridRow>& rows, const StatTable& counts,
                  std::string_view nameHead, bool bars) {
  const Words& w = page.words;
  // The largest single volume in either direction, found before any row is written because the
  // bars of every row are measured against it. It stays 0 for a table without traffic, which
  // BarLength allows for.
  std::int64_t longest = 0;
  for (const GridRow& row : rows) longest = std::max({longest, row.received, row.sent});
  Add(page, "<div class=\"box\"><table><thead><tr>" + Th(nameHead) + Th(w.sessions, "n") +
                Th(w.received, "n") + Th(w.sent, "n") + "<th scope=\"col\">" +
                std::string(w.activity) + HourScaleSvg() + "</th>" +
                (bars ? Th(w.volume) : std::string()) + "</tr></thead><tbody>\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GridRow& row = rows[i];
    Add(page,
        "<tr><th scope=\"row\">" + NameText(row.name, page.view.settings.language) + "</th>" +
            Td(Number(page, row.sessions)) + Td(Number(page, row.received)) +
            Td(Number(page, row.sent)) + "<td>" +
            HeatStripSvg(row.name, CallsAt(counts, i), page.steps, page.view.settings.language) +
            "</td>" +
            (bars ? "<td>" + VolumeBarsSvg(page, row, longest) + "</td>" : std::string()) +
            "</tr>\n");
  }
  if (rows.empty()) {
    // The note spans the whole table: name, sessions, received, sent and strip make 5 columns, the
    // volume bars a sixth. A new column means changing these numbers too.
    Add(page, Format("<tr><td colspan=\"%d\">", bars ? 6 : 5) + std::string(w.noSessions) +
                  "</td></tr>\n");
  }
  Add(page, "</tbody></table></div>\n");
}

// "3-4", "5+": the counts a density step stands for.
std::string StepRange(const std::array<std::int64_t, 4>& steps, std::size_t step) {
  // step counts from 0 here, unlike the result of StepOf. The last step has no upper end and must
  // be handled before steps[step + 1] is read. With steps 1, 2, 4, 7 the texts are 1, 2 to 3, 4 to
  // 6, and 7+.
  if (step == 3) return Format("%" PRId64 "+", steps[3]);
  const std::int64_t last = steps[step + 1] - 1;
  return last == steps[step] ? Format("%" PRId64, last)
                             : Format("%" PRId64 "\xE2\x80\x93%" PRId64, steps[step], last);
}

std::string Swatch(const char* fill) {
  return Svg("swatch", "0 0 1 1") + " aria-hidden=\"true\"><rect width=\"1\" height=\"1\" fill=\"" +
         fill + "\"/></svg>";
}

// The shades of received and sent bytes, as list items.
std::string VolumeLegend(const Words& w) {
  return "<li>" + Swatch(kReceivedShade) + " " + std::string(w.received) + "</li><li>" +
         Swatch(kSentShade) + " " + std::string(w.sent) + "</li>";
}

// What the shades of the heat strips and the volume bars stand for.
void AddStripLegend(Page& page) {
  const Words& w = page.words;
  Add(page, "<ul class=\"legend\">");
  // The ranges are printed from page.steps, the same steps the strips are shaded by, so the legend
  // fits a single day as well as a period.
  for (const bool incoming : {true, false}) {
    Add(page, "<li>" + std::string(incoming ? w.incoming : w.outgoing) + ":");
    for (std::size_t step = 0; step < 4; ++step) {
      Add(page, " " + Swatch((incoming ? kInShades : kOutShades)[step]) + " " +
                    StepRange(page.steps, step));
    }
    Add(page, "</li>");
  }
  Add(page, VolumeLegend(w) + "</ul>\n");
}

// The heat strips' figures as a table: each half hour with sessions of each
// row, by who placed the call.
void AddHalfHourFigures(Page& page, const std::vector<GridRow>& rows, const StatTable& counts,
                        std::string_view nameHead) {
  const Words& w = page.words;
  Add(page, "<details><summary>" + std::string(w.halfHourFigures) +
                "</summary><div class=\"box\"><table><thead><tr>" + Th(nameHead) + Th(w.halfHour) +
                Th(w.incoming, "n") + Th(w.outgoing, "n") + "</tr></thead><tbody>\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DayCalls calls = CallsAt(counts, i);
    for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
      // Half hours without a call either way get no row; with calls one way only, the other way
      // shows as 0.
      if (calls[cell].in <= 0 && calls[cell].out <= 0) continue;
      Add(page, "<tr><th scope=\"row\">" + NameText(rows[i].name, page.view.settings.language) +
                    "</th><td>" + CellSpan(cell) + "</td>" + Td(Number(page, calls[cell].in)) +
                    Td(Number(page, calls[cell].out)) + "</tr>\n");
    }
  }
  Add(page, "</tbody></table></div></details>\n");
}

void AddNodeSection(Page& page) {
  OpenSection(page, "nodes", Title(page, ReportSection::kNode));
  // nodes and nodeCounts belong together row by row, as CallsAt requires. The legend below this
  // table also holds for the strips of the line section, which use the same steps and shades and
  // have no legend of their own.
  AddGridTable(page, page.view.model.nodes, page.view.nodeCounts, page.words.node, true);
  AddStripLegend(page);
  AddHalfHourFigures(page, page.view.model.nodes, page.view.nodeCounts, page.words.node);
  Add(page, "</section>\n");
}

void AddLineSection(Page& page) {
  OpenSection(page, "lines", Title(page, ReportSection::kLine));
  AddGridTable(page, page.view.model.lines, page.view.lineCounts, page.words.line, false);
  Add(page, "</section>\n");
}

// Every line's calls in and out in each half hour, as the text report's
// in/out grid shows them, with the exact counts.
void AddInOutSection(Page& page) {
  const Words& w = page.words;
  OpenSection(page, "inout", Title(page, ReportSection::kInOut));
  Add(page, "<div class=\"box\"><table><thead><tr>" + Th(w.line) + Th(w.direction));
  // Cell 18 covers 08:45 to 09:15 and is headed 9, while cell 19 gets no number. The abbr
  // attribute carries the exact stretch of either.
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
    // The even cells lie around the full hours, as the text report's scale.
    Add(page, "<th scope=\"col\" class=\"g\" abbr=\"" + CellSpan(cell) + "\">" +
                  (cell % 2 == 0 ? Format("%zu", cell / 2) : std::string()) + "</th>");
  }
  Add(page, "</tr></thead><tbody>\n");
  const std::vector<GridRow>& lines = page.view.model.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DayCalls calls = CallsAt(page.view.lineCounts, i);
    // Each line takes two rows, calls in above calls out, and both repeat the name so that every
    // row has its own heading.
    for (const bool incoming : {true, false}) {
      Add(page, "<tr><th scope=\"row\">" + NameText(lines[i].name, page.view.settings.language) +
                    "</th><td>" + std::string(incoming ? w.incoming : w.outgoing) + "</td>");
      for (const CellCalls& c : calls) {
        const std::int64_t count = incoming ? c.in : c.out;
        Add(page, "<td class=\"g\">" + (count > 0 ? Number(page, count) : std::string()) + "</td>");
      }
      Add(page, "</tr>\n");
    }
  }
  Add(page, "</tbody></table></div></section>\n");
}

std::string BinkdRowCells(const Page& page, const BinkdRow& row) {
  const BinkdNodeCounts& c = row.counts;
  std::string cells;
  // The order must match the heading rows in AddBinkdSection: calls in, calls out, unreached,
  // files, bytes, rate. The braced list also needs one common type for all ten values.
  for (const std::int64_t n :
       {c.inOk, c.inFailed, c.outOk, c.outFailed, c.unreached, c.filesReceived, c.filesSent,
        c.bytesReceived, c.bytesSent, row.averageCps}) {
    cells += Td(Number(page, n));
  }
  return "<th scope=\"row\">" + NameText(row.name, page.view.settings.language) + "</th>" + cells;
}

// binkd's view of each node: calls that went through or failed each way,
// calls that reached nobody, files, bytes and the transfer rate.
void AddBinkdSection(Page& page) {
  const Words& w = page.words;
  OpenSection(page, "binkd", Title(page, ReportSection::kBinkd));
  // A group spans two columns and a single heading spans both heading rows, so the second row
  // holds cells for the four groups only. Those eight columns and the name, unreached and rate
  // columns make 11, one for each cell of BinkdRowCells.
  const auto group = [](std::string_view text, int span) {
    return Format("<th scope=\"colgroup\" colspan=\"%d\">", span) + std::string(text) + "</th>";
  };
  const auto single = [](std::string_view text) {
    return "<th scope=\"col\" rowspan=\"2\">" + std::string(text) + "</th>";
  };
  Add(page, "<div class=\"box\"><table><thead><tr>" + single(w.node) + group(w.incoming, 2) +
                group(w.outgoing, 2) + single(w.unreached) + group(w.files, 2) + group(w.bytes, 2) +
                single(w.averageCps) + "</tr><tr>" + Th(w.ok, "n") + Th(w.failed, "n") +
                Th(w.ok, "n") + Th(w.failed, "n") + Th(w.recv, "n") + Th(w.send, "n") +
                Th(w.recv, "n") + Th(w.send, "n") + "</tr></thead><tbody>\n");
  for (const BinkdRow& row : page.view.model.binkdNodes) {
    Add(page, "<tr>" + BinkdRowCells(page, row) + "</tr>\n");
  }
  // The total comes ready from the model and goes through the same function as a node's row, so
  // its columns stay in step with those above.
  Add(page, "</tbody><tfoot><tr>" + BinkdRowCells(page, page.view.model.binkdTotal) +
                "</tr></tfoot></table></div></section>\n");
}

void AddSummarySection(Page& page) {
  const Words& w = page.words;
  const SummaryFigures& s = page.view.model.summary;
  OpenSection(page, "summary", Title(page, ReportSection::kSummary));
  const auto row = [&](std::string_view label, const std::string& value) {
    Add(page, "<tr><th scope=\"row\">" + std::string(label) + "</th>" + Td(value) + "</tr>\n");
  };
  Add(page, "<div class=\"box\"><table><tbody>\n");
  row(w.sessions, Number(page, s.sessions));
  row(w.received, Number(page, s.bytesReceived) + " " + std::string(w.bytes));
  row(w.sent, Number(page, s.bytesSent) + " " + std::string(w.bytes));
  // Two digits are the least and not the most: 130 hours are printed as 130.
  row(w.timeOnline, Format("%02" PRId64 ":%02" PRId64 ":%02" PRId64, s.online.hours,
                           s.online.minutes, s.online.seconds));
  row(w.utilisation, PercentText(s.utilisationPercent));
  Add(page, "</tbody></table></div></section>\n");
}

// The change from `before` to `now` in whole percent, as the text report
// gives it: the word for new for something out of nothing, "-" for nothing
// either time.
std::string ChangeText(const Page& page, std::int64_t now, std::int64_t before) {
  // The text report has its own ChangeText with this rule, so a change to one has to be made in
  // the other. 1 after 3 is -66.7 and gives -67%; 201 after 200 is 0.5, which llround takes away
  // from zero to +1%.
  if (before == 0) return now == 0 ? "-" : std::string(page.words.newFigure);
  const double percent = (static_cast<double>(now) - static_cast<double>(before)) * 100.0 /
                         static_cast<double>(before);
  return Format("%+lld%%", std::llround(std::clamp(percent, -1e15, 1e15)));
}

std::string ComparisonCells(const Page& page, const ComparisonRow& row) {
  std::string cells =
      "<th scope=\"row\">" + NameText(row.name, page.view.settings.language) + "</th>";
  const ComparedFigures& a = row.now;
  const ComparedFigures& b = row.before;
  for (const auto& [now, before] : {std::pair{a.sessions, b.sessions},
                                    std::pair{a.received, b.received}, std::pair{a.sent, b.sent}}) {
    // Three cells for each figure, in the order now, before, change that the second heading row of
    // AddComparisonSection sets.
    cells += Td(Number(page, now)) + Td(Number(page, before)) + Td(ChangeText(page, now, before));
  }
  return cells;
}

// Each node's sessions and volumes in this period and the one before.
void AddComparisonSection(Page& page, const PeriodModel& period) {
  const Words& w = page.words;
  OpenSection(page, "comparison", Title(page, ReportSection::kComparison));
  std::string head = "<div class=\"box\"><table><thead><tr><th scope=\"col\" rowspan=\"2\">" +
                     std::string(w.node) + "</th>";
  std::string sub;
  // Both heading rows grow in the same loop, so that each group of three stays above its own
  // cells. With the node column that makes 1 + 3 * 3 = 10 columns.
  for (const std::string_view what : {w.sessions, w.received, w.sent}) {
    head += "<th scope=\"colgroup\" colspan=\"3\">" + std::string(what) + "</th>";
    sub += Th(w.now, "n") + Th(w.before, "n") + Th(w.change, "n");
  }
  Add(page, head + "</tr><tr>" + sub + "</tr></thead><tbody>\n");
  for (const ComparisonRow& row : period.comparison) {
    Add(page, "<tr>" + ComparisonCells(page, row) + "</tr>\n");
  }
  Add(page, "</tbody><tfoot><tr>" + ComparisonCells(page, period.comparisonTotal) +
                "</tr></tfoot></table></div></section>\n");
}

// "17.12.26 23:14": the day and time of a link's last good session, or "-".
std::string LastGoodCell(const Page& page, const LinkStatus& status) {
  if (!status.everGood) return "-";
  std::string text = DayText(page, status.lastGoodDay);
  // With a negative second only the day is shown. 83640 gives hour 23 and minute 14; the
  // remainders keep both within the range of a clock.
  if (status.lastGoodSecond >= 0) {
    text += Format(" %02d:%02d", static_cast<int>(status.lastGoodSecond / 3600 % 24),
                   static_cast<int>(status.lastGoodSecond / 60 % 60));
  }
  return text;
}

std::string LinkRowCells(const Page& page, const LinkStatus& status) {
  const Language language = page.view.settings.language;
  // The reason cell is blank only for a good link without a reason; a link in another state shows
  // the name of its reason even if that is kNone.
  const bool good = status.health == LinkHealth::kGood;
  return "<th scope=\"row\">" + HtmlText(NodeAddressText(status.link.address)) + "</th><td>" +
         HtmlText(LinkHealthName(status.health, language)) + "</td>" +
         Td(Number(page, status.quietDays)) + Td(Number(page, status.failedSince)) + "<td>" +
         (good && status.mainReason == LinkReason::kNone
              ? std::string()
              : HtmlText(LinkReasonName(status.mainReason, language))) +
         "</td><td>" + HtmlText(status.reasonText) + "</td><td>" + LastGoodCell(page, status) +
         "</td>";
}

// The expected links, those in trouble first and marked; a watch that is not
// known says why, never that all is well.
void AddLinkSection(Page& page) {
  const LinkWatch& watch = page.view.model.links;
  const ReportTexts& t = TextsOf(page.view.settings.language);
  OpenSection(page, "links", Title(page, ReportSection::kLinks));
  // This path returns early, so it has to close the section itself.
  if (!watch.known) {
    Add(page, "<p>" + HtmlText(t.link.linkUnknown) + ": " + HtmlText(watch.unknownReason) +
                  "</p></section>\n");
    return;
  }
  std::string head = "<div class=\"box\"><table><thead><tr>" + Th(t.node);
  for (std::size_t i = 0; i < t.link.linkColumns.size(); ++i) {
    // Index 0 is the first column after the node, so 1 and 2 are quietDays and failedSince, the
    // two number cells in LinkRowCells. linkColumns needs one heading for each of the six cells
    // after the address, in the same order.
    head += Th(t.link.linkColumns[i], i == 1 || i == 2 ? "n" : "");
  }
  Add(page, head + "</tr></thead><tbody>\n");
  // Keeps the order of watch.links and does no sorting; the class merely colours the row.
  for (const LinkStatus& status : watch.links) {
    const char* mark = status.health == LinkHealth::kCritical  ? " class=\"critical\""
                       : status.health == LinkHealth::kWarning ? " class=\"warning\""
                                                               : "";
    Add(page, "<tr" + std::string(mark) + ">" + LinkRowCells(page, status) + "</tr>\n");
  }
  Add(page, "</tbody></table></div></section>\n");
}

void AddSection(Page& page, ReportSection section) {
  switch (section) {
    case ReportSection::kNode:
      AddNodeSection(page);
      break;
    case ReportSection::kLine:
      AddLineSection(page);
      break;
    case ReportSection::kInOut:
      AddInOutSection(page);
      break;
    case ReportSection::kBinkd:
      AddBinkdSection(page);
      break;
    case ReportSection::kSummary:
      AddSummarySection(page);
      break;
    case ReportSection::kComparison:
      // Only a period view has figures to compare. Without one the pointer is null and the section
      // writes nothing, not even its title.
      if (page.view.period != nullptr) AddComparisonSection(page, *page.view.period);
      break;
    case ReportSection::kLinks:
      AddLinkSection(page);
      break;
    case ReportSection::kNone:
      break;
  }
}

// The chart of a period's days: a slot of 10 units per day of the range, a
// bar per recorded day (two side by side for the volumes, received and
// sent); the days without a record stay empty. Bars stand on y = 50.
void AddDayChart(Page& page, const PeriodModel& period, bool volumes) {
  const Words& w = page.words;
  const std::vector<PeriodDay>& days = period.recordedDays;
  const int slots = std::max(DayCount(period.range), 1);
  std::int64_t highest = 0;
  std::string desc;
  for (const PeriodDay& d : days) {
    // For volumes the scale is the larger direction over the recorded days, so that a day's two
    // bars can be compared with each other and with those of other days.
    highest = std::max(highest, volumes ? std::max(d.bytesReceived, d.bytesSent) : d.sessions);
    desc += (desc.empty() ? "" : "; ") + DayText(page, d.date) + " " +
            (volumes ? std::string(w.received) + " " + Number(page, d.bytesReceived) + ", " +
                           std::string(w.sent) + " " + Number(page, d.bytesSent)
                     : Number(page, d.sessions));
  }
  const std::string title(volumes ? w.bytesPerDay : w.perDay);
  std::string svg = Svg("chart", Format("0 0 %d 60", slots * 10)) + " role=\"img\" aria-label=\"" +
                    title + "\"><title>" + title + "</title><desc>" +
                    (desc.empty() ? std::string(w.none) : desc) + "</desc>";
  const auto bar = [&](int x, int width, std::int64_t value, const char* fill, LocalDate date,
                       std::string_view what) {
    // The highest value gets 48 units and reaches up to y = 2; half of it gets 24 and starts at y
    // = 26, as SVG measures y downwards. Without any traffic the height is 0 and nothing is
    // divided by 0.
    const double height =
        highest > 0 ? 48.0 * static_cast<double>(value) / static_cast<double>(highest) : 0;
    svg += Format("<rect x=\"%d\" y=\"%.2f\" width=\"%d\" height=\"%.2f\" fill=\"%s\"><title>", x,
                  50 - height, width, height, fill) +
           DayText(page, date) + " " + std::string(what) + ": " + Number(page, value) +
           "</title></rect>";
  };
  for (const PeriodDay& d : days) {
    // DayCount includes both ends, so the first day counts 1 and lands on x = 0, the third on x =
    // 20. A day outside the range has no slot and is skipped below.
    const int x = 10 * (DayCount({period.range.first, d.date}) - 1);
    if (x < 0 || x >= slots * 10) continue;
    if (volumes) {
      // Two bars of 4 units, like the single one of 8, leave one unit free on either side of the
      // slot.
      bar(x + 1, 4, d.bytesReceived, kReceivedShade, d.date, w.received);
      bar(x + 5, 4, d.bytesSent, kSentShade, d.date, w.sent);
    } else {
      bar(x + 1, 8, d.sessions, kSessionShade, d.date, w.sessions);
    }
  }
  // The day of the month below its slot; on a long range below every few.
  const int every = (slots + 30) / 31;
  // every is slots divided by 31 and rounded up, which allows at most 31 labels: 31 days give 1,
  // 32 give 2 and 90 give 3. slot and date must advance by the same step, or the labels would
  // drift from their bars.
  LocalDate date = period.range.first;
  for (int slot = 0; slot < slots; slot += every, date = AddDays(date, every)) {
    svg +=
        Format("<text x=\"%d\" y=\"57\" text-anchor=\"middle\">%d</text>", 10 * slot + 5, date.day);
  }
  // The base line is drawn last, and only then is the svg closed. At y = 50.2 with a width of .4
  // its upper edge lies on 50, where the bars stand.
  Add(page, "<figure><figcaption>" + title + "</figcaption>" + svg +
                Format("<path d=\"M0 50.2H%d\" stroke=\"#666\" stroke-width=\".4\"/>", slots * 10) +
                "</svg></figure>\n");
}

std::string DayList(const Page& page, const std::vector<LocalDate>& days) {
  std::string list;
  for (const LocalDate& day : days) list += (list.empty() ? "" : ", ") + DayText(page, day);
  return list;
}

// A period's days: sessions and volumes of each as bars and as a table, and
// the days the history does not hold or holds only in part.
void AddDaysSection(Page& page, const PeriodModel& period) {
  const Words& w = page.words;
  OpenSection(page, "days", w.days);
  if (!period.missing.empty()) {
    Add(page, "<p>" + std::string(w.notRecorded) + ": " + DayList(page, period.missing) + "</p>\n");
  }
  if (!period.partial.empty()) {
    Add(page,
        "<p>" + std::string(w.partlyRecorded) + ": " + DayList(page, period.partial) + "</p>\n");
  }
  AddDayChart(page, period, false);
  AddDayChart(page, period, true);
  Add(page, "<ul class=\"legend\">" + VolumeLegend(w) + "</ul>\n");
  Add(page, "<div class=\"box\"><table><thead><tr>" + Th(w.day) + Th(w.sessions, "n") +
                Th(w.received, "n") + Th(w.sent, "n") + "</tr></thead><tbody>\n");
  // Days without a record get no row here; they appear as empty slots in the charts.
  for (const PeriodDay& d : period.recordedDays) {
    Add(page, "<tr><th scope=\"row\">" + DayText(page, d.date) + "</th>" +
                  Td(Number(page, d.sessions)) + Td(Number(page, d.bytesReceived)) +
                  Td(Number(page, d.bytesSent)) + "</tr>\n");
  }
  Add(page, "</tbody></table></div></section>\n");
}

// What the page covers: the day as the report's line below its title
// names it, or the period with its first and last day.
std::string SpanText(const Page& page) {
  const OutputView& view = page.view;
  const Words& w = page.words;
  if (view.span.kind == SpanKind::kDay) {
    // Trim works in place, so it is given a copy and the view stays as it is.
    std::string line = view.model.periodLine;
    Trim(line);
    return HtmlText(line);
  }
  const std::string_view kind = view.span.kind == SpanKind::kWeek    ? w.week
                                : view.span.kind == SpanKind::kMonth ? w.month
                                                                     : w.period;
  return std::string(kind) + " " + HtmlText(view.span.key) + ": " +
         LongDate(view.span.days.first, view.settings.language) + " \xE2\x80\x93 " +
         LongDate(view.span.days.last, view.settings.language);
}

void AddHead(Page& page) {
  const OutputView& view = page.view;
  // Writes everything up to the opening main tag; AddFoot closes main, body and html, so the two
  // must be changed together. The charset has to be UTF-8, as that is what HtmlText delivers.
  Add(page, std::string("<!DOCTYPE html>\n<html lang=\"") + page.words.code +
                "\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>" +
                std::string(page.words.title) + " " + HtmlText(view.nodeAddress) + " " +
                HtmlText(view.span.key) + "</title>\n<style>");
  Add(page, kStyle);
  Add(page, "</style>\n</head>\n<body>\n<header><h1>" + std::string(page.words.title) + " " +
                HtmlText(view.nodeAddress) + "</h1>\n<p>" + SpanText(page) + "</p>\n");
  // An empty setting leaves out the whole paragraph, so no bare label is shown.
  if (!view.settings.SYSOP.empty()) {
    Add(page,
        "<p>" + std::string(page.words.sysop) + ": " + HtmlText(view.settings.SYSOP) + "</p>\n");
  }
  if (!view.settings.ORIGIN.empty()) {
    Add(page,
        "<p>" + std::string(page.words.origin) + ": " + HtmlText(view.settings.ORIGIN) + "</p>\n");
  }
  Add(page, "</header>\n<main>\n");
}

void AddFoot(Page& page) {
  std::string closing = page.view.model.closingLine;
  Trim(closing);
  Add(page, "</main>\n<footer><p>" + HtmlText(closing) + "</p><p>" + HtmlText(kVersion) +
                "</p></footer>\n</body>\n</html>\n");
}

}  // namespace

std::string RenderHtml(const OutputView& view) {
  // Filled by position, in the order of Page's members. A period brings its own thresholds; a
  // single day takes those for one day, 1, 2, 3 and 4.
  Page page{{},
            view,
            WordsOf(view.settings.language),
            view.period != nullptr ? view.period->densityThresholds : DensityThresholds(1)};
  AddHead(page);
  // The days have no case in AddSection, so they are added here, ahead of the model's sections.
  if (view.period != nullptr) AddDaysSection(page, *view.period);
  for (const ReportSection section : view.model.sections) AddSection(page, section);
  AddFoot(page);
  return page.html;
}

}  // namespace zelto
