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
#include "frame/console_texts.h"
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
DirectoryLook LookAtDirectory(const Console& c, const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return {false, ConsoleSays(c, ConsoleText::kCheckNotUsable, {std::strerror(errno)})};
  if (!S_ISDIR(info.st_mode))
    return {false, ConsoleSays(c, ConsoleText::kCheckNotUsable, {std::strerror(ENOTDIR)})};
  if (geteuid() == 0) {
    const passwd* user = getpwuid(info.st_uid);
    const group* group = getgrgid(info.st_gid);
    DirectoryLook look;
    look.shown = ConsoleSays(c, ConsoleText::kCheckOwner,
                             {user ? user->pw_name : std::to_string(info.st_uid),
                              group ? group->gr_name : std::to_string(info.st_gid),
                              Format("%04o", static_cast<unsigned>(info.st_mode & 07777))});
    look.usable = access(path.c_str(), W_OK) == 0;
    if (!look.usable) look.shown += Format(", %s", std::strerror(errno));
    return look;
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    return {false, ConsoleSays(c, ConsoleText::kCheckNotWritable, {std::strerror(errno)})};
  }
  return {true, ConsoleSays(c, ConsoleText::kCheckWritable)};
}

// The files that a MAILERLOG pattern matches, one a line: those read as the
// log, and those skipped or refused, with why.
std::string LogFileListing(const Console& c, const LogFileSet& set) {
  const auto shown = EscapeControlBytes;
  std::string out;
  for (const LogFile& file : set.files)
    out += ConsoleSays(c, ConsoleText::kCheckFileRead, {shown(file.path)});
  for (const SkippedLogFile& file : set.skipped) {
    out +=
        ConsoleSays(c, ConsoleText::kCheckFilePassedOver, {shown(file.path), shown(file.logName)});
  }
  for (const RefusedLogFile& file : set.refused) {
    out += ConsoleSays(c, ConsoleText::kCheckFileRefused, {shown(file.path), file.status.Reason()});
  }
  return out;
}

// A posting target: passed over by a run, or posted into directory.
TargetLook LookAtTarget(const Console& c, const std::string& label, const std::string& problem,
                        ConsoleText kind, const std::string& directory) {
  if (!problem.empty())
    return {label, true, ConsoleSays(c, ConsoleText::kCheckTargetPassedOver), {}};
  TargetLook look{label, false, {}, LookAtDirectory(c, directory)};
  look.text = ConsoleSays(
      c, ConsoleText::kCheckTarget,
      {ConsoleSays(c, kind), directory.empty() ? "." : directory, look.directory.shown});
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
    ShowFailure({noScreen, s, run.clock},
                ConfigurationUnreadable(noScreen, run.configFileName, read));
    return found;
  }
  // From here on the findings speak the configured language.
  run.console.language = noScreen.language = s.language;
  found.runLogEnabled = s.runLogEnabled;
  s.runLogEnabled = false;
  PlaceReportFiles(run);
  WarnAboutPostingTargets(s, noScreen);
  found.logsRead = AnalyseLogsOfDay(s, run.clock, AnalysedDayText(run, DateLineKind::DayFilter),
                                    AnalysedYear(run), noScreen, run.statistics);
  if (found.logsRead && run.statistics.nodeRowsFull) {
    ShowFailure({noScreen, s, run.clock}, NodeRowsFull(noScreen));
  }
  if (found.runLogEnabled) found.runLogProblem = CheckRunLog(s.ZELTOLOGFILE).Reason();
  for (const MailerLogEntry& entry : s.MAILERLOG) {
    found.logFiles.push_back(
        IsFilePattern(entry.path) ? LogFileListing(run.console, FindLogFiles(entry.path)) : "");
  }
  found.reportDirectory = std::filesystem::path(run.reportFileName).parent_path().string();
  found.report = LookAtDirectory(run.console, found.reportDirectory);
  for (const std::string& entry : s.ECHOAREA) {
    found.targets.push_back(LookAtTarget(run.console, "ECHOAREA " + entry, EchoAreaProblem(entry),
                                         ConsoleText::kCheckPacket, s.INBOUNDDIR));
  }
  for (const std::string& entry : s.ANNAME) {
    found.targets.push_back(LookAtTarget(run.console, "ANNAME " + entry, NetmailProblem(entry),
                                         ConsoleText::kCheckNetmail, s.NETMAILDIR));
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
void ShowReportSections(const Console& c, const Settings& s, const LineWriter& line) {
  const bool binkd = s.BINKDSTATISTIK && s.MAILER == kBinkd;
  const auto yesNo = [&c](bool on) {
    return ConsoleSays(c, on ? ConsoleText::kCheckYes : ConsoleText::kCheckNo);
  };
  line("LINEAUSWERTUNG", yesNo(s.LINEAUSWERTUNG));
  line("BINKDSTATISTIK", binkd || !s.BINKDSTATISTIK
                             ? yesNo(binkd)
                             : ConsoleSays(c, ConsoleText::kCheckBinkdOnlyWithBinkd));
  std::string sections = ConsoleSays(c, ConsoleText::kCheckNodeSection);
  if (s.LINEAUSWERTUNG) sections += ConsoleSays(c, ConsoleText::kCheckLineSections);
  if (binkd) sections += ConsoleSays(c, ConsoleText::kCheckBinkdSection);
  line(ConsoleSays(c, ConsoleText::kCheckSections),
       sections + ConsoleSays(c, ConsoleText::kCheckSummarySection));
}

// Every setting as the run understood it.
void ShowSettings(const Run& run, const Findings& found, const LineWriter& line) {
  const Settings& s = run.settings;
  const Console& c = run.console;
  line(ConsoleSays(c, ConsoleText::kCheckCharset),
       ConsoleSays(c, s.charset == Charset::kUtf8 ? ConsoleText::kCheckCharsetUtf8
                                                  : ConsoleText::kCheckCharsetCp437));
  const std::tm day = LocalTime(AnalysedDayInstant(run));
  line(ConsoleSays(c, ConsoleText::kCheckAnalysedDay),
       Format("%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday));
  line("MAILER", s.mailerUnknown          ? ConsoleSays(c, ConsoleText::kCheckMailerUnknown)
                 : s.MAILER == kNoDialect ? ConsoleSays(c, ConsoleText::kCheckNoMailer)
                                          : std::string(DialectName(s.MAILER)));
  line("ZELTOLOGFILE",
       !found.runLogEnabled ? ConsoleSays(c, ConsoleText::kCheckNoRunLog)
       : found.runLogProblem.empty()
           ? s.ZELTOLOGFILE + " " + ConsoleSays(c, ConsoleText::kCheckWritable)
           : s.ZELTOLOGFILE + " " +
                 ConsoleSays(c, ConsoleText::kCheckNotWritable, {found.runLogProblem}));
  ShowReportSections(c, s, line);
  const std::string current = ConsoleSays(c, ConsoleText::kCheckCurrentDirectory);
  line("INBOUNDDIR", s.INBOUNDDIR.empty() ? current : s.INBOUNDDIR);
  line("NETMAILDIR", s.NETMAILDIR.empty() ? current : s.NETMAILDIR);
  line("ORIGIN", s.ORIGIN);
  line("ABSENDERNAME", s.ABSENDERNAME);
  line("ANECHOEMPFAENGER", s.ANECHOEMPFAENGER);
  line("SYSOP", s.SYSOP);
}

// What a log that was read holds of the analysed day, and the dialect of its
// lines when it is not MAILER's.
std::string LogFigures(const Run& run, const LogSummary& log, std::int64_t sessions) {
  const Console& c = run.console;
  const auto name = [](Dialect d) { return std::string(DialectName(d)); };
  std::string text = ConsoleSays(
      c, ConsoleText::kCheckLogFigures,
      {std::to_string(log.size), std::to_string(log.dayLines), std::to_string(sessions)});
  if (!log.otherDialect) return text;
  const std::string found = log.foundDialect == kNoDialect
                                ? ConsoleSays(c, ConsoleText::kInNoKnownDialect)
                                : ConsoleSays(c, ConsoleText::kInDialect, {name(log.foundDialect)});
  return text + ConsoleSays(c, ConsoleText::kCheckNoneInLayout, {name(run.settings.MAILER), found});
}

// Each log with what it holds of the analysed day, and a pattern's files.
void ShowLogs(const Run& run, const Findings& found, const LineWriter& line, std::string& out) {
  const Settings& s = run.settings;
  for (std::size_t i = 0; i < s.MAILERLOG.size(); ++i) {
    const MailerLogEntry& entry = s.MAILERLOG[i];
    std::string text = ConsoleSays(run.console, ConsoleText::kCheckLogOfLine,
                                   {entry.path, entry.lineName.value_or(std::to_string(i + 1))});
    const LogSummary log = SummaryOfLog(run, i);
    const std::int64_t sessions =
        i < run.statistics.lineTable.rows.size() ? run.statistics.lineTable.rows[i].sessions : 0;
    if (log.opened && log.error == 0) {
      text += LogFigures(run, log, sessions);
    } else {
      text += ConsoleSays(run.console, ConsoleText::kCheckNotReadable,
                          {std::strerror(log.error != 0 ? log.error : EIO)});
    }
    line(Format("MAILERLOG %zu", i + 1), text);
    out += found.logFiles[i];
  }
}

// The findings as the check shows them.
std::string FindingsText(const Run& run, const Findings& found) {
  const Console& c = run.console;
  std::string out;
  const LineWriter line = [&out](const std::string& label, const std::string& value) {
    out += label + ": " + value + "\n";
  };
  line(ConsoleSays(c, ConsoleText::kCheckConfiguration), run.configFileName);
  if (!found.configurationRead)
    return out + ConsoleSays(c, ConsoleText::kCheckConfigurationUnreadable);
  ShowSettings(run, found, line);
  ShowLogs(run, found, line, out);
  const std::string directory = found.reportDirectory.empty() ? "." : found.reportDirectory;
  line("Report", ConsoleSays(c, ConsoleText::kCheckReport,
                             {run.reportFileName, run.previousReportFileName, directory,
                              found.report.shown}));
  line("HISTORY", HistoryCheckText(run));
  line("LINKS", LinksCheckText(run));
  for (const TargetLook& target : found.targets) line(target.label, target.text);
  return out + ConsoleSays(c, RunWouldWork(run, found) ? ConsoleText::kCheckRunWouldWork
                                                       : ConsoleText::kCheckRunWouldFail);
}

}  // namespace

bool CheckRun(Run& run) {
  const Findings found = LookAtRun(run);
  Print(run.console, FindingsText(run, found));
  std::fflush(run.console.out);
  return RunWouldWork(run, found);
}

}  // namespace zelto
