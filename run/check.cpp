#include "run/check.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "delivery/posting.h"
#include "frame/console.h"
#include "frame/failure.h"
#include "frame/log_files.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "run/history.h"
#include "run/links.h"
#include "run/stages.h"

namespace zelto {

namespace {

// Whether a run could create files in a directory, and what to show of it.
struct DirectoryLook {
  bool usable = false;
  std::string shown;  // "beschreibbar", the owner and mode, or why not
};

// A place that a run would post to, or an entry that it passes over.
struct TargetLook {
  std::string label;  // "ECHOAREA entry", "ANNAME entry"
  bool skipped = false;
  std::string text;  // what the line shows behind the label
  DirectoryLook directory;
};

// What --check found, gathered before any of it is shown.
struct Findings {
  bool configurationRead = false;
  bool logsRead = false;              // the analysis of the day was not broken off
  bool runLogEnabled = false;         // the configuration names a run log
  std::string runLogProblem;          // why the run log cannot be written; "" when it can
  std::vector<std::string> logFiles;  // per MAILERLOG entry: a pattern's files, one a line
  std::string reportDirectory;        // "" for the current one
  DirectoryLook report;
  std::vector<TargetLook> targets;
};

// Whether a run could create files in directory ("" is the current one), and
// what to show about it: run as root, where every permission check passes,
// the owner and mode tell more than a "writable".
DirectoryLook LookAtDirectory(const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return {false, Format("nicht benutzbar: %s", std::strerror(errno))};
  if (!S_ISDIR(info.st_mode)) return {false, Format("nicht benutzbar: %s", std::strerror(ENOTDIR))};
  if (geteuid() == 0) {
    const passwd* user = getpwuid(info.st_uid);
    const group* group = getgrgid(info.st_gid);
    DirectoryLook look;
    look.shown = Format("Eigentuemer %s:%s, Modus %04o",
                        user ? user->pw_name : std::to_string(info.st_uid).c_str(),
                        group ? group->gr_name : std::to_string(info.st_gid).c_str(),
                        static_cast<unsigned>(info.st_mode & 07777));
    look.usable = access(path.c_str(), W_OK) == 0;
    if (!look.usable) look.shown += Format(", %s", std::strerror(errno));
    return look;
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    return {false, Format("nicht beschreibbar: %s", std::strerror(errno))};
  }
  return {true, "beschreibbar"};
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
    out += "  nicht lesbar: " + shown(file.path) + " (" + file.status.Reason() + ")\n";
  }
  return out;
}

// A posting target: passed over by a run, or posted into directory.
TargetLook LookAtTarget(const std::string& label, const std::string& problem,
                        const std::string& kind, const std::string& directory) {
  if (!problem.empty()) return {label, true, "wird uebergangen", {}};
  TargetLook look{label, false, {}, LookAtDirectory(directory)};
  look.text = kind + " nach " + (directory.empty() ? "." : directory) + " " + look.directory.shown;
  return look;
}

// Reads the configuration and the logs of the analysed day as a run would.
// The check shows its findings alone: the analysis gets a console without a
// screen for its progress texts (its warnings still go to standard error),
// and a run log that it must not write to.
Findings LookAtRun(Run& run) {
  Findings found;
  Console noScreen = run.console;
  noScreen.out = nullptr;
  noScreen.escapes = false;
  Settings& s = run.settings;
  const Status read = ReadConfigurationFile(run.configFileName, s, noScreen);
  found.configurationRead = read.ok();
  if (!read.ok()) {
    ShowFailure({noScreen, s, run.clock}, ConfigurationUnreadable(run.configFileName, read));
    return found;
  }
  found.runLogEnabled = s.runLogEnabled;
  s.runLogEnabled = false;
  PlaceReportFiles(run);
  WarnAboutPostingTargets(s, noScreen);
  found.logsRead = AnalyseLogsOfDay(s, run.clock, AnalysedDayText(run, DateLineKind::DayFilter),
                                    AnalysedYear(run), noScreen, run.statistics);
  if (found.logsRead && run.statistics.nodeRowsFull) {
    ShowFailure({noScreen, s, run.clock}, NodeRowsFull());
  }
  if (found.runLogEnabled) found.runLogProblem = CheckRunLog(s.ZELTOLOGFILE).Reason();
  for (const MailerLogEntry& entry : s.MAILERLOG) {
    found.logFiles.push_back(IsFilePattern(entry.path) ? LogFileListing(FindLogFiles(entry.path))
                                                       : "");
  }
  found.reportDirectory = std::filesystem::path(run.reportFileName).parent_path().string();
  found.report = LookAtDirectory(found.reportDirectory);
  for (const std::string& entry : s.ECHOAREA) {
    found.targets.push_back(
        LookAtTarget("ECHOAREA " + entry, EchoAreaProblem(entry), "Paket", s.INBOUNDDIR));
  }
  for (const std::string& entry : s.ANNAME) {
    found.targets.push_back(
        LookAtTarget("ANNAME " + entry, NetmailProblem(entry), "Netmail", s.NETMAILDIR));
  }
  return found;
}

// The summary of the log of MAILERLOG entry i, readable or not.
LogSummary SummaryOfLog(const Run& run, std::size_t i) {
  return i < run.statistics.logs.size() ? run.statistics.logs[i] : LogSummary{};
}

bool ReadInOtherDialect(const LogSummary& log) {
  return log.opened && log.error == 0 && log.otherDialect;
}

// Whether a run would do its job: read the configuration and the logs in
// MAILER's dialect, write the report and reach each posting target it uses.
bool RunWouldWork(const Run& run, const Findings& found) {
  if (!found.configurationRead || !found.logsRead || run.settings.mailerUnknown) return false;
  for (std::size_t i = 0; i < run.settings.MAILERLOG.size(); ++i) {
    if (ReadInOtherDialect(SummaryOfLog(run, i))) return false;
  }
  if (!found.report.usable) return false;
  bool anyUsed = false;
  for (const TargetLook& target : found.targets) {
    if (target.skipped) continue;
    if (!target.directory.usable) return false;
    anyUsed = true;
  }
  return anyUsed || found.targets.empty();
}

using LineWriter = std::function<void(const std::string& label, const std::string& value)>;

// The optional sections of the report, each with whether it is on, and the
// sections a report of the configuration has.
void ShowReportSections(const Settings& s, const LineWriter& line) {
  const bool binkd = s.BINKDSTATISTIK && s.MAILER == kBinkd;
  line("LINEAUSWERTUNG", s.LINEAUSWERTUNG ? "ja" : "nein");
  line("BINKDSTATISTIK", binkd ? "ja" : s.BINKDSTATISTIK ? "nein (nur mit MAILER BINKD)" : "nein");
  std::string sections = "Node-Statistik";
  if (s.LINEAUSWERTUNG) sections += ", Line-Statistik, ein- und ausgehende Rufe";
  if (binkd) sections += ", Binkd-Statistik";
  line("Abschnitte des Reports", sections + ", Zusammenfassung");
}

// Every setting as the run understood it.
void ShowSettings(const Run& run, const Findings& found, const LineWriter& line) {
  const Settings& s = run.settings;
  line("Zeichensatz der Konfiguration",
       s.charset == Charset::kUtf8 ? "UTF-8 (Texte in Codepage 437 gewandelt)" : "Codepage 437");
  const std::tm day = LocalTime(AnalysedDayInstant(run));
  line("Ausgewerteter Tag",
       Format("%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday));
  line("MAILER", s.mailerUnknown ? "unbekannter Wert, ein Lauf scheitert"
                                 : std::string(DialectName(s.MAILER)));
  line("ZELTOLOGFILE", !found.runLogEnabled ? "(kein Lauf-Log)"
                       : found.runLogProblem.empty()
                           ? s.ZELTOLOGFILE + " beschreibbar"
                           : s.ZELTOLOGFILE + " nicht beschreibbar: " + found.runLogProblem);
  ShowReportSections(s, line);
  line("INBOUNDDIR", s.INBOUNDDIR.empty() ? "(aktuelles Verzeichnis)" : s.INBOUNDDIR);
  line("NETMAILDIR", s.NETMAILDIR.empty() ? "(aktuelles Verzeichnis)" : s.NETMAILDIR);
  line("ORIGIN", s.ORIGIN);
  line("ABSENDERNAME", s.ABSENDERNAME);
  line("ANECHOEMPFAENGER", s.ANECHOEMPFAENGER);
  line("SYSOP", s.SYSOP);
}

// Each log with what it holds of the analysed day, and a pattern's files.
void ShowLogs(const Run& run, const Findings& found, const LineWriter& line, std::string& out) {
  const Settings& s = run.settings;
  const auto name = [](Dialect d) { return std::string(DialectName(d)); };
  for (std::size_t i = 0; i < s.MAILERLOG.size(); ++i) {
    const MailerLogEntry& entry = s.MAILERLOG[i];
    std::string text =
        entry.path + " (Leitung " + entry.lineName.value_or(Format("%zu", i + 1)) + "): ";
    const LogSummary log = SummaryOfLog(run, i);
    const std::int64_t sessions =
        i < run.statistics.lineTable.rows.size() ? run.statistics.lineTable.rows[i].sessions : 0;
    if (log.opened && log.error == 0) {
      text += Format("%" PRId64 " Bytes, %" PRId64 " Zeilen und %" PRId64 " Sessions des Tages",
                     log.size, log.dayLines, sessions);
      if (log.otherDialect) {
        text += ", keine im Format von MAILER " + name(s.MAILER) +
                (log.foundDialect == kNoDialect ? " (in keinem bekannten Format)"
                                                : " (sondern " + name(log.foundDialect) + ")");
      }
    } else {
      text += Format("nicht lesbar: %s", std::strerror(log.error != 0 ? log.error : EIO));
    }
    line(Format("MAILERLOG %zu", i + 1), text);
    out += found.logFiles[i];
  }
}

// The findings as the check shows them.
std::string FindingsText(const Run& run, const Findings& found) {
  std::string out;
  const LineWriter line = [&out](const std::string& label, const std::string& value) {
    out += label + ": " + value + "\n";
  };
  line("Konfiguration", run.configFileName);
  if (!found.configurationRead) return out + "Die Konfiguration ist nicht lesbar.\n";
  ShowSettings(run, found, line);
  ShowLogs(run, found, line, out);
  const std::string directory = found.reportDirectory.empty() ? "." : found.reportDirectory;
  line("Report", run.reportFileName + " (vorheriger: " + run.previousReportFileName +
                     "), Verzeichnis " + directory + " " + found.report.shown);
  line("HISTORY", HistoryCheckText(run));
  line("LINKS", LinksCheckText(run));
  for (const TargetLook& target : found.targets) line(target.label, target.text);
  if (RunWouldWork(run, found)) return out + "Ein Lauf wuerde funktionieren.\n";
  return out + "Ein Lauf wuerde scheitern.\n";
}

}  // namespace

bool CheckRun(Run& run) {
  const Findings found = LookAtRun(run);
  Print(run.console, FindingsText(run, found));
  std::fflush(run.console.out);
  return RunWouldWork(run, found);
}

}  // namespace zelto
