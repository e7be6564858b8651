#include "report/figures.h"

#include <cinttypes>
#include <limits>

#include "frame/text.h"

namespace zelto {

std::string VolumeText(std::int64_t n, int width) {
  if (n < 1000) return Format("%*" PRId64 "b", width, n);
  if (n < 1000000) return Format("%*" PRId64 "k", width, n / 1000);
  // The megabytes pass through single precision on purpose: 1,050,000 bytes
  // give 1.0M, since the float nearest to 1.05 lies just below it.
  const float bytes = static_cast<float>(n);
  const float megabytes = static_cast<float>(static_cast<double>(bytes) / 1000.0 / 1000.0);
  return Format("%*.1fM", width, static_cast<double>(megabytes));
}

std::string ShortenRowVolumes(const StatRow& row) {
  return row.name + row.grid + Format("%3" PRId64, row.sessions) + VolumeText(row.received, 5) +
         VolumeText(row.sent, 5);
}

OnlineTime SplitOnlineTime(std::int64_t onlineSeconds) {
  OnlineTime time;
  time.hours = onlineSeconds / 60 / 60;
  time.minutes = (onlineSeconds - 3600 * time.hours) / 60;
  time.seconds = onlineSeconds - 3600 * time.hours - 60 * time.minutes;
  return time;
}

std::string UtilisationText(std::int64_t onlineSeconds, std::int64_t lineCount) {
  // Every line counts as available for a whole day, whatever the time of the
  // run, so a run at noon shows at most about 50% per line.
  const std::int64_t numerator = SaturatingMultiply(onlineSeconds, 100);
  const std::int64_t denominator = SaturatingMultiply(lineCount, 86400);
  if (denominator <= 0) return "0.00%";
  const double quotient =
      static_cast<double>(static_cast<float>(numerator)) / static_cast<float>(denominator);
  return Format("%3.2f%%", quotient);
}

}  // namespace zelto
