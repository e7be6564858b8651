#include "run/run_sequence.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "delivery/posting.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/files.h"
#include "frame/log_files.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "frame/version.h"
#include "frame/write_as.h"
#include "run/check.h"
#include "run/command_line.h"
#include "run/history.h"
#include "run/links.h"
#include "run/outputs.h"
#include "run/period.h"
#include "run/serials.h"
#include "run/stages.h"

namespace zelto {

namespace {

constexpr const char* kUsage =
    "Aufruf: zelto [-OUT] [-Y] [--config DATEI] [--date JJJJ-MM-TT]\n"
    "        zelto --check [--config DATEI] [-Y] [--date JJJJ-MM-TT]\n"
    "        zelto --import [--config DATEI]\n"
    "        zelto --links [--config DATEI]\n"
    "        zelto --week [JJJJ-MM-TT] | --month [JJJJ-MM]\n"
    "              | --from JJJJ-MM-TT --to JJJJ-MM-TT\n"
    "              [-OUT] [--config DATEI] [--repost]\n"
    "        zelto -h | --help | --version\n"
    "\n"
    "Wertet die Logdateien des Mailers aus, schreibt die Statistik der\n"
    "Mailer-Sessions in die Reportdatei und verschickt sie als Echomail\n"
    "und Netmail, wie es die Konfigurationsdatei sagt.\n"
    "\n"
    "  -OUT               nur die Reportdatei schreiben, nichts verschicken\n"
    "  -Y                 den ganzen gestrigen Tag auswerten (0:00 bis 24:00)\n"
    "  --config DATEI     diese Konfigurationsdatei lesen (sonst zelto.cfg);\n"
    "                     Report und Vorgaenger: DATEI mit .out und .old\n"
    "  --date JJJJ-MM-TT  einen ganzen vergangenen Tag auswerten\n"
    "  --check            Konfiguration und Logs pruefen und zeigen, was ein\n"
    "                     Lauf taete; nichts schreiben, nichts verschicken\n"
    "  --import           jeden Tag der Logs in die Historie eintragen;\n"
    "                     kein Report, nichts verschicken\n"
    "  --links            die Links und ihren Zustand aus der Historie zeigen;\n"
    "                     Exitcode 0 gut, 1 Warnung, 2 kritisch, 3 unbekannt\n"
    "  --repost           auch an Ziele verschicken, die den Bericht schon haben\n"
    "  --json DATEI       die Zahlen auch als JSON schreiben (- : Standardausgabe)\n"
    "  --html DATEI       den Report auch als HTML-Seite schreiben (- : ebenso)\n"
    "  --week [JJJJ-MM-TT]\n"
    "                     die Woche des Tages aus der Historie berichten und\n"
    "                     verschicken (sonst die letzte ganze Woche)\n"
    "  --month [JJJJ-MM]  den Monat aus der Historie berichten und\n"
    "                     verschicken (sonst den letzten ganzen Monat)\n"
    "  --from JJJJ-MM-TT --to JJJJ-MM-TT\n"
    "                     diese Tage aus der Historie berichten und verschicken\n"
    "  -h, --help         diese Hilfe zeigen\n"
    "  --version          die Version zeigen\n"
    "\n"
    "Die Schalter -OUT und -Y gelten in jeder Schreibweise (-out, -y).\n"
    "Exitcode: 0 nichts verschickt, 13 Paket oder Netmail geschrieben,\n"
    "1 Fehler (Grund auf der Standardfehlerausgabe). Mehr in zelto(1).\n";

constexpr const char* kEnglishUsage =
    "Usage: zelto [-OUT] [-Y] [--config FILE] [--date YYYY-MM-DD]\n"
    "       zelto --check [--config FILE] [-Y] [--date YYYY-MM-DD]\n"
    "       zelto --import [--config FILE]\n"
    "       zelto --links [--config FILE]\n"
    "       zelto --week [YYYY-MM-DD] | --month [YYYY-MM]\n"
    "             | --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "             [-OUT] [--config FILE] [--repost]\n"
    "       zelto -h | --help | --version\n"
    "\n"
    "Reads the mailer's log files, writes the statistics of the mailer\n"
    "sessions into the report file and posts it as echomail and netmail,\n"
    "as the configuration file says.\n"
    "\n"
    "  -OUT               write the report file only, post nothing\n"
    "  -Y                 analyse the whole of yesterday (0:00 to 24:00)\n"
    "  --config FILE      read this configuration file (else zelto.cfg);\n"
    "                     report and previous report: FILE with .out and .old\n"
    "  --date YYYY-MM-DD  analyse a whole past day\n"
    "  --check            check the configuration and the logs and show what a\n"
    "                     run would do; write nothing, post nothing\n"
    "  --import           record every day of the logs in the history;\n"
    "                     no report, nothing posted\n"
    "  --links            show the links and their state from the history;\n"
    "                     exit code 0 good, 1 warning, 2 critical, 3 unknown\n"
    "  --repost           post also to targets that have the report already\n"
    "  --json FILE        write the figures as JSON too (- : standard output)\n"
    "  --html FILE        write the report as an HTML page too (- : the same)\n"
    "  --week [YYYY-MM-DD]\n"
    "                     report and post the week of the day from the\n"
    "                     history (else the last whole week)\n"
    "  --month [YYYY-MM]  report and post the month from the history\n"
    "                     (else the last whole month)\n"
    "  --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "                     report and post these days from the history\n"
    "  -h, --help         show this help\n"
    "  --version          show the version\n"
    "\n"
    "The switches -OUT and -Y hold in any letter case (-out, -y).\n"
    "REPORTLANGUAGE ENGLISH in the configuration gives the report and the\n"
    "console texts in English.\n"
    "Exit code: 0 nothing posted, 13 packet or netmail written,\n"
    "1 failure (the reason on standard error). More in zelto(1).\n";

// Two runs on one node (a scheduled one and the sysop's, say) would rotate
// each other's report away between its writing and its posting, and lose
// mail: one run at a time writes and posts, holding an exclusive lock on a
// lock file beside the report. The file is private (mode 0600, owned like
// its directory), so no other user can open it and hold the lock; no link
// planted at its name is followed. The kernel drops the lock however the run
// ends; a run that cannot get it in time gives up instead of piling up.
struct ReportLock {
  int fd = -1;
  ~ReportLock() {
    if (fd >= 0) close(fd);
  }
};

Outcome ReportDirectoryUnusable(Run& run, const std::string& directory, int error) {
  ShowFailure(ChannelsOf(run),
              {ConsoleSays(run.console, ConsoleText::kCannotCreateInReportDirectory, {directory}),
               RunLogEntry{RunLogKind::FileError, directory},
               "cannot write into report directory '" + directory + "'", std::strerror(error)});
  return Outcome::kFatal;
}

Outcome LockReport(Run& run, ReportLock& lock) {
  const std::filesystem::path directory = std::filesystem::path(run.reportFileName).parent_path();
  const std::string name = BesideReport(run, ".zelto.lock");
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  {
    // Run as root, created as the one who may change the way to it.
    const WriteAs as(WriterOfDirectory(ReportDirectory(run)));
    lock.fd = open(name.c_str(), flags | O_CREAT | O_EXCL, 0600);
  }
  if (lock.fd >= 0) {
    OwnLikeDirectory(lock.fd, name);
  } else if (errno == EEXIST) {
    lock.fd = open(name.c_str(), flags);
  } else {
    // No file can be created there (a missing directory, one this user may
    // not write to): the report directory is at fault, not its lock file.
    return ReportDirectoryUnusable(run, directory.empty() ? "." : directory.string(), errno);
  }
  struct stat info {};
  std::string reason;
  if (lock.fd < 0) {
    reason = std::strerror(errno);
  } else if (fstat(lock.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = "not a regular file";
  } else {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(run.lockWaitSeconds);
    while (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        reason = std::strerror(errno);
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        reason = Format("held by another run for %d seconds", run.lockWaitSeconds);
        break;
      }
      usleep(100000);
    }
    if (reason.empty()) return Outcome::kDone;
  }
  ShowFailure(ChannelsOf(run), {ConsoleSays(run.console, ConsoleText::kCannotLock, {name}),
                                RunLogEntry{RunLogKind::FileError, name}, name, reason});
  return Outcome::kFatal;
}

}  // namespace

void ShowTitle(Run& run) {
  Console& console = run.console;
  ClearScreen(console);
  SetColor(console, 15, 1);
  const std::string title = " " + std::string(kVersion);
  Print(console, title + Blanks(80 - static_cast<int>(title.size())));
  SetColor(console, 12, 0);
  MoveCursor(console, 2, 1);
  Print(console, RepeatChar(80, '\xC4'));
  MoveCursor(console, 3, 1);
}

int FinishRun(Run& run) {
  SetColor(run.console, 10, 0);
  Print(run.console, ConsoleSays(run.console, ConsoleText::kThanks));
  SetColor(run.console, 7, 0);
  std::fflush(run.console.out);
  (void)AppendRunLog(run.settings, run.clock, "", RunLogKind::End);
  return ExitCode(run.outcomes);
}

namespace {

// Runs the stage unless an earlier one found that the run cannot go on, and
// keeps what it found for the exit code.
template <typename Stage>
void Step(Run& run, const Stage& stage) {
  if (std::none_of(run.outcomes.begin(), run.outcomes.end(), EndsRun)) {
    run.outcomes.push_back(stage(run));
  }
}

}  // namespace

namespace {

// A run that ran out of memory says so on the console, in the run log and on
// standard error, and ends.
void OutOfMemory(Run& run) {
  ShowFailure(ChannelsOf(run),
              {ConsoleSays(run.console, ConsoleText::kOutOfMemory),
               RunLogEntry{RunLogKind::Error, "Speicherfehler"}, "out of memory", ""});
  run.outcomes.push_back(Outcome::kFatal);
}

Outcome WarnAboutTargets(Run& run) {
  WarnAboutPostingTargets(run.settings, run.console);
  return Outcome::kDone;
}

// --import: the configuration, the run's lock (the store is written), and
// every day of the logs into the history; no report, nothing posted.
int ImportRun(Run& run) {
  try {
    Step(run, ReadConfiguration);
    ReportLock lock;
    Step(run, [&lock](Run& r) { return LockReport(r, lock); });
    Step(run, ImportHistory);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run);
  }
  return FinishRun(run);
}

// --week, --month, --from/--to: the configuration, the period's report
// built from the history (read-only, without the lock), then, under the
// run's lock when it is posted, its file written and its posting.
int PeriodRun(Run& run) {
  try {
    Step(run, ReadConfiguration);
    Step(run, WarnAboutTargets);
    PeriodReport report;
    Step(run, [&report](Run& r) { return ResolveRequestedPeriod(r, report); });
    Step(run, [&report](Run& r) { return BuildPeriodReport(r, report); });
    ReportLock lock;
    if (!run.reportOnly) Step(run, [&lock](Run& r) { return LockReport(r, lock); });
    Step(run, [&report](Run& r) { return WritePeriodReport(r, report); });
    Step(run, [&report](Run& r) { return WritePeriodOutputs(r, report); });
    Step(run, [&report](Run& r) { return PostPeriodReport(r, report); });
  } catch (const std::bad_alloc&) {
    OutOfMemory(run);
  }
  return FinishRun(run);
}

// --check and --links: they read and show, write and post nothing. Out of
// memory, --links is "unknown" (3) as a monitoring plugin says it.
int LookingRun(Run& run) {
  try {
    if (run.linksOnly) return LinksRun(run);
    return CheckRun(run) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    Diagnose(run.console, "out of memory");
    return run.linksOnly ? 3 : 1;
  }
}

}  // namespace

int RunProgram(Run& run, const std::vector<std::string>& arguments) {
  // Usage, version and option errors come before the title screen, as plain
  // text, so that they read cleanly anywhere; until a configuration is read,
  // the console speaks the locale's language, as --help does.
  run.console.language = LocaleLanguage();
  const CommandLineResult commandLine = ReadCommandLine(run, arguments);
  switch (commandLine.action) {
    case CommandLineResult::kHelp:
      std::fputs(run.console.language == Language::kEnglish ? kEnglishUsage : kUsage,
                 run.console.out);
      return 0;
    case CommandLineResult::kVersion:
      std::fprintf(run.console.out, "%s\n", std::string(kVersion).c_str());
      return 0;
    case CommandLineResult::kError:
      // The console text, where the option has one, beside the line on
      // standard error that says what is accepted.
      if (!commandLine.console.empty() && run.console.out != nullptr) {
        std::fprintf(run.console.out, "%s\n", commandLine.console.c_str());
      }
      Diagnose(run.console, commandLine.error);
      return 1;
    case CommandLineResult::kRun:
      break;
  }
  // With --json - or --html -, that output is all that standard output
  // holds: the console's text goes nowhere (standard error keeps the
  // "zelto: WHAT: REASON" lines).
  if (run.jsonFile == "-" || run.htmlFile == "-") {
    if (run.console.out != nullptr) run.standardOutput = run.console.out;
    run.console.out = nullptr;
  }
  if (run.linksOnly || run.checkOnly) return LookingRun(run);
  SetColor(run.console, 7, 0);
  ShowTitle(run);
  if (run.importOnly) return ImportRun(run);
  if (run.period) return PeriodRun(run);
  try {
    Step(run, ReadConfiguration);
    Step(run, WarnAboutTargets);
    Step(run, AnalyseMailerLogs);
    // Held from the report's writing to the end of its posting.
    ReportLock lock;
    Step(run, [&lock](Run& r) { return LockReport(r, lock); });
    Step(run, WatchLinks);
    Step(run, WriteReport);
    Step(run, WriteDayOutputs);
    Step(run, RecordHistory);
    Step(run, KeepLinkStates);
    Step(run, PostReport);
    Step(run, ReportCompletedPeriods);
  } catch (const std::bad_alloc&) {
    OutOfMemory(run);
  }
  return FinishRun(run);
}

}  // namespace zelto
