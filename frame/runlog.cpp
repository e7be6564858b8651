#include "frame/runlog.h"

#include <string>

#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/version.h"

namespace zelto {

std::string RunLogLine(std::string_view text, RunLogKind kind, std::time_t t) {
  const std::tm tm = LocalTime(t);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%d.%m.%y %H:%M:%S", &tm);
  // The German two-letter weekday, from the table so that no locale can
  // change it.
  const std::string day(tm.tm_wday >= 0 && tm.tm_wday < 7
                            ? kWeekdayNames[tm.tm_wday].german.substr(0, 2)
                            : std::string_view());
  const std::string head = std::string(stamp) + " " + day + " - ";
  // A name from outside (a matched path) cannot forge an entry of its own.
  const std::string body = EscapeControlBytes(text);
  switch (kind) {
    case RunLogKind::Start:
      return "+ " + head + "Start " + std::string(kVersion) + "\r\n";
    case RunLogKind::End:
      return "+ " + head + "Ende  " + std::string(kVersion) + "\r\n\r\n";
    case RunLogKind::FileError:
      return "! " + head + "Dateifehler: " + body + "\r\n";
    case RunLogKind::Error:
      return "! " + head + body + "\r\n";
    case RunLogKind::StatsPosted:
      return "* " + head + "Stati an: " + body + "\r\n";
    case RunLogKind::MailerLogMissing:
      return ": " + head + "Logfile: " + body + " nicht gefunden!\r\n";
  }
  return {};
}

void WriteRunLog(const Settings& settings, const Clock& clock, std::string_view text,
                 RunLogKind kind) {
  const std::time_t now = clock.now();
  if (!settings.runLogEnabled) return;
  const std::string line = RunLogLine(text, kind, now);
  FilePtr file = OpenForAppendNoFollow(settings.ZELTOLOGFILE);
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file.get());
}

}  // namespace zelto
