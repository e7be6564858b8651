#include "report/figures.h"

#include <cinttypes>

#include "frame/text.h"

namespace zelto {

namespace {

// The grid mark of a half hour of a row; 0 when no session began in it.
char GridMark(const HalfHour& h) {
  if (h.incoming > 0 && h.outgoing > 0) return h.incoming + h.outgoing >= 3 ? 'X' : 'x';
  if (h.incoming > 0) return h.incoming >= 2 ? 'I' : 'i';
  if (h.outgoing > 0) return h.outgoing >= 2 ? 'O' : 'o';
  if (h.sessions > 0) return h.sessions >= 2 ? kFullBlock : kHalfBlock;
  return 0;
}

}  // namespace

std::string VolumeText(std::int64_t n, int width) {
  if (n < 1000) return Format("%*" PRId64 "b", width, n);
  if (n < 1000000) return Format("%*" PRId64 "k", width, n / 1000);
  // The megabytes pass through single precision on purpose: 1,050,000 bytes
  // give 1.0M, since the float nearest to 1.05 lies just below it.
  const float bytes = static_cast<float>(n);
  const float megabytes = static_cast<float>(static_cast<double>(bytes) / 1000.0 / 1000.0);
  return Format("%*.1fM", width, static_cast<double>(megabytes));
}

std::string GridRowText(const GridRow& row) {
  std::array<char, kHalfHours> marks{};
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) marks[cell] = GridMark(row.cells[cell]);
  return GridRowText(row, marks);
}

std::string GridRowText(const GridRow& row, const std::array<char, kHalfHours>& marks) {
  std::string text = row.name;
  // An empty cell shows the hour scale's bar under an even hour.
  for (std::size_t cell = 0; cell < kHalfHours; ++cell) {
    text += marks[cell] != 0 ? marks[cell] : cell % 4 == 0 ? kBar : ' ';
  }
  text += kBar;
  return text + Format("%3" PRId64, row.sessions) + VolumeText(row.received, 5) +
         VolumeText(row.sent, 5);
}

std::string ShortenRowVolumes(const StatRow& row) { return GridRowText(GridRowOf(row)); }

std::string PercentText(double percent) { return Format("%3.2f%%", percent); }

std::string UtilisationText(std::int64_t onlineSeconds, std::int64_t lineCount) {
  return PercentText(UtilisationPercent(onlineSeconds, lineCount));
}

}  // namespace zelto
