#include "analysis/dialects.h"

#include <limits>

#include "frame/text.h"

namespace zelto {

TimeCode LineTime(std::string_view line) {
  // Two characters each; ReadNumber stops at the first non-digit, and Mid
  // gives "" past the end of a short line, so nothing reads out of range.
  const auto hour = static_cast<int>(ReadNumber(Mid(line, 10, 2)));
  const auto minute = static_cast<int>(ReadNumber(Mid(line, 13, 2)));
  return 10000 + 100 * hour + minute;
}

std::string_view MessageText(std::string_view line) {
  constexpr std::size_t kTimeStart = 9;  // "M DD Mon " before the time
  if (line.size() <= kTimeStart) return {};
  std::size_t i = kTimeStart;
  const auto skip = [&](bool blanks) {
    while (i < line.size() && (line[i] == ' ') == blanks) ++i;
  };
  skip(false);  // the time stamp
  skip(true);
  skip(false);  // the mailer's tag
  skip(true);
  return line.substr(i);
}

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto
