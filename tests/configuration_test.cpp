#include "frame/configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/text.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

Settings Read(std::initializer_list<std::string> lines) {
  Settings settings;
  for (const std::string& line : lines) ApplyConfigurationLine(settings, line);
  ApplyConfigurationDefaults(settings);
  return settings;
}

TEST(Configuration, OnlyCommentsAndBlankLinesGiveTheDefaults) {
  const Settings s = Read({"; a comment\n", "\n", "   ;MAILER BINK\r\n", "\t\t\n"});
  EXPECT_EQ(s.MAILER, kNoDialect);
  EXPECT_TRUE(s.MAILERLOG.empty());
  EXPECT_TRUE(s.ECHOAREA.empty());
  EXPECT_TRUE(s.ANNAME.empty());
  EXPECT_EQ(s.ABSENDERNAME, "");
  EXPECT_EQ(s.ANECHOEMPFAENGER, "All");
  EXPECT_FALSE(s.runLogEnabled);
  EXPECT_FALSE(s.LINEAUSWERTUNG);
}

TEST(Configuration, MailerTakesAbbreviationsInTableOrder) {
  struct Case {
    const char* line;
    Dialect want;
  };
  const Case cases[] = {
      {"MAILER BINK", kBink},        {"mailer\tbink", kBink},       {"MAILER B", kBink},
      {"MAILER C", kCanta},          {"MAILER XEN", kXenia},        {"MAILER canta", kCanta},
      {"MAILER CANTAX", kNoDialect}, {"MAILER BINKS", kNoDialect},  {"MAILER", kNoDialect},
      {"MAILER FOO", kNoDialect},    {"MAILER BINKD", kBinkd},      {"mailer binkd", kBinkd},
      {"MAILER BIN", kBink},         {"MAILER BINKDX", kNoDialect},
  };
  for (const Case& c : cases) EXPECT_EQ(Read({c.line}).MAILER, c.want) << c.line;
  // A value that selects nothing leaves an earlier choice as it was.
  EXPECT_EQ(Read({"MAILER XENIA", "MAILER CANTAX"}).MAILER, kXenia);
}

TEST(Configuration, KeywordsAreCaseInsensitivePrefixesAndPathsKeepTheirCase) {
  const Settings s =
      Read({"inbounddir /var/spool/Fido/In", "NETMAILDIR /var/spool/fido/netmail/",
            "ZELTOLOGFILE/var/log/Zelto.log", "LINEAUSWERTUNG NEIN", "Origin My Node, Somewhere",
            "SYSOP The Operator", "ANNAME 2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1",
            "ECHOAREA local.stats@2:2448/9999", "ANECHOEMPFAENGER Alle Leser",
            "ReportDir /var/lib/Zelto"});
  EXPECT_EQ(s.INBOUNDDIR, "/var/spool/Fido/In/");
  EXPECT_EQ(s.REPORTDIR, "/var/lib/Zelto/");
  EXPECT_EQ(s.NETMAILDIR, "/var/spool/fido/netmail/");
  EXPECT_EQ(s.ZELTOLOGFILE, "/var/log/Zelto.log");
  EXPECT_TRUE(s.runLogEnabled);
  EXPECT_TRUE(s.LINEAUSWERTUNG);
  EXPECT_EQ(s.ORIGIN, "My Node, Somewhere");
  EXPECT_EQ(s.ABSENDERNAME, "The Operator");
  ASSERT_EQ(s.ANNAME.size(), 1u);
  EXPECT_EQ(s.ANNAME[0], "2:2448/9999.1 # Point Sysop @ 2:2448/9999 !-1");
  ASSERT_EQ(s.ECHOAREA.size(), 1u);
  EXPECT_EQ(s.ECHOAREA[0], "LOCAL.STATS@2:2448/9999");
  EXPECT_EQ(s.ANECHOEMPFAENGER, "Alle Leser");
}

TEST(Configuration, KeywordsThatCarryTheirBlankNeedAValue) {
  const Settings s =
      Read({"ANECHOEMPFAENGER", "SYSOP", "ABSENDERNAME Me", "ORIGINAL x", "REPORTDIR"});
  EXPECT_EQ(s.REPORTDIR, "");
  EXPECT_EQ(s.ANECHOEMPFAENGER, "All");
  EXPECT_EQ(s.SYSOP, "");
  EXPECT_EQ(s.ABSENDERNAME, "Me");
  EXPECT_EQ(s.ORIGIN, "");
}

TEST(Configuration, ZeltologfileWithoutValueEnablesALogWithoutName) {
  const Settings s = Read({"ZELTOLOGFILE"});
  EXPECT_TRUE(s.runLogEnabled);
  EXPECT_EQ(s.ZELTOLOGFILE, "");
}

TEST(Configuration, MailerlogSplitsPathAndLineName) {
  const Settings s = Read({"MAILERLOG /var/log/Bink.log ! Leitung 1", "MAILERLOG /log/a.log",
                           "MAILERLOG /log/b.log!12345678901234567890", "MAILERLOG /log/c.log ! x",
                           "MAILERLOG /log/d.log !"});
  ASSERT_EQ(s.MAILERLOG.size(), 5u);
  EXPECT_EQ(s.MAILERLOG[0].path, "/var/log/Bink.log");
  EXPECT_EQ(s.MAILERLOG[0].lineName, "LEITUNG 1");
  EXPECT_EQ(s.MAILERLOG[1].path, "/log/a.log");
  EXPECT_EQ(s.MAILERLOG[1].lineName, std::nullopt);
  EXPECT_EQ(s.MAILERLOG[2].lineName, "123456789012345");
  EXPECT_EQ(s.MAILERLOG[3].lineName, std::nullopt);
  EXPECT_EQ(s.MAILERLOG[4].path, "/log/d.log");
  EXPECT_EQ(s.MAILERLOG[4].lineName, "");
}

TEST(Configuration, SingleValuesKeepTheLastAndListsKeepTheirOrder) {
  const Settings s = Read({"SYSOP A", "SYSOP B", "ECHOAREA ONE@1:1/1", "ECHOAREA TWO@1:1/1"});
  EXPECT_EQ(s.SYSOP, "B");
  ASSERT_EQ(s.ECHOAREA.size(), 2u);
  EXPECT_EQ(s.ECHOAREA[0], "ONE@1:1/1");
  EXPECT_EQ(s.ECHOAREA[1], "TWO@1:1/1");
}

TEST(Configuration, LinesPassedOverSayWhy) {
  const struct {
    std::string line, warning;
  } cases[] = {
      {"INBOUNDIR /fido/in", "unknown keyword 'INBOUNDIR'"},
      {"Mailer-Log x", "unknown keyword 'Mailer-Log'"},
      {"SYSOP", "SYSOP without a value"},
      {"anechoempfaenger  \t", "ANECHOEMPFAENGER without a value"},
      {"MAILER BINKD2", "unknown MAILER value 'BINKD2'"},
      {"REPORTDIR", "REPORTDIR without a value"},
      {"inbounddir \t", "INBOUNDDIR without a value"},
      {"REPORTDIRECTORY /x", "unknown keyword 'REPORTDIRECTORY'"},
      {"MAILER bink", ""},
      {"LINEAUSWERTUNG NEIN", ""},
      {"ZELTOLOGFILE", ""},
      {"  ; INBOUNDIR", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    Settings settings;
    EXPECT_EQ(ApplyConfigurationLine(settings, c.line), c.warning) << c.line;
  }
  Settings settings;
  settings.MAILER = kXenia;
  ApplyConfigurationLine(settings, "MAILER BINKS");
  EXPECT_EQ(settings.MAILER, kXenia);
}

TEST(Configuration, OverlongNamesAreCutToTheirFieldsAndPathsKeptWhole) {
  const std::string huge(100000, 'n');
  const Settings s = Read({"SYSOP " + huge, "ORIGIN " + huge, "ABSENDERNAME " + huge,
                           "INBOUNDDIR /" + huge, "ZELTOLOGFILE " + huge, "MAILERLOG /" + huge});
  EXPECT_EQ(s.SYSOP.size(), kSysopCapacity);
  EXPECT_EQ(s.ORIGIN.size(), kOriginCapacity);
  EXPECT_EQ(s.ABSENDERNAME.size(), kNameCapacity);
  EXPECT_EQ(s.INBOUNDDIR, "/" + huge + "/");
  EXPECT_EQ(s.ZELTOLOGFILE, huge);
  EXPECT_EQ(s.MAILERLOG.at(0).path, "/" + huge);
  EXPECT_EQ(s.ANECHOEMPFAENGER, "All");
}

// The file reader: lines read whole (a long path is no overlong log line),
// each ending at its first NUL byte; a line beyond 64 KiB is passed over with
// a warning that names it.
TEST(Configuration, FileLinesAreReadWholeAndEndAtNul) {
  test::TempDir dir;
  test::TestRun t(0);
  t.run.configFileName = dir.File("zelto.cfg");
  const std::string filler(1023 - 6, 'x');
  const std::string path = "/" + std::string(1440, 'p') + "/";  // 1,442 bytes
  test::WriteFile(t.run.configFileName,
                  std::string("MAILER BINK\0MAILER XENIA\n", 25) + "SYSOP " + filler +
                      "MAILER XENIA\r\n" + "ECHOAREA A\x01\xFF@1:2/3\n" + "MAILERLOG " + path +
                      "\r\n" + "ORIGIN " + std::string(70000, 'o') + "\n" + "ABSENDERNAME Ende");
  EXPECT_EQ(ReadConfiguration(t.run), Outcome::kDone);
  EXPECT_EQ(t.run.settings.MAILER, kBink);  // not the end of the SYSOP line
  EXPECT_EQ(t.run.settings.SYSOP.size(), kSysopCapacity);
  // A value with a control byte is refused (it would start a control line in
  // a posted message), and a warning names the line.
  EXPECT_TRUE(t.run.settings.ECHOAREA.empty());
  const std::string err = t.Stderr();
  EXPECT_NE(err.find("zelto: " + t.run.configFileName + ":3: "), std::string::npos) << err;
  ASSERT_EQ(t.run.settings.MAILERLOG.size(), 1u);
  EXPECT_EQ(t.run.settings.MAILERLOG[0].path, path);
  EXPECT_EQ(err.find(":4: "), std::string::npos) << err;
  EXPECT_NE(err.find("zelto: " + t.run.configFileName +
                     ":5: line longer than 65536 bytes, passed over\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(t.run.settings.ORIGIN, Read({}).ORIGIN);
  EXPECT_EQ(t.run.settings.ABSENDERNAME, "Ende");  // the last line, without a line end
}

// CR, ^A and other control bytes inside a value (a file with CR-only line
// ends reads as one line that holds them) would start PATH and SEEN-BY lines
// of their own in a posted packet: such a line is refused as a whole. The
// line's own CR LF end is no part of its value.
TEST(Configuration, ValuesHoldingControlBytesAreRefused) {
  const Settings defaults = Read({});
  const Settings s = Read({"ORIGIN x\r\x01PATH: 9/9\rSEEN-BY: 1/1\n",
                           "ECHOAREA STAT\rSEEN-BY: 5/5 @ 2:1/1\n", "SYSOP Hans\x7FMuster\n",
                           "ANNAME 2:1/1 # Hans\x01 @ 2:1/2\n", "ECHOAREA GUT @ 2:1/1\r\n"});
  EXPECT_EQ(s.ORIGIN, defaults.ORIGIN);
  EXPECT_EQ(s.SYSOP, defaults.SYSOP);
  EXPECT_TRUE(s.ANNAME.empty());
  ASSERT_EQ(s.ECHOAREA.size(), 1u);
  EXPECT_EQ(s.ECHOAREA[0].find_first_of("\r\x01"), std::string::npos) << s.ECHOAREA[0];
  EXPECT_EQ(s.ECHOAREA[0].rfind("GUT", 0), 0u) << s.ECHOAREA[0];
}

// Every field of the settings in one text, to tell whether a line set any.
std::string Fields(const Settings& s) {
  std::string text = std::string(DialectName(s.MAILER)) + (s.mailerUnknown ? "?" : "") + "|" +
                     s.ZELTOLOGFILE + (s.runLogEnabled ? "+" : "") + (s.LINEAUSWERTUNG ? "L" : "") +
                     (s.BINKDSTATISTIK ? "B" : "") + "|" + s.INBOUNDDIR + "|" + s.NETMAILDIR + "|" +
                     s.REPORTDIR + "|" + s.ORIGIN + "|" + s.ABSENDERNAME + "|" +
                     s.ANECHOEMPFAENGER + "|" + s.SYSOP;
  for (const MailerLogEntry& entry : s.MAILERLOG) {
    text += "|" + entry.path + (entry.lineName ? "!" + *entry.lineName : "");
  }
  for (const std::string& entry : s.ECHOAREA) text += "|E" + entry;
  for (const std::string& entry : s.ANNAME) text += "|A" + entry;
  return text;
}

// A keyword line holding a control byte sets nothing, and its warning names
// the keyword: the directory settings (REPORTDIR among them) and the flags
// alike.
TEST(Configuration, RefusedValuesAreNamedByTheirKeyword) {
  const struct {
    std::string line, keyword;
  } cases[] = {
      {"MAILER BI\x01NK", "MAILER"},
      {"ZELTOLOGFILE /var/log/z\x1B.log", "ZELTOLOGFILE"},
      {"LINEAUSWERTUNG\x01", "LINEAUSWERTUNG"},
      {"BINKDSTATISTIK\rMAILER BINKD", "BINKDSTATISTIK"},
      {"INBOUNDDIR /fido/in\rbound", "INBOUNDDIR"},
      {"NETMAILDIR /fido/\x7Fnet", "NETMAILDIR"},
      {"REPORTDIR /var/lib/zelto\x01", "REPORTDIR"},
      {"reportdir /var/\rlib", "REPORTDIR"},
      {"ORIGIN Somewhere\r\x01PATH: 1/1", "ORIGIN"},
      {"ABSENDERNAME Hans\x02", "ABSENDERNAME"},
      {"ANECHOEMPFAENGER Alle\x01", "ANECHOEMPFAENGER"},
      {"SYSOP Hans\x7FMuster", "SYSOP"},
      {"MAILERLOG /var/log/a.log ! A\x01", "MAILERLOG"},
      {"ECHOAREA STAT\rSEEN-BY: 5/5 @ 2:1/1", "ECHOAREA"},
      {"ANNAME 2:1/1 # Hans\x01 @ 2:1/2", "ANNAME"},
  };
  const std::string defaults = Fields(Settings{});
  for (const auto& c : cases) {
    Settings settings;
    EXPECT_EQ(ApplyConfigurationLine(settings, c.line),
              c.keyword + " value with control bytes refused")
        << c.line;
    EXPECT_EQ(Fields(settings), defaults) << c.line;
  }
  // The same values without the control byte are taken.
  Settings settings;
  EXPECT_EQ(ApplyConfigurationLine(settings, "REPORTDIR /var/lib/zelto"), "");
  EXPECT_EQ(settings.REPORTDIR, "/var/lib/zelto/");
}

TEST(Configuration, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  test::TempDir dir;
  test::TestRun t(0);
  t.run.configFileName = dir.File("zelto.cfg");
  test::WriteFile(t.run.configFileName,
                  "\xEF\xBB\xBFMAILER BINK\r\nMAILERLOG a.log\n\xEF\xBB\xBFSYSOP x\n");
  ReadConfiguration(t.run);
  EXPECT_EQ(t.run.settings.MAILER, kBink);
  EXPECT_EQ(t.run.settings.SYSOP, "");  // only the file's first bytes can be a mark
}

TEST(Configuration, UnreadableFileOrDirectoryEndsTheRunWithTheOpenMessage) {
  test::TempDir dir;
  for (const std::string& name : {dir.File("Missing.CFG"), dir.path()}) {
    test::TestRun t(0);
    t.run.configFileName = name;
    EXPECT_EQ(ReadConfiguration(t.run), Outcome::kFatal);
    EXPECT_EQ(t.ConsoleText(), "Ich kann die Datei '" + name + "' nicht oeffnen !?!");
  }
}

// A configuration written in UTF-8: its text values arrive in code page 437,
// converted before they are upper-cased or cut, with "?" and a warning for
// a character that code page 437 lacks; paths keep their bytes.
TEST(Configuration, Utf8TextValuesBecomeCodePage437AndPathsKeepTheirBytes) {
  Settings s;
  s.charset = Charset::kUtf8;
  const std::string sixtyUmlauts = [] {
    std::string u;
    for (int i = 0; i < 60; ++i) u += "\xC3\xBC";
    return u;
  }();
  struct Line {
    std::string text;
    bool warned;
  };
  const Line lines[] = {
      {"SYSOP J\xC3\xBCrgen M\xC3\xBCller", false},
      {"ORIGIN Knoten K\xC3\xB6ln \xE2\x82\xAC", true},
      {"ABSENDERNAME " + sixtyUmlauts + sixtyUmlauts + sixtyUmlauts, false},
      {"anechoempfaenger Fu\xC3\x9F", false},
      {"ANNAME 2:2448/9999 # J\xC3\xBCrgen M\xC3\xBCller @ 2:2448/9999.1 !-23", false},
      {"MAILERLOG /var/log/l\xC3\xB6gs/bink*.log ! M\xC3\xB6 \xE2\x82\xAC", true},
      {"MAILERLOG /var/log/l\xC3\xB6gs/x.log", false},
      {"INBOUNDDIR /srv/\xC3\xAFn", false},
      {"ECHOAREA STATISTIK @ 2:2448/9999", false},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(ApplyConfigurationLine(s, line.text).empty(), !line.warned) << line.text;
  }
  ApplyConfigurationDefaults(s);
  EXPECT_EQ(s.SYSOP, "J\x81rgen M\x81ller");
  EXPECT_EQ(s.ORIGIN, "Knoten K\x94ln ?");
  // 180 umlauts are 360 bytes of UTF-8: cut after the conversion, 120 remain.
  EXPECT_EQ(s.ABSENDERNAME, std::string(kNameCapacity, '\x81'));
  EXPECT_EQ(s.ANECHOEMPFAENGER, "Fu\xE1");
  ASSERT_EQ(s.ANNAME.size(), 1u);
  EXPECT_EQ(s.ANNAME[0], "2:2448/9999 # J\x81rgen M\x81ller @ 2:2448/9999.1 !-23");
  ASSERT_EQ(s.MAILERLOG.size(), 2u);
  EXPECT_EQ(s.MAILERLOG[0].path, "/var/log/l\xC3\xB6gs/bink*.log");
  EXPECT_EQ(s.MAILERLOG[0].lineName, "M\x99 ?");  // upper-cased after the conversion
  EXPECT_EQ(s.MAILERLOG[1].path, "/var/log/l\xC3\xB6gs/x.log");
  EXPECT_EQ(s.INBOUNDDIR, "/srv/\xC3\xAFn/");

  // The same bytes in a configuration of code page 437 stay as they are.
  EXPECT_EQ(Read({"SYSOP J\xC3\xBCrgen"}).SYSOP, "J\xC3\xBCrgen");
}

// The whole file decides: UTF-8 when it is well-formed UTF-8 beyond ASCII,
// else code page 437; a warning names each line that lost a character.
TEST(Configuration, FileIsUtf8OnlyWhenAllOfItIs) {
  struct Case {
    std::string text;
    Charset charset;
    const char* sysop;
  };
  const Case cases[] = {
      {"MAILERLOG a.log\nSYSOP J\xC3\xBCrgen\n", Charset::kUtf8, "J\x81rgen"},
      {"MAILERLOG a.log\nSYSOP J\x81rgen\n", Charset::kCp437, "J\x81rgen"},
      // One line of code page 437 makes the whole file code page 437.
      {"SYSOP J\xC3\xBCrgen\nORIGIN K\x94ln\nMAILERLOG a.log\n", Charset::kCp437, "J\xC3\xBCrgen"},
      {"MAILERLOG a.log\nSYSOP Hans\n", Charset::kCp437, "Hans"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::TestRun t(0);
    t.run.configFileName = dir.File("zelto.cfg");
    test::WriteFile(t.run.configFileName, c.text);
    ReadConfiguration(t.run);
    EXPECT_EQ(t.run.settings.charset, c.charset) << c.text;
    EXPECT_EQ(t.run.settings.SYSOP, c.sysop) << c.text;
    EXPECT_EQ(t.Stderr(), "") << c.text;
  }
  test::TempDir dir;
  test::TestRun t(0);
  t.run.configFileName = dir.File("zelto.cfg");
  test::WriteFile(t.run.configFileName,
                  "MAILERLOG a.log\r\nSYSOP J\xC3\xBCrgen\r\nORIGIN \xE2\x82\xAC 5\r\n");
  ReadConfiguration(t.run);
  EXPECT_EQ(t.run.settings.ORIGIN, "? 5");
  EXPECT_EQ(t.Stderr(), "zelto: " + t.run.configFileName +
                            ":3: a character without a code page 437 form is written as '?'\n");
}

TEST(Configuration, HistoryStorePathDaysAndNone) {
  Settings s = Read({});
  EXPECT_EQ(s.HISTORY, "");
  EXPECT_FALSE(s.historyOff);
  EXPECT_EQ(s.HISTORYDAYS, 1100);
  s = Read({"history /var/lib/Zelto/Node.db\n", "HistoryDays 30\n"});
  EXPECT_EQ(s.HISTORY, "/var/lib/Zelto/Node.db");
  EXPECT_EQ(s.HISTORYDAYS, 30);
  s = Read({"HISTORY /x.db", "HISTORY none", "HISTORYDAYS 99999999999999999999999"});
  EXPECT_TRUE(s.historyOff);
  EXPECT_EQ(s.HISTORY, "");
  EXPECT_EQ(s.HISTORYDAYS, 36600);
  for (const char* bad : {"HISTORYDAYS 0", "HISTORYDAYS -5", "HISTORYDAYS 12x"}) {
    Settings settings;
    EXPECT_EQ(ApplyConfigurationLine(settings, bad).rfind("HISTORYDAYS value '", 0), 0u) << bad;
    EXPECT_EQ(settings.HISTORYDAYS, 1100);
  }
}

// The link section reads binkd's verdicts day after day from the history:
// without either, LINKSTATUS is a warning and the report has no section.
TEST(Configuration, LinkStatusWantsBinkdAndAHistory) {
  struct Case {
    const char* lines;
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {"MAILER BINKD\nLINKSTATUS\nMAILERLOG b.log\n", ""},
      {"MAILER BINK\nLINKSTATUS\nMAILERLOG b.log\n",
       "LINKSTATUS needs MAILER BINKD; the report has no link section\n"},
      {"MAILER BINKD\nLINKSTATUS\nHISTORY NONE\nMAILERLOG b.log\n",
       "LINKSTATUS needs a history, not HISTORY NONE; the report has no link section\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::TestRun t(0);
    t.run.configFileName = dir.File("zelto.cfg");
    test::WriteFile(t.run.configFileName, c.lines);
    EXPECT_EQ(ReadConfiguration(t.run), Outcome::kDone);
    EXPECT_TRUE(t.run.settings.LINKSTATUS);
    const std::string err = t.Stderr();
    if (*c.warning == 0) {
      EXPECT_EQ(err, "") << c.lines;
    } else {
      EXPECT_EQ(err, "zelto: " + t.run.configFileName + ": " + c.warning) << c.lines;
    }
  }
}

TEST(Configuration, ReportLanguageGermanByDefaultEnglishOnRequest) {
  EXPECT_EQ(Read({}).language, Language::kGerman);
  EXPECT_EQ(Read({"ReportLanguage english"}).language, Language::kEnglish);
  EXPECT_EQ(Read({"REPORTLANGUAGE ENGLISH", "REPORTLANGUAGE German"}).language, Language::kGerman);
  Settings settings;
  settings.language = Language::kEnglish;
  EXPECT_EQ(ApplyConfigurationLine(settings, "REPORTLANGUAGE FRENCH"),
            "unknown REPORTLANGUAGE value 'FRENCH' (GERMAN or ENGLISH)");
  EXPECT_EQ(settings.language, Language::kEnglish);
  EXPECT_EQ(ApplyConfigurationLine(settings, "REPORTLANGUAGE"), "REPORTLANGUAGE without a value");
}

// BINKDCONFIG keeps its path as written; LINK entries with and without
// their rule, and the values refused, each named.
TEST(Configuration, BinkdConfigAndLinks) {
  const Settings s = Read({"BinkdConfig /etc/Binkd/binkd.cfg", "LINK 2:5020/1",
                           "link 2:5020/2@fidonet 2", "LINK 1:2/3.4 1/10"});
  EXPECT_EQ(s.BINKDCONFIG, "/etc/Binkd/binkd.cfg");
  const std::vector<LinkEntry> want{
      {{2, 5020, 1, 0}, 0, 0}, {{2, 5020, 2, 0}, 2, 6}, {{1, 2, 3, 4}, 1, 10}};
  EXPECT_EQ(s.LINK, want);
  for (const char* bad : {"LINK 5020/1", "LINK 2:5020/1 0", "LINK 2:5020/1 3/2", "LINK 2:5020/1 x",
                          "LINK 2:5020/1 3/", "LINK 2:5020/1 99999999999"}) {
    Settings settings;
    const std::string warning = ApplyConfigurationLine(settings, bad);
    EXPECT_EQ(warning.rfind("LINK value '", 0), 0u) << bad << ": " << warning;
    EXPECT_NE(warning.find("(accepted: ADDRESS, ADDRESS N, ADDRESS N/M"), std::string::npos);
    EXPECT_TRUE(settings.LINK.empty()) << bad;
  }
}

}  // namespace
}  // namespace zelto
