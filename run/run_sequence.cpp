#include "run/run_sequence.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "delivery/posting.h"
#include "frame/console.h"
#include "frame/files.h"
#include "frame/log_files.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "frame/version.h"
#include "frame/write_as.h"
#include "run/command_line.h"
#include "run/serials.h"
#include "run/stages.h"

namespace zelto {

namespace {

constexpr const char* kUsage =
    "Aufruf: zelto [-OUT] [-Y] [--config DATEI] [--date JJJJ-MM-TT]\n"
    "        zelto --check [--config DATEI] [-Y] [--date JJJJ-MM-TT]\n"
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
    "  -h, --help         diese Hilfe zeigen\n"
    "  --version          die Version zeigen\n"
    "\n"
    "Die Schalter -OUT und -Y gelten in jeder Schreibweise (-out, -y).\n"
    "Exitcode: 0 nichts verschickt, 13 Paket oder Netmail geschrieben,\n"
    "1 Fehler (Grund auf der Standardfehlerausgabe). Mehr in zelto(1).\n";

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
  ShowFailure(
      ChannelsOf(run),
      {Format("\nIch kann im Reportverzeichnis '%s' nichts anlegen !?!\n", directory.c_str()),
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
  ShowFailure(ChannelsOf(run),
              {Format("\nIch kann die Sperrdatei '%s' nicht sperren !?!\n", name.c_str()),
               RunLogEntry{RunLogKind::FileError, name}, name, reason});
  return Outcome::kFatal;
}

// Whether a run could create files in directory ("" is the current one), and
// what to show about it: run as root, where every permission check passes,
// the owner and mode tell more than a "writable".
bool DirectoryUsable(const std::string& directory, std::string& shown) {
  const std::string path = directory.empty() ? "." : directory;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    shown = Format("nicht benutzbar: %s", std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    shown = Format("nicht benutzbar: %s", std::strerror(ENOTDIR));
    return false;
  }
  if (geteuid() == 0) {
    const passwd* user = getpwuid(info.st_uid);
    const group* group = getgrgid(info.st_gid);
    shown = Format("Eigentuemer %s:%s, Modus %04o",
                   user ? user->pw_name : std::to_string(info.st_uid).c_str(),
                   group ? group->gr_name : std::to_string(info.st_gid).c_str(),
                   static_cast<unsigned>(info.st_mode & 07777));
    return access(path.c_str(), W_OK) == 0 ||
           (shown += Format(", %s", std::strerror(errno)), false);
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    shown = Format("nicht beschreibbar: %s", std::strerror(errno));
    return false;
  }
  shown = "beschreibbar";
  return true;
}

// The optional sections of the report, each with whether it is on, and the
// sections a report of the configuration has.
template <typename ShowLine>
void ShowReportSections(const Settings& s, const ShowLine& line) {
  const bool binkd = s.BINKDSTATISTIK && s.MAILER == kBinkd;
  line("LINEAUSWERTUNG", s.LINEAUSWERTUNG ? "ja" : "nein");
  line("BINKDSTATISTIK", binkd ? "ja" : s.BINKDSTATISTIK ? "nein (nur mit MAILER BINKD)" : "nein");
  std::string sections = "Node-Statistik";
  if (s.LINEAUSWERTUNG) sections += ", Line-Statistik, ein- und ausgehende Rufe";
  if (binkd) sections += ", Binkd-Statistik";
  line("Abschnitte des Reports", sections + ", Zusammenfassung");
}

// The files that a MAILERLOG pattern matches, one a line: those read as the
// log, and those skipped or refused, with why.
std::string LogFileListing(const LogFileSet& set) {
  const auto shown = EscapeControlBytes;
  std::string out;
  for (const LogFile& file : set.files) out += "  gelesen: " + shown(file.path) + "\n";
  for (const SkippedLogFile& file : set.skipped) {
    out += "  uebergangen: " + shown(file.path) + " (gehoert nicht zum Log " + shown(file.logName) +
           ")\n";
  }
  for (const RefusedLogFile& file : set.refused) {
    out += "  nicht lesbar: " + shown(file.path) + " (" + file.reason + ")\n";
  }
  return out;
}

// --check: reads the configuration and the logs as a run would, writes and
// posts nothing, and prints every setting as understood, each log with what
// it holds of the analysed day, and each place a run would write to. True
// when a run would work.
bool CheckRun(Run& run) {
  // The stages' own console text is not wanted here; their warnings still
  // go to standard error.
  Console shown = run.console;
  FilePtr quiet(std::fopen("/dev/null", "w"));
  if (quiet) run.console.out = quiet.get();
  run.console.escapes = false;
  // Nothing goes to the run log either.
  const bool configurationRead =
      ReadConfigurationFile(run.configFileName, run.settings, run.console);
  const bool runLogEnabled = run.settings.runLogEnabled;
  run.settings.runLogEnabled = false;
  bool analysed = false;
  if (configurationRead) {
    PlaceReportFiles(run);
    WarnAboutPostingTargets(run.settings, run.console);
    analysed = AnalyseMailerLogs(run) != Outcome::kFatal;
  }
  std::fflush(run.console.out);
  run.console = shown;
  const Settings& s = run.settings;
  bool works = configurationRead && analysed && !run.settings.mailerUnknown;
  std::string out;
  const auto line = [&](const std::string& label, const std::string& value) {
    out += label + ": " + value + "\n";
  };
  line("Konfiguration", run.configFileName);
  if (!configurationRead) {
    out += "Die Konfiguration ist nicht lesbar.\n";
    Print(run.console, out);
    return false;
  }
  line("Zeichensatz der Konfiguration",
       s.charset == Charset::kUtf8 ? "UTF-8 (Texte in Codepage 437 gewandelt)" : "Codepage 437");
  const std::tm day = LocalTime(AnalysedDayInstant(run));
  line("Ausgewerteter Tag",
       Format("%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday));
  line("MAILER", s.mailerUnknown ? "unbekannter Wert, ein Lauf scheitert"
                                 : std::string(DialectName(s.MAILER)));
  const std::string runLogProblem = runLogEnabled ? CheckRunLog(s.ZELTOLOGFILE).Reason() : "";
  line("ZELTOLOGFILE", !runLogEnabled ? "(kein Lauf-Log)"
                       : runLogProblem.empty()
                           ? s.ZELTOLOGFILE + " beschreibbar"
                           : s.ZELTOLOGFILE + " nicht beschreibbar: " + runLogProblem);
  ShowReportSections(s, line);
  line("INBOUNDDIR", s.INBOUNDDIR.empty() ? "(aktuelles Verzeichnis)" : s.INBOUNDDIR);
  line("NETMAILDIR", s.NETMAILDIR.empty() ? "(aktuelles Verzeichnis)" : s.NETMAILDIR);
  line("ORIGIN", s.ORIGIN);
  line("ABSENDERNAME", s.ABSENDERNAME);
  line("ANECHOEMPFAENGER", s.ANECHOEMPFAENGER);
  line("SYSOP", s.SYSOP);
  for (std::size_t i = 0; i < s.MAILERLOG.size(); ++i) {
    const MailerLogEntry& entry = s.MAILERLOG[i];
    std::string text =
        entry.path + " (Leitung " + entry.lineName.value_or(Format("%zu", i + 1)) + "): ";
    const LogSummary log = i < run.statistics.logs.size() ? run.statistics.logs[i] : LogSummary{};
    const std::int64_t sessions =
        i < run.statistics.lineTable.rows.size() ? run.statistics.lineTable.rows[i].sessions : 0;
    if (log.opened && log.error == 0) {
      text += Format("%" PRId64 " Bytes, %" PRId64 " Zeilen und %" PRId64 " Sessions des Tages",
                     log.size, log.dayLines, sessions);
      if (log.otherDialect) {
        const auto name = [](Dialect d) { return std::string(DialectName(d)); };
        text += ", keine im Format von MAILER " + name(s.MAILER) +
                (log.foundDialect == kNoDialect ? " (in keinem bekannten Format)"
                                                : " (sondern " + name(log.foundDialect) + ")");
        works = false;
      }
    } else {
      text += Format("nicht lesbar: %s", std::strerror(log.error != 0 ? log.error : EIO));
    }
    line(Format("MAILERLOG %zu", i + 1), text);
    if (IsFilePattern(entry.path)) out += LogFileListing(FindLogFiles(entry.path));
  }
  std::string shownDirectory;
  const std::string reportDirectory =
      std::filesystem::path(run.reportFileName).parent_path().string();
  works = DirectoryUsable(reportDirectory, shownDirectory) && works;
  line("Report", run.reportFileName + " (vorheriger: " + run.previousReportFileName +
                     "), Verzeichnis " + (reportDirectory.empty() ? "." : reportDirectory) + " " +
                     shownDirectory);
  int usableTargets = 0;
  for (const std::string& entry : s.ECHOAREA) {
    const std::string problem = EchoAreaProblem(entry);
    if (!problem.empty()) {
      line("ECHOAREA " + entry, "wird uebergangen");
      continue;
    }
    ++usableTargets;
    works = DirectoryUsable(s.INBOUNDDIR, shownDirectory) && works;
    line("ECHOAREA " + entry,
         "Paket nach " + (s.INBOUNDDIR.empty() ? "." : s.INBOUNDDIR) + " " + shownDirectory);
  }
  for (const std::string& entry : s.ANNAME) {
    const std::string problem = NetmailProblem(entry);
    if (!problem.empty()) {
      line("ANNAME " + entry, "wird uebergangen");
      continue;
    }
    ++usableTargets;
    works = DirectoryUsable(s.NETMAILDIR, shownDirectory) && works;
    line("ANNAME " + entry,
         "Netmail nach " + (s.NETMAILDIR.empty() ? "." : s.NETMAILDIR) + " " + shownDirectory);
  }
  if (usableTargets == 0 && !(s.ECHOAREA.empty() && s.ANNAME.empty())) works = false;
  out += works ? "Ein Lauf wuerde funktionieren.\n" : "Ein Lauf wuerde scheitern.\n";
  Print(run.console, out);
  std::fflush(run.console.out);
  return works;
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
  Print(run.console, "\n\n                            Thank's for using zelto/2\n\n");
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
      Diagnose(run.console, commandLine.error);
      return 1;
    case CommandLineResult::kRun:
      break;
  }
  if (run.checkOnly) {
    try {
      return CheckRun(run) ? 0 : 1;
    } catch (const std::bad_alloc&) {
      Diagnose(run.console, "out of memory");
      return 1;
    }
  }
  SetColor(run.console, 7, 0);
  ShowTitle(run);
  try {
    Step(run, ReadConfiguration);
    Step(run, [](Run& r) {
      WarnAboutPostingTargets(r.settings, r.console);
      return Outcome::kDone;
    });
    Step(run, AnalyseMailerLogs);
    // Held from the report's writing to the end of its posting.
    ReportLock lock;
    Step(run, [&lock](Run& r) { return LockReport(r, lock); });
    Step(run, WriteReport);
    Step(run, PostReport);
  } catch (const std::bad_alloc&) {
    ShowFailure(ChannelsOf(run),
                {"\n\nSpeicherfehler !", RunLogEntry{RunLogKind::Error, "Speicherfehler"},
                 "out of memory", ""});
    run.outcomes.push_back(Outcome::kFatal);
  }
  return FinishRun(run);
}

}  // namespace zelto
