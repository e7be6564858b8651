#include "run/run_sequence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "test_support.h"

namespace zelto {
namespace {

using Arguments = std::vector<std::string>;

// The output of a whole RunProgram call, standard output and error apart.
struct ProgramOutput {
  int exitCode;
  std::string out, err;
};

ProgramOutput RunWith(const Arguments& arguments) {
  test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
  char* errBuffer = nullptr;
  std::size_t errSize = 0;
  t.run.console.err = open_memstream(&errBuffer, &errSize);
  ProgramOutput result;
  result.exitCode = RunProgram(t.run, arguments);
  std::fclose(t.run.console.err);
  result.err.assign(errBuffer, errSize);
  std::free(errBuffer);
  result.out = t.ConsoleText();
  return result;
}

TEST(RunSequence, HelpAndVersionPrintWithoutTitleScreen) {
  const ProgramOutput help = RunWith({"zelto", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Aufruf: zelto [-OUT] [-Y] [--config DATEI] [--date JJJJ-MM-TT]\n", 0),
            0u)
      << help.out;
  EXPECT_EQ(help.out.find("Thank's"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const ProgramOutput version = RunWith({"zelto", "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "Zelto/2 V0.03i\n");
}

// An option error: the console text in the locale's language (German for a
// German or C locale), and on standard error what was wrong and which forms
// are accepted.
TEST(RunSequence, OptionErrorEndsBeforeTheRunWithExitCode1) {
  setenv("LC_ALL", "C", 1);
  const ProgramOutput bad = RunWith({"zelto", "--date", "2026-12-24"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "Das Datum '2026-12-24' ist kein vergangener Tag !?!\n");
  EXPECT_EQ(bad.err,
            "zelto: --date '2026-12-24': not a past day (accepted: --date YYYY-MM-DD, a day "
            "before today; -Y for yesterday)\n");
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  const ProgramOutput english = RunWith({"zelto", "--date=yesterday"});
  EXPECT_EQ(english.exitCode, 1);
  EXPECT_EQ(english.out, "Invalid date 'yesterday' !?! Expected is YYYY-MM-DD.\n");
  EXPECT_EQ(english.err,
            "zelto: --date 'yesterday': no date (accepted: --date YYYY-MM-DD, a past day from "
            "1980 on; -Y for yesterday)\n");
  const ProgramOutput empty = RunWith({"zelto", "--json"});
  EXPECT_EQ(empty.err,
            "zelto: --json: a value is needed (accepted: --json FILE, - for standard output)\n");
  unsetenv("LC_ALL");
}

// --help needs no configuration: German for a German locale and for C or
// POSIX, English for any other; the first of LC_ALL, LC_MESSAGES, LANG that
// is set and not empty decides.
TEST(RunSequence, HelpSpeaksTheLanguageOfTheLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::kGerman},
      {"", "", "", Language::kGerman},
      {"C", "en_US.UTF-8", nullptr, Language::kGerman},
      {"POSIX", nullptr, nullptr, Language::kGerman},
      {nullptr, nullptr, "C.UTF-8", Language::kGerman},
      {nullptr, nullptr, "de_AT.UTF-8", Language::kGerman},
      {"", "de_CH", "en_GB", Language::kGerman},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {"", "fr_FR", "de_DE", Language::kEnglish},
      {"nl_NL@euro", nullptr, nullptr, Language::kEnglish},
      {"dense_XX", nullptr, nullptr, Language::kEnglish},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> vars[] = {
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    for (const auto& [name, value] : vars) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    }
    EXPECT_EQ(LocaleLanguage(), c.want)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  setenv("LANG", "en_US.UTF-8", 1);
  const ProgramOutput help = RunWith({"zelto", "--help"});
  EXPECT_EQ(help.out.rfind("Usage: zelto [-OUT] [-Y] [--config FILE] [--date YYYY-MM-DD]\n", 0), 0u)
      << help.out;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
}

TEST(RunSequence, ConfigFileIsTheOneRead) {
  test::TempDir dir;
  const ProgramOutput run = RunWith({"zelto", "--config", dir.File("missing.cfg")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("/missing.cfg' nicht oeffnen"), std::string::npos) << run.out;
}

// The exit code of a run from what its stages found: a failure wins over
// posted messages, posted messages over a run that did its job quietly.
TEST(RunSequence, ExitCodeFromTheOutcomesOfTheStages) {
  using O = Outcome;
  const struct Case {
    std::vector<Outcome> outcomes;
    int exitCode;
  } cases[] = {
      {{}, 0},
      {{O::kDone, O::kDone, O::kDone}, 0},
      {{O::kDone, O::kPosted}, 13},
      {{O::kPosted, O::kPosted}, 13},
      {{O::kFatal}, 1},
      {{O::kDone, O::kUnknownMailer}, 1},
      {{O::kDone, O::kOtherDialect, O::kDone, O::kPosted}, 1},
      {{O::kDone, O::kReportNotWritten, O::kDone}, 1},
      {{O::kDone, O::kPostingFailed}, 1},
      {{O::kPosted, O::kFatal}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCode(c.outcomes), c.exitCode) << ::testing::PrintToString(c.outcomes);
  }
  for (const O o :
       {O::kDone, O::kOtherDialect, O::kReportNotWritten, O::kPosted, O::kPostingFailed}) {
    EXPECT_FALSE(EndsRun(o)) << static_cast<int>(o);
  }
  EXPECT_TRUE(EndsRun(O::kFatal));
  EXPECT_TRUE(EndsRun(O::kUnknownMailer));
}

// An outcome that ends the run skips every later stage: with an unknown
// MAILER no log is read and no report written.
TEST(RunSequence, AnUnknownMailerEndsTheRunAfterTheConfiguration) {
  test::TempDir dir;
  test::WriteFile(dir.File("bink.log"), "");
  test::WriteFile(dir.File("zelto.cfg"),
                  "MAILER FRONTDOOR\nMAILERLOG " + dir.File("bink.log") + "\n");
  test::TestRun t(0);
  EXPECT_EQ(RunProgram(t.run, {"zelto", "--config", dir.File("zelto.cfg"), "-OUT"}), 1);
  EXPECT_EQ(t.run.outcomes, std::vector<Outcome>{Outcome::kUnknownMailer});
  EXPECT_TRUE(t.run.statistics.logs.empty());
  EXPECT_FALSE(test::Exists(dir.File("zelto.out")));
  EXPECT_FALSE(test::Exists(dir.File(".zelto.lock")));
}

// A configuration under /etc sends its report elsewhere: REPORTDIR holds the
// report and the previous one, under the configuration's stem; the
// configuration's own directory gets nothing. Without it, beside the file.
TEST(RunSequence, ReportdirHoldsTheReportFiles) {
  test::TempDir etc, lib;
  const std::string log = etc.File("binkd.log");
  test::WriteFile(log,
                  "+ 15 Dec 03:10:00 [2001] outgoing session with 127.0.0.1:24554\n"
                  "+ 15 Dec 03:10:42 [2001] done (to 2:2448/1@fidonet, OK, S/R: 2/1 "
                  "(12359/54321 bytes))\n");
  const std::string body = "MAILER BINKD\nMAILERLOG " + log + "\n";
  test::WriteFile(etc.File("stats.cfg"), body + "REPORTDIR " + lib.File("") + "\n");
  test::WriteFile(lib.File("stats.out"), "report of the last run");

  const ProgramOutput run = RunWith({"zelto", "--config", etc.File("stats.cfg"), "-OUT"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(test::ReadFile(lib.File("stats.old")), "report of the last run");
  EXPECT_NE(test::ReadFile(lib.File("stats.out")).find("2:2448/1 "), std::string::npos);
  EXPECT_FALSE(test::Exists(etc.File("stats.out")));
  EXPECT_FALSE(test::Exists(etc.File("stats.old")));

  // The same configuration without the keyword: beside it, as ever.
  test::WriteFile(etc.File("stats.cfg"), body);
  EXPECT_EQ(RunWith({"zelto", "--config", etc.File("stats.cfg"), "-OUT"}).exitCode, 0);
  EXPECT_NE(test::ReadFile(etc.File("stats.out")).find("2:2448/1 "), std::string::npos);
}

// A lock held by another run ends this one after the wait, with exit code 1
// and a line on standard error; the lock file is private to its owner.
TEST(RunSequence, AHeldLockEndsTheRunAfterItsWait) {
  test::TempDir dir;
  test::WriteFile(dir.File("bink.log"), "");
  test::WriteFile(dir.File("zelto.cfg"), "MAILER BINK\nMAILERLOG " + dir.File("bink.log") + "\n");
  const std::string lockName = dir.File(".zelto.lock");
  {
    test::TestRun free(0);
    EXPECT_EQ(RunProgram(free.run, {"zelto", "--config", dir.File("zelto.cfg"), "-OUT"}), 0);
    struct stat info {};
    ASSERT_EQ(lstat(lockName.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  const int holder = open(lockName.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  test::TestRun t(0);
  t.run.lockWaitSeconds = 1;
  EXPECT_EQ(RunProgram(t.run, {"zelto", "--config", dir.File("zelto.cfg"), "-OUT"}), 1);
  EXPECT_NE(t.Stderr().find("zelto: " + lockName + ": "), std::string::npos) << t.Stderr();
  close(holder);
}

}  // namespace
}  // namespace zelto
