#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "frame/runlog.h"
#include "frame/text.h"
#include "run/run.h"

namespace zelto {

namespace {

constexpr const char* kUsage =
    "Aufruf: zelto [-OUT] [-Y] [--config DATEI] [--date JJJJ-MM-TT]\n"
    "        zelto --help | --version\n"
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
    "  --help             diese Hilfe zeigen\n"
    "  --version          die Version zeigen\n"
    "\n"
    "Die Schalter -OUT und -Y gelten in jeder Schreibweise (-out, -y).\n"
    "Exitcode: 0 nichts verschickt, 13 Paket oder Netmail geschrieben,\n"
    "1 Abbruch. Mehr in zelto(1).\n";

// Two runs on one node (a scheduled one and the sysop's, say) would rotate
// each other's report away between its writing and its posting, and lose
// mail: one run at a time writes and posts, holding an exclusive lock on the
// directory of the report. The kernel drops the lock however the run ends.
struct ReportDirectoryLock {
  int fd = -1;
  ~ReportDirectoryLock() {
    if (fd >= 0) close(fd);
  }
};

void LockReportDirectory(const Run& run, ReportDirectoryLock& lock) {
  const std::filesystem::path directory = std::filesystem::path(run.reportFileName).parent_path();
  lock.fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.fd < 0) return;  // an unreadable directory: run unlocked, as before
  while (flock(lock.fd, LOCK_EX) != 0 && errno == EINTR) {
  }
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

void FatalError(Run& run) {
  run.finished = true;
  run.exitCode = 1;
}

int FinishRun(Run& run) {
  SetColor(run.console, 10, 0);
  Print(run.console, "\n\n                            Thank's for using zelto/2\n\n");
  SetColor(run.console, 7, 0);
  std::fflush(run.console.out);
  WriteRunLog(run, "", RunLogEnd);
  return run.exitCode;
}

int RunProgram(Run& run, const std::vector<std::string>& arguments) {
  // Usage, version and option errors come before the title screen, as plain
  // text, so that they read cleanly anywhere.
  const CommandLineResult commandLine = ReadCommandLine(run, arguments);
  switch (commandLine.action) {
    case CommandLineResult::kHelp:
      std::fputs(kUsage, run.console.out);
      return 0;
    case CommandLineResult::kVersion:
      std::fprintf(run.console.out, "%s\n", std::string(kVersion).c_str());
      return 0;
    case CommandLineResult::kError:
      std::fprintf(run.console.err, "zelto: %s\n", commandLine.error.c_str());
      return 1;
    case CommandLineResult::kRun:
      break;
  }
  SetColor(run.console, 7, 0);
  ShowTitle(run);
  try {
    ReadConfiguration(run);
    if (!run.finished) AnalyseMailerLogs(run);
    ReportDirectoryLock lock;
    if (!run.finished) LockReportDirectory(run, lock);
    if (!run.finished) WriteReport(run);
    if (!run.finished) PostReport(run);
  } catch (const std::bad_alloc&) {
    Print(run.console, "\n\nSpeicherfehler !");
    WriteRunLog(run, "Speicherfehler", RunLogError);
    FatalError(run);
  }
  return FinishRun(run);
}

}  // namespace zelto
