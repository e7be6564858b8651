#include "frame/console_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "delivery/posting.h"
#include "report/texts.h"
#include "run/check.h"
#include "run/run_sequence.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

// The values (%1 to %9) that a text holds, in the order they appear.
std::string ValuesIn(std::string_view text) {
  std::string values;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') values += text[i + 1];
  }
  return values;
}

std::size_t LeadingNewlines(std::string_view text) {
  return std::min(text.find_first_not_of('\n'), text.size());
}

// Each English text says what its German one says: the same values (in any
// order), the same empty lines before it and the same line end behind it,
// so that an English console is laid out as the German one is.
TEST(ConsoleTexts, EveryEnglishTextTakesTheValuesAndLinesOfTheGermanOne) {
  for (int i = 0; i < static_cast<int>(ConsoleText::kCount); ++i) {
    const auto text = static_cast<ConsoleText>(i);
    const std::string_view german = ConsoleTextOf(text, Language::kGerman);
    const std::string_view english = ConsoleTextOf(text, Language::kEnglish);
    ASSERT_FALSE(german.empty()) << i;
    ASSERT_FALSE(english.empty()) << i;
    std::string germanValues = ValuesIn(german), englishValues = ValuesIn(english);
    std::sort(germanValues.begin(), germanValues.end());
    std::sort(englishValues.begin(), englishValues.end());
    EXPECT_EQ(englishValues, germanValues) << english;
    EXPECT_EQ(LeadingNewlines(english), LeadingNewlines(german)) << english;
    EXPECT_EQ(english.ends_with('\n'), german.ends_with('\n')) << english;
  }
}

TEST(ConsoleTexts, ValuesGoWhereTheirNumbersStand) {
  Console console;
  console.language = Language::kEnglish;
  EXPECT_EQ(ConsoleSays(console, ConsoleText::kPeriodReportWritten, {"2026-W13", "a%1b.out"}),
            "\nThe report 2026-W13 is in 'a%1b.out'.\n");
  // A "%" of the text itself that names no value stays.
  EXPECT_EQ(ConsoleSays(console, ConsoleText::kCheckOwner, {"fido", "%", "0755"}),
            "owner fido:%, mode 0755");
  console.language = Language::kGerman;
  EXPECT_EQ(ConsoleSays(console, ConsoleText::kRangeTo, {"2026-03-01"}), "2026-03-01 bis %2");
}

// A run's console texts in both languages, through the code that shows them.
// The language comes from REPORTLANGUAGE, or from the locale before a
// configuration is read.
TEST(ConsoleTexts, ARunSpeaksTheLanguageOfItsConfiguration) {
  test::TempDir dir;
  const std::string config = dir.File("node.cfg");
  const std::string log = dir.File("x.log");  // a log without a session
  test::WriteFile(log, "");
  const auto run = [&](const std::string& language, std::vector<std::string> arguments) {
    test::WriteFile(config, "REPORTLANGUAGE " + language + "\nMAILER XENIA\nMAILERLOG " + log +
                                "\nHISTORY NONE\n");
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    arguments.insert(arguments.begin(), {"zelto", "--config", config});
    RunProgram(t.run, arguments);
    return t.ConsoleText();
  };
  const struct Case {
    std::string language;
    std::vector<std::string> arguments;
    std::string want;  // a line of the console text
  } cases[] = {
      {"GERMAN",
       {"--week", "2026-12-07"},
       "\nHISTORY NONE: ohne Historie gibt es keinen Report 2026-W50 !?!\n"},
      {"ENGLISH",
       {"--week", "2026-12-07"},
       "\nHISTORY NONE: without a history there is no report 2026-W50 !?!\n"},
      {"GERMAN", {"--import"}, "\nHISTORY NONE: es gibt keine Historie zum Eintragen !?!\n"},
      {"ENGLISH", {"--import"}, "\nHISTORY NONE: there is no history to record into !?!\n"},
      {"GERMAN", {"--check"}, "\nHISTORY: (keine, HISTORY NONE)\n"},
      {"GERMAN", {"--check"}, "\nEin Lauf wuerde funktionieren.\n"},
      {"ENGLISH", {"--check"}, "\nHISTORY: (none, HISTORY NONE)\n"},
      {"ENGLISH", {"--check"}, "\nA run would work.\n"},
      {"GERMAN", {"--check"}, "\nZeichensatz der Konfiguration: Codepage 437\n"},
      {"ENGLISH", {"--check"}, "\nCharacter set of the configuration: code page 437\n"},
      {"GERMAN", {"-OUT"}, "\n\n                            Thank's for using zelto/2\n\n"},
      {"ENGLISH", {"-OUT"}, "\n\n                            Thanks for using zelto/2\n\n"},
      {"GERMAN", {"-OUT"}, "\nLese Mailer-Logdatei: " + log + "\n"},
      {"ENGLISH", {"-OUT"}, "\nReading mailer log: " + log + "\n"},
  };
  for (const Case& c : cases) {
    const std::string console = run(c.language, c.arguments);
    EXPECT_NE(console.find(c.want), std::string::npos)
        << c.language << " " << c.arguments[0] << ":\n"
        << console;
  }
}

TEST(ConsoleTexts, BeforeTheConfigurationTheLocaleDecides) {
  test::TempDir dir;
  const auto run = [&](const char* locale, const std::vector<std::string>& arguments) {
    setenv("LC_ALL", locale, 1);
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    RunProgram(t.run, arguments);
    unsetenv("LC_ALL");
    return t.ConsoleText();
  };
  const std::string missing = dir.File("missing.cfg");
  EXPECT_NE(run("C", {"zelto", "--config", missing})
                .find("Ich kann die Datei '" + missing + "' nicht oeffnen !?!"),
            std::string::npos);
  EXPECT_NE(run("en_GB.UTF-8", {"zelto", "--config", missing})
                .find("I cannot open the file '" + missing + "' !?!"),
            std::string::npos);
  EXPECT_EQ(run("de_DE.UTF-8", {"zelto", "--date", "yesterday"}),
            "Ungueltiges Datum 'yesterday' !?! Erwartet wird JJJJ-MM-TT.\n");
  EXPECT_EQ(run("en_US.UTF-8", {"zelto", "--date", "yesterday"}),
            "Invalid date 'yesterday' !?! Expected is YYYY-MM-DD.\n");
}

// The notice of a full node table names the row as the report shows it.
TEST(ConsoleTexts, FullNodeTableNamesTheRowInTheLanguage) {
  Console console;
  EXPECT_EQ(NodeRowsFull(console).console,
            "Mehr als 100000 Nodes: die weiteren stehen zusammen in der Zeile 'Weitere Nodes'.\n");
  console.language = Language::kEnglish;
  EXPECT_EQ(NodeRowsFull(console).console,
            "More than 100000 nodes: the further ones are together in the row 'Other nodes'.\n");
  EXPECT_EQ(NodeRowsFull(console).what, "more than 100000 nodes in the logs");
}

// A target that has the report already is passed over, said in the
// language with the kind of report.
TEST(ConsoleTexts, PostedBeforeNamesTheKindInTheLanguage) {
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    t.run.console.language = language;
    t.run.settings.ECHOAREA = {"SYSOP.STAT @ 2:240/2188"};
    PostingContext posting = PostingOf(t.run);
    posting.ledger.periodKey = "2026-12-14";
    posting.ledger.postedBefore = [](const std::string&) { return true; };
    const PostingOutcome outcome = PostToEveryTarget(posting);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(t.ConsoleText(),
              language == Language::kGerman
                  ? "Schon gepostet: Tag 2026-12-14 an ECHOAREA SYSOP.STAT @ 2:240/2188 "
                    "(--repost postet erneut)\n\n"
                  : "Already posted: day 2026-12-14 to ECHOAREA SYSOP.STAT @ 2:240/2188 "
                    "(--repost posts it again)\n\n");
  }
}

}  // namespace
}  // namespace zelto
