#include "frame/runlog.h"

#include <string>

#include "frame/files.h"
#include "frame/version.h"

namespace zelto {

namespace {

// German two-letter weekday for the "C" locale's "%a"; others unchanged.
std::string GermanWeekday(const std::string& english) {
  static constexpr std::string_view kNames[7][2] = {
      {"Mon", "Mo"}, {"Tue", "Di"}, {"Wed", "Mi"}, {"Thu", "Do"},
      {"Fri", "Fr"}, {"Sat", "Sa"}, {"Sun", "So"}};
  for (const auto& pair : kNames) {
    if (english == pair[0]) return std::string(pair[1]);
  }
  return english;
}

}  // namespace

std::string RunLogLine(std::string_view text, int kind, std::time_t t) {
  const std::tm tm = LocalTime(t);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%d.%m.%y %H:%M:%S", &tm);
  // "%a" of the C locale, spelled out here so that no locale can change it.
  static constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::string day = GermanWeekday(tm.tm_wday >= 0 && tm.tm_wday < 7 ? kWeekdays[tm.tm_wday] : "");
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
  FilePtr file = OpenFile(settings.ZELTOLOGFILE, "ab");
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file.get());
}

}  // namespace zelto
