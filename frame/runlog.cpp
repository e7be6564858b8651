#include "frame/runlog.h"

#include <string>

#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/version.h"

namespace zelto {

std::string RunLogLine(std::string_view text, int kind, std::time_t t) {
  const std::tm tm = LocalTime(t);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%d.%m.%y %H:%M:%S", &tm);
  // The German two-letter weekday, from the table so that no locale can
  // change it.
  const std::string day(tm.tm_wday >= 0 && tm.tm_wday < 7
                            ? kWeekdayNames[tm.tm_wday].german.substr(0, 2)
                            : std::string_view());
  const std::string head = std::string(stamp) + " " + day + " - ";
  const std::string body(text);
  switch (kind) {
    case RunLogStart: return "+ " + head + "Start " + std::string(kVersion) + "\r\n";
    case RunLogEnd: return "+ " + head + "Ende  " + std::string(kVersion) + "\r\n\r\n";
    case RunLogFileError: return "! " + head + "Dateifehler: " + body + "\r\n";
    case RunLogError: return "! " + head + body + "\r\n";
    case RunLogStatsPosted: return "* " + head + "Stati an: " + body + "\r\n";
    case RunLogMailerLogMissing: return ": " + head + "Logfile: " + body + " nicht gefunden!\r\n";
    default: return {};
  }
}

void WriteRunLog(const Settings& settings, const Clock& clock, std::string_view text, int kind) {
  const std::time_t now = clock.now();
  if (!settings.runLogEnabled) return;
  const std::string line = RunLogLine(text, kind, now);
  if (line.empty()) return;
  FilePtr file = OpenForAppendNoFollow(settings.ZELTOLOGFILE);
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file.get());
}

}  // namespace zelto
