// The link section of the report: the links a node expects, those in trouble
// first, in the text report (German and English), in the JSON output and on
// the HTML page; and a posting that leaves the section out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "delivery/body_filter.h"
#include "report/link_alert.h"
#include "report/model.h"
#include "report/output_view.h"
#include "report/period_report.h"
#include "report/render_html.h"
#include "report/render_json.h"
#include "report/render_text.h"
#include "report/report.h"

namespace zelto {
namespace {

// Feeds one fixed link watch through the text, JSON and HTML renderers, the message body filter
// and the alert builder, and compares the results with literal text. SampleWatch and LinkSettings
// supply the input, and each Statistics stays default constructed, so the figures under test come
// from the watch alone. SectionOf cuts the section out of a finished report, while BodyWithout
// works out on its own what the filter should leave. The expected lines are built from single-byte
// box-drawing characters, so the length of a string is also its width in columns.
const std::string kRule17(17, '\xC4');

// A rule of `n` box-drawing dashes.
std::string Dashes(std::size_t n) { return std::string(n, '\xC4'); }

// The watch of 17 December 2026: 2:5020/1 has had no good session since the
// 8th and its calls fail with a wrong password (binkd's text holds a control
// byte, as a remote may send it); 2:5020/2 never had a good session in the
// four recorded days and nobody answers it; the point 2:240/2188.1 was fine
// at 23:14:05.
LinkWatch SampleWatch() {
  LinkWatch watch;
  watch.known = true;
  watch.day = {2026, 12, 17};
  // Nine quiet days are the distance from the 8th to the 17th. The last good second counts from
  // local midnight, so 3600 must come out as 01:00.
  LinkStatus critical;
  critical.link.address = {2, 5020, 1, 0};
  critical.health = LinkHealth::kCritical;
  critical.everGood = true;
  critical.lastGoodDay = {2026, 12, 8};
  critical.lastGoodSecond = 3600;
  critical.quietDays = 9;
  critical.failedSince = 12;
  critical.mainReason = LinkReason::kWrongPassword;
  // The blank behind the escape ends it; a hex digit standing there would be read as part of the
  // byte.
  critical.reasonText = "Bad password\x07 from remote";
  critical.troubleSince = {2026, 12, 11};
  // everGood and the last good day keep their defaults. That is what makes the text report write
  // the quiet days as "4+", the JSON give null for lastGood and the page show "-".
  LinkStatus warning;
  warning.link.address = {2, 5020, 2, 0};
  warning.health = LinkHealth::kWarning;
  warning.quietDays = 4;
  warning.failedSince = 3;
  warning.mainReason = LinkReason::kNoConnect;
  // The health, the counts and the reason are left at their defaults, which the tests expect to
  // read as good, 0 and none.
  LinkStatus good;
  good.link.address = {2, 240, 2188, 1};
  good.everGood = true;
  good.lastGoodDay = {2026, 12, 17};
  good.lastGoodSecond = 23 * 3600 + 14 * 60 + 5;
  // The critical link has to stay first: other tests change or copy links[0] and rely on its wrong
  // password and its dates.
  watch.links = {critical, warning, good};
  return watch;
}

// The settings under which the model holds the node, binkd, link and summary sections. Tests that
// want a section gone start from these and change single fields.
Settings LinkSettings(Language language) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.MAILERLOG = {{"binkd.log", std::nullopt}};
  settings.BINKDSTATISTIK = true;
  settings.LINKSTATUS = true;
  settings.language = language;
  return settings;
}

// The lines of the section in the day report: from its heading to the
// second empty line behind its closing rule.
std::vector<std::string> SectionOf(const std::vector<std::string>& report,
                                   const std::string& heading) {
  // The whole line must equal the heading, leading blanks included, and the first match wins.
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] != heading) continue;
    // The search stops at the unbroken rule. The rule below the column names does not end it,
    // because blanks part its columns.
    std::size_t end = i;
    while (end < report.size() && report[end] != " " + Dashes(77)) ++end;
    return {report.begin() + static_cast<std::ptrdiff_t>(i),
            report.begin() + static_cast<std::ptrdiff_t>(std::min(end + 3, report.size()))};
  }
  // Without the heading the result is empty, which matches none of the expected sections and so
  // fails the comparison.
  return {};
}

const std::string kGermanHeading = "                                Link-Ueberwachung";
const std::string kEnglishHeading = "                                   Link watch";
// The columns and the blanks between them add up to the 77 dashes of the closing rule: 17 + 1 + 8
// + 1 + 5 + 1 + 5 + 2 + 37. kRule17 must be defined above, since constants of one source file are
// initialized in the order they stand.
const std::string kColumnRule =
    " " + kRule17 + " " + Dashes(8) + " " + Dashes(5) + " " + Dashes(5) + "  " + Dashes(37);
const std::string kFoot = " " + Dashes(77);

TEST(LinkReport, TheSectionListsTheLinksInTroubleFirstThenTheGoodOnes) {
  const LinkWatch watch = SampleWatch();
  Statistics statistics;
  // The reason begins behind 41 columns, which leaves 38 of the 79. "Passwort falsch: " takes 17
  // of them, so 21 characters of binkd's text remain; the shorter English reason leaves room for
  // 22.
  const std::vector<std::string> german = SectionOf(
      ReportLines(LinkSettings(Language::kGerman), statistics, "period", "closing", &watch),
      kGermanHeading);
  // The reason is cut at the 79th column; the control byte shows as "?".
  const std::vector<std::string> wantGerman = {
      kGermanHeading,
      "",
      " Node              Zustand  Ruhig  Fehl  Grund",
      kColumnRule,
      " 2:5020/1          kritisch     9    12  Passwort falsch: Bad password? from re",
      " 2:5020/2          Warnung     4+     3  keine Verbindung",
      " 2:240/2188.1      gut      letzte gute Session 17.12.26 23:14",
      kFoot,
      "",
      "",
  };
  EXPECT_EQ(german, wantGerman);
  const std::vector<std::string> english = SectionOf(
      ReportLines(LinkSettings(Language::kEnglish), statistics, "period", "closing", &watch),
      kEnglishHeading);
  const std::vector<std::string> wantEnglish = {
      kEnglishHeading,
      "",
      " Node              State    Quiet  Fail  Reason",
      kColumnRule,
      " 2:5020/1          critical     9    12  wrong password: Bad password? from rem",
      " 2:5020/2          warning     4+     3  could not connect",
      " 2:240/2188.1      good     last good session 2026-12-17 23:14",
      kFoot,
      "",
      "",
  };
  EXPECT_EQ(english, wantEnglish);
  // Guards the width of the whole section, not just of the row that is cut.
  for (const std::string& line : german) EXPECT_LE(line.size(), 79u) << line;
}

TEST(LinkReport, AWatchThatIsNotKnownSaysWhyAndNeverAllGood) {
  Statistics statistics;
  // known stays at its default, false, so the reason given here is what the section has to print.
  LinkWatch unknown;
  unknown.unknownReason = "no expected link (BINKDCONFIG, LINK)";
  struct Case {
    Language language;
    const LinkWatch* watch;
    std::string heading, line;
  };
  const Case cases[] = {
      {Language::kGerman, &unknown, kGermanHeading,
       " Link-Ueberwachung unbekannt: no expected link (BINKDCONFIG, LINK)"},
      {Language::kEnglish, &unknown, kEnglishHeading,
       " Link watch unknown: no expected link (BINKDCONFIG, LINK)"},
      // A run that evaluated no watch at all.
      {Language::kGerman, nullptr, kGermanHeading,
       " Link-Ueberwachung unbekannt: nicht ausgewertet"},
      {Language::kEnglish, nullptr, kEnglishHeading, " Link watch unknown: not evaluated"},
  };
  for (const Case& c : cases) {
    // An unknown watch has neither column names nor link rows, but it keeps the heading, the
    // closing rule and the two empty lines, so SectionOf finds its end the same way.
    const std::vector<std::string> want = {c.heading, "", c.line, kFoot, "", ""};
    EXPECT_EQ(
        SectionOf(ReportLines(LinkSettings(c.language), statistics, "p", "c", c.watch), c.heading),
        want)
        << c.line;
  }
}

TEST(LinkReport, TheSectionStandsBehindTheFailureSectionOnlyForBinkdWithAHistory) {
  using S = ReportSection;
  const LinkWatch watch = SampleWatch();
  Statistics statistics;
  Settings settings = LinkSettings(Language::kGerman);
  // The sections are compared as an ordered list, so this checks their place in the report as well
  // as their presence.
  EXPECT_EQ(BuildReportModel(settings, statistics, "", "", &watch).sections,
            (std::vector<S>{S::kNode, S::kBinkd, S::kLinks, S::kSummary}));
  // LINKSTATUS is still on here: a history that is switched off is enough to drop the section.
  settings.historyOff = true;
  EXPECT_EQ(BuildReportModel(settings, statistics, "", "", &watch).sections,
            (std::vector<S>{S::kNode, S::kBinkd, S::kSummary}));
  // Starts afresh so that historyOff from the case above cannot be what removes the section below;
  // there the other mailer has to do it with LINKSTATUS still on.
  settings = LinkSettings(Language::kGerman);
  settings.MAILER = kBink;
  settings.BINKDSTATISTIK = false;
  EXPECT_EQ(BuildReportModel(settings, statistics, "", "", &watch).sections,
            (std::vector<S>{S::kNode, S::kSummary}));
}

// The report's lines joined as its file holds them.
std::string ReportFile(const Settings& settings, const LinkWatch& watch) {
  Statistics statistics;
  return JoinReportLines(ReportLines(settings, statistics, "period", "closing", &watch));
}

// The message body of the report's lines without those from heading up to
// and including closing.
std::string BodyWithout(const std::vector<std::string>& lines, const std::string& heading,
                        const std::string& closing) {
  std::string body;
  bool dropping = false;
  for (const std::string& line : lines) {
    // The order of the three steps matters: the heading starts the dropping before its own line is
    // added, and the closing line ends it only after it was skipped itself. Lines behind the
    // closing line, such as the two empty ones, stay in the body.
    dropping = dropping || line == heading;
    if (!dropping) body += line + "\r";
    if (dropping && line == closing) dropping = false;
  }
  return body;
}

TEST(LinkReport, OptionSevenLeavesTheSectionOutOfAMessage) {
  LinkWatch watch = SampleWatch();
  // binkd's text is remote: a piece of the closing rule in it ends nothing.
  watch.links[0].reasonText = Dashes(40);
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    const Settings settings = LinkSettings(language);
    const std::string report = ReportFile(settings, watch);
    Statistics statistics;
    const std::vector<std::string> lines =
        ReportLines(settings, statistics, "period", "closing", &watch);
    std::string all;
    for (const std::string& line : lines) all += line + "\r";
    const std::string& heading = language == Language::kGerman ? kGermanHeading : kEnglishHeading;
    const std::string without = BodyWithout(lines, heading, kFoot);
    // If the heading never matched, both bodies would be equal and the checks below would prove
    // little. The section runs over eight lines from heading to closing rule, and the margin asks
    // for 20 bytes on average from each.
    ASSERT_LT(without.size() + 8 * 20, all.size());  // the section had its lines
    EXPECT_EQ(ReportBody(report, "-7"), without);
    // A letter behind the digit must not change which section is left out.
    EXPECT_EQ(ReportBody(report, "-7W"), without);
    // The binkd table closes with a boxed line of its own, not with kFoot: seven runs of dashes,
    // 71 in all, between eight corner and joint characters make 79 columns.
    const std::string binkdFoot = "\xC0" + kRule17 + "\xC1" + Dashes(9) + "\xC1" + Dashes(9) +
                                  "\xC1" + Dashes(8) + "\xC1" + Dashes(9) + "\xC1" + Dashes(12) +
                                  "\xC1" + Dashes(7) + "\xD9";
    // Leaving out the binkd section must not touch the link section that follows it.
    EXPECT_EQ(ReportBody(report, "-5"),
              BodyWithout(lines, std::string(LinesOf(ReportSection::kBinkd).HeadingIn(language)),
                          binkdFoot));
    // With this option the body is the complete report, its line ends turned into carriage
    // returns.
    EXPECT_EQ(ReportBody(report, "-A"), all);
  }
}

// Fixes the local time zone for the process, since the expected JSON times carry the offset
// +01:00. tzset makes the C library take over the changed variable.
struct Tz {
  Tz() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
};

TEST(LinkReport, JsonHoldsEachLinkWithItsFiguresAndReason) {
  const Tz tz;
  const LinkWatch watch = SampleWatch();
  Statistics statistics;
  const Settings settings = LinkSettings(Language::kGerman);
  const ReportModel model = BuildReportModel(settings, statistics, "", "", &watch);
  const OutputView view{model,
                        statistics.nodeTable,
                        statistics.lineTable,
                        {},
                        settings,
                        "",
                        "2026-12-18T04:05:00+01:00",
                        nullptr};
  // Comparing parsed values leaves the order of the keys and the white space free.
  const nlohmann::json json = nlohmann::json::parse(RenderJson(view));
  // The last good second 3600 becomes 01:00:00 local time. Unlike the text report, the JSON holds
  // the reason text at full length and gives the quiet days as a plain 4 for the link that never
  // had a good session; the control byte is still replaced.
  const nlohmann::json want = nlohmann::json::parse(R"({
    "known": true, "reason": null, "day": "2026-12-17", "links": [
      {"address": "2:5020/1", "health": "critical", "quietDays": 9,
       "lastGood": "2026-12-08T01:00:00+01:00", "failedSince": 12,
       "mainReason": "wrongPassword", "reasonText": "Bad password? from remote"},
      {"address": "2:5020/2", "health": "warning", "quietDays": 4, "lastGood": null,
       "failedSince": 3, "mainReason": "noConnect", "reasonText": ""},
      {"address": "2:240/2188.1", "health": "good", "quietDays": 0,
       "lastGood": "2026-12-17T23:14:05+01:00", "failedSince": 0, "mainReason": "none",
       "reasonText": ""}]})");
  EXPECT_EQ(json["links"], want);
  EXPECT_EQ(json["sections"], nlohmann::json::parse(R"(["nodes","binkd","links","summary"])"));

  LinkWatch unknown;
  unknown.unknownReason = "cannot read '/etc/binkd/binkd.cfg': Permission denied";
  const ReportModel unknownModel = BuildReportModel(settings, statistics, "", "", &unknown);
  const OutputView unknownView{
      unknownModel, statistics.nodeTable, statistics.lineTable, {}, settings, "", "", nullptr};
  // With an unknown watch the keys remain: day is null and links an empty list, while reason
  // carries the text that is null for a known watch.
  EXPECT_EQ(nlohmann::json::parse(RenderJson(unknownView))["links"],
            nlohmann::json::parse(R"({"known": false,
              "reason": "cannot read '/etc/binkd/binkd.cfg': Permission denied",
              "day": null, "links": []})"));
}

TEST(LinkReport, HtmlMarksTheRowsInTroubleAndEscapesBinkdsText) {
  LinkWatch watch = SampleWatch();
  // Holds markup as well as a control byte, so escaping and replacing are both checked in one
  // cell.
  watch.links[0].reasonText = "<script>&\x07";
  Statistics statistics;
  const Settings settings = LinkSettings(Language::kEnglish);
  const ReportModel model = BuildReportModel(settings, statistics, "", "", &watch);
  const OutputView view{model,
                        statistics.nodeTable,
                        statistics.lineTable,
                        {},
                        settings,
                        "",
                        "2026-12-18T04:05:00+01:00",
                        nullptr};
  const std::string page = RenderHtml(view);
  // The reason and binkd's own text have separate cells here, where the text report joins them
  // with a colon.
  EXPECT_NE(page.find("<tr class=\"critical\"><th scope=\"row\">2:5020/1</th><td>critical</td>"
                      "<td class=\"n\">9</td><td class=\"n\">12</td><td>wrong password</td>"
                      "<td>&lt;script&gt;&amp;?</td><td>2026-12-08 01:00</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr class=\"warning\"><th scope=\"row\">2:5020/2</th><td>warning</td>"
                      "<td class=\"n\">4</td><td class=\"n\">3</td><td>could not connect</td>"
                      "<td></td><td>-</td></tr>"),
            std::string::npos);
  // A good link's row has no class and leaves both reason cells empty.
  EXPECT_NE(page.find("<tr><th scope=\"row\">2:240/2188.1</th><td>good</td><td class=\"n\">0</td>"
                      "<td class=\"n\">0</td><td></td><td></td><td>2026-12-17 23:14</td></tr>"),
            std::string::npos);
  // This looks at the whole page, so it would also fail if the page gained a bare script element
  // of its own.
  EXPECT_EQ(page.find("<script>"), std::string::npos);

  LinkWatch unknown;
  unknown.unknownReason = "no history <here>";
  const ReportModel unknownModel = BuildReportModel(settings, statistics, "", "", &unknown);
  const OutputView unknownView{
      unknownModel, statistics.nodeTable, statistics.lineTable, {}, settings, "", "", nullptr};
  EXPECT_NE(RenderHtml(unknownView).find("<p>Link watch unknown: no history &lt;here&gt;</p>"),
            std::string::npos);
}

// A period report shows the watch as of its last day, where the day report
// shows it: behind the failure section, before the summary and the
// comparison.
TEST(LinkReport, APeriodReportHasTheSectionBeforeItsSummary) {
  const LinkWatch watch = SampleWatch();
  const PeriodHeading heading{PeriodKind::kWeek, {{2026, 12, 7}, {2026, 12, 13}}, {2026, 50}, 168};
  const PeriodFigures none{};
  const std::vector<std::string> lines =
      PeriodReportLines(LinkSettings(Language::kGerman), heading, none, none, "closing", &watch);
  std::vector<std::string> headings;
  // Collects the headings in the order they are printed. Each line is held against all known
  // sections, and the blanks that indent a heading are cut off before it is stored.
  for (const std::string& line : lines) {
    for (const SectionLines& section : kSectionLines) {
      if (section.IsHeading(line)) headings.push_back(line.substr(line.find_first_not_of(' ')));
    }
  }
  EXPECT_EQ(headings,
            (std::vector<std::string>{"Node-Statistik", "Binkd-Statistik", "Link-Ueberwachung",
                                      "Zusammenfassung", "Vergleich mit dem Vorzeitraum"}));
  const std::vector<std::string> section = SectionOf(lines, kGermanHeading);
  // Must stop the test when it fails, because the next check indexes into the section. Row 4 is
  // the first link, behind the heading, an empty line, the column names and their rule.
  ASSERT_EQ(section.size(), 10u);
  EXPECT_EQ(section[4],
            " 2:5020/1          kritisch     9    12  Passwort falsch: Bad password? from re");
}

// The alerts of one night: 2:5020/1 went into trouble on the 11th and is
// critical now; 2:5020/3 came back on the 17th.
TEST(LinkReport, AnAlertSaysWhichLinkWhichWaySinceWhenAndWhy) {
  // The new state comes from the status and the old one from the field from, so this one reads as
  // good to critical.
  LinkAlert down;
  down.status = SampleWatch().links[0];
  down.from = LinkHealth::kGood;
  down.since = {2026, 12, 11};
  down.day = {2026, 12, 17};
  // The health stays at its default, so the link reads as good again. No failures are counted and
  // no reason text is set: the message then has no line for failures and names the reason without
  // a colon.
  LinkAlert back;
  back.status.link.address = {2, 5020, 3, 0};
  back.status.everGood = true;
  back.status.lastGoodDay = {2026, 12, 17};
  back.status.lastGoodSecond = 6 * 3600 + 2 * 60;
  back.status.mainReason = LinkReason::kTimeout;
  back.from = LinkHealth::kWarning;
  back.since = {2026, 12, 17};
  back.day = {2026, 12, 17};
  struct Case {
    // A reference, so down and back have to outlive the table of cases.
    const LinkAlert& alert;
    Language language;
    std::string subject;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {down,
       Language::kGerman,
       "Link 2:5020/1: gut -> kritisch seit 11.12.26",
       {"Link-Ueberwachung am 17.12.26", "", "Link:         2:5020/1",
        "Zustand:      gut -> kritisch seit 11.12.26",
        "Grund:        Passwort falsch: Bad password? from remote",
        "Ruhig:        9 Tage, letzte gute Session 08.12.26 01:00",
        "Fehlversuche: 12 seit der letzten guten Session", "", "--- Zelto/2 V0.03i"}},
      {down,
       Language::kEnglish,
       "Link 2:5020/1: good -> critical since 2026-12-11",
       {"Link watch on 2026-12-17", "", "Link:         2:5020/1",
        "State:        good -> critical since 2026-12-11",
        "Reason:       wrong password: Bad password? from remote",
        "Quiet:        9 days, last good session 2026-12-08 01:00",
        "Failures:     12 since the last good session", "", "--- Zelto/2 V0.03i"}},
      {back,
       Language::kGerman,
       "Link 2:5020/3: Warnung -> gut seit 17.12.26",
       {"Link-Ueberwachung am 17.12.26", "", "Link:         2:5020/3",
        "Zustand:      Warnung -> gut seit 17.12.26", "Grund:        Zeitueberschreitung",
        "Ruhig:        0 Tage, letzte gute Session 17.12.26 06:02", "", "--- Zelto/2 V0.03i"}},
      {back,
       Language::kEnglish,
       "Link 2:5020/3: warning -> good since 2026-12-17",
       {"Link watch on 2026-12-17", "", "Link:         2:5020/3",
        "State:        warning -> good since 2026-12-17", "Reason:       timeout",
        "Quiet:        0 days, last good session 2026-12-17 06:02", "", "--- Zelto/2 V0.03i"}},
  };
  for (const Case& c : cases) {
    const LinkAlertMessage message = LinkAlertMessageOf(c.alert, c.language);
    EXPECT_EQ(message.subject, c.subject);
    // Joined by the same function as the report's lines, so the message text must end its lines as
    // a report does. The reason is not cut here, as it is in the table.
    EXPECT_EQ(message.text, JoinReportLines(c.lines)) << c.subject;
  }
}

}  // namespace
}  // namespace zelto
