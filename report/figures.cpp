#include "report/figures.h"

#include <charconv>
#include <cinttypes>
#include <string_view>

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

// The figure's digits right-aligned in `width` characters and its unit
// after them, as printf's "%*...<unit>" writes them, without printf's cost:
// a month's report writes thousands.
std::string Aligned(std::string_view digits, int width, char unit) {
  const auto wanted = static_cast<std::size_t>(width > 0 ? width : 0);
  std::string text(digits.size() < wanted ? wanted - digits.size() : 0, ' ');
  text += digits;
  text += unit;
  return text;
}

}  // namespace

std::string VolumeText(std::int64_t n, int width) {
  char digits[48];
  if (n < 1000) {
    return Aligned({digits, std::to_chars(digits, digits + sizeof digits, n).ptr}, width, 'b');
  }
  if (n < 1000000) {
    return Aligned({digits, std::to_chars(digits, digits + sizeof digits, n / 1000).ptr}, width,
                   'k');
  }
  // The megabytes pass through single precision on purpose: 1,050,000 bytes
  // give 1.0M, since the float nearest to 1.05 lies just below it. to_chars
  // rounds the double to one decimal exactly as printf's "%.1f" does.
  const float bytes = static_cast<float>(n);
  const float megabytes = static_cast<float>(static_cast<double>(bytes) / 1000.0 / 1000.0);
  const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(megabytes),
                                  std::chars_format::fixed, 1)
                        .ptr;
  return Aligned({digits, end}, width, 'M');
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
