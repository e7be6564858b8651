// The outputs beside the report: the JSON form of a day and of a period, the
// period's model, the bounds of a day, the options and keywords that ask for
// them, and the stage that writes them.
#include "run/outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frame/configuration.h"
#include "report/output_view.h"
#include "report/period_model.h"
#include "report/render_json.h"
#include "run/command_line.h"
#include "test_support.h"

namespace zelto {
namespace {

using Json = nlohmann::json;

// A day of a binkd node: "1:2/3" called in twice and was called once in the
// half hour around 0:30 (grid position 17), a node whose name holds code page
// 437 bytes (0x81 "ü", 0xFF the no-break space) once at 23:50, all on line 1.
Statistics DayStatistics() {
  Statistics statistics;
  NewLineRows(statistics, 0, "LEITUNG 1");
  // Times are written as a leading 1 and then HHMM: 10020 is 0:20, 10031 is 0:31 and 10044 is
  // 0:44, so all three calls fall between 0:15 and 0:45. 3000000000 bytes do not fit in 32 bits,
  // so a narrower counter on the way to the JSON would show up.
  BookEndedSession(statistics, 0, "1:2/3", Direction::kIncoming, 10020, 3000000000, 7);
  BookEndedSession(statistics, 0, "1:2/3", Direction::kIncoming, 10031, 1, 2);
  BookEndedSession(statistics, 0, "1:2/3", Direction::kOutgoing, 10044, 0, 0);
  BookEndedSession(statistics, 0, "M\x81LLER\xFF", Direction::kIncoming, 12350, 5, 0);
  // Four sessions match the four bookings above, and 864 seconds are one hundredth of a day's
  // 86,400, which makes the expected utilisation a round 1 %.
  statistics.totals.sessions = 4;
  statistics.totals.onlineSeconds = 864;
  // The key's last number, the point, is 0 and is left out of the printed address, so this entry
  // appears as "1:2/3".
  statistics.binkdNodes[{1, 2, 3, 0}].inOk = 2;
  statistics.binkdNodes[{1, 2, 3, 0}].outFailed = 1;
  return statistics;
}

// The two flags switch the line sections and the binkd section independently. The line name has to
// match the one booked in DayStatistics. Sysop and origin hold code page 437 bytes (0x81 ü, 0x94
// ö, 0x84 ä), so the JSON tests also cover the conversion of settings texts.
Settings DaySettings(bool lines, bool binkd) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.MAILERLOG = {{"a.log", "LEITUNG 1"}};
  settings.LINEAUSWERTUNG = lines;
  settings.BINKDSTATISTIK = binkd;
  settings.SYSOP = "J\x81rgen M\x94ller";
  settings.ORIGIN = "Die \x84rgerliche Box";
  return settings;
}

// Builds the model first and then renders it together with the tables it came from. The date is
// fixed here, since the statistics are filled without one, and the null period pointer marks the
// view as that of a single day.
Json DayJson(const Settings& settings, Statistics& statistics) {
  const ReportModel model = BuildReportModel(settings, statistics, "period", "closing");
  const OutputView view{
      model,    statistics.nodeTable, statistics.lineTable,        DaySpan({2026, 3, 29}, true),
      settings, "2:2448/9999",        "2026-03-30T04:05:00+02:00", nullptr};
  // parse() refuses text that is not UTF-8.
  return Json::parse(RenderJson(view));
}

TEST(JsonOutput, DayWithExactCountsAndUtf8Texts) {
  // The zone has to be in force before DayJson computes the span, because the offsets expected
  // below are those of local midnights.
  test::BerlinTime zone;
  Statistics statistics = DayStatistics();
  const Json json = DayJson(DaySettings(true, true), statistics);
  EXPECT_EQ(json["schemaVersion"], 1);
  EXPECT_EQ(json["generated"], "2026-03-30T04:05:00+02:00");
  EXPECT_EQ(json["language"], "de");
  // The clock changes on this day, so start and end carry different offsets. The end is the
  // following midnight, not the last second of the day.
  EXPECT_EQ(json["span"], Json::parse(R"({"kind":"day","key":"2026-03-29","firstDate":"2026-03-29",
              "lastDate":"2026-03-29","start":"2026-03-29T00:00:00+01:00",
              "end":"2026-03-30T00:00:00+02:00","complete":true})"));
  EXPECT_EQ(json["node"]["address"], "2:2448/9999");
  EXPECT_EQ(json["node"]["sysop"], "J\u00fcrgen M\u00f6ller");
  EXPECT_EQ(json["node"]["origin"], "Die \u00e4rgerliche Box");
  EXPECT_EQ(json["sections"], Json::parse(R"(["nodes","lines","inOut","binkd","summary"])"));
  // Slots are named after the time they centre on, so the edges are uneven: the first has 15
  // minutes, the 46 between have 30 each and the last has 45, together 15 + 1380 + 45 = 1440
  // minutes.
  ASSERT_EQ(json["halfHourSlots"].size(), 48u);
  EXPECT_EQ(json["halfHourSlots"][0],
            Json::parse(R"({"slot":"00:00","from":"00:00","to":"00:15"})"));
  EXPECT_EQ(json["halfHourSlots"][1],
            Json::parse(R"({"slot":"00:30","from":"00:15","to":"00:45"})"));
  EXPECT_EQ(json["halfHourSlots"][47],
            Json::parse(R"({"slot":"23:30","from":"23:15","to":"24:00"})"));
  // Nodes in the order the model holds them, names without their padding;
  // three sessions in one half hour stay three (the grid shows "two or more").
  ASSERT_EQ(json["nodes"].size(), 2u);
  EXPECT_EQ(json["nodes"][0], Json::parse(R"({"name":"1:2/3","sessions":3,
      "bytesReceived":3000000001,"bytesSent":9,
      "halfHours":[{"slot":"00:30","in":2,"out":1}]})"));
  // The trailing 0xFF belongs to the name and comes out as U+00A0. Trimming the padding must
  // remove plain blanks only.
  EXPECT_EQ(json["nodes"][1]["name"], "M\u00fcLLER\u00a0");
  // 23:50 lies past 23:45 but has no slot of its own: the last one, named 23:30, runs on to
  // midnight.
  EXPECT_EQ(json["nodes"][1]["halfHours"], Json::parse(R"([{"slot":"23:30","in":1,"out":0}])"));
  ASSERT_EQ(json["lines"].size(), 1u);
  EXPECT_EQ(json["lines"][0]["name"], "LEITUNG 1");
  EXPECT_EQ(json["lines"][0]["sessions"], 4);
  // The line's counts combine both nodes: the three calls of "1:2/3" and the single one at 23:50.
  EXPECT_EQ(json["lines"][0]["halfHours"],
            Json::parse(R"([{"slot":"00:30","in":2,"out":1},{"slot":"23:30","in":1,"out":0}])"));
  EXPECT_EQ(json["binkd"]["nodes"][0]["address"], "1:2/3");
  EXPECT_EQ(json["binkd"]["nodes"][0]["inOk"], 2);
  EXPECT_EQ(json["binkd"]["total"]["outFailed"], 1);
  // The total has the same counters as a node entry but no address key, so a reader can tell the
  // two apart.
  EXPECT_FALSE(json["binkd"]["total"].contains("address"));
  EXPECT_EQ(json["summary"]["sessions"], 4);
  // 3000000000 + 1 + 5 received and 7 + 2 sent, summed over both nodes.
  EXPECT_EQ(json["summary"]["bytesReceived"], 3000000006);
  EXPECT_EQ(json["summary"]["bytesSent"], 9);
  EXPECT_EQ(json["summary"]["onlineSeconds"], 864);
  EXPECT_EQ(json["summary"]["lines"], 1);
  // 864 s of one line's 86,400 s.
  EXPECT_DOUBLE_EQ(json["summary"]["utilisationPercent"].get<double>(), 1.0);
  EXPECT_FALSE(json.contains("period"));
}

// The line and binkd tables are there when their sections are; the nodes
// beyond the row limit are marked as such, not as a node of that name.
TEST(JsonOutput, SectionsThatAreOffHaveNoKeyAndFurtherNodesAreMarked) {
  Statistics statistics = DayStatistics();
  // Only row 0 gets the reserved name. Row 1 then shows that the mark is left out for an ordinary
  // node, not written as false.
  statistics.nodeTable.rows[0].name = NodeName(kOtherNodesName);
  const Json json = DayJson(DaySettings(false, false), statistics);
  // Switching the line evaluation off drops "inOut" as well as "lines".
  EXPECT_EQ(json["sections"], Json::parse(R"(["nodes","summary"])"));
  EXPECT_FALSE(json.contains("lines"));
  EXPECT_FALSE(json.contains("binkd"));
  EXPECT_EQ(json["nodes"][0]["otherNodes"], true);
  EXPECT_FALSE(json["nodes"][1].contains("otherNodes"));
  // A node whose posting entries name no address.
  const ReportModel model = BuildReportModel(DaySettings(false, false), statistics, "", "");
  Settings settings = DaySettings(false, false);
  // The model above was built from settings without this change, so the "en" expected below must
  // come from the settings handed to the view.
  settings.language = Language::kEnglish;
  const OutputView view{model,
                        statistics.nodeTable,
                        statistics.lineTable,
                        DaySpan({2026, 1, 5}, false),
                        settings,
                        "",
                        "",
                        nullptr};
  const Json english = Json::parse(RenderJson(view));
  // An empty address is written as null, not as an empty string.
  EXPECT_TRUE(english["node"]["address"].is_null());
  EXPECT_EQ(english["language"], "en");
}

// The figures are taken as given and are not derived from the cells. Each cell is a half-hour
// position followed by its incoming and outgoing calls, so {3, 9, 1} means nine in and one out at
// position 3, the 01:30 slot.
StatRow PeriodRow(const std::string& name, std::int64_t sessions, std::int64_t received,
                  std::int64_t sent, std::vector<CellCount> cells = {}) {
  StatRow row = EmptyRow(NodeName(name));
  row.sessions = sessions;
  row.received = received;
  row.sent = sent;
  row.cells = std::move(cells);
  return row;
}

// A week and the week before: node "1:1/1" in both, "1:1/2" only now,
// "1:1/0" only before; one line whose cells hold every kind of in/out mark.
struct TwoWeeks {
  PeriodFigures current, previous;
  TwoWeeks() {
    current.range = {{2026, 3, 23}, {2026, 3, 29}};
    current.missing = {{2026, 3, 24}};
    current.partial = {{2026, 3, 29}};
    // Seven days less the missing 24 March; the partial 29 March still counts.
    current.lineDays = 6;
    current.days = {{{2026, 3, 23}, 4, 400, 0}, {{2026, 3, 25}, 7, 605, 2006}};
    Statistics& now = current.statistics;
    now.nodeTable.rows = {PeriodRow("1:1/1", 10, 1000, 2000, {{3, 9, 1}}),
                          PeriodRow("1:1/2", 1, 5, 6, {{47, 0, 1}})};
    // These cells are chosen for the marks they produce and do not add up to the row's 11
    // sessions.
    now.lineTable.rows = {
        PeriodRow("LEITUNG 1", 11, 1005, 2006,
                  {{0, 1, 0}, {1, 5, 0}, {2, 0, 1}, {3, 0, 4}, {4, 1, 1}, {5, 2, 1}})};
    // Sessions and bytes are the sums of the two node rows (10 + 1, 1000 + 5, 2000 + 6). The last
    // figure is the online time in seconds, 7 % of six days.
    now.totals = {11, 1005, 2006, 36288};
    previous.range = {{2026, 3, 16}, {2026, 3, 22}};
    previous.missing = {{2026, 3, 16}, {2026, 3, 17}};
    Statistics& before = previous.statistics;
    before.nodeTable.rows = {PeriodRow("1:1/0", 4, 40, 50), PeriodRow("1:1/1", 5, 500, 0)};
    before.totals = {9, 540, 50, 100};
  }
};

TEST(PeriodModel, ComparisonDirectionsAndUtilisationOfAWeek) {
  const TwoWeeks weeks;
  Settings settings;
  settings.LINEAUSWERTUNG = true;
  settings.MAILERLOG = {{"a.log", "LEITUNG 1"}};
  const PeriodModel period = BuildPeriodModel(settings, weeks.current, weeks.previous, "closing");
  using S = ReportSection;
  EXPECT_EQ(period.model.sections,
            (std::vector<S>{S::kNode, S::kLine, S::kInOut, S::kSummary, S::kComparison}));
  // The length of the calendar range, with the missing day included.
  EXPECT_EQ(period.days, 7);
  EXPECT_EQ(period.missing, weeks.current.missing);
  EXPECT_EQ(period.partial, weeks.current.partial);
  EXPECT_EQ(period.recordedDays, weeks.current.days);
  EXPECT_EQ(period.previousMissing, weeks.previous.missing);
  EXPECT_EQ(period.previousRange, weeks.previous.range);
  EXPECT_EQ(period.densityThresholds, (std::array<std::int64_t, 4>{1, 2, 4, 7}));
  // 36,288 s online over 6 recorded line days of 86,400 s: 7 %.
  EXPECT_NEAR(period.model.summary.utilisationPercent, 7.0, 1e-9);
  // Nodes of both weeks are merged in name order, and the week in which a node is absent counts as
  // zeros.
  const std::vector<ComparisonRow> want = {{NodeName("1:1/0"), {0, 0, 0}, {4, 40, 50}},
                                           {NodeName("1:1/1"), {10, 1000, 2000}, {5, 500, 0}},
                                           {NodeName("1:1/2"), {1, 5, 6}, {0, 0, 0}}};
  EXPECT_EQ(period.comparison, want);
  EXPECT_EQ(period.comparisonTotal.now, (ComparedFigures{11, 1005, 2006}));
  EXPECT_EQ(period.comparisonTotal.before, (ComparedFigures{9, 540, 50}));
  // The in/out rows mark the summed calls as a day's grid marks its calls.
  ASSERT_EQ(period.model.directions.size(), 1u);
  const auto& cells = period.model.directions[0].cells;
  // Each direction is capped at two and the first figure is the sum of the capped ones: 5 in gives
  // {2, 2, 0}, 4 out gives {2, 0, 2}, and 2 in with 1 out gives {3, 2, 1}.
  const HalfHour expected[] = {{1, 1, 0}, {2, 2, 0}, {1, 0, 1}, {2, 0, 2}, {2, 1, 1}, {3, 2, 1}};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(cells[i], expected[i]) << i;
  // A position without a cell stays empty.
  EXPECT_EQ(cells[6], HalfHour{});
}

TEST(JsonOutput, PeriodCarriesItsDaysAndTheComparison) {
  test::BerlinTime zone;
  const TwoWeeks weeks;
  Settings settings;
  settings.MAILERLOG = {{"a.log", "LEITUNG 1"}};
  const PeriodModel period = BuildPeriodModel(settings, weeks.current, weeks.previous, "");
  const PeriodHeading heading{PeriodKind::kWeek, weeks.current.range, {2026, 13}, 167};
  // The pointer to the period in the last field is what adds the "period" object; the day views
  // pass null there.
  const OutputView view{period.model,
                        weeks.current.statistics.nodeTable,
                        weeks.current.statistics.lineTable,
                        PeriodSpan(heading, period),
                        settings,
                        "",
                        "",
                        &period};
  const Json json = Json::parse(RenderJson(view));
  EXPECT_EQ(json["span"]["kind"], "week");
  EXPECT_EQ(json["span"]["key"], "2026-W13");
  EXPECT_EQ(json["span"]["start"], "2026-03-23T00:00:00+01:00");
  EXPECT_EQ(json["span"]["end"], "2026-03-30T00:00:00+02:00");
  // 24 March is missing and 29 March is there only in part, so the week is not complete.
  EXPECT_EQ(json["span"]["complete"], false);
  // Summed counts per half hour, far beyond the day grid's "two or more".
  EXPECT_EQ(json["nodes"][0]["halfHours"], Json::parse(R"([{"slot":"01:30","in":9,"out":1}])"));
  EXPECT_EQ(json["period"]["days"], 7);
  EXPECT_EQ(
      json["period"]["recordedDays"][1],
      Json::parse(R"({"date":"2026-03-25","sessions":7,"bytesReceived":605,"bytesSent":2006})"));
  EXPECT_EQ(json["period"]["missingDays"], Json::parse(R"(["2026-03-24"])"));
  EXPECT_EQ(json["period"]["partialDays"], Json::parse(R"(["2026-03-29"])"));
  EXPECT_EQ(json["period"]["previous"],
            Json::parse(R"({"firstDate":"2026-03-16","lastDate":"2026-03-22",
              "missingDays":["2026-03-16","2026-03-17"]})"));
  // A node known only from the week before still gets a "now" object, filled with zeros, so
  // readers need not handle an absent side.
  EXPECT_EQ(json["period"]["comparison"]["nodes"][0],
            Json::parse(R"({"name":"1:1/0","now":{"sessions":0,"bytesReceived":0,"bytesSent":0},
              "before":{"sessions":4,"bytesReceived":40,"bytesSent":50}})"));
  EXPECT_EQ(json["period"]["comparison"]["total"]["now"]["bytesSent"], 2006);
  EXPECT_EQ(json["period"]["comparison"]["total"]["before"]["sessions"], 9);
}

// Bounds are local midnights with their own offsets: the day of the spring
// clock change has 23 hours, the autumn one 25.
TEST(OutputSpan, DayBoundsCarryTheirOffsets) {
  test::BerlinTime zone;
  struct Case {
    LocalDate day;
    const char* start;
    const char* end;
  } const cases[] = {
      {{2026, 3, 29}, "2026-03-29T00:00:00+01:00", "2026-03-30T00:00:00+02:00"},
      {{2026, 10, 25}, "2026-10-25T00:00:00+02:00", "2026-10-26T00:00:00+01:00"},
      {{2026, 12, 31}, "2026-12-31T00:00:00+01:00", "2027-01-01T00:00:00+01:00"},
  };
  for (const Case& c : cases) {
    const OutputSpan span = DaySpan(c.day, false);
    EXPECT_EQ(span.key, DateText(c.day));
    EXPECT_EQ(span.start, c.start);
    EXPECT_EQ(span.end, c.end);
  }
}

// An echo area entry goes before a netmail entry, and its address keeps the point. An entry
// without an address is skipped. In a netmail entry the address before the "#" is taken, not the
// one after the "@": "2:240/2188", without the .1. With no entries at all the result is empty.
TEST(OutputSpan, NodeAddressFromTheFirstUsablePostingEntry) {
  struct Case {
    std::vector<std::string> echo, netmail;
    const char* want;
  } const cases[] = {
      {{"STATISTIK @ 2:2448/9999.1 !-3"}, {"2:1/1 # Sysop @ 2:1/2"}, "2:2448/9999.1"},
      {{"NO ADDRESS HERE"}, {"2:240/2188 # Point Sysop @ 2:240/2188.1 !-1"}, "2:240/2188"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.ECHOAREA = c.echo;
    settings.ANNAME = c.netmail;
    EXPECT_EQ(OwnNodeAddress(settings), c.want);
  }
}

TEST(OutputOptions, JsonAndHtmlTakeAFileOrStandardOutput) {
  struct Case {
    std::vector<std::string> arguments;
    const char* json;
    const char* html;
  } const cases[] = {
      {{"zelto", "--json", "out/Day.json"}, "out/Day.json", ""},
      {{"zelto", "--html=page.html", "--json=-", "-Y"}, "-", "page.html"},
      {{"zelto", "--week", "--html", "-"}, "", "-"},
  };
  for (const Case& c : cases) {
    // A fresh run for each case keeps a file name set by one case from showing up in the next.
    test::TestRun t(0);
    ASSERT_EQ(ReadCommandLine(t.run, c.arguments).action, CommandLineResult::kRun);
    EXPECT_EQ(t.run.jsonFile, c.json);
    EXPECT_EQ(t.run.htmlFile, c.html);
  }
  // Refused are a missing or empty value, both outputs on standard output, where they would run
  // into each other, and an output combined with --check or --import.
  const std::vector<std::string> refused[] = {
      {"zelto", "--json"},
      {"zelto", "--html="},
      {"zelto", "--json", "-", "--html", "-"},
      {"zelto", "--check", "--json", "a.json"},
      {"zelto", "--html", "a.html", "--import"},
  };
  for (const auto& arguments : refused) {
    test::TestRun t(0);
    const CommandLineResult result = ReadCommandLine(t.run, arguments);
    EXPECT_EQ(result.action, CommandLineResult::kError) << arguments.back();
    EXPECT_FALSE(result.error.empty());
  }
}

// The keywords keep their paths as written; the command line wins over them.
TEST(OutputOptions, KeywordsAndTheCommandLineName) {
  test::TestRun t(0);
  // An empty return value means the line was accepted. Keywords match in either case, while the
  // path keeps its own, and the line ending is not part of the value.
  EXPECT_EQ(ApplyConfigurationLine(t.run.settings, "JSONFILE /var/www/Node/day.JSON"), "");
  EXPECT_EQ(ApplyConfigurationLine(t.run.settings, "htmlfile Stats.html\r\n"), "");
  // The rejected line leaves the path set before it in place, as the next check shows.
  EXPECT_EQ(ApplyConfigurationLine(t.run.settings, "JSONFILE"), "JSONFILE without a value");
  EXPECT_EQ(t.run.settings.JSONFILE, "/var/www/Node/day.JSON");
  EXPECT_EQ(t.run.settings.HTMLFILE, "Stats.html");
  EXPECT_EQ(TargetsOf(t.run).json, "/var/www/Node/day.JSON");
  // Each output is decided by itself: the name given for the JSON does not touch the HTML file
  // from the keyword.
  t.run.jsonFile = "-";
  EXPECT_EQ(TargetsOf(t.run).json, "-");
  EXPECT_EQ(TargetsOf(t.run).html, "Stats.html");
}

// The stage writes each file whole with mode 0644 whatever the umask, and a
// day without sessions too; a file that cannot be written fails the run
// (and says why), the other one is still written.
TEST(OutputStage, WritesReadableFilesAndReportsOneThatFails) {
  test::BerlinTime zone;
  test::TempDir dir;
  test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
  t.run.settings.MAILERLOG = {{"a.log", std::nullopt}};
  NewLineRows(t.run.statistics, 0, std::nullopt);
  t.run.settings.JSONFILE = dir.File("day.json");
  t.run.settings.HTMLFILE = dir.File("day.html");
  // Under this umask a plainly created file would end up with mode 0600. The old mask is put back
  // before any check, so that a failing ASSERT cannot leave it changed for later tests.
  const mode_t old = umask(077);
  const Outcome written = WriteDayOutputs(t.run);
  umask(old);
  EXPECT_EQ(written, Outcome::kDone);
  struct stat info {};
  ASSERT_EQ(stat(dir.File("day.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  const Json json = Json::parse(test::ReadFile(dir.File("day.json")));
  EXPECT_EQ(json["span"]["key"], "2026-12-15");
  EXPECT_EQ(json["span"]["complete"], false);  // a run for today
  EXPECT_EQ(json["generated"], "2026-12-15T14:07:33+01:00");
  EXPECT_EQ(json["nodes"].size(), 0u);
  EXPECT_EQ(json["summary"]["sessions"], 0);
  EXPECT_TRUE(test::Exists(dir.File("day.html")));

  // The directory "missing" does not exist, and the stage does not create it.
  t.run.settings.JSONFILE = dir.File("missing/day.json");
  // The first call left this file behind. Without removing it, its presence after the second call
  // would prove nothing.
  std::remove(dir.File("day.html").c_str());
  EXPECT_EQ(WriteDayOutputs(t.run), Outcome::kOutputNotWritten);
  EXPECT_NE(t.Stderr().find("zelto: cannot write JSON file '" + dir.File("missing/day.json") +
                            "': No such file or directory"),
            std::string::npos)
      << t.Stderr();
  EXPECT_TRUE(test::Exists(dir.File("day.html")));
  // One failed output is enough for exit code 1, even when the posting succeeded.
  EXPECT_EQ(ExitCode({Outcome::kPosted, Outcome::kOutputNotWritten}), 1);

  // "-": the JSON alone on standard output.
  t.run.settings.HTMLFILE.clear();
  // JSONFILE still names the path that cannot be written, so kDone below also shows that "-"
  // replaces it and that it is not tried.
  t.run.jsonFile = "-";
  std::FILE* out = std::tmpfile();
  t.run.standardOutput = out;
  EXPECT_EQ(WriteDayOutputs(t.run), Outcome::kDone);
  // Going back to the start is required between writing and reading the same stream.
  std::rewind(out);
  std::string text(1 << 16, '\0');
  // Cuts the 65,536-byte buffer to what was read. Since parse() rejects anything after the JSON
  // value, the check below also proves that nothing else was printed.
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(Json::parse(text)["schemaVersion"], 1);
}

}  // namespace
}  // namespace zelto
